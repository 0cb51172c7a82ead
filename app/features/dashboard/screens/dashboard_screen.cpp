/*
 * Shows the home page under a placeholder title until load() puts in the gym's stored name.
 */
#include "features/dashboard/screens/dashboard_screen.h"

#include "core/database/settings.h"
#include "core/utils/guard.h"
#include "navigation/screen_title_bar.h"

DashboardScreen::DashboardScreen(int selectedIndex, QWidget *parent)
    : ScreenScaffold(QStringLiteral("My Gym"), Options{}, parent)
    , m_selectedIndex(selectedIndex)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    reload();
}

void DashboardScreen::setSelectedIndex(int index)
{
    const int previous = m_selectedIndex;
    m_selectedIndex = index;
    // Going from 3 to 0 reloads; 0 to 0 and 0 to 3 do not. The index is stored first, so it is
    // current during the reload.
    if (index == 0 && previous != 0)
        reload();
}

void DashboardScreen::load()
{
    Guard::guarded(QStringLiteral("Error loading dashboard: "),
                   [this] { titleBar()->setTitle(Settings::gymName.shown()); });
}
