/*
 * Checks the whole list of files, then opens a ShareDialog on it without waiting for the user. The
 * services are held by reference and passed on, so they must outlive the dialog as well as this
 * object.
 */
#include "desktop_share_facility.h"

#include "share_dialog.h"
#include "utils/database_error.h"

#include <QDir>
#include <QFileInfo>

DesktopShareFacility::DesktopShareFacility(UrlOpener &urlOpener, FileDialogs &fileDialogs, Clipboard &clipboard,
                                           QWidget *window)
    : m_urlOpener(urlOpener)
    , m_fileDialogs(fileDialogs)
    , m_clipboard(clipboard)
    , m_window(window)
{}

void DesktopShareFacility::shareFiles(const QStringList &paths, const QString &text)
{
    if (paths.isEmpty())
        throw TravikError(QObject::tr("There is no file to share."));
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            throw TravikError(QObject::tr("The file %1 does not exist.").arg(QDir::toNativeSeparators(path)));
    }
    auto *dialog = new ShareDialog(paths, text, m_urlOpener, m_fileDialogs, m_clipboard, m_window);
    // open() returns at once and nobody keeps the pointer, so the dialog deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
