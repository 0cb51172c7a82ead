#pragma once

#include "navigation/screen_scaffold.h"

// The settings hub: index 6 of the shell on a wide window, a page of its own
// (opened by the other screens' settings buttons) on a narrow one.
class SettingsScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    explicit SettingsScreen(QWidget *parent = nullptr);
};
