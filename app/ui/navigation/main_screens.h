#pragma once

class QWidget;
class ScreenScaffold;

// The one list of the seven main screens, in the shell's order: Dashboard,
// Members, Packages, Attendance, Fee Collection, Reports, Settings. The shell
// builds each through this factory (MainNav::ScreenFactory) when first needed.
ScreenScaffold *createMainScreen(int index, QWidget *parent);
