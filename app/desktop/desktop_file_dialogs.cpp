/*
 * Shows Qt's static file choosers over the window and turns their answers into optional paths.
 * Each chooser starts from documentsFolder() and passes its result through chosen(), so callers
 * meet one convention: a native path, or nullopt on cancel.
 */
#include "desktop_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {
QString documentsFolder()
{
    // writableLocation() gives an empty string when the platform names no such folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

std::optional<QString> chosen(const QString &path)
{
    // QFileDialog reports a cancelled dialog as an empty path.
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}
} // namespace

DesktopFileDialogs::DesktopFileDialogs(QWidget *window)
    : m_window(window)
{}

std::optional<QString> DesktopFileDialogs::pickFile(const QString &title)
{
    return chosen(QFileDialog::getOpenFileName(m_window, title, documentsFolder()));
}

std::optional<QString> DesktopFileDialogs::pickFolder(const QString &title)
{
    return chosen(QFileDialog::getExistingDirectory(m_window, title, documentsFolder()));
}

std::optional<QString> DesktopFileDialogs::saveFile(const QString &title, const QString &suggestedName)
{
    const QString suggested = QDir(documentsFolder()).filePath(suggestedName);
    return chosen(QFileDialog::getSaveFileName(m_window, title, suggested));
}
