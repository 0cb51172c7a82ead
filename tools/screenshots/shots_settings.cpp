// The settings hub and its five pages: the hub with a category chosen (wide)
// and scrolled to the maker's card (narrow), each page (embedded when wide, a
// page of its own when narrow), the grace page refusing a negative period,
// the expense dialog and delete confirmation, the backup page with the
// automatic backup on, busy with a copy, and asking before a restore; the
// member import with a file's preview and its result.

#include "shot_support.h"

#include "backup/database_restore.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "expenses/add_expense_dialog.h"
#include "expenses/expense_list_model.h"
#include "expenses/expense_manager_screen.h"
#include "kit/confirm_dialog.h"
#include "kit/text_field.h"
#include "settings/backup_restore_settings_screen.h"
#include "settings/busy_overlay.h"
#include "settings/import_members_page.h"
#include "settings/retention_settings_screen.h"
#include "settings/settings_categories.h"
#include "settings/settings_screen.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/travik_app.h"
#include "utils/database_error.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// Brings the settings hub up in either layout and gives null if what comes up isn't a
// SettingsScreen, so each caller checks before using it. In the wide layout the hub is a tab of
// the navigation; in the narrow one it is a page on the stack, found as the top page once the
// events have settled.
SettingsScreen *openHub(ShotContext &c)
{
    if (c.nav.isWide()) {
        c.nav.setTab(MainNav::kSettingsIndex);
        settle();
        return qobject_cast<SettingsScreen *>(c.nav.screen(MainNav::kSettingsIndex));
    }
    // In the narrow layout the hub is reached through the shown tab's screen. Choosing tab 0 first
    // makes the way in the same whatever tab the previous shot left open.
    c.nav.setTab(0);
    c.nav.shownScreen()->openSettings();
    settle();
    return qobject_cast<SettingsScreen *>(c.app.pageStack()->top());
}

// The category's page: embedded in the hub when wide, over the shell when narrow.
template<typename Page> Page *openPage(ShotContext &c, int index)
{
    // Both layouts start from the hub, since it is the hub that either embeds the category or
    // pushes it. Null here means there is nothing to open a page from.
    SettingsScreen *hub = openHub(c);
    if (hub == nullptr)
        return nullptr;
    if (c.nav.isWide()) {
        hub->selectCategory(index);
        settle();
        // qobject_cast gives null for a page of another type as well as for no page, so callers
        // need one test for both.
        return qobject_cast<Page *>(hub->embeddedPage());
    }
    hub->openCategory(index);
    settle();
    return qobject_cast<Page *>(c.app.pageStack()->top());
}

// Settles before saving, so a caller may change a field or a scroll position and shoot straight
// away.
void shoot(ShotContext &c, const QString &name)
{
    settle();
    c.shooter.save(c.app, name, c.size);
}

// A dialog is a window of its own over the application's: both in one picture.
void shootWithDialog(ShotContext &c, QWidget &dialog, const QString &name)
{
    // Grabbing the application's widget doesn't take in another window, so the dialog is grabbed
    // separately and painted over the first picture.
    settle();
    QPixmap picture = c.app.grab();
    {
        // The inner block ends the painter before the picture is used again; a pixmap mustn't be
        // copied or shown while a painter is still active on it.
        QPainter painter(&picture);
        // The offset is the dialog's origin within its top-level window. For a dialog that is
        // itself that window it is (0, 0), which lays it from the picture's top left corner.
        painter.drawPixmap(dialog.mapTo(dialog.window(), QPoint()), dialog.grab());
    }
    // The shooter saves widgets, not pixmaps, so the finished picture is carried by a label that
    // lives only for the save.
    QLabel frame;
    frame.setPixmap(picture);
    // A pixmap's size is in device pixels and a widget's is not. At a ratio of 2, a picture of
    // 2000 x 1600 needs a label of 1000 x 800; without the division the label would be twice too
    // large each way.
    frame.resize(picture.size() / picture.devicePixelRatio());
    c.shooter.save(frame, name, c.size);
}

const ShotRegistration hub{QStringLiteral("settings_hub"), [](ShotContext &c) {
                               SettingsScreen *screen = openHub(c);
                               if (screen == nullptr)
                                   return;
                               if (c.nav.isWide()) {
                                   screen->selectCategory(SettingsCategories::GracePeriods);
                               } else {
                                   // A scroll bar's maximum comes from the laid-out content, so
                                   // the layout has to be finished before it is read below.
                                   settle();
                                   for (auto *scroll : screen->findChildren<QScrollArea *>())
                                       scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                               }
                               shoot(c, QStringLiteral("60_settings_hub"));
                           }};

const ShotRegistration profile{QStringLiteral("settings_profile"), [](ShotContext &c) {
                                   // The general SettingsPage type is enough here, as the shot
                                   // needs nothing from the page except that it opened.
                                   if (openPage<SettingsPage>(c, SettingsCategories::GymProfile) != nullptr)
                                       shoot(c, QStringLiteral("61_settings_profile"));
                               }};

const ShotRegistration templates{QStringLiteral("settings_templates"), [](ShotContext &c) {
                                     if (openPage<SettingsPage>(c, SettingsCategories::Templates) != nullptr)
                                         shoot(c, QStringLiteral("62_settings_templates"));
                                 }};

const ShotRegistration grace{QStringLiteral("settings_grace"), [](ShotContext &c) {
                                 auto *page = openPage<RetentionSettingsScreen>(c, SettingsCategories::GracePeriods);
                                 if (page == nullptr)
                                     return;
                                 shoot(c, QStringLiteral("63_settings_grace"));
                                 // The untouched page is saved first, because the refused value
                                 // stays in the field. Calling save() directly takes the page
                                 // through its own check, and shoot() then settles so that the
                                 // answer is in the picture.
                                 page->graceField()->setText(QStringLiteral("-5"));
                                 page->save();
                                 shoot(c, QStringLiteral("64_settings_grace_refused"));
                             }};

const ShotRegistration expenses{
    QStringLiteral("settings_expenses"), [](ShotContext &c) {
        auto *page = openPage<ExpenseManagerScreen>(c, SettingsCategories::Financial);
        if (page == nullptr)
            return;
        shoot(c, QStringLiteral("65_settings_expenses"));
        // Moves down by half the shot's height from where the page stands: 450 for a height of
        // 900. A scroll bar clamps its value, so a short page simply stops at its end.
        for (auto *scroll : page->findChildren<QScrollArea *>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + c.size.height / 2);
        shoot(c, QStringLiteral("66_settings_expenses_list"));

        // The call returns while the dialog is still open, which is what lets the lines below fill
        // it in and photograph it. The pointer is tested because the page may have no dialog to
        // give.
        page->showAddExpenseDialog();
        settle();
        if (AddExpenseDialog *dialog = page->addDialog()) {
            dialog->titleField()->setText(QStringLiteral("March electricity bill"));
            dialog->amountField()->setText(QStringLiteral("18500"));
            shootWithDialog(c, *dialog, QStringLiteral("67_settings_expense_dialog"));
            // Rejected rather than submitted, so the example expense is only typed for the
            // picture.
            dialog->reject();
        }
        settle();
        // With an empty list, index(0) would be invalid and its id would read as 0, so the
        // question is asked only when there is a first expense to ask about.
        if (page->model()->rowCount() > 0) {
            page->confirmDelete(page->model()->index(0).data(ExpenseListModel::ExpenseIdRole).toLongLong());
            settle();
            if (ConfirmDialog *confirm = page->deleteConfirmation()) {
                shootWithDialog(c, *confirm, QStringLiteral("68_settings_expense_delete"));
                confirm->reject();
            }
        }
        settle();
    }};

const ShotRegistration backup{
    QStringLiteral("settings_backup"), [](ShotContext &c) {
        // The folder is deleted with everything in it when this function returns, so the copy made
        // below needs no clean-up of its own.
        const QTemporaryDir folder;
        const QString backups = QDir(folder.path()).filePath(QStringLiteral("Travik Backups"));
        QDir().mkpath(backups);
        // The settings are written before the page is opened, so that it is built with them
        // already in place. The fixed last run keeps the stored time the same on every run.
        Settings::autoBackupEnabled.write(true);
        Settings::autoBackupPath.write(backups);
        Settings::autoBackupIntervalHours.write(6);
        Settings::autoBackupLastRun.write(QStringLiteral("2025-03-05T08:30:12.000"));
        auto *page = openPage<BackupRestoreSettingsScreen>(c, SettingsCategories::Backup);
        if (page != nullptr) {
            shoot(c, QStringLiteral("69_settings_backup"));
            for (auto *scroll : page->findChildren<QScrollArea *>())
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            shoot(c, QStringLiteral("70_settings_backup_bottom"));

            // The overlay is driven by hand to 42 of 100, with no real copy running. It has to be
            // stopped again before the restore question is photographed.
            page->busyOverlay()->start();
            page->busyOverlay()->setProgress(42, 100);
            shoot(c, QStringLiteral("71_settings_backup_busy"));
            page->busyOverlay()->stop();

            const QString chosen = QDir(folder.path()).filePath(QStringLiteral("travik_db_backup_2025-03-01.sqlite"));
            // A copy of the application's own database stands in for the user's backup, so the
            // restore checks have a real file to work on.
            QFile::copy(DatabaseHelper::getDbPath(), chosen);
            {
                // setFileTime works only on an open file, hence the handle. The block closes it
                // before the file is checked, and the fixed date keeps the file's time from
                // changing with each run.
                QFile file(chosen);
                if (file.open(QIODevice::ReadWrite))
                    file.setFileTime(QDateTime(QDate(2025, 3, 1), QTime(21, 40)), QFileDevice::FileModificationTime);
            }
            // The question comes only after the file passed its checks.
            try {
                // If prepare() throws, no question is opened, the picture is skipped by the null
                // test below, and the settings are still put back at the end.
                page->confirmRestore(DatabaseRestore::prepare(chosen, DatabaseHelper::getDbPath()));
            } catch (const TravikError &) {
            }
            settle();
            if (ConfirmDialog *confirm = page->restoreConfirmation()) {
                shootWithDialog(c, *confirm, QStringLiteral("72_settings_restore_confirm"));
                confirm->reject();
            }
            settle();
        }
        // Reached whether or not the page opened, which is why the page is tested with a block and
        // not an early return. The path must not outlast the temporary folder it names.
        Settings::autoBackupEnabled.write(false);
        Settings::autoBackupPath.write(QString());
    }};

const ShotRegistration import{
    QStringLiteral("settings_import"), [](ShotContext &c) {
        const QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("register.csv"));
        {
            // The block closes the file, and so flushes it, before the page reads it.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return;
            // The rows differ on purpose: phones without the leading zero, with a dash or missing,
            // four ways of writing a date, and "next month", which is no date at all.
            file.write("Naam,Mobile No,Roll No,Package,Fee,Valid Till,Remarks\r\n"
                       "Imran Qureshi,3451112233,41,Basic Monthly,2500,31/03/2025,morning batch\r\n"
                       "Sana Tariq,0300-7654321,,Quarterly Plan,6500,15-05-2025,\r\n"
                       "Usman Ghani,,43,Basic Monthly,2500,01/04/2025,\r\n"
                       "Farah Naz,03125550101,,Gold Plan,3000,2025-04-20,ladies timing\r\n"
                       "Kashif Mehmood,03219990000,,Yearly Premium,24000,next month,\r\n"
                       "Ayesha Khan,03334445566,,Basic Monthly,2500,12 Mar 2025,\r\n");
        }
        auto *page = openPage<ImportMembersPage>(c, SettingsCategories::ImportMembers);
        if (page == nullptr)
            return;
        shoot(c, QStringLiteral("73_settings_import"));
        page->loadFile(path);
        // loadFile() returns before the reading is over, so this waits for the page to report that
        // it has finished; the import below is awaited in the same way.
        settle([page] { return !page->isReading(); });
        shoot(c, QStringLiteral("74_settings_import_preview"));
        for (auto *scroll : page->findChildren<QScrollArea *>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shoot(c, QStringLiteral("75_settings_import_preview_bottom"));
        page->startImport();
        settle([page] { return !page->isImporting(); });
        shoot(c, QStringLiteral("76_settings_import_done"));
        // The shots that follow show the demo gym as it was.
        for (const ImportRow &row : page->preview().rows) {
            // Goes by the preview's rows, which are still held after the import, and finds the
            // members by phone number, bound as a parameter.
            if (row.ok())
                DatabaseHelper::instance().exec(QStringLiteral("DELETE FROM members WHERE phone = ?"),
                                                {row.member.phone});
        }
    }};

} // namespace
