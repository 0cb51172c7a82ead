#pragma once

#include "shell/main_nav.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class EmojiLabel;
class QLabel;
class QStackedLayout;
class QTimer;

// The first screen: opens the database and starts the backup timer, then
// turns into the navigation shell. A failed opening shows what went wrong
// and a retry; nothing else is reachable until a retry succeeds.
class AppStartup final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppStartup)

public:
    enum class State {
        Loading,
        Failed,
        Ready,
    };
    Q_ENUM(State)

    explicit AppStartup(MainNav::ScreenFactory screens, QWidget *parent = nullptr);

    State state() const;
    // The text of the error that ended the last attempt, absent otherwise.
    std::optional<QString> errorText() const { return m_errorText; }
    // The shell, once ready.
    MainNav *mainNav() const { return m_mainNav; }

public slots:
    // "Retry Connection": back to the loading view and a new attempt.
    void retry();

signals:
    void stateChanged(AppStartup::State state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startAttempt();
    void showBrand();
    void attemptOpening();
    void failed(const QString &error);
    void showState();

    QWidget *buildLoadingView();
    QWidget *buildFailedView();

    MainNav::ScreenFactory m_screens;
    bool m_loading = true;
    std::optional<QString> m_errorText;
    QStackedLayout *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_failedView = nullptr;
    QLabel *m_errorLabel = nullptr;
    QTimer *m_notPainted = nullptr;
    bool m_waitingForPaint = false;
    bool m_brandShown = false;
    QWidget *m_brandEmoji = nullptr;
    QWidget *m_brandEmojiPlace = nullptr;
    QWidget *m_brandNamePlace = nullptr;
    QLabel *m_brandName = nullptr;
    QPointer<MainNav> m_mainNav;
};
