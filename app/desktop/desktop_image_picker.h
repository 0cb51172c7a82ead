#pragma once

#include "platform/image_picker.h"

#include <QPointer>
#include <QWidget>

// Pictures come from a file on the machine; a desktop PC has no camera we
// can drive, so asking for one fails with a clear message.
class DesktopImagePicker final : public ImagePicker
{
public:
    explicit DesktopImagePicker(QWidget *window = nullptr);

    std::optional<QString> pickImage(Source source) override;

private:
    QPointer<QWidget> m_window;
};
