#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QString>

class EmptyState;

// The body of a screen that loads its data: a spinner until its first load
// ends, the failed view (with "Try Again") when that first load failed, then
// the screen's own pages, added with addWidget. A later failure keeps what
// is shown and goes to a red message bar, held back until the pages are
// shown when they are not yet. Once a load has succeeded the spinner and the
// failed view take no room, so the stack is as big as the screen's pages.
class LoadPages final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadPages)

public:
    LoadPages(const QString &failedTitle, QWidget *parent);

    // A load begins; until one has succeeded the spinner shows meanwhile.
    void startLoading();
    bool isLoading() const { return m_loading; }
    bool hasLoaded() const { return m_loaded; }

    // The load succeeded: page (one of the screen's own) is shown.
    void showLoaded(QWidget *page);
    // The load failed with error; barText is the red bar's message.
    void showFailed(const QString &error, const QString &barText);

    QWidget *spinnerPage() const { return m_spinner; }
    // The failed view until a load has succeeded, then nullptr.
    EmptyState *failedView() const;

signals:
    // "Try Again" on the failed view.
    void retryRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_spinner = nullptr;
    QPointer<EmptyState> m_failed;
    bool m_loading = true;
    bool m_loaded = false;
    QString m_unshownError;
};
