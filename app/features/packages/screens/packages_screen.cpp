/*
 * Titles the packages screen, names its object and runs the first reload.
 */
#include "features/packages/screens/packages_screen.h"

PackagesScreen::PackagesScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Membership Packages"), Options{}, parent)
{
    setObjectName(QStringLiteral("packagesScreen"));
    reload();
}
