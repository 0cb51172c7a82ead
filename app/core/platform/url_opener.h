#pragma once

#include <QUrl>

// Hands links to the system's default handler (browser, WhatsApp).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    virtual bool canOpen(const QUrl &url) = 0;
    // True once the system has accepted the link.
    virtual bool open(const QUrl &url) = 0;
};
