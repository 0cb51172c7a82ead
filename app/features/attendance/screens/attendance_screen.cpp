/*
 * Sets up the titled attendance page and requests its first load during construction.
 */
#include "features/attendance/screens/attendance_screen.h"

AttendanceScreen::AttendanceScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Attendance"), Options{}, parent)
{
    setObjectName(QStringLiteral("attendanceScreen"));
    reload();
}
