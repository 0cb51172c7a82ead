#pragma once

#include "navigation/screen_scaffold.h"

// Main screen of the shell: the period's revenue and figures.
class ReportsScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsScreen)

public:
    explicit ReportsScreen(QWidget *parent = nullptr);
};
