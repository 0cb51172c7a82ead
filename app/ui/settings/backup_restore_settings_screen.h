#pragma once

#include "shell/settings_page.h"

#include <QPointer>

#include <memory>

#include "backup/database_restore.h"

#include "kit/confirm_dialog.h"
#include "settings/auto_backup_card.h"

class BusyOverlay;
class OptionCard;

// Safeguarding the data: the CSV bundle and the raw database backup, the
// periodic automatic backup (switch, folder, frequency, last run, "Run
// Now"), and the restore from a backup file. Copies of the database run on
// a worker thread under the busy overlay, which shows their progress.
class BackupRestoreSettingsScreen final : public SettingsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupRestoreSettingsScreen)

public:
    explicit BackupRestoreSettingsScreen(bool embedded = false, QWidget *parent = nullptr);

    bool isBusy() const;
    const AutoBackupCard::State &state() const { return m_state; }
    AutoBackupCard *autoBackupCard() const { return m_autoCard; }
    OptionCard *csvCard() const { return m_csvCard; }
    OptionCard *rawCard() const { return m_rawCard; }
    OptionCard *restoreCard() const { return m_restoreCard; }
    BusyOverlay *busyOverlay() const { return m_overlay; }
    // The restore's question while it is asked, for tests.
    ConfirmDialog *restoreConfirmation() const { return m_confirm; }

    // The bar's text for an error: the write-test text alone for a refused
    // permission, else prefix + ": " + the error without "Exception: ".
    static QString errorBarText(const QString &prefix, const QString &error);
    // "05 Mar 2025, 14:30" for a stored last run, "Never" otherwise.
    static QString lastRunDisplay(const std::optional<QString> &stored);
    // The write-test text, shown when a folder cannot be written to.
    static QString writeTestFailure();

public slots:
    void createCsvBundle();
    void backupRawDatabase();
    void restoreDatabase();
    void toggleAutoBackup(bool on);
    void changeInterval(int hours);
    void selectBackupFolder();
    void runNow();
    // The restore once the chosen file passed its checks: asks, naming the
    // file, its size and its time and where the current data is kept, and
    // restores on yes.
    void confirmRestore(std::shared_ptr<DatabaseRestore::PreparedRestore> prepared);

protected:
    void load() override;

private:
    void buildContent();
    void loadSettings();
    void saveAndVerifyBackupPath(const QString &folder);
    // Checks the chosen file on a worker thread, then asks.
    void checkBeforeAsking(const QString &chosen);
    static QString restoreQuestion(const DatabaseRestore::PreparedRestore &prepared);
    DatabaseRestore::Progress restoreProgress();
    void startRestore(const std::shared_ptr<DatabaseRestore::PreparedRestore> &prepared);
    // Makes the copy the settings make due, on a worker thread, without the overlay.
    void checkInBackground();
    void showLoading(bool on);
    void showErrorBar(const QString &prefix, const QString &error);
    // Worker progress, handed to the overlay on the GUI thread.
    std::function<void(qint64, qint64)> progressReporter();

    AutoBackupCard::State m_state;
    OptionCard *m_csvCard = nullptr;
    OptionCard *m_rawCard = nullptr;
    OptionCard *m_restoreCard = nullptr;
    AutoBackupCard *m_autoCard = nullptr;
    BusyOverlay *m_overlay = nullptr;
    QPointer<ConfirmDialog> m_confirm;
};
