#pragma once

// The application module's entry points, resolved by the host with QLibrary.
// Arguments arrive as UTF-8 texts without the program path.

#ifdef _WIN32
#define TRAVIK_MODULE_EXPORT __declspec(dllexport)
#else
#define TRAVIK_MODULE_EXPORT __attribute__((visibility("default")))
#endif

class Clipboard;
class FileDialogs;
class ImagePicker;
class QWidget;
class ShareFacility;
class UrlOpener;

// The desktop services the host creates and hands over. The host keeps
// ownership: each must stay alive until travikTearDown() has returned. A null
// service leaves the module's refusing default in place.
struct TravikPlatform
{
    UrlOpener *urlOpener = nullptr;
    FileDialogs *fileDialogs = nullptr;
    ImagePicker *imagePicker = nullptr;
    Clipboard *clipboard = nullptr;
    ShareFacility *shareFacility = nullptr;
};

extern "C" {
// Headless: runs "--task NAME" on the existing QCoreApplication's event loop
// and returns the process exit code (0 when the task ran, 1 when it failed).
TRAVIK_MODULE_EXPORT int travikRunTask(int argc, const char *const *argv);

// Headless: "--import FILE [--dry-run]" reads a register of members, prints
// the mapping it chose and the rows it would create or skip, and imports
// them unless --dry-run. Returns 0 when every row was (or would be)
// imported, 3 when some were skipped, 1 when nothing could be imported.
TRAVIK_MODULE_EXPORT int travikRunImport(int argc, const char *const *argv);

// With a window: installs the services, sets up the host's (still hidden)
// main window and puts the root application in it. Needs a QApplication.
// Returns 0, or 1 after one line on standard error saying what is missing, or
// kTravikHandedOver when a start already running on the same data folder has
// raised its window instead: the host then ends with exit code 0, showing
// nothing. travikTearDown() follows either way.
TRAVIK_MODULE_EXPORT int travikSetUp(QWidget *window, int argc, const char *const *argv,
                                     const TravikPlatform *platform);

// After the event loop: removes the module's content from the window, stops
// the backup timer, closes the database and lets go of the host's services.
TRAVIK_MODULE_EXPORT void travikTearDown();
}

inline constexpr int kTravikHandedOver = 2;

using TravikRunTaskFunction = int (*)(int, const char *const *);
using TravikRunImportFunction = int (*)(int, const char *const *);
using TravikSetUpFunction = int (*)(QWidget *, int, const char *const *, const TravikPlatform *);
using TravikTearDownFunction = void (*)();
