#pragma once

#include <QString>
#include <QStringList>

class QWidget;
struct TravikPlatform;

// The module's start in a window: the steps the host's travikSetUp runs.
namespace TravikMain {
inline constexpr int kMinimumWidth = 1024;
inline constexpr int kMinimumHeight = 720;
inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 800;

QString windowTitle(); // "Travik — Gym Management"

// Prepares the toolkit and the SQLite back end, installs the host's
// services, sets up the window and puts TravikApp in it. An empty text on
// success, else what is missing.
QString setUp(QWidget *window, const QStringList &arguments, const TravikPlatform &platform);

// Minimum size, size, centring and title. A failure goes to the debug log and
// the window stays as it is.
void setUpWindow(QWidget *window);

// Undoes setUp while the module is still loaded.
void tearDown();
} // namespace TravikMain
