#pragma once

#include <QString>
#include <QStringList>

class QWidget;
struct TravikPlatform;

// The module's start in a window: the steps the host's travikSetUp runs.
namespace TravikMain {
// Small enough for a 1024 x 768 screen with a panel and a title bar.
inline constexpr int kMinimumWidth = 960;
inline constexpr int kMinimumHeight = 600;
inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 800;

QString windowTitle(); // "Travik — Gym Management"

enum class Start { Own, HandedOver, Failed };

// One window per data folder: takes the data folder for this window, or asks
// the start that has it to raise its window (HandedOver: this start ends). A
// start that holds it without answering gets a message (Failed).
Start claimDataFolder(QWidget *window);

// Prepares the toolkit and the SQLite back end, installs the host's
// services, sets up the window and puts TravikApp in it. An empty text on
// success, else what is missing.
QString setUp(QWidget *window, const QStringList &arguments, const TravikPlatform &platform);

// Minimum size, title, and the size and place of the last run (kept in
// window.ini in the data folder) or else kWidth x kHeight centred; either way
// inside the available area of its screen. A failure goes to the debug log
// and the window stays as it is.
void setUpWindow(QWidget *window);

// Undoes setUp while the module is still loaded.
void tearDown();
} // namespace TravikMain
