#pragma once

#include <QString>
#include <QStringList>

// Passes finished files on to the user (save a copy, open, show in folder).
// Throws TravikError when the request cannot be accepted.
class ShareFacility
{
public:
    virtual ~ShareFacility() = default;

    virtual void shareFiles(const QStringList &paths, const QString &text) = 0;
};
