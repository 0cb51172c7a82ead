/*
 * Titles the members screen, names its object and runs the first reload.
 */
#include "features/members/screens/members_screen.h"

MembersScreen::MembersScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Members"), Options{}, parent)
{
    setObjectName(QStringLiteral("membersScreen"));
    reload();
}
