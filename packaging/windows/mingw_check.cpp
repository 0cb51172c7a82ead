// Links the host's Win32 pieces into a program of their own, so that a cross
// compiler can check them (and the libraries they name) on a machine with no
// Qt for Windows. Built by scripts/package; never run there.

#include "win32/win32_host.h"

#include <cstdio>

int main()
{
    Win32Host::attachConsole();
    const Win32Host::ComApartment com;
    for (const std::string &argument : Win32Host::utf8Arguments())
        std::printf("%s\n", argument.c_str());
    Win32Host::applyTitleBarTheme(nullptr);
    return Win32Host::isColorizationChange(nullptr) ? 1 : 0;
}
