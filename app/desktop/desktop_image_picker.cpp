/*
 * Offers a file chooser filtered to picture types and returns the native path, or nullopt on
 * cancel. A camera request throws before any dialog appears.
 */
#include "desktop_image_picker.h"

#include "utils/database_error.h"

#include <QDir>
#include <QFileDialog>
#include <QObject>
#include <QStandardPaths>

DesktopImagePicker::DesktopImagePicker(QWidget *window)
    : m_window(window)
{}

std::optional<QString> DesktopImagePicker::pickImage(Source source)
{
    if (source == Source::Camera)
        throw TravikError(QObject::tr("No camera is available on this computer."));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The Pictures location can be named without existing on disk, so both cases fall back to the
    // home folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString path = QFileDialog::getOpenFileName(m_window, QObject::tr("Choose a photo"), folder,
                                                      QObject::tr("Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}
