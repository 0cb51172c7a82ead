#include "desktop_url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::canOpen(const QUrl &url)
{
    // The desktop hands any well-formed web or mail link to its default handler.
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
