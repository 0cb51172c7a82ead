/*
 * Holds the one set of operating system services the program uses, each replaceable at run time.
 * The getters return references into a single Installed object, which starts out with the default
 * classes below. A setter takes ownership of one new service and destroys the old one, and reset()
 * does so for the whole set. A reference from a getter dangles once its service is replaced, so
 * callers should fetch it again rather than keep it. Nothing here locks.
 */
#include "platform/platform_services.h"

#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/image_picker.h"
#include "platform/share_facility.h"
#include "platform/url_opener.h"
#include "utils/database_error.h"

#include <QObject>

namespace {
class NoUrlOpener final : public UrlOpener
{
public:
    // Both calls answer false, so a caller that skips canOpen() and goes straight to open() still
    // learns that nothing happened.
    bool canOpen(const QUrl &) override { return false; }
    bool open(const QUrl &) override { return false; }
};

// Answers as if the user had cancelled, a case callers must handle anyway.
class NoFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> pickFile(const QString &) override { return std::nullopt; }
    std::optional<QString> pickFolder(const QString &) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString &, const QString &) override { return std::nullopt; }
};

class NoShareFacility final : public ShareFacility
{
public:
    void shareFiles(const QStringList &, const QString &) override
    {
        // shareFiles() returns nothing, so an exception is how the caller learns that no file was
        // passed on.
        throw TravikError(QObject::tr("Sharing files is not available here."));
    }
};

// Reports a cancelled choice for either source instead of throwing.
class NoImagePicker final : public ImagePicker
{
public:
    std::optional<QString> pickImage(Source) override { return std::nullopt; }
};

// Keeps the text in the process, so copying still works without a desktop.
class LocalClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override { m_text = text; }
    QString text() override { return m_text; }

private:
    QString m_text;
};

// The initializers give a new object a working service in each pointer, which is why the getters
// dereference without a null check. A new member needs a default here too.
struct Installed
{
    std::unique_ptr<UrlOpener> urlOpener = std::make_unique<NoUrlOpener>();
    std::unique_ptr<FileDialogs> fileDialogs = std::make_unique<NoFileDialogs>();
    std::unique_ptr<ShareFacility> shareFacility = std::make_unique<NoShareFacility>();
    std::unique_ptr<ImagePicker> imagePicker = std::make_unique<NoImagePicker>();
    std::unique_ptr<Clipboard> clipboard = std::make_unique<LocalClipboard>();
};

Installed &installed()
{
    // Built on first use, so a call made while other static objects are being initialised still
    // finds it ready.
    static Installed services;
    return services;
}
} // namespace

UrlOpener &PlatformServices::urlOpener()
{
    return *installed().urlOpener;
}

FileDialogs &PlatformServices::fileDialogs()
{
    return *installed().fileDialogs;
}

ShareFacility &PlatformServices::shareFacility()
{
    return *installed().shareFacility;
}

ImagePicker &PlatformServices::imagePicker()
{
    return *installed().imagePicker;
}

Clipboard &PlatformServices::clipboard()
{
    return *installed().clipboard;
}

void PlatformServices::setUrlOpener(std::unique_ptr<UrlOpener> opener)
{
    // A null argument puts the default back, which keeps the pointer valid for urlOpener(). The
    // other setters follow the same rule.
    installed().urlOpener = opener ? std::move(opener) : std::make_unique<NoUrlOpener>();
}

void PlatformServices::setFileDialogs(std::unique_ptr<FileDialogs> dialogs)
{
    installed().fileDialogs = dialogs ? std::move(dialogs) : std::make_unique<NoFileDialogs>();
}

void PlatformServices::setShareFacility(std::unique_ptr<ShareFacility> share)
{
    installed().shareFacility = share ? std::move(share) : std::make_unique<NoShareFacility>();
}

void PlatformServices::setImagePicker(std::unique_ptr<ImagePicker> picker)
{
    installed().imagePicker = picker ? std::move(picker) : std::make_unique<NoImagePicker>();
}

void PlatformServices::setClipboard(std::unique_ptr<Clipboard> clipboard)
{
    // The LocalClipboard made for a null argument starts empty, even if the one before it held
    // text.
    installed().clipboard = clipboard ? std::move(clipboard) : std::make_unique<LocalClipboard>();
}

void PlatformServices::reset()
{
    // Moves a newly built set over the old one. The old services are destroyed, along with any
    // text a LocalClipboard held.
    installed() = Installed{};
}
