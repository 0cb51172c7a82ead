#pragma once

#include <string>
#include <vector>

// The Windows-only pieces of the host, over the Win32 API alone: no Qt header,
// so that they build with any Windows compiler on their own.
namespace Win32Host {

// Joins the console of the program that started us; under a debugger with no
// console, opens one of our own. Diagnostics then reach a console.
void attachConsole();

// COM in a single-threaded apartment for the life of the program.
class ComApartment final
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_initialised = false;
};

// The command line split by CommandLineToArgvW, without the program path,
// each argument converted to UTF-8; one that cannot be converted becomes an
// empty text.
std::vector<std::string> utf8Arguments();

// Dark title bar exactly when the user's apps theme is dark
// ("AppsUseLightTheme" is 0). An unreadable setting changes nothing.
void applyTitleBarTheme(void *windowHandle);

// True for WM_DWMCOLORIZATIONCOLORCHANGED, after which the theme is re-read.
bool isColorizationChange(const void *message);

} // namespace Win32Host
