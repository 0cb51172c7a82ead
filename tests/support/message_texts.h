#pragma once

#include <QStringList>
#include <QWidget>

#include "kit/message_bar.h"

// What the window's message bar shows and has queued, oldest first, each
// marked with its kind ("ok: ", "error: ", "info: ").
inline QStringList messageTexts(QWidget *anyWidgetInWindow)
{
    QStringList texts;
    MessageBar *bar = MessageBar::forWindow(anyWidgetInWindow);
    if (bar == nullptr)
        return texts;
    const auto mark = [](MessageBar::Kind kind) {
        switch (kind) {
        case MessageBar::Kind::Success:
            return QStringLiteral("ok: ");
        case MessageBar::Kind::Error:
            return QStringLiteral("error: ");
        case MessageBar::Kind::Info:
            break;
        }
        return QStringLiteral("info: ");
    };
    if (bar->isShowing())
        texts.append(mark(bar->currentKind()) + bar->currentText());
    // Queued messages keep no kind here; they are listed as they are.
    texts.append(bar->pendingTexts());
    return texts;
}
