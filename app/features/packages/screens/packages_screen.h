#pragma once

#include "navigation/screen_scaffold.h"

// Main screen of the shell: the membership packages.
class PackagesScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackagesScreen)

public:
    explicit PackagesScreen(QWidget *parent = nullptr);
};
