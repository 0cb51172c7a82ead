// Renders what the user sees into PNG files, without a display: the loading
// view, the failed view, a new gym's first-run dashboard and each main screen
// (Settings as the page it is on a narrow window), at 1280 x 800, 1024 x 768,
// 1366 x 768 and 800 x 900. The data is a demo gym in
// a temporary data folder, with the clock pinned so the pictures repeat.

#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "demo_data.h"
#include "desktop_clipboard.h"
#include "desktop_file_dialogs.h"
#include "desktop_url_opener.h"
#include "kit/app_theme.h"
#include "kit/background_reader.h"
#include "kit/progress.h"
#include "navigation/main_screens.h"
#include "share_dialog.h"
#include "shell/app_startup.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/screen_scaffold.h"
#include "shell/travik_app.h"
#include "shot_support.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
// The common laptop and desktop sizes, and the narrow layout.
constexpr std::array<Size, 4> kSizes{{{1280, 800}, {1024, 768}, {1366, 768}, {800, 900}}};
constexpr std::array<const char *, MainNav::kScreenCount> kScreenNames{
    "dashboard", "members", "packages", "attendance", "fees", "reports", "settings",
};

// A fresh data folder for one run of the application.
class DataFolder final
{
public:
    DataFolder()
    {
        DatabaseHelper::instance().closeDatabase();
        qputenv("LOCALAPPDATA", QDir::toNativeSeparators(m_dir.path()).toUtf8());
        qunsetenv("APPDATA");
    }
    ~DataFolder()
    {
        AutoBackupService::instance().stop();
        DatabaseHelper::instance().closeDatabase();
    }
    Q_DISABLE_COPY_MOVE(DataFolder)

    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

std::unique_ptr<TravikApp> startApp(const Size &size)
{
    auto app = std::make_unique<TravikApp>(&createMainScreen);
    app->setWindowTitle(QStringLiteral("Travik \u2014 Gym Management"));
    app->resize(size.width, size.height);
    app->show(); // laid out at once; the event loop has not turned yet
    return app;
}

void shootStartup(Shooter &shooter, const Size &size)
{
    {
        // The loading view is up until the first turn of the event loop.
        const DataFolder data;
        auto app = startApp(size);
        // A frame from the middle of the bar's sweep rather than its empty start.
        for (auto *sweep : app->findChildren<QVariantAnimation *>()) {
            if (qobject_cast<LinearProgress *>(sweep->parent()) != nullptr)
                sweep->setCurrentTime(sweep->duration() / 2);
        }
        shooter.save(*app, QStringLiteral("01_loading"), size);
    }
    {
        const DataFolder data;
        // A folder where the database file belongs: it cannot be opened.
        QDir().mkpath(DatabaseHelper::getDbPath());
        auto app = startApp(size);
        settle([&app] { return app->startup()->state() == AppStartup::State::Failed; });
        settle();
        shooter.save(*app, QStringLiteral("02_failed"), size);
    }
    {
        // A new gym: the dashboard guides the first steps.
        const DataFolder data;
        auto app = startApp(size);
        settle([&app] { return app->startup()->state() == AppStartup::State::Ready; });
        settle();
        shooter.save(*app, QStringLiteral("02_first_run"), size);
    }
}

void shootScreens(Shooter &shooter, const Size &size)
{
    const DataFolder data;
    DatabaseHelper::instance().database();
    DemoOptions options;
    options.members = 240;
    options.days = 365;
    DemoData::generate(options);

    auto app = startApp(size);
    settle([&app] { return app->startup()->state() == AppStartup::State::Ready; });
    MainNav *nav = app->startup()->mainNav();
    if (nav == nullptr)
        return;
    for (int index = 0; index < MainNav::kScreenCount; ++index) {
        const QString name = QStringLiteral("%1_%2")
                                 .arg(index + 3, 2, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(kScreenNames.at(static_cast<std::size_t>(index))));
        if (index == MainNav::kSettingsIndex && !nav->isWide()) {
            // Narrow: Settings opens from a screen's settings button as a page.
            nav->setTab(0);
            nav->shownScreen()->openSettings();
            settle();
            shooter.save(*app, name, size);
            app->pageStack()->pop();
            continue;
        }
        nav->setTab(index);
        settle();
        shooter.save(*app, name, size);
    }
    // Sheets, dialogs and pages registered by the screens' own shot files.
    ShotContext context{*app, *nav, shooter, size};
    for (const ExtraShot &shot : extraShots()) {
        nav->setTab(0);
        settle();
        shot.shoot(context);
        // Whatever the shot opened is closed before the next one.
        while (app->pageStack()->depth() > 0)
            app->pageStack()->pop();
        settle();
    }
}
// The desktop's share dialog, as an export hands it a file.
void shootShareDialog(Shooter &shooter)
{
    const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("members_2025-03-05.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray(18'342, 'x'));
    file.close();
    DesktopUrlOpener opener;
    DesktopFileDialogs dialogs;
    DesktopClipboard clipboard;
    ShareDialog dialog({path}, QStringLiteral("Travik Export: members_2025-03-05.csv"), opener, dialogs, clipboard);
    dialog.show();
    settle();
    dialog.copyPath();
    settle();
    shooter.save(dialog, QStringLiteral("10_share_dialog"), {dialog.width(), dialog.height()});
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Every screen shown with what it read, not a spinner caught mid-read.
    BackgroundReader::setInline(true);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: travik_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = arguments.at(1);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "travik_screenshots: cannot create %s\n", qPrintable(folder));
        return 1;
    }

    TravikLog::install();
    QLoggingCategory::setFilterRules(QStringLiteral("travik.debug=false"));
    Clock::pin(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    AppMotion::setEnabled(false);
    AppTheme::install(application);

    Shooter shooter(folder);
    for (const Size &size : kSizes) {
        shootStartup(shooter, size);
        shootScreens(shooter, size);
    }
    shootShareDialog(shooter);
    return shooter.failed() ? 1 : 0;
}
