#include "main.h"

#include "backup/auto_backup_service.h"
#include "backup/database_restore.h"
#include "database/database_helper.h"
#include "hosted_platform.h"
#include "kit/app_theme.h"
#include "module_entry.h"
#include "navigation/main_screens.h"
#include "shell/travik_app.h"
#include "shell/window_placement.h"
#include "single_instance.h"
#include "utils/database_error.h"
#include "utils/guard.h"
#include "utils/log.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {
QPointer<TravikApp> &rootApp()
{
    static QPointer<TravikApp> app;
    return app;
}

std::unique_ptr<SingleInstance> &instanceClaim()
{
    static std::unique_ptr<SingleInstance> claim;
    return claim;
}

// Size, position and maximised state of the last run, beside the database
// so that each data folder keeps its own and the database never holds it.
QString windowStatePath()
{
    return QFileInfo(DatabaseHelper::getDbPath()).absoluteDir().filePath(QStringLiteral("window.ini"));
}

const QString kGeometryKey = QStringLiteral("mainWindow/geometry");

QByteArray savedGeometry()
{
    if (!QFileInfo::exists(windowStatePath()))
        return {};
    const QSettings settings(windowStatePath(), QSettings::IniFormat);
    return settings.value(kGeometryKey).toByteArray();
}

void saveGeometry(const QWidget *window)
{
    QSettings settings(windowStatePath(), QSettings::IniFormat);
    settings.setValue(kGeometryKey, window->saveGeometry());
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCDebug(lcTravik).noquote() << QStringLiteral("Could not keep the window's size in %1").arg(windowStatePath());
}

QScreen *screenFor(const QRect &rect)
{
    if (rect.isValid()) {
        if (QScreen *screen = QGuiApplication::screenAt(rect.center()))
            return screen;
    }
    // A new window opens where the user is working.
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

// Moves the window inside its screen's available area. Before it is first
// shown the window manager's frame is not known yet; once it is, the frame
// counts as well, so that the title bar and the bottom edge stay on screen.
void fitToScreen(QWidget *window, const QRect &saved)
{
    if (window->isMaximized() || window->isFullScreen())
        return;
    const QRect frame = window->frameGeometry();
    const QMargins margins(window->geometry().left() - frame.left(), window->geometry().top() - frame.top(),
                           frame.right() - window->geometry().right(), frame.bottom() - window->geometry().bottom());
    const QScreen *screen = screenFor(saved.isValid() ? frame : QRect());
    if (screen == nullptr)
        throw TravikError(QStringLiteral("no screen to place the window on"));
    const QSize preferred = QSize(TravikMain::kWidth, TravikMain::kHeight).grownBy(margins);
    const QRect fitted =
        WindowPlacement::fit(screen->availableGeometry(), preferred, saved.isValid() ? frame : QRect());
    window->setGeometry(fitted.marginsRemoved(margins));
}

// Corrects the placement once the frame is known, then goes away.
class FrameFitter final : public QObject
{
public:
    explicit FrameFitter(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                if (m_window->frameGeometry() != m_window->geometry())
                    Guard::guarded(QStringLiteral("Window setup error: "),
                                   [this] { fitToScreen(m_window, m_window->geometry()); });
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};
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
        window->setWindowTitle(windowTitle());
        const QByteArray saved = savedGeometry();
        if (!saved.isEmpty() && window->restoreGeometry(saved)) {
            // Kept from the last run, but the screens may have changed since.
            fitToScreen(window, window->geometry());
        } else {
            window->resize(kWidth, kHeight);
            fitToScreen(window, {});
        }
        new FrameFitter(window);
    });
}

TravikMain::Start TravikMain::claimDataFolder(QWidget *window)
{
    const QString folder = QFileInfo(DatabaseHelper::getDbPath()).absolutePath();
    auto claim = std::make_unique<SingleInstance>(folder);
    switch (claim->claim()) {
    case SingleInstance::Claim::First:
        claim->setWindow(window);
        instanceClaim() = std::move(claim);
        return Start::Own;
    case SingleInstance::Claim::HandedOver:
        return Start::HandedOver;
    case SingleInstance::Claim::Unanswered:
        break;
    }
    QMessageBox::warning(nullptr, windowTitle(),
                         QStringLiteral("Travik is already open on this computer but is not answering. Close it "
                                        "(or wait until it responds) and start Travik again."));
    return Start::Failed;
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
    // The typeface loads after the first frame (AppStartup::showBrand).
    AppTheme::install(*application, AppTheme::FontLoading::Later);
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
    if (rootApp() && rootApp()->window() != nullptr)
        Guard::guarded(QStringLiteral("Window state error: "), [] { saveGeometry(rootApp()->window()); });
    delete rootApp().data();
    AutoBackupService::instance().stop();
    DatabaseHelper::instance().closeDatabase();
    HostedPlatform::uninstall();
    // Last, once the database is closed.
    instanceClaim().reset();
}
