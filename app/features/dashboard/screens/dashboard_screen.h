#pragma once

#include "navigation/screen_scaffold.h"

// The home screen, index 0 of the shell. Titled with the gym's name; it
// reloads whenever the shell's selection comes back to it.
class DashboardScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardScreen)

public:
    explicit DashboardScreen(int selectedIndex = 0, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // The shell's selection; a return to 0 from another index reloads.
    void setSelectedIndex(int index);

protected:
    void load() override;

private:
    int m_selectedIndex = 0;
};
