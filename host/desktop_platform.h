#pragma once

#include "desktop_clipboard.h"
#include "desktop_file_dialogs.h"
#include "desktop_image_picker.h"
#include "desktop_share_facility.h"
#include "desktop_url_opener.h"

#include "module_entry.h"

class QWidget;

// The desktop services the host hands to the module (its "plug-ins"): links,
// file and folder dialogs, pictures, the clipboard and sharing. Network
// status, permissions and printing have no user in the application and are
// left out. Lives until after the module's tear-down.
class DesktopPlatform final
{
public:
    explicit DesktopPlatform(QWidget *window);
    Q_DISABLE_COPY_MOVE(DesktopPlatform)

    TravikPlatform services();

private:
    DesktopUrlOpener m_urlOpener;
    DesktopFileDialogs m_fileDialogs;
    DesktopImagePicker m_imagePicker;
    DesktopClipboard m_clipboard;
    DesktopShareFacility m_shareFacility;
};
