#pragma once

#include "navigation/screen_scaffold.h"

// Main screen of the shell: the member list.
class MembersScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MembersScreen)

public:
    explicit MembersScreen(QWidget *parent = nullptr);
};
