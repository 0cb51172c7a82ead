#pragma once

#include "platform/share_facility.h"

#include <QPointer>
#include <QWidget>

class Clipboard;
class FileDialogs;
class UrlOpener;

// Hands finished files to the user through ShareDialog, opened over the main
// window. Returns as soon as the dialog is up: the request is accepted.
class DesktopShareFacility final : public ShareFacility
{
public:
    DesktopShareFacility(UrlOpener &urlOpener, FileDialogs &fileDialogs, Clipboard &clipboard,
                         QWidget *window = nullptr);

    void shareFiles(const QStringList &paths, const QString &text) override;

private:
    UrlOpener &m_urlOpener;
    FileDialogs &m_fileDialogs;
    Clipboard &m_clipboard;
    QPointer<QWidget> m_window;
};
