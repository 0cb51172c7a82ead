#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// File and folder choosers; absent when the user cancels.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // One existing file of any type.
    virtual std::optional<QString> pickFile(const QString &title) = 0;
    virtual std::optional<QString> pickFolder(const QString &title) = 0;
    // A path to save a copy to, suggested with the given file name.
    virtual std::optional<QString> saveFile(const QString &title, const QString &suggestedName) = 0;
};
