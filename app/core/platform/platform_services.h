#pragma once

#include <memory>

class FileDialogs;
class ShareFacility;
class UrlOpener;

// The seams over the operating system. The host installs the desktop
// implementations; tests install recording fakes. Until something is
// installed, each service refuses politely (nothing opens, no file is picked,
// sharing fails with a clear message).
class PlatformServices final
{
public:
    PlatformServices() = delete;

    static UrlOpener &urlOpener();
    static FileDialogs &fileDialogs();
    static ShareFacility &shareFacility();

    static void setUrlOpener(std::unique_ptr<UrlOpener> opener);
    static void setFileDialogs(std::unique_ptr<FileDialogs> dialogs);
    static void setShareFacility(std::unique_ptr<ShareFacility> share);
    // Back to the refusing defaults.
    static void reset();
};
