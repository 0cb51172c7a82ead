#pragma once

#include "platform/url_opener.h"

// Opens links with the system's default handler.
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool canOpen(const QUrl &url) override;
    bool open(const QUrl &url) override;
};
