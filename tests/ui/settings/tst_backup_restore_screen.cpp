// The backup and restore page: the automatic backup's card (switch, folder
// with its write test, frequency, last run, "Run Now"), the error bar's
// rules, the two manual backups under the busy overlay, and the restore,
// which asks first, refuses what is not a Travik database, upgrades an old
// one and leaves no screen showing the replaced data.

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThreadPool>

#include "backup/auto_backup_service.h"
#include "backup/database_restore.h"
#include "dashboard/dashboard_screen.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "expenses/expense_repository.h"
#include "export/export_service.h"
#include "kit/confirm_dialog.h"
#include "kit/elided_label.h"
#include "kit/toggle_switch.h"
#include "navigation/main_screens.h"
#include "settings/auto_backup_card.h"
#include "settings/backup_restore_settings_screen.h"
#include "settings/busy_overlay.h"
#include "settings/option_card.h"
#include "settings/settings_categories.h"
#include "settings/settings_screen.h"
#include "shell/app_startup.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/screen_title_bar.h"
#include "shell/travik_app.h"
#include "support/message_texts.h"
#include "support/settings_test_data.h"
#include "support/widget_fixture.h"

namespace {

// Upper limit for waits on work done off the main thread. The QTRY macros poll and go on as soon
// as their condition holds, so a long limit costs time only when a test is about to fail.
constexpr int kWorkMs = 15'000;
// Spelled out here rather than taken from the application, so a change of wording fails a test. It
// is expected in two ways: as the whole bar text when errorBarText meets a permission error, and
// behind "Failed to select folder: " when a chosen folder fails its write test.
const QString kWriteTest = QStringLiteral(
    "Storage permission denied or folder is restricted by the system. Please choose a different folder.");

// Returns bare file names. A folder that does not exist also gives an empty list, so a size of 0
// alone does not prove that the folder was there. The pattern also matches a copy kept as
// "….damaged.sqlite", which is why the damaged-database test lists the folder itself.
QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("travik_autobackup_*.sqlite")}, QDir::Files);
}

// The gym's name tells the tests which data is live: init() stores "Before Restore", makeBackup()
// puts another name into the backup, and a restore has to make that other name readable here.
QString gymName()
{
    return Settings::gymName.read();
}

// The copy of the replaced data is named by the pinned clock.
QString restoredMessage()
{
    return QStringLiteral("ok: ⚡ Database restored successfully! Your previous data is kept as %1.")
        .arg(DatabaseRestore::safetyCopyName(TestEnv::defaultNow()));
}

} // namespace

// A test first stores its settings and queues the file dialog's answer, then opens the page, acts
// on it, waits until isBusy() is false, and finally compares the message bar, the settings and the
// files on disk. The order matters because the page reads the stored settings when it opens and
// asks the fake dialog during the click. Most tests use openPage(); the one about reloading the
// main screens builds a whole TravikApp instead.
class TestBackupRestoreScreen final : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls a static initMain() before it creates the application object, so setup that
    // has to come earlier than QApplication belongs here.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void cardShowsTheStoredSettings_data();
    void cardShowsTheStoredSettings();
    void switchingOnWithoutAFolderMakesNoCopy();
    void switchingOnWithAFolderMakesTheDueCopy();
    void frequencyIsStoredAndChecked();
    void folderChoice_data();
    void folderChoice();
    void runNow();
    void runNowIntoAVanishedFolderSaysSo();
    void runNowOfADamagedDatabaseSaysSo();
    void errorBarRules_data();
    void errorBarRules();
    void manualBackupsShareTheirFile_data();
    void manualBackupsShareTheirFile();
    void restore_data();
    void restore();
    void restoreReloadsEveryMainScreen();
    void restoreKeepsThisComputersAutomaticBackup();

private:
    BackupRestoreSettingsScreen *openPage();
    QString folder(const QString &name) const;
    QString makeBackup(const QString &name, const QString &gym);

    // Rebuilt for each test and for each data row, so neither files nor settings pass from one to
    // the next.
    std::unique_ptr<WidgetFixture> m_ui;
    // Set only by the test that needs the full application. It uses the fixture's environment, so
    // cleanup() destroys it before m_ui.
    std::unique_ptr<TravikApp> m_app;
    // Not owned here. It is null until openPage() has run and must not be used once m_ui is gone.
    PageStack *m_stack = nullptr;
};

// The fixture comes first because the database lives in the environment it sets up. The database
// is then opened, and the name that marks the data as not yet restored is written into it.
void TestBackupRestoreScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    DatabaseHelper::instance().database();
    Settings::gymName.write(QStringLiteral("Before Restore"));
}

void TestBackupRestoreScreen::cleanup()
{
    // Nothing of one test may still be copying in the next.
    QThreadPool::globalInstance()->waitForDone();
    // Workers may have posted results to the main thread. They are delivered now, while the page
    // and the application they are meant for still exist.
    QCoreApplication::processEvents();
    m_app.reset();
    // The service is a singleton and outlives the test. Left running after a test that switched it
    // on, it could start a copy in the next one.
    AutoBackupService::instance().stop();
    m_stack = nullptr;
    m_ui.reset();
}

// Gives nullptr when the window cannot be opened or is not exposed in time, because QVERIFY
// returns without a value and so cannot be used in a function that returns one. Callers check the
// result. Exposure matters since the tests ask isVisible() and send clicks and keys.
BackupRestoreSettingsScreen *TestBackupRestoreScreen::openPage()
{
    if (!m_ui->openWindow({1000, 900}))
        return nullptr;
    m_stack = m_ui->add(new PageStack);
    // An empty page lies at the bottom of the stack, so the page under test is a pushed one, not
    // the root.
    m_stack->setRoot(new QWidget);
    auto *page = new BackupRestoreSettingsScreen(false);
    m_stack->push(page);
    return QTest::qWaitForWindowExposed(page->window()) ? page : nullptr;
}

// Creates the folder below the test's own root when it is missing and returns the same path on
// each later call. A test that needs a path to a missing folder calls this first and then removes
// the folder.
QString TestBackupRestoreScreen::folder(const QString &name) const
{
    const QString path = QDir(m_ui->env().root()).filePath(name);
    QDir().mkpath(path);
    return path;
}

// A snapshot of the live data with the gym renamed, the live name left as it was.
QString TestBackupRestoreScreen::makeBackup(const QString &name, const QString &gym)
{
    const QString before = gymName();
    // The backup is made by changing the live data, taking the snapshot and changing the live data
    // back. Afterwards the new gym name and the 777 expense exist only in the backup file, so a
    // restore can be told from leaving things as they were.
    Settings::gymName.write(gym);
    SettingsTestData::addExpense(QStringLiteral("Only in the backup"), 777, QStringLiteral("2025-03-01"),
                                 QStringLiteral("Rent"));
    const QString written = ExportService::writeDatabaseBackup();
    const QString path = QDir(folder(QStringLiteral("chosen"))).filePath(name);
    // QFile::rename() does not overwrite an existing file, so an earlier file of that name has to
    // go first. Removing one that is not there does no harm.
    QFile::remove(path);
    QFile::rename(written, path);
    Settings::gymName.write(before);
    // Empties the whole expenses table, not just the row added above. A test that wants an expense
    // in the live data must therefore add it after calling makeBackup().
    DatabaseHelper::instance().exec(QStringLiteral("DELETE FROM expenses"));
    return path;
}

void TestBackupRestoreScreen::cardShowsTheStoredSettings_data()
{
    // The first four columns are what is stored, and an empty optional means that the key is not
    // written at all, which is a different case from a key holding unreadable text. The remaining
    // columns are what the card has to show.
    QTest::addColumn<std::optional<QString>>("enabled");
    QTest::addColumn<std::optional<QString>>("path");
    QTest::addColumn<std::optional<QString>>("hours");
    QTest::addColumn<std::optional<QString>>("lastRun");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("lastRunText");
    // Whether the button would show if the details were open. It follows the folder and not the
    // switch, so the row with the switch off and "/srv" stored expects true.
    QTest::addColumn<bool>("runNow");

    const std::optional<QString> none;
    // With no settings stored, the card falls back to three hours, "Never" and the text for a
    // missing folder.
    QTest::newRow("nothing stored") << none << none << none << none << false << "No directory selected"
                                    << "Every 3 Hours"
                                    << "Never" << false;
    QTest::newRow("on with a folder") << std::optional<QString>("1") << std::optional<QString>("/srv/backups")
                                      << std::optional<QString>("6")
                                      << std::optional<QString>("2025-03-05T14:30:00.000") << true << "/srv/backups"
                                      << "Every 6 Hours"
                                      << "05 Mar 2025, 14:30" << true;
    QTest::newRow("on without a folder") << std::optional<QString>("1") << none << std::optional<QString>("24") << none
                                         << true << "No directory selected"
                                         << "Every 24 Hours"
                                         << "Never" << false;
    // The switch is on for the exact text "1" only, so "true" reads as off. The folder and the
    // frequency are still read and filled in behind the hidden details.
    QTest::newRow("anything but 1 is off") << std::optional<QString>("true") << std::optional<QString>("/srv")
                                           << std::optional<QString>("1") << none << false << "/srv"
                                           << "Every 1 Hour"
                                           << "Never" << true;
    QTest::newRow("unreadable hours and last run")
        << std::optional<QString>("1") << std::optional<QString>("/srv") << std::optional<QString>("often")
        << std::optional<QString>("yesterday") << true << "/srv"
        << "Every 3 Hours"
        << "Never" << true;
    // Twenty nines exceed even an unsigned 64-bit integer, whose largest value is
    // 18446744073709551615. The number must be treated like unreadable text and give three hours,
    // not a wrapped value.
    QTest::newRow("overflowing hours") << std::optional<QString>("1") << std::optional<QString>("/srv")
                                       << std::optional<QString>("99999999999999999999") << none << true << "/srv"
                                       << "Every 3 Hours"
                                       << "Never" << true;
    // Five hours is not among the choices, yet it is a readable number, so it is kept and shown
    // rather than replaced by the default.
    QTest::newRow("a number this page never writes") << std::optional<QString>("1") << std::optional<QString>("/srv")
                                                     << std::optional<QString>("5") << none << true << "/srv"
                                                     << "Every 5 Hours"
                                                     << "Never" << true;
}

void TestBackupRestoreScreen::cardShowsTheStoredSettings()
{
    QFETCH(std::optional<QString>, enabled);
    QFETCH(std::optional<QString>, path);
    QFETCH(std::optional<QString>, hours);
    QFETCH(std::optional<QString>, lastRun);
    QFETCH(bool, on);
    QFETCH(QString, folderText);
    QFETCH(QString, frequency);
    QFETCH(QString, lastRunText);
    QFETCH(bool, runNow);

    // Written as raw text under the settings' names. The typed write() functions take a bool or a
    // number for some of these keys and could not store values such as "often".
    const std::pair<QString, std::optional<QString>> stored[] = {
        {Settings::autoBackupEnabled.name(), enabled},
        {Settings::autoBackupPath.name(), path},
        {Settings::autoBackupIntervalHours.name(), hours},
        {Settings::autoBackupLastRun.name(), lastRun},
    };
    for (const auto &[key, value] : stored) {
        if (value)
            Settings::set(key, *value);
    }
    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    QCOMPARE(page->titleBar()->title(), QStringLiteral("Backup & Restore"));
    AutoBackupCard *card = page->autoBackupCard();
    // The card must have finished reading by the time the page is exposed; the comparisons below
    // do not wait.
    QVERIFY(!card->isLoading());
    QCOMPARE(card->toggle()->isChecked(), on);
    QCOMPARE(card->details()->isVisible(), on);
    QCOMPARE(card->folderLabel()->text(), folderText);
    QCOMPARE(card->frequencyBox()->currentText(), frequency);
    QCOMPARE(card->lastRunLabel()->text(), lastRunText);
    // isVisibleTo() asks whether the button would show if the details did. A plain isVisible()
    // would be false whenever the switch is off, whatever the folder.
    QCOMPARE(card->runNowButton()->isVisibleTo(card->details()), runNow);
    // Every frequency this page offers, and only those beside a stored other one.
    QStringList entries;
    for (int i = 0; i < card->frequencyBox()->count(); ++i)
        entries.append(card->frequencyBox()->itemText(i));
    QVERIFY(entries.contains("Every 1 Hour") && entries.contains("Every 12 Hours") &&
            entries.contains("Every 24 Hours"));
    // The five regular entries are 1, 3, 6, 12 and 24 hours. A stored 5 adds its own entry, which
    // makes six.
    QCOMPARE(entries.size(), frequency == "Every 5 Hours" ? 6 : 5);
}

void TestBackupRestoreScreen::switchingOnWithoutAFolderMakesNoCopy()
{
    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    AutoBackupCard *card = page->autoBackupCard();
    QTest::mouseClick(card->toggle(), Qt::LeftButton);
    // Compared as raw text because the stored form matters: the card takes "1" and nothing else as
    // on, and switching off has to write "0" instead of removing the key.
    QCOMPARE(Settings::get(Settings::autoBackupEnabled.name()), QStringLiteral("1"));
    QVERIFY(AutoBackupService::instance().isRunning());
    QVERIFY(card->details()->isVisible());
    QVERIFY(!card->runNowButton()->isVisibleTo(card));
    // Had a copy been started by mistake, it would have finished by now, so the missing last run
    // below means that none was begun.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(Settings::autoBackupLastRun.stored(), std::nullopt);

    // The keyboard turns it off again.
    card->toggle()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card->toggle(), Qt::Key_Space);
    QCOMPARE(Settings::get(Settings::autoBackupEnabled.name()), QStringLiteral("0"));
    QVERIFY(!AutoBackupService::instance().isRunning());
    QVERIFY(!card->details()->isVisible());
}

void TestBackupRestoreScreen::switchingOnWithAFolderMakesTheDueCopy()
{
    const QString backups = folder("backups");
    // Only the folder is stored. With no last run on record a copy counts as due at once, so
    // switching on is enough to start one.
    Settings::autoBackupPath.write(backups);
    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    QTest::mouseClick(page->autoBackupCard()->toggle(), Qt::LeftButton);
    // In the background: no overlay, and the copy lands.
    QVERIFY(!page->isBusy());
    QTRY_COMPARE_WITH_TIMEOUT(backupsIn(backups).size(), 1, kWorkMs);
    // The file can be seen in the folder before the last run has been stored, so this gets a wait
    // of its own.
    QTRY_VERIFY(Settings::autoBackupLastRun.stored().has_value());
    // The pinned clock stands at 10:00:00 on 5 March 2025. The time is written with hyphens
    // because Windows does not allow colons in file names.
    QCOMPARE(backupsIn(backups).first(), QStringLiteral("travik_autobackup_2025-03-05T10-00-00.sqlite"));
    // The page shows the new last run at once.
    QTRY_COMPARE(page->autoBackupCard()->lastRunLabel()->text(), QStringLiteral("05 Mar 2025, 10:00"));
}

void TestBackupRestoreScreen::frequencyIsStoredAndChecked()
{
    const QString backups = folder("backups");
    Settings::autoBackupEnabled.write(true);
    Settings::autoBackupPath.write(backups);
    Settings::autoBackupLastRun.write(QStringLiteral("2025-03-05T04:00:00.000")); // six hours ago
    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    QComboBox *box = page->autoBackupCard()->frequencyBox();
    box->setCurrentIndex(box->findText("Every 12 Hours"));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself.
    emit box->activated(box->currentIndex());
    QCOMPARE(Settings::autoBackupIntervalHours.stored(), QStringLiteral("12"));
    // An absence cannot be polled for. The pool is emptied and the posted events are delivered
    // first, so that a count of 0 shows that no copy was made, not that one is still under way.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(backupsIn(backups).size(), 0); // not due

    box->setCurrentIndex(box->findText("Every 6 Hours"));
    emit box->activated(box->currentIndex());
    QCOMPARE(Settings::autoBackupIntervalHours.stored(), QStringLiteral("6"));
    // From 04:00 to the pinned 10:00 is exactly six hours. With twelve hours chosen nothing was
    // due; with six the copy is made, so an interval that has just been reached counts as due.
    QTRY_COMPARE_WITH_TIMEOUT(backupsIn(backups).size(), 1, kWorkMs);
}

void TestBackupRestoreScreen::folderChoice_data()
{
    QTest::addColumn<QString>("choice"); // "writable", "proc", "vanished", "cancel"
    QTest::addColumn<bool>("saved");

    QTest::newRow("a writable folder") << "writable" << true;
    // The folder is /proc, where Linux lets nobody create files, root included. A folder with its
    // permission bits taken away would still accept files from a test run as root.
    QTest::newRow("a folder no one may write to") << "proc" << false;
    QTest::newRow("a folder gone before the test") << "vanished" << false;
    QTest::newRow("dialog closed") << "cancel" << false;
}

void TestBackupRestoreScreen::folderChoice()
{
    QFETCH(QString, choice);
    QFETCH(bool, saved);

    const QString previous = folder("previous");
    Settings::autoBackupEnabled.write(true);
    Settings::autoBackupPath.write(previous);
    // One hour before the pinned clock, within the default three hours, so no automatic copy is
    // due to add files or messages of its own.
    Settings::autoBackupLastRun.write(QStringLiteral("2025-03-05T09:00:00.000")); // not due
    QString chosen;
    if (choice == "writable") {
        chosen = folder("new backups");
    } else if (choice == "proc") {
        chosen = QStringLiteral("/proc");
    } else if (choice == "vanished") {
        chosen = folder("vanished");
        // Created and then removed, which gives a well-formed path to a folder that is not there.
        QDir(chosen).removeRecursively();
    }
    m_ui->env().fileDialogs().nextFolder = choice == "cancel" ? std::nullopt : std::optional<QString>(chosen);

    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    // The fake dialog answers at once and nothing below waits, so the write test and the saving of
    // the folder have to be complete when the click returns.
    QTest::mouseClick(page->autoBackupCard()->browseButton(), Qt::LeftButton);
    QCOMPARE(m_ui->env().fileDialogs().titles, QStringList{"Select Auto-Backup Destination Folder"});

    // The old folder stays stored when the new one fails the test or the dialog is closed.
    // Automatic backups therefore keep a folder that was accepted before.
    QCOMPARE(Settings::autoBackupPath.read(), saved ? chosen : previous);
    QCOMPARE(page->autoBackupCard()->folderLabel()->text(), saved ? chosen : previous);
    // The characters U+2068 and U+2069 isolate the path's text direction, so a folder name in a
    // right-to-left script cannot reorder the sentence around it. A closed dialog leaves the list
    // empty: no message at all.
    QStringList expected;
    if (saved)
        expected = QStringList{"ok: Backup folder set to: \u2068" + chosen + QChar(0x2069)};
    else if (choice != "cancel")
        expected = QStringList{"error: Failed to select folder: " + kWriteTest};
    QCOMPARE(messageTexts(page), expected);
    // The write test puts a small file into the folder and has to take it away again.
    if (saved)
        QVERIFY(!QFileInfo::exists(QDir(chosen).filePath(".travik_write_test")));
}

void TestBackupRestoreScreen::runNow()
{
    const QString backups = folder("backups");
    Settings::autoBackupEnabled.write(true);
    Settings::autoBackupPath.write(backups);
    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    QPushButton *run = page->autoBackupCard()->runNowButton();
    // The button is given the focus explicitly, so there is a known widget for the overlay to hand
    // it back to.
    run->setFocus(Qt::TabFocusReason);
    QTest::keyClick(run, Qt::Key_Space);
    // Checked with no wait, so the page must become busy within the key press. Otherwise a second
    // press could start another copy, and the wait for the end below would be over before the work
    // began.
    QVERIFY(page->isBusy());
    QCOMPARE(page->busyOverlay()->text(), QStringLiteral("Securing database clone..."));
    // The overlay takes the keys meanwhile, then hands the focus back.
    QCOMPARE(QApplication::focusWidget(), page->busyOverlay());
    // Tab would normally move the focus to the next widget, and from there keys could work the
    // page behind the overlay.
    QTest::keyClick(page->busyOverlay(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page->busyOverlay());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWorkMs);
    QCOMPARE(QApplication::focusWidget(), run);
    QCOMPARE(backupsIn(backups).size(), 1);
    QCOMPARE(page->autoBackupCard()->lastRunLabel()->text(), QStringLiteral("05 Mar 2025, 10:00"));
    QCOMPARE(Settings::autoBackupLastRun.stored(), QStringLiteral("2025-03-05T10:00:00.000"));
    QCOMPARE(messageTexts(page), QStringList{"ok: ⚡ Instant auto-backup copy generated successfully!"});
}

void TestBackupRestoreScreen::runNowIntoAVanishedFolderSaysSo()
{
    const QString backups = folder("backups");
    Settings::autoBackupEnabled.write(true);
    Settings::autoBackupPath.write(backups);
    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    // Removed only after the page has opened, so the page still shows the folder and offers the
    // button. The missing folder has to be noticed by the run itself.
    QDir(backups).removeRecursively();
    page->runNow();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWorkMs);
    QCOMPARE(messageTexts(page),
             QStringList{"error: Failed to run backup: The backup folder \u2068" + QDir::toNativeSeparators(backups) +
                         "\u2069 does not exist. Choose another folder with Browse."});
    // A failed run records no time. Had it done so, the next automatic backup would be put off
    // although no copy exists.
    QCOMPARE(Settings::autoBackupLastRun.stored(), std::nullopt);
    QCOMPARE(page->autoBackupCard()->lastRunLabel()->text(), QStringLiteral("Never"));
}

void TestBackupRestoreScreen::runNowOfADamagedDatabaseSaysSo()
{
    const QString backups = folder("backups");
    Settings::autoBackupEnabled.write(true);
    Settings::autoBackupPath.write(backups);
    // The connection is closed before the file is altered beneath it, so that later reads come
    // from the damaged file and not from pages SQLite still holds in memory. The settings are
    // written beforehand, while the database is whole.
    DatabaseHelper::instance().closeDatabase();
    damageAnIndex(m_ui->env().dbPath());
    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    // Qt Test fails the test when a message announced here never arrives, so this also checks that
    // the failure is logged. It has to stand before the run that produces the message.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to run backup: .*integrity check"));
    page->runNow();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWorkMs);

    const QString kept =
        QDir::toNativeSeparators(QDir(backups).filePath("travik_autobackup_2025-03-05T10-00-00.damaged.sqlite"));
    QCOMPARE(messageTexts(page),
             QStringList{"error: Failed to run backup: The new backup failed its integrity check, so the database "
                         "itself may be damaged. The copy is kept as " +
                         kept + ". No good backup has been made yet."});
    // Exactly one file is allowed: the copy marked as damaged. Nothing may be left under the
    // ordinary backup name, where it could be mistaken for a good one.
    QCOMPARE(QDir(backups).entryList(QDir::Files), QStringList{QFileInfo(kept).fileName()});
    QCOMPARE(Settings::autoBackupLastRun.stored(), std::nullopt);
    QVERIFY(AutoBackupService::attentionText().has_value());
}

void TestBackupRestoreScreen::errorBarRules_data()
{
    // Each row gives the raw error and the complete text of the bar. Permission errors replace the
    // whole text, prefix included; other errors stand behind "Failed to run backup: ".
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");

    const QString prefix = QStringLiteral("Failed to run backup: ");
    QTest::newRow("plain") << "Disk full" << prefix + "Disk full";
    QTest::newRow("a leading Exception: goes") << "Exception: Disk full" << prefix + "Disk full";
    QTest::newRow("only a leading one") << "Copy failed. Exception: x" << prefix + "Copy failed. Exception: x";
    // The phrase counts wherever it occurs in the error, here at the end after a path.
    QTest::newRow("Permission denied") << "Cannot open /x: Permission denied" << kWriteTest;
    QTest::newRow("Operation not permitted") << "rename: Operation not permitted" << kWriteTest;
    QTest::newRow("PathAccessException") << "PathAccessException: /x" << kWriteTest;
    QTest::newRow("the check is case-sensitive") << "permission denied" << prefix + "permission denied";
    // The write test's text contains "permission denied" in lower case, which the case-sensitive
    // check does not match. That is why a refused folder shows the prefix followed by this text
    // and not the text alone.
    QTest::newRow("the write test's own text keeps the prefix") << kWriteTest << prefix + kWriteTest;
}

void TestBackupRestoreScreen::errorBarRules()
{
    QFETCH(QString, error);
    QFETCH(QString, shown);
    // errorBarText() is static and needs only its two arguments, so no page is opened here.
    QCOMPARE(BackupRestoreSettingsScreen::errorBarText(QStringLiteral("Failed to run backup"), error), shown);
}

void TestBackupRestoreScreen::manualBackupsShareTheirFile_data()
{
    QTest::addColumn<bool>("raw");
    // Empty when sharing works; otherwise the text with which the fake share facility refuses.
    // That text has to reach the error bar unchanged behind the prefix of the backup in question.
    QTest::addColumn<std::optional<QString>>("shareFails");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("failure");

    const std::optional<QString> works;
    const std::optional<QString> fails(QStringLiteral("File sharing needs a newer Windows version."));
    QTest::newRow("raw") << true << works << "travik_db_backup_2025-03-05.sqlite"
                         << "";
    QTest::newRow("raw, sharing refused") << true << fails << ""
                                          << "Failed to backup database: " + *fails;
    QTest::newRow("CSV bundle") << false << works << "travik_backup_2025-03-05.csv"
                                << "";
    QTest::newRow("CSV bundle, sharing refused") << false << fails << ""
                                                 << "Failed to create backup: " + *fails;
}

void TestBackupRestoreScreen::manualBackupsShareTheirFile()
{
    QFETCH(bool, raw);
    QFETCH(std::optional<QString>, shareFails);
    QFETCH(QString, file);
    QFETCH(QString, failure);

    m_ui->env().shareFacility().failWith = shareFails;
    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    OptionCard *card = raw ? page->rawCard() : page->csvCard();
    QCOMPARE(card->button()->text(),
             raw ? QStringLiteral("Backup Raw SQLite File") : QStringLiteral("Generate CSV Bundle"));
    QTest::mouseClick(card->button(), Qt::LeftButton);
    // This relies on the click making the page busy at once. If it did not, the wait would end
    // before the backup had been written.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWorkMs);

    const QList<FakeShareFacility::Request> requests = m_ui->env().shareFacility().requests;
    if (failure.isEmpty()) {
        QCOMPARE(requests.size(), 1);
        // value(0) gives an empty string when the request carries no path, so the comparison fails
        // with a readable message where first() would abort.
        QCOMPARE(QFileInfo(requests.first().paths.value(0)).fileName(), file);
        QVERIFY(QFileInfo::exists(requests.first().paths.value(0)));
        if (raw)
            QCOMPARE(requests.first().text, QStringLiteral("Travik SQLite Database Backup — 2025-03-05 10:00:00\nKeep "
                                                           "this file safe. To restore, use the Restore button in the "
                                                           "app."));
        // The share facility is the feedback: no bar.
        QCOMPARE(messageTexts(page), QStringList());
    } else {
        QCOMPARE(messageTexts(page), QStringList{"error: " + failure});
    }
}

void TestBackupRestoreScreen::restore_data()
{
    // "kind" chooses the file that restore() prepares, "confirm" is the answer to the question and
    // "asked" says whether the question appears. Where "asked" is false, "confirm" has no effect.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("gymAfter");

    // Qt Test runs a data function before init(), so m_ui does not exist yet. The expected text
    // can be built here because it depends only on the fixture's fixed default time.
    const QString ok = restoredMessage();
    const QString failed = QStringLiteral("error: Failed to restore backup: ");
    QTest::newRow("file dialog closed") << "none" << true << false << ""
                                        << "Before Restore";
    QTest::newRow("file gone") << "missing" << true << false << failed + "Backup file does not exist."
                               << "Before Restore";
    QTest::newRow("confirmation cancelled") << "good" << false << true << ""
                                            << "Before Restore";
    QTest::newRow("not a SQLite file") << "csv" << true << false
                                       << failed + "The selected file is not a valid SQLite database backup."
                                       << "Before Restore";
    // The file opens as a proper SQLite database, so the refusal has to come from looking for
    // Travik's tables. The message names the missing ones.
    QTest::newRow("a SQLite file of another program")
        << "other" << true << false
        << failed + "The selected file is not a Travik database: it has no members, payments, attendance, plans, "
                    "settings tables."
        << "Before Restore";
    // Starts as a good backup and gains a single virtual table, so that table alone is the reason
    // for refusing it.
    QTest::newRow("a backup with a search table")
        << "fts" << true << false
        << failed + "This backup contains tables Travik does not use (notes_search), so nothing was restored. "
                    "Choose a backup made by Travik."
        << "Before Restore";
    // The name expected afterwards is the one stored in the fixture file. The live data having
    // taken it shows that the old file was both upgraded and put in place.
    QTest::newRow("a version-1 file is upgraded") << "v1" << true << true << ok << "Brightmoor Fitness";
    QTest::newRow("a good backup") << "good" << true << true << ok << "Restored Gym";
}

void TestBackupRestoreScreen::restore()
{
    QFETCH(QString, kind);
    QFETCH(bool, confirm);
    QFETCH(bool, asked);
    QFETCH(QString, message);
    QFETCH(QString, gymAfter);

    // Each kind except "none" fills in this path, and for "missing" it points to a file that is
    // never created.
    QString chosen;
    if (kind == "good" || kind == "fts")
        chosen = makeBackup(QStringLiteral("travik_db_backup_2025-03-01.sqlite"), QStringLiteral("Restored Gym"));
    if (kind == "fts") {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fts"));
        file.setDatabaseName(chosen);
        QVERIFY(file.open());
        QVERIFY(QSqlQuery(file).exec(QStringLiteral("CREATE VIRTUAL TABLE notes_search USING fts5(body)")));
        file.close();
        // Qt warns when a connection is removed while a QSqlDatabase still refers to it. Assigning
        // an empty object drops the reference; the "other" case below gets the same effect from
        // its inner block.
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fts"));
    }
    // Added after makeBackup(), which empties the table. The live data then holds just "Live only"
    // and the backup just "Only in the backup", so the titles show which data is in use.
    SettingsTestData::addExpense(QStringLiteral("Live only"), 100, QStringLiteral("2025-03-02"),
                                 QStringLiteral("Other"));
    if (kind == "missing") {
        chosen = QDir(m_ui->env().root()).filePath(QStringLiteral("gone.sqlite"));
    } else if (kind == "csv") {
        chosen = QDir(folder("chosen")).filePath(QStringLiteral("travik_backup_2025-03-05.csv"));
        // The file is closed, and so written out, when this block ends, well before the page reads
        // it. Its first line is the heading of a CSV backup, which is no SQLite header.
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("=== TRAVIK BACKUP ===,2025-03-05 10:00:00\n");
    } else if (kind == "other") {
        chosen = QDir(folder("chosen")).filePath(QStringLiteral("notes.db"));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(chosen);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else if (kind == "v1") {
        chosen = QDir(folder("chosen")).filePath(QStringLiteral("old.sqlite"));
        QVERIFY(QFile::copy(QStringLiteral(TRAVIK_FIXTURES_DIR "/v1_gym.sqlite"), chosen));
    }
    m_ui->env().fileDialogs().nextFile = kind == "none" ? std::nullopt : std::optional<QString>(chosen);

    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    QTest::mouseClick(page->restoreCard()->button(), Qt::LeftButton);
    QCOMPARE(m_ui->env().fileDialogs().titles, QStringList{"Select Travik SQLite Backup File"});
    // The file is checked before the question, so a bad one is never asked about.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWorkMs);

    // A QPointer turns null when the dialog is deleted. That covers the case of no question here
    // and lets the wait after the click see the dialog go.
    QPointer<ConfirmDialog> question = page->restoreConfirmation();
    QCOMPARE(question != nullptr, asked);
    // A refused file must already have its message at this point, and a closed file dialog must
    // have none. Nothing later in the test would tell a late message from a prompt one.
    if (!asked)
        QCOMPARE(messageTexts(page), message.isEmpty() ? QStringList() : QStringList{message});
    if (question) {
        QVERIFY(question->message().startsWith("Restore from " + QDir::toNativeSeparators(chosen) + " ("));
        // The start and the end are compared separately because the brackets between them hold
        // details of the file that this test leaves open.
        QVERIFY(question->message().endsWith(
            ")? The backup's data takes the place of the data in use. Your current data is first kept as a copy, "
            "travik_before_restore_<date and time>.db, in " +
            QDir::toNativeSeparators(m_ui->env().dataFolder()) +
            ". This computer's automatic backup settings stay as they are."));
        // The replaced data is kept as a copy, so the question must not call the loss permanent.
        QVERIFY(!question->message().contains("permanently"));
        QTest::mouseClick(confirm ? question->confirmButton() : question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question);
    }
    // A second wait, for the restore itself. The earlier one covered only the check of the chosen
    // file; after Cancel this one passes at once.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWorkMs);

    QCOMPARE(messageTexts(page), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(gymName(), gymAfter);
    const bool restored = message.startsWith("ok: ");
    const QList<Expense> expenses = ExpenseRepository().getAllExpenses();
    // After a refusal or a cancel the live expense must still be there, alone: nothing from the
    // chosen file may have been mixed in.
    if (!restored) {
        QCOMPARE(expenses.size(), 1);
        QCOMPARE(expenses.first().title, QStringLiteral("Live only"));
    } else if (kind == "good") {
        QCOMPARE(expenses.size(), 1);
        QCOMPARE(expenses.first().title, QStringLiteral("Only in the backup"));
    } else {
        // The version-1 fixture holds three members and no expenses, so the live expense has to be
        // gone and the members have to be readable after the upgrade.
        QCOMPARE(expenses.size(), 0);
        QCOMPARE(readMaps(DatabaseHelper::instance().exec("SELECT id FROM members")).size(), 3);
    }
    // The replaced data is kept beside the database.
    const QStringList kept = QDir(m_ui->env().dataFolder()).entryList({"travik_before_restore_*.db"});
    // One copy after a restore and none after a refusal or a cancel, so the copy is made only once
    // the restore really goes ahead.
    QCOMPARE(kept.size(), restored ? 1 : 0);
    // The checked copy goes once answered, whatever the answer.
    QTRY_COMPARE(QDir(m_ui->env().dataFolder()).entryList({"travik_import_staging_*"}), QStringList());
}

void TestBackupRestoreScreen::restoreReloadsEveryMainScreen()
{
    // The backup is made before the application starts, so the screens first load with "Before
    // Restore" and their later change can come only from the restore.
    const QString chosen = makeBackup(QStringLiteral("travik_db_backup_2025-03-01.sqlite"), "Restored Gym");
    m_ui->env().fileDialogs().nextFile = chosen;

    m_app = std::make_unique<TravikApp>(&createMainScreen);
    m_app->resize(1280, 800);
    QVERIFY(WidgetFixture::show(m_app.get()));
    // Startup needs the event loop, which qWaitFor() keeps running. The main navigation is asked
    // for only after the state is Ready.
    QVERIFY(QTest::qWaitFor([this] { return m_app->startup()->state() == AppStartup::State::Ready; }));
    MainNav *nav = m_app->startup()->mainNav();
    nav->setTab(MainNav::kSettingsIndex);
    auto *hub = qobject_cast<SettingsScreen *>(nav->screen(MainNav::kSettingsIndex));
    QVERIFY(hub != nullptr);
    // The names are checked before the restore as well; without that, the same comparison
    // afterwards would not prove a change.
    QCOMPARE(hub->headerName(), QStringLiteral("Before Restore"));
    QCOMPARE(nav->dashboard()->titleBar()->title(), QStringLiteral("Before Restore"));
    hub->selectCategory(SettingsCategories::Backup);
    auto *page = qobject_cast<BackupRestoreSettingsScreen *>(hub->embeddedPage());
    QVERIFY(page != nullptr);
    QVERIFY(page->isEmbedded());

    // Taken just before the restore, so that loads made during startup or by changing tabs do not
    // count. Afterwards each count must be higher, but not by exactly one, as a screen may reload
    // more than once.
    QList<int> reloads;
    for (int index = 0; index < MainNav::kScreenCount; ++index)
        reloads.append(nav->screen(index)->reloadCount());
    page->restoreDatabase();
    QTRY_VERIFY_WITH_TIMEOUT(page->restoreConfirmation(), kWorkMs);
    QPointer<ConfirmDialog> question = page->restoreConfirmation();
    // accept() stands in for a click on the confirm button; the click itself is covered by
    // restore().
    question->accept();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWorkMs);

    QCOMPARE(messageTexts(page), QStringList{restoredMessage()});
    for (int index = 0; index < MainNav::kScreenCount; ++index)
        QVERIFY2(nav->screen(index)->reloadCount() > reloads.at(index), qPrintable(QString::number(index)));
    // What the screens show comes from the restored data.
    QCOMPARE(nav->dashboard()->titleBar()->title(), QStringLiteral("Restored Gym"));
    QCOMPARE(hub->headerName(), QStringLiteral("Restored Gym"));
    QCOMPARE(hub->embeddedPage(), page); // the page stays, with its settings read again
}

// A backup from another computer, with automatic backups off and another
// folder, leaves this computer's switch, folder and frequency as they were.
void TestBackupRestoreScreen::restoreKeepsThisComputersAutomaticBackup()
{
    const QString here = folder(QStringLiteral("Travik Backups"));
    // These three values belong to the other computer. They are written to the live database first
    // because makeBackup() copies whatever is live: off, the old folder and 24 hours go into the
    // file.
    Settings::autoBackupEnabled.write(false);
    Settings::autoBackupPath.write(QStringLiteral("D:/Old PC/Backups"));
    Settings::autoBackupIntervalHours.write(24);
    const QString chosen = makeBackup(QStringLiteral("travik_db_backup_2024-03-01.sqlite"), "Restored Gym");
    // Now this computer's own values replace them: on, its own folder and 6 hours. Each differs
    // from the backup's, so a value taken over by the restore would show.
    Settings::autoBackupEnabled.write(true);
    Settings::autoBackupPath.write(here);
    Settings::autoBackupIntervalHours.write(6);
    // Ninety minutes before the pinned clock and well within six hours, so no automatic copy is
    // due. The backup holds no last run, so the 08:30 shown at the end proves that this value is
    // kept too.
    Settings::autoBackupLastRun.write(QStringLiteral("2025-03-05T08:30:00.000"));
    m_ui->env().fileDialogs().nextFile = chosen;

    BackupRestoreSettingsScreen *page = openPage();
    QVERIFY(page != nullptr);
    page->restoreDatabase();
    QTRY_VERIFY_WITH_TIMEOUT(page->restoreConfirmation(), kWorkMs);
    page->restoreConfirmation()->accept();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWorkMs);

    QCOMPARE(messageTexts(page), QStringList{restoredMessage()});
    // Checked first, because the settings below would also be unchanged if the restore had never
    // happened.
    QCOMPARE(gymName(), QStringLiteral("Restored Gym"));
    QVERIFY(Settings::autoBackupEnabled.read());
    QCOMPARE(Settings::autoBackupPath.read(), here);
    QCOMPARE(Settings::autoBackupIntervalHours.read(), 6);
    // The card shows them, read again after the restore.
    QVERIFY(page->state().enabled);
    QCOMPARE(page->state().folder, here);
    QCOMPARE(page->state().intervalHours, 6);
    QCOMPARE(page->state().lastRunText, QStringLiteral("05 Mar 2025, 08:30"));
}

// The test class with its Q_OBJECT is defined in this source file, so the moc output has to be
// included here, after the class, for its slots to be found.
QTEST_MAIN(TestBackupRestoreScreen)
#include "tst_backup_restore_screen.moc"
