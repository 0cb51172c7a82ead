/*
 * Builds the settings screen with the scaffold's settings button off and the title centred when
 * narrow, then runs the first reload.
 */
#include "features/settings/screens/settings_screen.h"

namespace {
ScreenScaffold::Options hubOptions()
{
    ScreenScaffold::Options options;
    options.settingsButton = false;
    options.centreTitleWhenNarrow = true;
    return options;
}
} // namespace

SettingsScreen::SettingsScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Settings Panel"), hubOptions(), parent)
{
    setObjectName(QStringLiteral("settingsScreen"));
    reload();
}
