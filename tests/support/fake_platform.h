#pragma once

#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/image_picker.h"
#include "platform/share_facility.h"
#include "platform/url_opener.h"

#include <QList>
#include <QUrl>

#include <optional>

// Records every link instead of opening it.
class FakeUrlOpener final : public UrlOpener
{
public:
    bool canOpen(const QUrl &url) override;
    bool open(const QUrl &url) override;

    bool openable = true;
    QList<QUrl> asked;
    QList<QUrl> opened;
};

// Answers with the prepared choice; records the titles it was shown with.
class FakeFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> pickFile(const QString &title) override;
    std::optional<QString> pickFolder(const QString &title) override;
    std::optional<QString> saveFile(const QString &title, const QString &suggestedName) override;

    std::optional<QString> nextFile;
    std::optional<QString> nextFolder;
    std::optional<QString> nextSavePath;
    QStringList titles;
};

// Records each share request; fails with failWith when it is set.
class FakeShareFacility final : public ShareFacility
{
public:
    struct Request
    {
        QStringList paths;
        QString text;
    };

    void shareFiles(const QStringList &paths, const QString &text) override;

    std::optional<QString> failWith;
    QList<Request> requests;
};

// Answers with the prepared picture; fails with failWith when it is set.
class FakeImagePicker final : public ImagePicker
{
public:
    std::optional<QString> pickImage(Source source) override;

    std::optional<QString> nextImage;
    std::optional<QString> failWith;
    QList<Source> asked;
};

// Holds the copied text.
class FakeClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override { copied.append(text); }
    QString text() override { return copied.isEmpty() ? QString() : copied.last(); }

    QStringList copied;
};
