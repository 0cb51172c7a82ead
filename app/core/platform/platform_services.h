#pragma once

#include <memory>

class Clipboard;
class FileDialogs;
class ImagePicker;
class ShareFacility;
class UrlOpener;

// The seams over the operating system. The host installs the desktop
// implementations; tests install recording fakes. Until something is
// installed, each service refuses politely (nothing opens, no file or picture
// is picked, sharing fails with a clear message, the clipboard stays within
// the process).
class PlatformServices final
{
public:
    PlatformServices() = delete;

    static UrlOpener &urlOpener();
    static FileDialogs &fileDialogs();
    static ShareFacility &shareFacility();
    static ImagePicker &imagePicker();
    static Clipboard &clipboard();

    static void setUrlOpener(std::unique_ptr<UrlOpener> opener);
    static void setFileDialogs(std::unique_ptr<FileDialogs> dialogs);
    static void setShareFacility(std::unique_ptr<ShareFacility> share);
    static void setImagePicker(std::unique_ptr<ImagePicker> picker);
    static void setClipboard(std::unique_ptr<Clipboard> clipboard);
    // Back to the refusing defaults.
    static void reset();
};
