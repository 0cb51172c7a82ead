/*
 * Wraps the Windows calls the host needs: console output, COM, the arguments in UTF-8 and the
 * title bar's theme. Handles and messages pass as void pointers, converted here to their Windows
 * types.
 */
#include "win32/win32_host.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace {
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDKs do not name it.
constexpr DWORD kUseImmersiveDarkMode = 20;

// CONOUT$ is the console of this process, so one must be attached or allocated first.
void reopenStandardStreams()
{
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

std::string toUtf8(const wchar_t *argument)
{
    // A length of -1 makes the size include the terminating zero: "abc" gives 4, and pop_back()
    // leaves 3. Invalid UTF-16 fails the call and yields an empty text.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, -1, text.data(), size, nullptr, nullptr) <= 0)
        return {};
    text.pop_back(); // the terminating zero
    return text;
}
} // namespace

void Win32Host::attachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Streams the parent redirected stay where they are.
        if (_fileno(stdout) < 0 || _fileno(stderr) < 0)
            reopenStandardStreams();
        return;
    }
    // With no parent console, a new one is opened only under a debugger, so a normal start shows
    // none.
    if (!IsDebuggerPresent() || !AllocConsole())
        return;
    reopenStandardStreams();
}

Win32Host::ComApartment::ComApartment()
    : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{}

Win32Host::ComApartment::~ComApartment()
{
    // Only a successful CoInitializeEx may be balanced by CoUninitialize; S_FALSE, for an already
    // initialised thread, counts as success.
    if (m_initialised)
        CoUninitialize();
}

std::vector<std::string> Win32Host::utf8Arguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t **split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (split == nullptr)
        return arguments;
    // Starts at 1 to leave out the program path. An argument that cannot be converted stays as an
    // empty text, so the others keep their positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(toUtf8(split[i]));
    // CommandLineToArgvW returns one block, freed as a whole.
    LocalFree(split);
    return arguments;
}

void Win32Host::applyTitleBarTheme(void *windowHandle)
{
    DWORD lightTheme = 1;
    DWORD size = sizeof(lightTheme);
    const LSTATUS read =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    // Without the setting the title bar stays as it is.
    if (read != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(static_cast<HWND>(windowHandle), kUseImmersiveDarkMode, &dark, sizeof(dark));
}

bool Win32Host::isColorizationChange(const void *message)
{
    // The window procedure uses this to know when to apply the theme again.
    return message != nullptr && static_cast<const MSG *>(message)->message == WM_DWMCOLORIZATIONCOLORCHANGED;
}
