#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;
class ScreenTitleBar;

// Base of the main screens and of the pages opened over the shell: the
// title bar above a body that the screen fills, and reload(), the one entry
// for every reason a screen loads its data (creation, its refresh button,
// F5 / Ctrl+R, a page it opened closing).
class ScreenScaffold : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenScaffold)

public:
    struct Options
    {
        // The settings button: every main screen but Settings itself.
        bool settingsButton = true;
        // The refresh button, shown only while the window is wide.
        bool refreshButton = true;
        // Centre the title while the window is narrow (the settings hub).
        bool centreTitleWhenNarrow = false;
    };

    ScreenScaffold(const QString &title, const Options &options, QWidget *parent = nullptr);
    ~ScreenScaffold() override;

    ScreenTitleBar *titleBar() const { return m_titleBar; }
    // Where the screen puts its content; empty, in the page colour, at first.
    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }

    // Wider than the breakpoint: judged by the window, not the screen.
    bool isWideWindow() const;
    // How many times reload() ran; for tests and diagnostics.
    int reloadCount() const { return m_reloadCount; }

    // Opened over the shell: a back button closes the page.
    void setShownAsPage(bool page);
    bool isShownAsPage() const { return m_shownAsPage; }

    // The refresh button and the title's place for the window's width. Runs
    // on every show and resize; the shell calls it for hidden screens when
    // the window crosses the breakpoint.
    void updateForWidth();

    // Opens the page makePage makes over this screen's window, the stack
    // owning it (made only when there is a stack to show it), and reloads
    // this screen once the page has closed, whatever its result, so that it
    // shows what the page changed. False when there is no stack.
    bool openPage(const std::function<QWidget *()> &makePage, bool reloadOnClose = true);
    // Reloads this screen if it still exists: for whatever reports back
    // later, a page closing or a sheet that saved.
    std::function<void()> reloader();

    // The shell's selection (the index shown); the dashboard reloads when the
    // selection returns to it, other screens ignore it.
    virtual void setSelectedIndex(int index) { Q_UNUSED(index) }

public slots:
    void reload();
    // The settings button: asks the shell, which shows the Settings tab on a
    // wide window, and on a narrow one the Settings screen as a page and a
    // reload of this screen when it closes.
    void openSettings() { emit settingsRequested(); }

signals:
    void reloaded();
    void settingsRequested();

protected:
    // The screen's own loading; runs on every reload().
    virtual void load() {}

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ScreenTitleBar *m_titleBar = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    Options m_options;
    int m_reloadCount = 0;
    bool m_shownAsPage = false;
};
