#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class BottomNavBar;
class QBoxLayout;
class QStackedWidget;
class ScreenScaffold;
class Sidebar;

// The frame around the seven main screens: a sidebar on windows wider than
// 900 pixels, a bottom bar with the first six screens otherwise. Each screen
// is created when it is first shown or asked for, then kept alive while
// hidden; a resize across the breakpoint swaps the bar and keeps the
// screens, with their state. The screens themselves come from a factory:
// the shell knows none of them by type.
class MainNav final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainNav)

public:
    static constexpr int kScreenCount = 7;
    static constexpr int kBottomBarCount = 6;
    static constexpr int kDashboardIndex = 0;
    static constexpr int kSettingsIndex = 6;

    // Builds main screen index (0 to 6) inside parent.
    using ScreenFactory = std::function<ScreenScaffold *(int index, QWidget *parent)>;

    explicit MainNav(ScreenFactory factory, QWidget *parent = nullptr);
    ~MainNav() override;

    // The shell the widget is shown in, or nullptr.
    static MainNav *of(const QWidget *widget);
    // Opens SettingsScreen as a page over the shell; requester reloads when
    // the page closes.
    void openSettingsPage(ScreenScaffold *requester);
    // Ctrl+7: the Settings tab when wide, the Settings page when narrow.
    void openSettings(ScreenScaffold *requester);

    int selectedIndex() const { return m_selected; }
    // What the layout shows: the selected index, or the Dashboard for
    // Settings in the narrow layout.
    int shownIndex() const;
    bool isWide() const { return m_wide.value_or(false); }

    // The screen of index in the current layout, created on the first ask
    // and the same object from then on; nullptr for Settings when narrow (a
    // Settings screen created while wide is kept, hidden, for later).
    ScreenScaffold *screen(int index);
    ScreenScaffold *shownScreen();
    ScreenScaffold *dashboard() { return screen(kDashboardIndex); }
    Sidebar *sidebar() const { return m_sidebar; }
    BottomNavBar *bottomBar() const { return m_bottomBar; }

    // The back action: on a narrow window away from the Dashboard it selects
    // the Dashboard and is handled (true); otherwise the shell would be left.
    bool handleBack();

    // Reloads every screen created so far, shown or hidden: after a restore
    // replaced the data, none may go on showing the old records.
    void reloadAllScreens();

public slots:
    // Selects main screen index (0 to 6); other values are ignored.
    void setTab(int index);

signals:
    void selectedIndexChanged(int index);
    // The other layout was built around the same screens.
    void layoutBuilt(bool wide);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ScreenFactory m_factory;
    void buildIfNeeded();
    void build(bool wide);
    void showSelected();

    int m_selected = kDashboardIndex;
    std::optional<bool> m_wide;
    QBoxLayout *m_layout = nullptr;
    QStackedWidget *m_stack = nullptr;
    Sidebar *m_sidebar = nullptr;
    BottomNavBar *m_bottomBar = nullptr;
    std::array<QPointer<ScreenScaffold>, kScreenCount> m_screens;
};
