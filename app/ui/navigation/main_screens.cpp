/*
 * Builds a new screen for a position in the shell's navigation order and passes the parent on to
 * it. The case numbers must keep step with that order, and an index outside 0 to 5, not just 6,
 * gives settings.
 */
#include "navigation/main_screens.h"

#include "attendance/attendance_screen.h"
#include "dashboard/dashboard_screen.h"
#include "fees/fee_collection_screen.h"
#include "members/members_screen.h"
#include "packages/packages_screen.h"
#include "reports/reports_screen.h"
#include "settings/settings_screen.h"

ScreenScaffold *createMainScreen(int index, QWidget *parent)
{
    switch (index) {
    case 0:
        return new DashboardScreen(0, parent);
    case 1:
        return new MembersScreen(parent);
    case 2:
        return new PackagesScreen(parent);
    case 3:
        return new AttendanceScreen(parent);
    case 4:
        return new FeeCollectionScreen(parent);
    case 5:
        return new ReportsScreen(parent);
    default:
        return new SettingsScreen(parent);
    }
}
