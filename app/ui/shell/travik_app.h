#pragma once

#include "shell/main_nav.h"

#include <QPointer>
#include <QWidget>

class AppStartup;
class PageStack;

// The root application: the theme for the window's width, the root
// navigator with AppStartup as its first screen, and the desktop keys.
//
// Keys: F5 and Ctrl+R reload the shown screen; Ctrl+1 … Ctrl+7 select the
// main screens; Esc closes the top page (sheets and dialogs close
// themselves); Alt+Left and the mouse's back button are the back action.
class TravikApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TravikApp)

public:
    static constexpr auto kTitle = "Travik";

    explicit TravikApp(MainNav::ScreenFactory screens, QWidget *parent = nullptr);
    ~TravikApp() override;

    // The live application's root navigator, or nullptr when none is alive.
    static PageStack *navigatorKey();

    PageStack *pageStack() const { return m_pages; }
    AppStartup *startup() const { return m_startup; }

public slots:
    // F5 / Ctrl+R: the top page when it can reload, else the shown main screen.
    void reloadShownScreen();
    // Ctrl+1 … Ctrl+7 (index 0 to 6); ignored while a page is open, so
    // nothing half-edited is left behind unseen.
    void selectMainScreen(int index);
    // Esc: closes the top page. False when there is none.
    bool closeTopPage();
    // Alt+Left, the mouse's back button: the top page, else the shell's rule.
    bool back();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncTheme();

    PageStack *m_pages = nullptr;
    AppStartup *m_startup = nullptr;
};
