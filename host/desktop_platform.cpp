/*
 * Builds the desktop services around one window and hands out pointers to them, valid only while
 * this object lives.
 */
#include "desktop_platform.h"

// The share facility is built from the other services, so it must stay declared after them.
DesktopPlatform::DesktopPlatform(QWidget *window)
    : m_fileDialogs(window)
    , m_imagePicker(window)
    , m_shareFacility(m_urlOpener, m_fileDialogs, m_clipboard, window)
{}

TravikPlatform DesktopPlatform::services()
{
    TravikPlatform platform;
    platform.urlOpener = &m_urlOpener;
    platform.fileDialogs = &m_fileDialogs;
    platform.imagePicker = &m_imagePicker;
    platform.clipboard = &m_clipboard;
    platform.shareFacility = &m_shareFacility;
    return platform;
}
