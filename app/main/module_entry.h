#pragma once

// The application module's entry points, resolved by the host with QLibrary.
// Arguments arrive as UTF-8 texts without the program path.

#ifdef _WIN32
#define TRAVIK_MODULE_EXPORT __declspec(dllexport)
#else
#define TRAVIK_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Headless: runs "--task NAME" on the existing QCoreApplication's event loop
// and returns the process exit code (0 when the task ran, 1 when it failed).
TRAVIK_MODULE_EXPORT int travikRunTask(int argc, const char *const *argv);
}
