/*
 * Connects the host's platform services to PlatformServices through thin forwarders, one class per
 * service. install() wraps each service the host supplies, and the forwarders pass calls and
 * results on unchanged. TravikMain::setUp installs them before it creates the application widget,
 * and tearDown uninstalls them after deleting it, so the widget does not outlive the services.
 */
#include "hosted_platform.h"

#include "module_entry.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/image_picker.h"
#include "platform/platform_services.h"
#include "platform/share_facility.h"
#include "platform/url_opener.h"

#include <memory>

namespace {
// Each forwarder borrows the host's object: PlatformServices owns the
// forwarder, the host keeps its service, and neither side deletes memory the
// other allocated.
class UrlOpenerForwarder final : public UrlOpener
{
public:
    explicit UrlOpenerForwarder(UrlOpener &target)
        : m_target(target)
    {}
    bool canOpen(const QUrl &url) override { return m_target.canOpen(url); }
    bool open(const QUrl &url) override { return m_target.open(url); }

private:
    // A plain reference, so the host's object must stay alive until this forwarder is destroyed;
    // the same holds for the other forwarders.
    UrlOpener &m_target;
};

// Empty optionals are handed back as they come, so callers handle them just as if they had called
// the host directly.
class FileDialogsForwarder final : public FileDialogs
{
public:
    explicit FileDialogsForwarder(FileDialogs &target)
        : m_target(target)
    {}
    std::optional<QString> pickFile(const QString &title) override { return m_target.pickFile(title); }
    std::optional<QString> pickFolder(const QString &title) override { return m_target.pickFolder(title); }
    std::optional<QString> saveFile(const QString &title, const QString &suggestedName) override
    {
        return m_target.saveFile(title, suggestedName);
    }

private:
    FileDialogs &m_target;
};

class ImagePickerForwarder final : public ImagePicker
{
public:
    explicit ImagePickerForwarder(ImagePicker &target)
        : m_target(target)
    {}
    std::optional<QString> pickImage(Source source) override { return m_target.pickImage(source); }

private:
    ImagePicker &m_target;
};

class ClipboardForwarder final : public Clipboard
{
public:
    explicit ClipboardForwarder(Clipboard &target)
        : m_target(target)
    {}
    void setText(const QString &text) override { m_target.setText(text); }
    QString text() override { return m_target.text(); }

private:
    Clipboard &m_target;
};

class ShareFacilityForwarder final : public ShareFacility
{
public:
    explicit ShareFacilityForwarder(ShareFacility &target)
        : m_target(target)
    {}
    void shareFiles(const QStringList &paths, const QString &text) override { m_target.shareFiles(paths, text); }

private:
    ShareFacility &m_target;
};
} // namespace

// A null entry is skipped, which leaves whatever PlatformServices already uses for that service.
// The forwarders refer to the services themselves and not to the platform struct, so the struct
// may go away once this returns.
void HostedPlatform::install(const TravikPlatform &platform)
{
    if (platform.urlOpener != nullptr)
        PlatformServices::setUrlOpener(std::make_unique<UrlOpenerForwarder>(*platform.urlOpener));
    if (platform.fileDialogs != nullptr)
        PlatformServices::setFileDialogs(std::make_unique<FileDialogsForwarder>(*platform.fileDialogs));
    if (platform.imagePicker != nullptr)
        PlatformServices::setImagePicker(std::make_unique<ImagePickerForwarder>(*platform.imagePicker));
    if (platform.clipboard != nullptr)
        PlatformServices::setClipboard(std::make_unique<ClipboardForwarder>(*platform.clipboard));
    if (platform.shareFacility != nullptr)
        PlatformServices::setShareFacility(std::make_unique<ShareFacilityForwarder>(*platform.shareFacility));
}

// Must run while the host's services still exist, because the forwarders hold references to them
// until they are dropped here.
void HostedPlatform::uninstall()
{
    PlatformServices::reset();
}
