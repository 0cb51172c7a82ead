#pragma once

// What a shot file needs: the window sizes, settling the event loop, saving
// a widget as PNG, and the registry through which each screen's own shot
// file (shots_*.cpp) adds its sheets, dialogs and pages.

#include <QDir>
#include <QList>
#include <QString>

#include <functional>

class MainNav;
class QPixmap;
class QWidget;
class TravikApp;

struct Size
{
    int width;
    int height;
};

// The window as the user sees it: the window and, over it in this order,
// each of the overlays (sheets, dialogs) that is shown.
QPixmap grabWithOverlays(QWidget &window, const QList<QWidget *> &overlays);

// Lets timers, layouts and paints settle; with until, for up to 10 s until it holds.
void settle(const std::function<bool()> &until = {}, int milliseconds = 150);

class Shooter final
{
public:
    explicit Shooter(const QString &folder);

    // Saves widget as NAME_WxH.png in the folder.
    bool save(QWidget &widget, const QString &name, const Size &size);
    // Saves a picture made some other way (e.g. a window with its overlays).
    bool save(const QPixmap &picture, const QString &name, const Size &size);
    // Writes a file other than a picture (a PDF) as name in the folder,
    // through write, which answers whether it worked and why not.
    bool saveFile(const QString &name, const std::function<bool(const QString &path, QString *error)> &write);
    bool failed() const { return m_failed; }

private:
    QDir m_folder;
    bool m_failed = false;
};

// The running application on the demo gym, at one of the sizes, with the
// Dashboard shown.
struct ShotContext
{
    TravikApp &app;
    MainNav &nav;
    Shooter &shooter;
    Size size;
};

// A shot closes any sheet or dialog it opened; pages are closed after it.
struct ExtraShot
{
    QString name;
    std::function<void(ShotContext &context)> shoot;
};

QList<ExtraShot> &extraShots();

// In a shots_*.cpp file: static const ShotRegistration members{"members", [](ShotContext &c) { ... }};
struct ShotRegistration
{
    ShotRegistration(const QString &name, std::function<void(ShotContext &context)> shoot);
};
