/*
 * Drives the backup and restore page: it lays out the cards, keeps the saved auto-backup settings
 * in m_state and runs the copy and restore jobs. A changed setting is written in one transaction
 * with its log entry, and only then taken into m_state. Except for the CSV bundle, the jobs go
 * through WorkerCall: a worker does the file work, and a handler on the GUI thread finishes,
 * testing that the page still exists. The overlay doubles as the busy flag for jobs the user
 * starts; the silent due check runs without it. A restore passes through pick, prepare, question,
 * swap and finish, in that order.
 */
#include "settings/backup_restore_settings_screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "activity/activity_log.h"
#include "backup/auto_backup_service.h"
#include "backup/database_restore.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "export/export_service.h"
#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/confirm_dialog.h"
#include "kit/message_bar.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "settings/busy_overlay.h"
#include "settings/icon_tile.h"
#include "settings/option_card.h"
#include "settings/worker_call.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "utils/database_error.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kColumnWidth = 800;
// These two prefixes carry no colon because errorBarText() adds one; where the same text goes to
// Guard or WorkerCall, withColon() supplies it. kCheckLog is never shown in a bar, so it has its
// colon built in.
const QString kRestorePrefix = QStringLiteral("Failed to restore backup");
const QString kRunPrefix = QStringLiteral("Failed to run backup");
const QString kCheckLog = QStringLiteral("Auto-backup check failed: ");
const QString kDisplayMoment = QStringLiteral("dd MMM yyyy, HH:mm");

QString withColon(const QString &prefix)
{
    return prefix + QStringLiteral(": ");
}

// The shell whose screens show the data, from a page inside it or over it.
MainNav *shellOf(QWidget *page)
{
    // A page inside the shell finds it directly. A page lying over the shell has to go to the
    // stack's root and search below it; with no stack or no root the result is null, which callers
    // must test.
    if (MainNav *nav = MainNav::of(page))
        return nav;
    PageStack *stack = PageStack::of(page);
    return stack != nullptr && stack->root() != nullptr ? stack->root()->findChild<MainNav *>() : nullptr;
}

QWidget *headerPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setProperty("card", true);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceL, AppMetrics::kSpaceXl, AppMetrics::kSpaceL);
    row->setSpacing(AppMetrics::kSpaceL);
    row->addWidget(new IconTile(QStringLiteral("cloud_sync"), AppColors::accent(), 52, panel), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppMetrics::kSpaceXs);
    auto *heading = new QLabel(QStringLiteral("Database Safeguards"), panel);
    AppTheme::applyTextStyle(heading, TextStyle::HeadlineSmall);
    texts->addWidget(heading);
    auto *line = new QLabel(QStringLiteral("Secure your business records, export reports, or restore absolute device "
                                           "backups with state-of-the-art integrity protection."),
                            panel);
    line->setWordWrap(true);
    AppTheme::applyTextStyle(line, TextStyle::BodySmall);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    return panel;
}

// The name pattern of the kept copy also stands in restoreQuestion(), so the two texts have to
// change together.
QWidget *warningPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    AppTheme::setStyleProperty(panel, "tinted", QStringLiteral("error"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    row->setSpacing(AppMetrics::kSpaceM);
    auto *icon = new QLabel(panel);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("warning"), AppColors::error(), 24, AppIcons::Style::Filled,
                                     panel->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppMetrics::kSpaceXs);
    auto *heading = new QLabel(QStringLiteral("CRITICAL SAFEGUARD WARNING"), panel);
    AppTheme::applyTextStyle(heading, TextStyle::LabelLarge);
    AppTheme::setStyleProperty(heading, "tone", QStringLiteral("error"));
    texts->addWidget(heading);
    auto *text = new QLabel(QStringLiteral("Restoring a backup puts its data in place of the data in use: member "
                                           "registrations, fee history, or packages created after the backup date "
                                           "are not in it. The data in use is first kept as a copy "
                                           "(travik_before_restore_<date and time>.db) beside the database."),
                            panel);
    text->setWordWrap(true);
    AppTheme::applyTextStyle(text, TextStyle::BodySmall);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    return panel;
}

} // namespace

// buildContent() comes before reload(), because loading writes into m_autoCard. The overlay is
// made in between, over the finished body, and isBusy() reads it without a null test, so it must
// exist before a button can be clicked.
BackupRestoreSettingsScreen::BackupRestoreSettingsScreen(bool embedded, QWidget *parent)
    : SettingsPage(QStringLiteral("Backup & Restore"), embedded, kColumnWidth, parent, true)
{
    setObjectName(QStringLiteral("backupRestoreSettingsScreen"));
    buildContent();
    m_overlay = new BusyOverlay(QStringLiteral("Securing database clone..."), body());
    reload();
}

void BackupRestoreSettingsScreen::buildContent()
{
    // The widget that carries the column's layout; the cards and panels are created as its
    // children from the start.
    QWidget *box = column()->parentWidget();
    column()->addWidget(headerPanel(box));

    addSectionLabel(QStringLiteral("SAFEGUARD & BACKUP DATA"));
    m_csvCard = new OptionCard(
        QStringLiteral("folder_zip"), AppColors::amber(), QStringLiteral("amber"),
        QStringLiteral("Create Full Backup (CSV Bundle)"),
        QStringLiteral("Generates one CSV file containing all member history, monthly fee records, plans, and "
                       "attendance logs. Perfect for general records and spreadsheet auditing."),
        QStringLiteral("Generate CSV Bundle"), box);
    m_csvCard->button()->setObjectName(QStringLiteral("csvBundle"));
    column()->addWidget(m_csvCard);
    connect(m_csvCard->button(), &QPushButton::clicked, this, &BackupRestoreSettingsScreen::createCsvBundle);

    m_rawCard = new OptionCard(
        QStringLiteral("save"), AppColors::accent(), QStringLiteral("filled"),
        QStringLiteral("Backup Raw SQLite Database"),
        QStringLiteral("Exports a precise, single `.sqlite` database clone of your active application. Recommended to "
                       "perform frequently and before switching devices or testing upgrades."),
        QStringLiteral("Backup Raw SQLite File"), box);
    m_rawCard->button()->setObjectName(QStringLiteral("rawBackup"));
    column()->addWidget(m_rawCard);
    connect(m_rawCard->button(), &QPushButton::clicked, this, &BackupRestoreSettingsScreen::backupRawDatabase);

    addSectionLabel(QStringLiteral("AUTOMATIC BACKUP"));
    m_autoCard = new AutoBackupCard(box);
    column()->addWidget(m_autoCard);
    // The card only reports. Each of these four slots does the work and then brings the card up to
    // date, through setState() or loadSettings().
    connect(m_autoCard, &AutoBackupCard::toggled, this, &BackupRestoreSettingsScreen::toggleAutoBackup);
    connect(m_autoCard, &AutoBackupCard::browseRequested, this, &BackupRestoreSettingsScreen::selectBackupFolder);
    connect(m_autoCard, &AutoBackupCard::intervalChosen, this, &BackupRestoreSettingsScreen::changeInterval);
    connect(m_autoCard, &AutoBackupCard::runNowRequested, this, &BackupRestoreSettingsScreen::runNow);

    addSectionLabel(QStringLiteral("RESTORE LOCAL DATABASE"));
    m_restoreCard = new OptionCard(
        QStringLiteral("restore"), AppColors::accent(), QStringLiteral("filled"),
        QStringLiteral("Restore Database (.sqlite)"),
        QStringLiteral("Restore and import all members, fees, plans, and config tables from a previously backed-up "
                       "SQLite file. WARNING: This overrides all existing local records."),
        QStringLiteral("Restore from SQLite File"), box);
    m_restoreCard->button()->setObjectName(QStringLiteral("restoreBackup"));
    column()->addWidget(m_restoreCard);
    connect(m_restoreCard->button(), &QPushButton::clicked, this, &BackupRestoreSettingsScreen::restoreDatabase);

    column()->addWidget(warningPanel(box));
}

// The overlay's own state is the only busy flag, so each showLoading(true) needs its
// showLoading(false) on every path, failures included, or the page would refuse further jobs.
bool BackupRestoreSettingsScreen::isBusy() const
{
    return m_overlay->isBusy();
}

QString BackupRestoreSettingsScreen::writeTestFailure()
{
    return QStringLiteral(
        "Storage permission denied or folder is restricted by the system. Please choose a different folder.");
}

// Turns an error into the bar's text. A message that names a refused access is replaced whole by
// the folder advice, without the prefix; others keep their text behind it. "Failed to run backup"
// with "Exception: disk full" becomes "Failed to run backup: disk full".
QString BackupRestoreSettingsScreen::errorBarText(const QString &prefix, const QString &error)
{
    // The match is case-sensitive, so writeTestFailure()'s own text, with "permission" in lower
    // case, does not count as a hit and is shown behind its prefix.
    for (const char *refused : {"Operation not permitted", "Permission denied", "PathAccessException"}) {
        if (error.contains(QLatin1String(refused), Qt::CaseSensitive))
            return writeTestFailure();
    }
    // 11 is the length of "Exception: ", blank included; only a leading one is cut.
    const QString text = error.startsWith(QLatin1String("Exception: ")) ? error.mid(11) : error;
    return withColon(prefix) + text;
}

// A missing value and one that can't be parsed both end as "Never". The moment is turned into
// local time, and the English locale keeps the month names the same on every system.
QString BackupRestoreSettingsScreen::lastRunDisplay(const std::optional<QString> &stored)
{
    if (stored) {
        if (const std::optional<QDateTime> moment = DateHelper::parseDateTime(*stored))
            return QLocale(QLocale::English).toString(moment->toLocalTime(), kDisplayMoment);
    }
    return QStringLiteral("Never");
}

void BackupRestoreSettingsScreen::load()
{
    loadSettings();
}

void BackupRestoreSettingsScreen::loadSettings()
{
    Guard::guarded(
        QStringLiteral("Error loading backup settings: "),
        [this] {
            // Filled as a local first: if one of the reads throws, m_state and the card keep what
            // they had and don't end up half new.
            AutoBackupCard::State state;
            state.enabled = Settings::autoBackupEnabled.read();
            state.folder = Settings::autoBackupPath.read();
            state.intervalHours = Settings::autoBackupIntervalHours.read();
            state.lastRunText = lastRunDisplay(Settings::autoBackupLastRun.stored());
            m_state = state;
            m_autoCard->setState(state);
            m_autoCard->setLoading(false);
        },
        [this](const QString &error) { showLoadError(QStringLiteral("Failed to load backup settings: ") + error); });
}

void BackupRestoreSettingsScreen::showLoading(bool on)
{
    if (on)
        m_overlay->start();
    else
        m_overlay->stop();
}

void BackupRestoreSettingsScreen::showErrorBar(const QString &prefix, const QString &error)
{
    MessageBar::showError(this, errorBarText(prefix, error));
}

// The returned function is called on the worker thread, where widgets must not be touched, so it
// only passes the numbers on to the GUI thread.
std::function<void(qint64, qint64)> BackupRestoreSettingsScreen::progressReporter()
{
    const QPointer<BusyOverlay> overlay(m_overlay);
    return [overlay](qint64 done, qint64 total) {
        // The overlay is tested inside the posted call, not before it: the page may be closed
        // between the report and its delivery.
        WorkerCall::toGuiThread([overlay, done, total] {
            if (overlay)
                overlay->setProgress(done, total);
        });
    };
}

void BackupRestoreSettingsScreen::createCsvBundle()
{
    if (isBusy())
        return;
    showLoading(true);
    // It reads through the shared connection, so it stays on this thread;
    // the overlay is painted before the work starts.
    m_overlay->repaint();
    Guard::guarded(
        QStringLiteral("Failed to create backup: "), [] { ExportService::instance().createBackup(); },
        [this](const QString &error) { showErrorBar(QStringLiteral("Failed to create backup"), error); });
    // Reached after a failure too, since Guard hands the error to the handler above and does not
    // let it through.
    showLoading(false);
}

// The worker writes the copy and returns its path; sharing it follows in the handler, on the GUI
// thread. The worker's function captures only the progress callback, never the page, which may be
// gone before the copy is done.
void BackupRestoreSettingsScreen::backupRawDatabase()
{
    if (isBusy())
        return;
    showLoading(true);
    const QPointer<BackupRestoreSettingsScreen> self(this);
    const auto progress = progressReporter();
    WorkerCall::run<QString>(
        QStringLiteral("Failed to backup database: "),
        [progress] { return ExportService::writeDatabaseBackup(progress); },
        [self](WorkerCall::Outcome<QString> outcome) {
            QString error = outcome.error;
            // No database file: nothing to copy or share, and nothing to say.
            if (error.isEmpty() && !outcome.value->isEmpty()) {
                // The error is tested before the value is read, as a failed call has no value to
                // look into. Sharing needs nothing from the page, so it comes before the test of
                // self and still happens when the page was closed meanwhile.
                Guard::guarded(
                    QStringLiteral("Failed to backup database: "),
                    [&outcome] { ExportService::instance().shareDatabaseBackup(*outcome.value); },
                    [&error](const QString &shareError) { error = shareError; });
            }
            if (!self)
                return;
            if (!error.isEmpty())
                self->showErrorBar(QStringLiteral("Failed to backup database"), error);
            self->showLoading(false);
        });
}

void BackupRestoreSettingsScreen::restoreDatabase()
{
    // The overlay is down while the question is open, so isBusy() alone would let a second restore
    // start; m_confirm closes that gap.
    if (isBusy() || m_confirm)
        return;
    Guard::guarded(
        withColon(kRestorePrefix),
        [this] {
            const std::optional<QString> chosen =
                PlatformServices::fileDialogs().pickFile(QStringLiteral("Select Travik SQLite Backup File"));
            if (!chosen)
                return; // closed: nothing to say
            // The throw ends in the handler below, which shows "Failed to restore backup: Backup
            // file does not exist."
            if (!QFileInfo::exists(*chosen))
                throw TravikError(QStringLiteral("Backup file does not exist."));
            checkBeforeAsking(*chosen);
        },
        [this](const QString &error) { showErrorBar(kRestorePrefix, error); });
}

DatabaseRestore::Progress BackupRestoreSettingsScreen::restoreProgress()
{
    // Like progressReporter(), but with the step's name as well; the overlay is again held weakly
    // and touched only on the GUI thread.
    const QPointer<BusyOverlay> overlay(m_overlay);
    // The overlay says which step it is at: the full checks take a while.
    return [overlay](const QString &stage, qint64 done, qint64 total) {
        WorkerCall::toGuiThread([overlay, stage, done, total] {
            if (overlay) {
                overlay->setText(stage);
                overlay->setProgress(done, total);
            }
        });
    };
}

// First half of a restore: prepares the chosen file on the worker and, if that succeeds, goes on
// to confirmRestore(). The data in use is not replaced before startRestore().
void BackupRestoreSettingsScreen::checkBeforeAsking(const QString &chosen)
{
    const QString live = DatabaseHelper::getDbPath();
    // Leaves before showLoading(true), so there is no overlay to take down here.
    if (live.isEmpty()) {
        showErrorBar(kRestorePrefix, QStringLiteral("Failed to locate application database path."));
        return;
    }
    showLoading(true);
    const QPointer<BackupRestoreSettingsScreen> self(this);
    const DatabaseRestore::Progress progress = restoreProgress();
    using Prepared = std::shared_ptr<DatabaseRestore::PreparedRestore>;
    // Every check and the upgrade run on a private copy before the question,
    // so a file that cannot be restored is refused without asking first.
    WorkerCall::run<Prepared>(
        withColon(kRestorePrefix),
        [chosen, live, progress] { return Prepared(DatabaseRestore::prepare(chosen, live, progress)); },
        [self](WorkerCall::Outcome<Prepared> outcome) {
            if (!self)
                return; // the checked copy goes with the outcome
            // Taken down for both results: an error must leave the page usable, and the question
            // must not open behind the overlay.
            self->showLoading(false);
            if (!outcome.error.isEmpty()) {
                self->showErrorBar(kRestorePrefix, outcome.error);
                return;
            }
            self->confirmRestore(*outcome.value);
        });
}

// Describes the file the user picked, not the private copy, so that name, size and date match what
// they saw in the dialog. The size counts in steps of 1024: 1,572,864 bytes show as "1.5 MB".
QString BackupRestoreSettingsScreen::restoreQuestion(const DatabaseRestore::PreparedRestore &prepared)
{
    const QFileInfo file(prepared.chosen());
    // The five texts below go into a single arg() call, which fills all places in one pass.
    // Chained calls would search the inserted paths again, and a folder named "50%2" would then
    // receive the next value.
    const QLocale english(QLocale::English);
    // The copy's exact name is its moment of the swap, known only then.
    return QStringLiteral("Restore from %1 (%2, saved %3)? The backup's data takes the place of the data in use. "
                          "Your current data is first kept as a copy, %4, in %5. This computer's automatic backup "
                          "settings stay as they are.")
        .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
             english.formattedDataSize(file.size(), 1, QLocale::DataSizeTraditionalFormat),
             english.toString(file.lastModified(), kDisplayMoment),
             QStringLiteral("travik_before_restore_<date and time>.db"),
             QDir::toNativeSeparators(QFileInfo(prepared.livePath()).absolutePath()));
}

// The shared pointer lets the dialog's connection, the worker and the final handler hold the same
// prepared copy; it goes when the last of them lets go.
void BackupRestoreSettingsScreen::confirmRestore(std::shared_ptr<DatabaseRestore::PreparedRestore> prepared)
{
    auto *confirm = new ConfirmDialog(this, QStringLiteral("Restore Database?"), restoreQuestion(*prepared),
                                      QStringLiteral("Restore"), QStringLiteral("danger"));
    m_confirm = confirm;
    const QPointer<BackupRestoreSettingsScreen> self(this);
    // The checked copy lives as long as the question; a "no" removes it.
    connect(confirm, &QDialog::accepted, this, [self, prepared] {
        if (self)
            self->startRestore(prepared);
    });
    // open() returns at once, so the answer arrives through accepted. A refusal needs no handler,
    // as nothing in use has been changed.
    confirm->open();
}

// Second half of a restore, run only after a "yes": the worker swaps the files, then finish() runs
// on the GUI thread. The handler holds prepared as well, so it lives until finish() is through.
void BackupRestoreSettingsScreen::startRestore(const std::shared_ptr<DatabaseRestore::PreparedRestore> &prepared)
{
    showLoading(true);
    const QPointer<BackupRestoreSettingsScreen> self(this);
    // Looked up now, while the page surely exists: in the handler the page may be gone, and with
    // it the starting point for the search.
    const QPointer<MainNav> shell(shellOf(this));
    const DatabaseRestore::Progress progress = restoreProgress();
    // The swap itself, off this thread behind the busy overlay; then the live
    // connection reopens here.
    WorkerCall::run<QString>(
        withColon(kRestorePrefix), [prepared, progress] { return DatabaseRestore::swap(*prepared, progress); },
        [self, shell, prepared](WorkerCall::Outcome<QString> outcome) {
            QString error = outcome.error;
            if (error.isEmpty()) {
                // Runs whether or not the page is still open, because the swap has already
                // happened and has to be completed. Its error takes the same way as one from the
                // swap.
                Guard::guarded(
                    withColon(kRestorePrefix), [&] { DatabaseRestore::finish(*prepared, *outcome.value); },
                    [&error](const QString &finishError) { error = finishError; });
            }
            // Before the test of self for the same reason: the other screens need the new records
            // even if this page was closed.
            if (error.isEmpty() && shell)
                shell->reloadAllScreens(); // none may show the replaced records
            if (!self)
                return;
            self->showLoading(false);
            if (!error.isEmpty()) {
                self->showErrorBar(kRestorePrefix, error);
                return;
            }
            // The settings are read again because m_state was filled from the database that has
            // just been replaced.
            self->loadSettings();
            MessageBar::showSuccess(self, QStringLiteral("\u26A1 Database restored successfully! Your previous data "
                                                         "is kept as %1.")
                                              .arg(QFileInfo(*outcome.value).fileName()));
        });
}

// Saves the switch, then starts or stops the service. The service is touched only after the write
// has succeeded, so it doesn't run against the stored setting.
void BackupRestoreSettingsScreen::toggleAutoBackup(bool on)
{
    const bool written = Guard::guarded(
        QStringLiteral("Error saving auto-backup setting: "),
        [on] {
            // One transaction for the setting and its log entry: both are stored or neither, so
            // the log can't miss a change or name one that failed.
            DatabaseHelper::instance().transaction([on] {
                Settings::autoBackupEnabled.write(on);
                ActivityLog::append(QLatin1String(ActivityLog::Action::Settings), std::nullopt, std::nullopt,
                                    on ? QStringLiteral("Turned auto-backup on")
                                       : QStringLiteral("Turned auto-backup off"));
            });
        },
        [this](const QString &error) {
            MessageBar::showError(this, QStringLiteral("Failed to change auto-backup: ") + error);
        });
    if (!written) {
        // The user's click has already moved the switch, while m_state still holds the stored
        // value; showing it again undoes the move.
        m_autoCard->setState(m_state); // the switch keeps its former value
        return;
    }
    m_state.enabled = on;
    m_autoCard->setState(m_state);
    AutoBackupService &service = AutoBackupService::instance();
    if (on) {
        service.start();
        // Without a folder there is nowhere to copy to; saveAndVerifyBackupPath() makes this check
        // once one is chosen.
        if (!m_state.folder.isEmpty())
            checkInBackground();
    } else {
        service.stop();
    }
}

// Same pattern as toggleAutoBackup(): write with a log entry, put the card back on failure, and
// change m_state only after success.
void BackupRestoreSettingsScreen::changeInterval(int hours)
{
    const bool written = Guard::guarded(
        QStringLiteral("Error saving backup frequency: "),
        [hours] {
            DatabaseHelper::instance().transaction([hours] {
                Settings::autoBackupIntervalHours.write(hours);
                ActivityLog::append(
                    QLatin1String(ActivityLog::Action::Settings), std::nullopt, std::nullopt,
                    QStringLiteral("Auto-backup every %1").arg(TextFormat::plural(hours, QStringLiteral("hour"))));
            });
        },
        [this](const QString &error) {
            MessageBar::showError(this, QStringLiteral("Failed to change backup frequency: ") + error);
        });
    if (!written) {
        m_autoCard->setState(m_state); // the list keeps its former value
        return;
    }
    m_state.intervalHours = hours;
    m_autoCard->setState(m_state);
    // Asks at once whether a backup is due, now that the interval has changed, and doesn't wait
    // for the service to do so.
    checkInBackground();
}

void BackupRestoreSettingsScreen::selectBackupFolder()
{
    Guard::guarded(
        QStringLiteral("Failed to select folder: "),
        [this] {
            const std::optional<QString> folder =
                PlatformServices::fileDialogs().pickFolder(QStringLiteral("Select Auto-Backup Destination Folder"));
            // A closed dialog gives no folder and changes nothing. What saveAndVerifyBackupPath()
            // throws is caught by this guard.
            if (folder)
                saveAndVerifyBackupPath(*folder);
        },
        [this](const QString &error) { showErrorBar(QStringLiteral("Failed to select folder"), error); });
}

// Throws when the folder fails the test or the setting can't be stored, so it must be called under
// a guard, as selectBackupFolder() does. In both cases the former folder stays in force.
void BackupRestoreSettingsScreen::saveAndVerifyBackupPath(const QString &folder)
{
    // Only a file actually written and removed again proves the folder usable.
    const QString probe = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral(".travik_write_test")));
    {
        QFile file(probe);
        // Truncate lets a probe left from an earlier test be reused. All 4 bytes of "test" must be
        // taken, and flush() pushes them out of Qt's buffer, so that a write refused by the system
        // shows here and not unseen at closing.
        const bool written =
            file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("test") == 4 && file.flush();
        file.close();
        if (!written) {
            // A failed write may still have created the file, so it is cleared away before the
            // folder is refused.
            if (file.exists())
                file.remove();
            throw TravikError(writeTestFailure());
        }
        // A folder that accepts a file but won't let it be removed is refused as well.
        if (!file.remove())
            throw TravikError(writeTestFailure());
    }
    DatabaseHelper::instance().transaction([&folder] {
        Settings::autoBackupPath.write(folder);
        ActivityLog::append(QLatin1String(ActivityLog::Action::Settings), std::nullopt, std::nullopt,
                            QStringLiteral("Auto-backup folder set to ") + folder);
    });
    // Only after the transaction: had it thrown, m_state and the card would still show the stored
    // folder.
    m_state.folder = folder;
    m_autoCard->setState(m_state);
    MessageBar::showSuccess(this, QStringLiteral("Backup folder set to: ") + TextFormat::isolate(folder));
    checkInBackground();
}

// Runs without overlay, busy test or message, so the page stays usable and a failure doesn't
// disturb the user, who did not ask for this copy.
void BackupRestoreSettingsScreen::checkInBackground()
{
    std::optional<QString> folder;
    // Asked here on the GUI thread, before any worker starts. If the question itself fails, folder
    // stays empty and the check ends just as when nothing is due.
    Guard::guarded(kCheckLog, [&folder] { folder = AutoBackupService::instance().dueFolder(); });
    if (!folder)
        return;
    using Written = std::optional<AutoBackupService::WrittenBackup>;
    const QPointer<BackupRestoreSettingsScreen> self(this);
    // Recorded whether or not this page is still there; a page still open
    // shows the new "last run" at once.
    WorkerCall::run<Written>(
        kCheckLog, [folder = *folder] { return AutoBackupService::writeBackupFile(folder); },
        [self](WorkerCall::Outcome<Written> outcome) {
            // Two levels of optional: the outer one is empty when the call failed, the inner one
            // when it ran but wrote no backup. Only with both present is there something to
            // record.
            if (outcome.value && *outcome.value) {
                const AutoBackupService::WrittenBackup written = **outcome.value;
                Guard::guarded(kCheckLog, [&written] { AutoBackupService::instance().recordBackup(written); });
                if (self)
                    self->loadSettings();
            }
        });
}

// Copies at once, without asking dueFolder(). The button is hidden while there is no folder, and
// the test here holds that rule for other callers too.
void BackupRestoreSettingsScreen::runNow()
{
    if (isBusy() || m_state.folder.isEmpty())
        return;
    showLoading(true);
    // A copy of the path, since both the worker and the handler need it, and the handler may run
    // after the page and its m_state are gone.
    const QString folder = m_state.folder;
    const QPointer<BackupRestoreSettingsScreen> self(this);
    const auto progress = progressReporter();
    using Written = std::optional<AutoBackupService::WrittenBackup>;
    WorkerCall::run<Written>(
        withColon(kRunPrefix), [folder, progress] { return AutoBackupService::writeBackupFile(folder, progress); },
        [self, folder](WorkerCall::Outcome<Written> outcome) {
            QString error = outcome.error;
            // The value is dereferenced without a test of its own, which is only allowed because
            // the error was found empty first.
            if (error.isEmpty() && !*outcome.value) {
                // Nothing was made: saying so, not "generated successfully".
                error = QFileInfo(folder).isDir()
                            ? QStringLiteral("There is no database file to copy yet.")
                            : QStringLiteral("The backup folder %1 does not exist. Choose another folder with "
                                             "Browse.")
                                  .arg(TextFormat::isolate(QDir::toNativeSeparators(folder)));
            }
            // Tested anew, as the block above may just have set an error; past this point both
            // levels of the value are filled.
            if (error.isEmpty()) {
                const AutoBackupService::WrittenBackup written = **outcome.value;
                // Recorded before the test of self: the file exists, so its run counts even if the
                // page was closed. It also has to precede loadSettings(), which reads the new
                // "last run".
                Guard::guarded(
                    withColon(kRunPrefix), [&written] { AutoBackupService::instance().recordBackup(written); },
                    [&error](const QString &recordError) { error = recordError; });
            }
            if (!self)
                return;
            if (error.isEmpty()) {
                self->loadSettings();
                MessageBar::showSuccess(self,
                                        QStringLiteral("\u26A1 Instant auto-backup copy generated successfully!"));
            } else {
                self->showErrorBar(kRunPrefix, error);
            }
            // Common end of both branches, so the overlay goes after a failure as well as after a
            // success.
            self->showLoading(false);
        });
}
