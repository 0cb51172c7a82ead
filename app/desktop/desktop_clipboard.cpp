/*
 * Reads and writes plain text straight through QGuiApplication's clipboard, keeping no copy here.
 */
#include "desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void DesktopClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString DesktopClipboard::text()
{
    return QGuiApplication::clipboard()->text();
}
