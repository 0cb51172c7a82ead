/*
 * Stands in for links, file dialogs, sharing and the image picker: calls are recorded, and the
 * answers come from fields the test sets beforehand.
 */
#include "support/fake_platform.h"

#include "utils/database_error.h"

bool FakeUrlOpener::canOpen(const QUrl &url)
{
    asked.append(url);
    return openable;
}

bool FakeUrlOpener::open(const QUrl &url)
{
    opened.append(url);
    return true;
}

std::optional<QString> FakeFileDialogs::pickFile(const QString &title)
{
    titles.append(title);
    return nextFile;
}

std::optional<QString> FakeFileDialogs::pickFolder(const QString &title)
{
    titles.append(title);
    return nextFolder;
}

std::optional<QString> FakeFileDialogs::saveFile(const QString &title, const QString &)
{
    titles.append(title);
    return nextSavePath;
}

void FakeShareFacility::shareFiles(const QStringList &paths, const QString &text)
{
    // Thrown before the append, so a failed share leaves no entry in requests.
    if (failWith)
        throw TravikError(*failWith);
    requests.append({paths, text});
}

std::optional<QString> FakeImagePicker::pickImage(Source source)
{
    // Recorded before the throw, so a failed pick still shows up in asked.
    asked.append(source);
    if (failWith)
        throw TravikError(*failWith);
    return nextImage;
}
