#pragma once

#include "platform/file_dialogs.h"

#include <QPointer>
#include <QWidget>

// File and folder choosers of the desktop (QFileDialog), over the main window.
class DesktopFileDialogs final : public FileDialogs
{
public:
    explicit DesktopFileDialogs(QWidget *window = nullptr);

    std::optional<QString> pickFile(const QString &title) override;
    std::optional<QString> pickFolder(const QString &title) override;
    std::optional<QString> saveFile(const QString &title, const QString &suggestedName) override;

private:
    QPointer<QWidget> m_window;
};
