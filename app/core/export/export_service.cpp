/*
 * Writes exports and backups into the temporary folder and hands them to the platform's share
 * facility. The CSV paths work on the calling thread through the application's own connection:
 * exportCSV() or createBackup() builds the whole text in memory, and writeAndShare() stores and
 * shares it. The database backup copies the live file through a SQLite snapshot, with writing and
 * sharing as separate steps. importDatabase() goes the other way and restores a chosen file over
 * the live one.
 */
#include "export/export_service.h"

#include <exception>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include "backup/database_restore.h"
#include "database/database_helper.h"
#include "database/row_reader.h"
#include "database/sqlite_snapshot.h"
#include "export/csv_sink.h"
#include "export/csv_writer.h"
#include "export/export_rows.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "platform/share_facility.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

namespace {

// One part of the CSV bundle: its title row, then, when the table has rows,
// the column names and every row with NULL written as "null".
void addBundleSection(CsvWriter &writer, const QString &title, const QList<QSqlRecord> &records)
{
    writer.addText(title);
    writer.endRow();
    // The column names come from the first record, so an empty table leaves only its title.
    if (records.isEmpty())
        return;
    const QSqlRecord &first = records.first();
    for (int i = 0; i < first.count(); ++i)
        writer.addText(first.fieldName(i));
    writer.endRow();
    for (const QSqlRecord &record : records) {
        for (int i = 0; i < record.count(); ++i)
            writer.addValue(record.value(i), "null");
        writer.endRow();
    }
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Members' data: for this user's eyes only, also when an older file of
    // the same name was there before.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    // The permissions given to open() apply only when the file is created; setPermissions() covers
    // one that already existed. Both run before the first byte is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !file.setPermissions(ownerOnly))
        throw TravikError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw TravikError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    file.close();
}

} // namespace

ExportService &ExportService::instance()
{
    static ExportService service;
    return service;
}

QString ExportService::exportMembersCSV()
{
    return exportCSV(ExportKind::Members);
}

QString ExportService::exportFeesCSV()
{
    return exportCSV(ExportKind::Fees);
}

QString ExportService::exportAttendanceCSV()
{
    return exportCSV(ExportKind::Attendance);
}

// Gathers five tables into one CSV. Each part stands under its own title, with an empty row
// between parts. The tables are read into memory before any text is built, attendance cut to 1000
// records from the latest dates.
QString ExportService::createBackup()
{
    const QString now = DateHelper::nowFull();
    const QString fileName = QStringLiteral("travik_backup_") + DateHelper::nowIso() + QStringLiteral(".csv");

    DatabaseHelper &db = DatabaseHelper::instance();
    // SELECT * lets the file follow the table: a new column shows up in the bundle with no change
    // here.
    const QList<QSqlRecord> members =
        readRecords(db.exec(QStringLiteral("SELECT * FROM members ORDER BY roll_no ASC")));
    const QList<QSqlRecord> payments =
        readRecords(db.exec(QStringLiteral("SELECT * FROM payments ORDER BY payment_date DESC")));
    const QList<QSqlRecord> plans = readRecords(db.exec(QStringLiteral("SELECT * FROM plans ORDER BY id ASC")));
    const QList<QSqlRecord> settings = readRecords(db.exec(QStringLiteral("SELECT * FROM settings")));
    const QList<QSqlRecord> attendance =
        readRecords(db.exec(QStringLiteral("SELECT * FROM attendance ORDER BY date DESC LIMIT 1000")));

    CsvWriter writer(1 << 16);
    // Bare, a spreadsheet runs the title as a formula and shows an error;
    // quoted behind an apostrophe it stays text, and the title still reads
    // "=== TRAVIK BACKUP ===" after the apostrophe.
    writer.addEncoded(QByteArrayView("\"'=== TRAVIK BACKUP ===\""));
    writer.addText(now);
    writer.endRow();
    writer.endRow();
    addBundleSection(writer, QStringLiteral("--- MEMBERS ---"), members);
    writer.endRow();
    addBundleSection(writer, QStringLiteral("--- PAYMENTS ---"), payments);
    writer.endRow();
    addBundleSection(writer, QStringLiteral("--- PLANS ---"), plans);
    writer.endRow();
    addBundleSection(writer, QStringLiteral("--- ATTENDANCE (last 1000 records) ---"), attendance);
    writer.endRow();
    writer.addText(QStringView(u"--- SETTINGS ---"));
    writer.endRow();
    // Settings go out as bare key and value pairs, without the row of column names the other parts
    // have.
    for (const QSqlRecord &record : settings) {
        writer.addValue(record.value(QStringLiteral("key")), "null");
        writer.addValue(record.value(QStringLiteral("value")), "null");
        writer.endRow();
    }
    return writeAndShare(writer.take(), fileName, QStringLiteral("Travik Backup \u2014 ") + now);
}

QString ExportService::backupDatabase()
{
    const QString path = writeDatabaseBackup();
    if (!path.isEmpty())
        shareDatabaseBackup(path);
    return path;
}

// An empty result means there is no database file to copy, and backupDatabase() then shares
// nothing. The name carries only the date, so a second backup on the same day has the same target.
QString ExportService::writeDatabaseBackup(const std::function<void(qint64, qint64)> &progress)
{
    const std::optional<QString> live = getDbPath();
    if (!live || !QFileInfo(*live).isFile())
        return {};
    const QString target =
        tempFilePath(QStringLiteral("travik_db_backup_") + DateHelper::nowIso() + QStringLiteral(".sqlite"));
    // What earlier backups and restores killed half-way left behind.
    static const QRegularExpression backupName(QStringLiteral("^travik_db_backup_.+\\.sqlite$"));
    // Two folders are cleaned: the temporary one, where the pattern fits names such as
    // travik_db_backup_2025-03-05.sqlite, and the one that holds the live database.
    SqliteSnapshot::removeStaleParts(QFileInfo(target).absolutePath(), backupName);
    DatabaseRestore::removeStaleLeftovers(QFileInfo(*live).absolutePath());
    // A snapshot through SQLite: only committed data, whatever another
    // program is writing at this moment.
    SqliteSnapshot::write(*live, target, progress);
    return target;
}

void ExportService::shareDatabaseBackup(const QString &path)
{
    PlatformServices::shareFacility().shareFiles(
        {path}, QStringLiteral("Travik SQLite Database Backup \u2014 ") + DateHelper::nowFull() +
                    QStringLiteral("\nKeep this file safe. To restore, use the Restore button in the app."));
}

// False means the user picked nothing, true that restoreFrom() returned without throwing. Both
// paths are settled before the restore begins, so a missing backup file or an unknown database
// path throws with the live database untouched.
bool ExportService::importDatabase()
{
    const std::optional<QString> chosen =
        PlatformServices::fileDialogs().pickFile(QStringLiteral("Select Travik SQLite Backup File"));
    if (!chosen)
        return false;
    if (!QFileInfo::exists(*chosen))
        throw TravikError(QStringLiteral("Backup file does not exist."));
    const std::optional<QString> live = getDbPath();
    if (!live)
        throw TravikError(QStringLiteral("Failed to locate application database path."));
    DatabaseRestore::restoreFrom(*chosen, *live);
    return true;
}

// The date is read once, so the file name and the last attendance day agree. No progress callback
// is passed, so nothing asks the run to stop and its result is not looked at.
QString ExportService::exportCSV(ExportKind kind)
{
    const QString today = DateHelper::nowIso();
    CsvSink sink;
    ExportRows::write(kind, DatabaseHelper::instance().database(), today, sink);
    const QString fileName = ExportRows::baseName(kind, today) + QStringLiteral(".csv");
    return writeAndShare(sink.take(), fileName, QStringLiteral("Travik Export: ") + fileName);
}

// The file has to be complete before it is shared. It is not deleted here afterwards, and a later
// one with the same name overwrites it.
QString ExportService::writeAndShare(const QByteArray &csv, const QString &fileName, const QString &text)
{
    const QString path = tempFilePath(fileName);
    writeFile(path, csv);
    PlatformServices::shareFacility().shareFiles({path}, text);
    return path;
}

// Turns both an exception and an empty path into nullopt, leaving the meaning to the caller:
// writeDatabaseBackup() returns an empty path, importDatabase() throws.
std::optional<QString> ExportService::getDbPath()
{
    try {
        const QString path = DatabaseHelper::getDbPath();
        if (path.isEmpty())
            return std::nullopt;
        return path;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString ExportService::tempFilePath(const QString &fileName)
{
    // Qt answers an empty path for a temporary folder that is not there; the
    // file would land in the current folder or the root.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw TravikError(QStringLiteral("The temporary folder could not be found, so the file was not written."));
    return QDir::toNativeSeparators(folder) + QDir::separator() + fileName;
}
