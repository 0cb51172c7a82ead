/*
 * Titles the reports screen, names its object and runs the first reload.
 */
#include "features/reports/screens/reports_screen.h"

ReportsScreen::ReportsScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Reports"), Options{}, parent)
{
    setObjectName(QStringLiteral("reportsScreen"));
    reload();
}
