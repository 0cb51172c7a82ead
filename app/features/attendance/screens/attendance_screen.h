#pragma once

#include "navigation/screen_scaffold.h"

// Main screen of the shell: the day's check-ins and check-outs.
class AttendanceScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceScreen)

public:
    explicit AttendanceScreen(QWidget *parent = nullptr);
};
