#pragma once

#include <QStackedWidget>
#include <QString>

class EmptyState;

// The body of a screen that loads its data: a spinner until its first load
// ends, the failed view (with "Try Again") when that first load failed, then
// the screen's own pages, added with addWidget. A later failure keeps what
// is shown and goes to a red message bar, held back until the pages are
// shown when they are not yet.
class LoadPages final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadPages)

public:
    LoadPages(const QString &failedTitle, QWidget *parent);

    void startLoading() { m_loading = true; }
    bool isLoading() const { return m_loading; }
    bool hasLoaded() const { return m_loaded; }

    // The load succeeded: page (one of the screen's own) is shown.
    void showLoaded(QWidget *page);
    // The load failed with error; barText is the red bar's message.
    void showFailed(const QString &error, const QString &barText);

signals:
    // "Try Again" on the failed view.
    void retryRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_spinner = nullptr;
    EmptyState *m_failed = nullptr;
    bool m_loading = true;
    bool m_loaded = false;
    QString m_unshownError;
};
