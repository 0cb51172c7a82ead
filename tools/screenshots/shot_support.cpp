/*
 * Turns the event loop until the interface has settled, writes pictures and other files into one
 * folder, and keeps the list of extra shots. Each save prints its outcome, to stdout on success
 * and stderr on failure. A failure also sets a flag that later successes leave set, so one check
 * at the end covers the whole run.
 */
#include "shot_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <utility>

void settle(const std::function<bool()> &until, int milliseconds)
{
    // With a condition, milliseconds is ignored and the limit is 10 s. Running out of time is not
    // reported, so a caller that depends on the condition has to check it again.
    QDeadlineTimer deadline(until ? 10'000 : milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (until && until())
            break;
    }
    QCoreApplication::processEvents();
}

QPixmap grabWithOverlays(QWidget &window, const QList<QWidget *> &overlays)
{
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    for (QWidget *overlay : overlays) {
        if (overlay != nullptr && overlay->isVisible())
            painter.drawPixmap(window.mapFromGlobal(overlay->mapToGlobal(QPoint(0, 0))), overlay->grab());
    }
    return picture;
}

Shooter::Shooter(const QString &folder)
    : m_folder(folder)
{}

bool Shooter::save(QWidget &widget, const QString &name, const Size &size)
{
    return save(widget.grab(), name, size);
}

bool Shooter::saveFile(const QString &name, const std::function<bool(const QString &path, QString *error)> &write)
{
    const QString path = m_folder.filePath(name);
    QString error;
    const bool saved = write(path, &error);
    std::fprintf(saved ? stdout : stderr, "%s %s%s\n", saved ? "wrote" : "could not write",
                 qPrintable(QDir::toNativeSeparators(path)), saved ? "" : qPrintable(QStringLiteral(": ") + error));
    if (!saved)
        m_failed = true;
    return saved;
}

bool Shooter::save(const QPixmap &picture, const QString &name, const Size &size)
{
    const QString path = m_folder.filePath(QStringLiteral("%1_%2x%3.png").arg(name).arg(size.width).arg(size.height));
    const bool saved = picture.save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
                 qPrintable(QDir::toNativeSeparators(path)));
    if (!saved)
        m_failed = true;
    return saved;
}

QList<ExtraShot> &extraShots()
{
    // Built on first use, so registrations running during static initialization find a constructed
    // list whatever order the source files are initialized in.
    static QList<ExtraShot> shots;
    return shots;
}

ShotRegistration::ShotRegistration(const QString &name, std::function<void(ShotContext &context)> shoot)
{
    extraShots().append(ExtraShot{name, std::move(shoot)});
}
