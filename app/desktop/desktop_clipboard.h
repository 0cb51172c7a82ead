#pragma once

#include "platform/clipboard.h"

// The system clipboard (QClipboard).
class DesktopClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override;
    QString text() override;
};
