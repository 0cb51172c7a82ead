#include "main.h"

#include "backup/auto_backup_service.h"
#include "backup/database_restore.h"
#include "database/database_helper.h"
#include "hosted_platform.h"
#include "kit/app_theme.h"
#include "module_entry.h"
#include "navigation/main_screens.h"
#include "shell/travik_app.h"
#include "utils/database_error.h"
#include "utils/guard.h"
#include "utils/log.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QSqlDatabase>
#include <QVBoxLayout>
#include <QWidget>

namespace {
QPointer<TravikApp> &rootApp()
{
    static QPointer<TravikApp> app;
    return app;
}

void centre(QWidget *window)
{
    QScreen *screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        throw TravikError(QStringLiteral("no screen to centre the window on"));
    const QRect available = screen->availableGeometry();
    const QSize size = window->size();
    window->move(available.x() + (available.width() - size.width()) / 2,
                 available.y() + (available.height() - size.height()) / 2);
}
} // namespace

QString TravikMain::windowTitle()
{
    return QStringLiteral("Travik \u2014 Gym Management");
}

void TravikMain::setUpWindow(QWidget *window)
{
    Guard::guarded(QStringLiteral("Window setup error: "), [window] {
        if (window == nullptr)
            throw TravikError(QStringLiteral("there is no main window"));
        window->setMinimumSize(kMinimumWidth, kMinimumHeight);
        window->resize(kWidth, kHeight);
        centre(window);
        window->setWindowTitle(windowTitle());
    });
}

QString TravikMain::setUp(QWidget *window, const QStringList &arguments, const TravikPlatform &platform)
{
    Q_UNUSED(arguments) // the window needs none; only "--task" reads the command line
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (application == nullptr)
        return QStringLiteral("the window needs a QApplication, and none is running");
    if (window == nullptr)
        return QStringLiteral("the host passed no main window");
    if (rootApp())
        return QStringLiteral("the application is already set up in a window");

    TravikLog::install();
    // The screens speak US English whatever the system's locale; money and
    // dates use their own locale where they are formatted.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The SQLite back end is Qt's QSQLITE driver; without it the start-up
    // screen shows the failure to open the database.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        qCDebug(lcTravik).noquote() << QStringLiteral("SQLite driver QSQLITE is not available");

    HostedPlatform::install(platform);
    setUpWindow(window);
    // What a restore killed half-way left beside the database.
    Guard::guarded(QStringLiteral("Start-up clean-up failed: "), [] {
        DatabaseRestore::removeStaleLeftovers(QFileInfo(DatabaseHelper::getDbPath()).absolutePath());
    });

    // Once, at the scale the window opens with: a change of scale later
    // restyles every widget built by then.
    AppTheme::setCurrent(AppTheme::dark(window->width()));
    AppTheme::install(*application);
    auto *layout = qobject_cast<QVBoxLayout *>(window->layout());
    if (layout == nullptr && window->layout() == nullptr)
        layout = new QVBoxLayout(window);
    if (layout == nullptr)
        return QStringLiteral("the main window already has a layout of another kind");
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *app = new TravikApp(&createMainScreen, window);
    layout->addWidget(app);
    rootApp() = app;
    return {};
}

void TravikMain::tearDown()
{
    delete rootApp().data();
    AutoBackupService::instance().stop();
    DatabaseHelper::instance().closeDatabase();
    HostedPlatform::uninstall();
}
