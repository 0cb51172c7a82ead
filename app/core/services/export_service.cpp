#include "core/services/export_service.h"

#include <exception>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include "core/database/database_error.h"
#include "core/database/database_helper.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/platform_services.h"
#include "core/platform/share_facility.h"
#include "core/services/csv_sink.h"
#include "core/services/csv_writer.h"
#include "core/services/export_rows.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"

namespace {

constexpr auto kNotValidBackup = "The selected file is not a valid SQLite database backup.";
// One part of the CSV bundle: its title row, then, when the table has rows,
// the column names and every row with NULL written as "null".
void addBundleSection(CsvWriter &writer, const QString &title, const QList<QSqlRecord> &records)
{
    writer.addText(title);
    writer.endRow();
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TravikError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw TravikError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    file.close();
}

QByteArray readHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(16);
}

// The chosen file must be a sound SQLite database, not just start like one.
bool passesQuickCheck(const QString &path)
{
    const QString connection =
        QStringLiteral("travik_import_check_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool sound = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                if (query.exec(QStringLiteral("PRAGMA quick_check")) && query.next())
                    sound = query.value(0).toString() == QLatin1String("ok") && !query.next();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return sound;
}

void copyFile(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) && !QFile::remove(to))
        throw TravikError(QStringLiteral("Could not replace %1.").arg(to));
    QFile source(from);
    if (!source.copy(to))
        throw TravikError(QStringLiteral("Could not copy %1 to %2: %3").arg(from, to, source.errorString()));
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

QString ExportService::createBackup()
{
    const QString now = DateHelper::nowFull();
    const QString fileName = QStringLiteral("travik_backup_") + DateHelper::nowIso() + QStringLiteral(".csv");

    DatabaseHelper &db = DatabaseHelper::instance();
    const QList<QSqlRecord> members = db.rawQueryRecords(QStringLiteral("SELECT * FROM members ORDER BY roll_no ASC"));
    const QList<QSqlRecord> payments =
        db.rawQueryRecords(QStringLiteral("SELECT * FROM payments ORDER BY payment_date DESC"));
    const QList<QSqlRecord> plans = db.rawQueryRecords(QStringLiteral("SELECT * FROM plans ORDER BY id ASC"));
    const QList<QSqlRecord> settings = db.rawQueryRecords(QStringLiteral("SELECT * FROM settings"));
    const QList<QSqlRecord> attendance =
        db.rawQueryRecords(QStringLiteral("SELECT * FROM attendance ORDER BY date DESC LIMIT 1000"));

    CsvWriter writer(1 << 16);
    writer.addText(QStringView(u"=== TRAVIK BACKUP ==="));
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
    for (const QSqlRecord &record : settings) {
        writer.addValue(record.value(QStringLiteral("key")), "null");
        writer.addValue(record.value(QStringLiteral("value")), "null");
        writer.endRow();
    }
    return writeAndShare(writer.take(), fileName, QStringLiteral("Travik Backup \u2014 ") + now);
}

QString ExportService::backupDatabase()
{
    const std::optional<QString> live = getDbPath();
    if (!live || !QFileInfo(*live).isFile())
        return {};
    const QString target =
        tempFilePath(QStringLiteral("travik_db_backup_") + DateHelper::nowIso() + QStringLiteral(".sqlite"));
    copyFile(*live, target);
    PlatformServices::shareFacility().shareFiles(
        {target}, QStringLiteral("Travik SQLite Database Backup \u2014 ") + DateHelper::nowFull() +
                      QStringLiteral("\nKeep this file safe. To restore, use the Import option in the app."));
    return target;
}

bool ExportService::importDatabase()
{
    const std::optional<QString> chosen =
        PlatformServices::fileDialogs().pickFile(QStringLiteral("Select Travik SQLite Backup File"));
    if (!chosen)
        return false;
    if (!QFileInfo::exists(*chosen))
        throw TravikError(QStringLiteral("Backup file does not exist."));
    if (!readHeader(*chosen).startsWith("SQLite format 3"))
        throw TravikError(QString::fromLatin1(kNotValidBackup));
    const std::optional<QString> live = getDbPath();
    if (!live)
        throw TravikError(QStringLiteral("Failed to locate application database path."));

    const QString folder = QDir::toNativeSeparators(QFileInfo(*live).absolutePath());
    const QString staging = folder + QDir::separator() + QStringLiteral("travik_import_staging.db");
    const QString safety = folder + QDir::separator() + QStringLiteral("travik_original_backup.db.bak");

    QDir().mkpath(folder);
    copyFile(*chosen, staging);
    // A copy of a read-only backup stays read-only; the live file must be writable.
    QFile::setPermissions(staging, QFile::permissions(staging) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!passesQuickCheck(staging)) {
        QFile::remove(staging);
        throw TravikError(QString::fromLatin1(kNotValidBackup));
    }

    // A safety copy left by an earlier restore that could not put it back may
    // be the only copy of that database: keep it under a name of its own.
    if (QFileInfo(safety).isFile()) {
        const QString kept = folder + QDir::separator() + QStringLiteral("travik_original_backup_") +
                             Clock::now().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss")) + QStringLiteral(".db.bak");
        if (!QFile::rename(safety, kept)) {
            QFile::remove(staging);
            throw TravikError(QStringLiteral("An earlier copy of the database at %1 is in the way; "
                                             "move it elsewhere and try again.")
                                  .arg(safety));
        }
    }

    // From here to the reopen nothing yields to the event loop, so no other
    // database use can run while the connection is closed.
    DatabaseHelper &db = DatabaseHelper::instance();
    db.closeDatabase();

    // Only a file this restore moved aside may go back over the live path.
    bool movedAside = false;
    const auto putOriginalBack = [&] {
        if (!movedAside)
            return false;
        if (QFileInfo::exists(*live))
            QFile::remove(*live);
        return QFile::rename(safety, *live);
    };
    const auto keptAt = [&] {
        return QStringLiteral(" The previous database is kept at %1.").arg(safety);
    };

    QString swapError;
    if (QFileInfo::exists(*live)) {
        movedAside = QFile::rename(*live, safety);
        if (!movedAside)
            swapError = QStringLiteral("Could not move the current database aside.");
    }
    if (swapError.isEmpty() && !QFile::rename(staging, *live))
        swapError = QStringLiteral("Could not put the backup in place of the current database.");

    if (!swapError.isEmpty()) {
        const bool keptAside = movedAside && !putOriginalBack();
        QFile::remove(staging);
        try {
            db.database();
        } catch (const DatabaseError &) {
            // The next use of the database tries again.
        }
        throw TravikError(keptAside ? swapError + keptAt() : swapError);
    }

    try {
        db.database();
    } catch (const DatabaseError &error) {
        // The restored file does not open: the previous database goes back in
        // place. What lies at the live path is only a copy of the chosen file.
        db.closeDatabase();
        QFile::remove(*live);
        QString message = QStringLiteral("The restored database could not be opened (%1).").arg(error.message());
        if (putOriginalBack()) {
            message += QStringLiteral(" The previous database has been put back.");
            try {
                db.database();
            } catch (const DatabaseError &) {
                // The next use of the database tries again.
            }
        } else if (movedAside) {
            message += keptAt();
        }
        throw DatabaseError(message);
    }
    if (QFileInfo::exists(safety))
        QFile::remove(safety);
    return true;
}

QString ExportService::exportCSV(ExportKind kind)
{
    const QString today = DateHelper::nowIso();
    CsvSink sink;
    ExportRows::write(kind, DatabaseHelper::instance().database(), today, sink);
    const QString fileName = ExportRows::baseName(kind, today) + QStringLiteral(".csv");
    return writeAndShare(sink.take(), fileName, QStringLiteral("Travik Export: ") + fileName);
}

QString ExportService::writeAndShare(const QByteArray &csv, const QString &fileName, const QString &text)
{
    const QString path = tempFilePath(fileName);
    writeFile(path, csv);
    PlatformServices::shareFacility().shareFiles({path}, text);
    return path;
}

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
    return QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator() + fileName;
}
