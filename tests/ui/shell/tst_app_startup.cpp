// Start-up: the loading, failed and ready views, the retry, the backup timer
// started only after a successful opening, and the text scale the root
// applies for the window's width.

#include "backup/auto_backup_service.h"
#include "database/settings.h"
#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "main.h"
#include "module_entry.h"
#include "navigation/main_screens.h"
#include "shell/app_startup.h"
#include "shell/main_nav.h"
#include "shell/screen_scaffold.h"
#include "shell/screen_title_bar.h"
#include "shell/travik_app.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <memory>

// Qt Test calls init() and cleanup() around every test function and again for each data row, so
// each run has its own fixture and starts with the backup service stopped.
class TestAppStartup final : public QObject
{
    Q_OBJECT

public:
    // Public and static because the main function made by QTEST_MAIN calls it on the class itself,
    // before the application object exists. Set-up that has to precede QApplication cannot go into
    // init(), which runs later.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void firstStartCreatesTheDatabaseAndShowsTheShell();
    void unopenableDatabaseShowsTheErrorUntilARetrySucceeds();
    void textScaleFollowsTheWindowWidth_data();
    void textScaleFollowsTheWindowWidth();
    void moduleSetsUpTheHostWindow();
    void windowKeepsItsStateBetweenRuns();
    void moduleBuildsAtTheWindowsTextScale();
    void startSaysWhenTheDatabaseNeedsAttention_data();
    void startSaysWhenTheDatabaseNeedsAttention();

private:
    // Lives only between init() and cleanup(); the tests take the database path and the data
    // folder from its environment.
    std::unique_ptr<WidgetFixture> m_ui;
};

namespace {
// Searches all descendants for an exact, whole-text match and returns the first hit, or null.
// Hidden labels count too, so a result proves that the label exists, not that the user can see it.
QLabel *labelWithText(const QWidget *root, const QString &text)
{
    const auto labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}
} // namespace

void TestAppStartup::init()
{
    m_ui = std::make_unique<WidgetFixture>();
}

void TestAppStartup::cleanup()
{
    // The service is one instance for the whole process and a successful opening starts it. Left
    // running, it could outlast the fixture destroyed next, and a later test that expects it
    // stopped while loading would fail.
    AutoBackupService::instance().stop();
    m_ui.reset();
}

void TestAppStartup::firstStartCreatesTheDatabaseAndShowsTheShell()
{
    // The file must be absent first, otherwise finding it after the opening would not show that
    // the start created it.
    QVERIFY(!QFileInfo::exists(m_ui->env().dbPath()));
    TravikApp app(&createMainScreen);
    app.resize(1280, 800);
    app.show();

    // The loading view has to be checked before control returns to the event loop. QTRY_COMPARE
    // further down processes events while it polls, which is what lets the opening finish.
    AppStartup *startup = app.startup();
    QCOMPARE(startup->state(), AppStartup::State::Loading);
    QVERIFY(app.findChild<QWidget *>(QStringLiteral("startupLoading"))->isVisible());
    QVERIFY(labelWithText(&app, QStringLiteral("Travik")) != nullptr);
    QVERIFY(!AutoBackupService::instance().isRunning());

    QTRY_COMPARE(startup->state(), AppStartup::State::Ready);
    QVERIFY(QFileInfo(m_ui->env().dbPath()).isFile());
    // Read together with the check made while loading, this pins the order: the timer starts with
    // the successful opening and not before it.
    QVERIFY(AutoBackupService::instance().isRunning());
    MainNav *nav = startup->mainNav();
    QVERIFY(nav != nullptr);
    QVERIFY(nav->isVisible());
    QCOMPARE(nav->selectedIndex(), 0);
    QCOMPARE(nav->shownScreen()->objectName(), QStringLiteral("dashboardScreen"));
    QVERIFY(!startup->errorText().has_value());
    // The failed view is built only for a failure.
    QVERIFY(app.findChild<QWidget *>(QStringLiteral("startupFailed")) == nullptr);
}

// Takes one window through Loading, Failed, Loading, Failed, Loading and Ready. The first retry is
// pressed with the folder still in place, the second after it has been removed.
void TestAppStartup::unopenableDatabaseShowsTheErrorUntilARetrySucceeds()
{
    // A folder where the database file belongs cannot be opened.
    QVERIFY(QDir().mkpath(m_ui->env().dbPath()));
    TravikApp app(&createMainScreen);
    app.resize(1280, 800);
    app.show();
    AppStartup *startup = app.startup();

    // The expected message has to be registered before it is logged. One registration covers one
    // message, and the test fails if it never comes, so each failing attempt needs its own.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Initialization error: .+")));
    QTRY_COMPARE(startup->state(), AppStartup::State::Failed);
    QVERIFY(startup->errorText().has_value());
    QVERIFY2(startup->errorText()->contains(QStringLiteral("folder")), qPrintable(*startup->errorText()));
    QVERIFY(startup->mainNav() == nullptr);
    QVERIFY(!AutoBackupService::instance().isRunning());

    // This view and its button are looked up once and used through both retries and after Ready.
    // The test therefore relies on the start-up hiding the failed view and keeping it, since a
    // rebuilt one would leave these pointers dangling.
    const QWidget *failedView = app.findChild<QWidget *>(QStringLiteral("startupFailed"));
    QVERIFY(failedView->isVisible());
    QVERIFY(labelWithText(failedView, QStringLiteral("Database Connection Error")) != nullptr);
    QVERIFY(labelWithText(failedView,
                          QStringLiteral("Travik was unable to connect to the database. This usually happens if the "
                                         "app is already open in another window, or if the database file is "
                                         "locked/corrupted.")) != nullptr);
    QCOMPARE(app.findChild<QLabel *>(QStringLiteral("startupErrorText"))->text(), *startup->errorText());
    auto *retry = app.findChild<QPushButton *>(QStringLiteral("retryConnection"));
    QCOMPARE(retry->text(), QStringLiteral("Retry Connection"));

    // Retrying while the cause remains fails again, still without the timer.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Initialization error: .+")));
    // mouseClick() delivers the press and release directly, so the retry has already begun when it
    // returns. That is why Loading can be compared at once, while the outcome needs the polling
    // form.
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(startup->state(), AppStartup::State::Loading);
    QTRY_COMPARE(startup->state(), AppStartup::State::Failed);
    QVERIFY(!AutoBackupService::instance().isRunning());

    // Clears the path, so that the next attempt can create an ordinary file there.
    QVERIFY(QDir(m_ui->env().dbPath()).removeRecursively());
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(startup->state(), AppStartup::State::Loading);
    // The old error text goes as soon as the retry starts, not only once it has succeeded.
    QVERIFY(!startup->errorText().has_value());
    QTRY_COMPARE(startup->state(), AppStartup::State::Ready);
    QVERIFY(AutoBackupService::instance().isRunning());
    QVERIFY(startup->mainNav() != nullptr);
    QVERIFY(startup->mainNav()->isVisible());
    QVERIFY(!failedView->isVisible());
}

void TestAppStartup::textScaleFollowsTheWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("bodyMedium");

    // The rows sit on both sides of the breakpoint: 900 is the last narrow width and 901 the first
    // wide one. The wide size is the narrow one times 1.12, as 14.0 x 1.12 = 15.68.
    QTest::newRow("1000 wide") << 1000 << 15.68;
    QTest::newRow("901 wide") << 901 << 15.68;
    QTest::newRow("900 narrow") << 900 << 14.0;
    QTest::newRow("800 narrow") << 800 << 14.0;
}

void TestAppStartup::textScaleFollowsTheWindowWidth()
{
    QFETCH(int, width);
    QFETCH(double, bodyMedium);

    // Start on the other side of the breakpoint, so the root has to change it.
    TravikApp app(&createMainScreen);
    // For 901 the window opens at 800, and for 900 it opens at 1280. Opened on the same side, the
    // test would pass even if resizing changed nothing.
    app.resize(AppTheme::isWide(width) ? 800 : 1280, 800);
    app.show();
    // The screens must exist before the resize. Otherwise they could be built at the new scale and
    // the title check below would not show that existing labels are updated.
    QTRY_COMPARE(app.startup()->state(), AppStartup::State::Ready);

    app.resize(width, 800);
    QTRY_COMPARE(app.width(), width);
    QCOMPARE(AppTheme::current().fontSize(TextStyle::BodyMedium), bodyMedium);
    // The kept screens follow the scale.
    const QLabel *title = app.startup()->mainNav()->shownScreen()->findChild<QLabel *>(QStringLiteral("screenTitle"));
    QCOMPARE(title->font().pixelSize(), AppTheme::current().pixelSize(TextStyle::HeadlineSmall));
}

void TestAppStartup::moduleSetsUpTheHostWindow()
{
    QWidget window;
    // Differs from the 1280 x 800 expected below, so the size check can only pass if the set-up
    // resizes the window.
    window.setGeometry(50, 30, 1366, 768);
    // setUp() returns an error text, and an empty string means success.
    QCOMPARE(TravikMain::setUp(&window, {}, TravikPlatform{}), QString());
    // Small enough for a 1024 x 768 screen less a panel and a title bar.
    QCOMPARE(window.minimumSize(), QSize(960, 600));
    QCOMPARE(window.windowTitle(), QStringLiteral("Travik \u2014 Gym Management"));
    // 1280 x 800 centred, but never larger than the screen's available area
    // (the offscreen screen is smaller than that; the minimum size still holds).
    const QRect available = window.screen()->availableGeometry();
    // The order matters: the minimum is applied last and wins over the screen. An available area
    // of 800 x 800 would first give 800 x 800 and then 960 x 800.
    const QSize size = QSize(1280, 800).boundedTo(available.size()).expandedTo(window.minimumSize());
    QCOMPARE(window.size(), size);
    // The position is worked out from the size before the minimum is applied. In an area 800 wide
    // the fitted width is 800 and the left offset 0, so the extra 160 pixels run over the right
    // edge and the top left corner stays on the screen.
    const QSize fitted = QSize(1280, 800).boundedTo(available.size());
    QCOMPARE(window.pos(), QPoint(available.x() + (available.width() - fitted.width()) / 2,
                                  available.y() + (available.height() - fitted.height()) / 2));
    auto *app = window.findChild<TravikApp *>();
    QVERIFY(app != nullptr);
    QVERIFY(!window.isVisible()); // the host shows it
    window.show();
    QTRY_COMPARE(app->startup()->state(), AppStartup::State::Ready);
    // The content asks no more than the window's minimum, or it would be cut.
    const QSize content = app->minimumSizeHint();
    QVERIFY2(content.width() <= 960 && content.height() <= 600,
             qPrintable(QStringLiteral("%1x%2").arg(content.width()).arg(content.height())));
    // A second set-up in the same process is refused, not doubled.
    QVERIFY(!TravikMain::setUp(&window, {}, TravikPlatform{}).isEmpty());

    // Tearing down takes the app out of a host window that is itself still alive. It also lifts
    // the refusal checked just above, as later tests call setUp() again in the same process and
    // expect success.
    TravikMain::tearDown();
    QVERIFY(window.findChild<TravikApp *>() == nullptr);
    QVERIFY(!AutoBackupService::instance().isRunning());

    // Without a window the set-up reports it; the window steps only log.
    QVERIFY(!TravikMain::setUp(nullptr, {}, TravikPlatform{}).isEmpty());
    QTest::ignoreMessage(QtDebugMsg, "Window setup error: there is no main window");
    TravikMain::setUpWindow(nullptr);
}

// Each block stands for one run of the program, with its own window and a full set-up and
// tear-down. Only the file in the data folder carries the state from one block to the next.
void TestAppStartup::windowKeepsItsStateBetweenRuns()
{
    const QString statePath = QDir(m_ui->env().dataFolder()).filePath(QStringLiteral("window.ini"));
    {
        QWidget window;
        QCOMPARE(TravikMain::setUp(&window, {}, TravikPlatform{}), QString());
        window.showMaximized();
        // The window system may apply the state late, so tearing down waits until the window
        // really is maximized.
        QTRY_VERIFY(window.isMaximized());
        TravikMain::tearDown();
    }
    // Beside the database, not in it.
    QVERIFY(QFileInfo(statePath).isFile());
    {
        QWidget window;
        QCOMPARE(TravikMain::setUp(&window, {}, TravikPlatform{}), QString());
        // Checked before the window is shown, so the flag comes from the set-up itself.
        QVERIFY(window.windowState().testFlag(Qt::WindowMaximized));
        // Leaves the maximized state again, so that the third run has to find a normal window on
        // file.
        window.setWindowState(Qt::WindowNoState);
        window.show();
        QTRY_VERIFY(!window.isMaximized());
        TravikMain::tearDown();
    }
    {
        QWidget window;
        QCOMPARE(TravikMain::setUp(&window, {}, TravikPlatform{}), QString());
        QVERIFY(!window.windowState().testFlag(Qt::WindowMaximized));
        // Inside the screen whatever was kept.
        const QRect available = window.screen()->availableGeometry();
        // Only the corner is compared, because the minimum of 960 x 600 can be larger than the
        // available area.
        QVERIFY(available.contains(window.geometry().topLeft()));
        TravikMain::tearDown();
    }

    // A damaged file is ignored: the window opens as on a first run.
    QVERIFY(writeFile(statePath, QByteArray("[mainWindow]\ngeometry=@ByteArray(garbage)\n")));
    QWidget window;
    // The result must still be empty, as an unreadable geometry does not count as a failed set-up.
    QCOMPARE(TravikMain::setUp(&window, {}, TravikPlatform{}), QString());
    QVERIFY(!window.windowState().testFlag(Qt::WindowMaximized));
    QCOMPARE(window.minimumSize(), QSize(960, 600));
    TravikMain::tearDown();
}

void TestAppStartup::moduleBuildsAtTheWindowsTextScale()
{
    // The failed view is built at start-up, so it shows what was built then.
    QVERIFY(QDir().mkpath(m_ui->env().dbPath()));
    QWidget window;
    window.resize(1366, 768);
    QCOMPARE(TravikMain::setUp(&window, {}, TravikPlatform{}), QString());
    // Installed at the window's scale before anything was built.
    QCOMPARE(AppTheme::current().textScale(), AppTheme::kWideTextScale);
    // The width is read after the set-up, which may have resized the window. With a minimum of 960
    // it stays above the breakpoint at 900, so the wide scale is expected on any screen.
    QCOMPARE(qApp->styleSheet(), AppTheme::dark(window.width()).styleSheet());

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Initialization error: .+")));
    window.show();
    auto *app = window.findChild<TravikApp *>();
    QTRY_COMPARE(app->startup()->state(), AppStartup::State::Failed);
    const QLabel *explanation = labelWithText(app, QStringLiteral("Travik was unable to connect to the database. This "
                                                                  "usually happens if the app is already open in "
                                                                  "another window, or if the database file is "
                                                                  "locked/corrupted."));
    QVERIFY(explanation != nullptr);
    // Fonts are set in whole pixels, so the 15.68 of the wide scale becomes 16.
    QCOMPARE(explanation->font().pixelSize(), AppTheme::current().pixelSize(TextStyle::BodyMedium)); // 16

    // It follows a later change of scale as well.
    window.setMinimumSize(0, 0);
    // Without the reset above, the minimum width of 960 would keep the window from reaching 800,
    // and the scale would stay wide.
    window.resize(800, 768);
    QTRY_COMPARE(AppTheme::current().textScale(), 1.0);
    QCOMPARE(explanation->font().pixelSize(), 14);
    TravikMain::tearDown();
}

void TestAppStartup::startSaysWhenTheDatabaseNeedsAttention_data()
{
    QTest::addColumn<QString>("damagedAt"); // "<absent>": never damaged
    QTest::addColumn<QString>("lastGood");
    QTest::addColumn<QString>("shown"); // empty: no message

    // The same string is stored as a setting and expected in the message, so it is put into the
    // platform's separators once, here.
    const QString good =
        QDir::toNativeSeparators(QStringLiteral("/backups/travik_autobackup_2025-03-04T10-00-00.sqlite"));
    QTest::newRow("damaged, a good copy before")
        << "2025-03-05T07:00:00.000" << good
        << QStringLiteral("\u26A0\uFE0F The database needs attention: its latest automatic backup failed the integrity "
                          "check. The last good backup is %1.")
               .arg(good);
    QTest::newRow("damaged, no good copy") << "2025-03-05T07:00:00.000"
                                           << ""
                                           << "\u26A0\uFE0F The database needs attention: its latest automatic "
                                              "backup failed the integrity check. No good backup has been made yet.";
    // An empty damagedAt is written as empty text, whereas "<absent>" writes nothing at all. Both
    // must lead to no message.
    QTest::newRow("a good copy since") << "" << good << "";
    QTest::newRow("never damaged") << "<absent>" << good << "";
}

void TestAppStartup::startSaysWhenTheDatabaseNeedsAttention()
{
    QFETCH(QString, damagedAt);
    QFETCH(QString, lastGood);
    QFETCH(QString, shown);

    // The settings are written before the app is built, so that they are in place when its
    // start-up looks for them.
    if (damagedAt != QLatin1String("<absent>"))
        Settings::autoBackupDamagedAt.write(damagedAt);
    Settings::autoBackupLastGoodCopy.write(lastGood);
    TravikApp app(&createMainScreen);
    app.resize(1280, 800);
    app.show();
    QTRY_COMPARE(app.startup()->state(), AppStartup::State::Ready);

    // The message may be on show or still queued, and there may be no bar at all, so both places
    // are gathered into one list.
    const MessageBar *bar = MessageBar::forWindow(&app);
    QStringList texts = bar != nullptr ? bar->pendingTexts() : QStringList();
    if (bar != nullptr && bar->isShowing())
        texts.prepend(bar->currentText());
    // Other messages are tolerated in these rows; only the phrase about needing attention must be
    // missing.
    if (shown.isEmpty()) {
        QVERIFY2(texts.filter(QStringLiteral("needs attention")).isEmpty(), qPrintable(texts.join(u'|')));
        return;
    }
    QVERIFY(bar != nullptr);
    // Here a place in the queue is not enough: the warning must be the message on show.
    QCOMPARE(bar->currentText(), shown);
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Error);
}

// The include below is needed because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
