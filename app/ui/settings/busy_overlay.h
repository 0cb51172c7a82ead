#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class LinearProgress;
class QLabel;
class Spinner;

// Covers its parent while long work runs: the parent dimmed, a spinner over
// a line of text and, once the work reports how far it got, a progress bar.
// It takes every click and key, so nothing underneath starts meanwhile.
class BusyOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyOverlay)

public:
    explicit BusyOverlay(const QString &text, QWidget *covered);

    void start();
    void stop();
    bool isBusy() const { return m_busy; }
    QString text() const;
    // Says which step the work is at, until it stops.
    void setText(const QString &text);
    // done of total; the bar appears with the first report.
    void setProgress(qint64 done, qint64 total);
    // 0 to 1, or absent while no progress was reported.
    std::optional<double> progress() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Spinner *m_spinner = nullptr;
    QLabel *m_text = nullptr;
    QString m_idleText;
    LinearProgress *m_bar = nullptr;
    QPointer<QWidget> m_focusBefore;
    bool m_busy = false;
};
