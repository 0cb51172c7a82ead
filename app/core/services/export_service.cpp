/*
 * Writes members, fees, attendance or the whole data set to a file in the temporary folder and
 * hands it to the platform's share facility. The CSV exports query the database, encode rows with
 * CsvWriter and meet in writeAndShare(), which returns the path of the file. The SQLite backup
 * takes another path: a snapshot is written first and shared in a separate step, so the two can be
 * run apart. Import goes the opposite way, from a picked file through DatabaseRestore into the
 * live database. Failures to write or restore surface as exceptions, not as return values.
 */
#include "core/services/export_service.h"

#include <exception>
#include <initializer_list>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/database/database_error.h"
#include "core/database/database_helper.h"
#include "core/database/sqlite_snapshot.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/platform_services.h"
#include "core/platform/share_facility.h"
#include "core/services/csv_writer.h"
#include "core/services/database_restore.h"
#include "core/utils/formatters.h"
#include "features/members/models/member.h"

namespace {

void addHeaders(CsvWriter &writer, std::initializer_list<const char16_t *> headers)
{
    for (const char16_t *header : headers)
        writer.addText(QStringView(header));
    writer.endRow();
}

QVariantList headerRow(std::initializer_list<const char16_t *> headers)
{
    QVariantList row;
    row.reserve(qsizetype(headers.size()));
    for (const char16_t *header : headers)
        row.append(QString::fromUtf16(header));
    return row;
}

// Money columns are REAL; a value stored in another form is still written as a real.
QVariant asReal(const QVariant &value)
{
    // NULL stays NULL, so a missing fee is not exported as zero. An integer 1500 becomes the real
    // 1500.0, and text that is not a number passes through unchanged.
    if (value.isNull())
        return value;
    bool ok = false;
    const double real = value.toDouble(&ok);
    return ok ? QVariant(real) : value;
}

// One part of the CSV bundle: its title row, then, when the table has rows,
// the column names and every row with NULL written as "null".
void addBundleSection(CsvWriter &writer, const QString &title, const QList<QSqlRecord> &records)
{
    writer.addText(title);
    writer.endRow();
    // The column names are taken from the first record, so an empty table has only its title.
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
    // Truncating matters when the name is already in use: a shorter export would otherwise leave
    // the tail of the longer one behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TravikError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    // Writes are buffered, so a full disk may show only at the flush. Flushing before the file is
    // closed turns that into an error instead of a file cut short.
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

// The selected columns, the headers and the value indexes below follow one order. A column added
// in one place has to be added in all three, or values slide under the wrong header.
QString ExportService::exportMembersCSV()
{
    QSqlQuery query = DatabaseHelper::instance().exec(
        QStringLiteral("SELECT roll_no, full_name, phone, cnic, plan, joining_fee, monthly_fee, join_date, "
                       "expiry_date, status, notes, created_at FROM members ORDER BY roll_no ASC"));
    QList<QVariantList> rows{
        headerRow({u"Roll No", u"Full Name", u"Phone", u"CNIC", u"Plan", u"Joining Fee", u"Monthly Fee", u"Join Date",
                   u"Expiry Date", u"Status", u"Notes", u"Registered On"})};
    while (query.next()) {
        // Column 0 is turned into the roll label, and columns 5 and 6, the two fees, go through
        // asReal(). The others are passed on as stored.
        rows.append({Member::rollLabel(query.value(0).toLongLong()), query.value(1), query.value(2), query.value(3),
                     query.value(4), asReal(query.value(5)), asReal(query.value(6)), query.value(7), query.value(8),
                     query.value(9), query.value(10), query.value(11)});
    }
    return shareCSV(rows, QStringLiteral("members_") + DateHelper::nowIso() + QStringLiteral(".csv"));
}

// One row per payment, newest first. The inner join leaves out payments whose member no longer
// exists, since there would be no name or roll number to print.
QString ExportService::exportFeesCSV()
{
    QSqlQuery query = DatabaseHelper::instance().exec(
        QStringLiteral("SELECT m.roll_no, m.full_name, m.phone, p.payment_date, p.payment_type, p.amount, "
                       "p.payment_method, p.months_paid, p.notes "
                       "FROM payments p INNER JOIN members m ON p.member_id = m.id "
                       "ORDER BY p.payment_date DESC, m.roll_no ASC"));
    QList<QVariantList> rows{headerRow({u"Roll No", u"Member Name", u"Phone", u"Date", u"Type", u"Amount (PKR)",
                                        u"Method", u"Months Paid", u"Notes"})};
    const QString joining = QStringLiteral("Joining Fee");
    const QString monthly = QStringLiteral("Monthly Fee");
    while (query.next()) {
        // Only "joining" is told apart; a payment of any other type is labelled as a monthly fee.
        const bool isJoining = query.value(4).toString() == QLatin1String("joining");
        rows.append({Member::rollLabel(query.value(0).toLongLong()), query.value(1), query.value(2), query.value(3),
                     isJoining ? joining : monthly, asReal(query.value(5)), query.value(6), query.value(7),
                     query.value(8)});
    }
    return shareCSV(rows, QStringLiteral("fees_all_") + DateHelper::nowIso() + QStringLiteral(".csv"));
}

// Works in two passes: the member fields are encoded first and kept by id, then each visit puts
// its member's piece in front of its own date and times. Visits dated before 2020-01-01 or after
// today are left out, and both bounds are included.
QString ExportService::exportAttendanceCSV()
{
    // Read once, so the upper bound of the query and the file name carry the same day.
    const QString today = DateHelper::nowIso();
    DatabaseHelper &db = DatabaseHelper::instance();

    // The member's four fields repeat on every visit: encode them once per
    // member, so the visit rows carry only their own three texts (which also
    // keeps SQLite's sort small).
    QHash<qint64, QByteArray> memberFields;
    {
        QSqlQuery members = db.exec(QStringLiteral("SELECT id, roll_no, full_name, phone, plan FROM members"));
        // One writer serves all members. No endRow() is called here, because each piece is only
        // the beginning of a visit row and must not contain a line end.
        CsvWriter fields;
        while (members.next()) {
            fields.addText(Member::rollLabel(members.value(1).toLongLong()));
            // Columns 2 to 4 are the name, phone and plan. Together with the roll label they fill
            // the first four headers, in that order.
            for (int column = 2; column < 5; ++column)
                fields.addValue(members.value(column));
            memberFields.insert(members.value(0).toLongLong(), fields.take());
        }
    }

    // Rows stream from the cursor straight into the text.
    QSqlQuery visits = db.exec(QStringLiteral("SELECT a.member_id, a.date, a.checked_in_at, a.checked_out_at "
                                              "FROM attendance a INNER JOIN members m ON a.member_id = m.id "
                                              "WHERE a.date BETWEEN ? AND ? "
                                              "ORDER BY a.date DESC, m.roll_no ASC"),
                               {QStringLiteral("2020-01-01"), today});
    CsvWriter writer(1 << 20);
    addHeaders(writer, {u"Roll No", u"Member Name", u"Phone", u"Plan", u"Date", u"Check In", u"Check Out"});
    while (visits.next()) {
        const auto member = memberFields.constFind(visits.value(0).toLongLong());
        // The join guarantees a member for the visit, but the members were read by an earlier
        // query. One added between the two reads is absent from the hash, and the export stops
        // rather than write a row without its member.
        if (member == memberFields.cend())
            throw DatabaseError(QStringLiteral("The members changed while the attendance was being exported."));
        writer.addEncoded(*member);
        writer.addValue(visits.value(1));
        writer.addValue(visits.value(2));
        writer.addValue(visits.value(3));
        writer.endRow();
    }
    // Ends the read on the database before the file is written and shared, which can take a while.
    visits.finish();
    const QString fileName = QStringLiteral("attendance_") + today + QStringLiteral(".csv");
    return writeAndShare(writer.take(), fileName, QStringLiteral("Travik Export: ") + fileName);
}

// Bundles five tables into one CSV text, each under a title row and parted by blank rows. All
// tables are read into memory before the first row is written, so a failing query leaves no file
// behind.
QString ExportService::createBackup()
{
    const QString now = DateHelper::nowFull();
    const QString fileName = QStringLiteral("travik_backup_") + DateHelper::nowIso() + QStringLiteral(".csv");

    DatabaseHelper &db = DatabaseHelper::instance();
    // The star keeps the bundle in step with the schema: addBundleSection() takes its column names
    // from the record, so a new column appears without a change here.
    const QList<QSqlRecord> members = db.rawQueryRecords(QStringLiteral("SELECT * FROM members ORDER BY roll_no ASC"));
    const QList<QSqlRecord> payments =
        db.rawQueryRecords(QStringLiteral("SELECT * FROM payments ORDER BY payment_date DESC"));
    const QList<QSqlRecord> plans = db.rawQueryRecords(QStringLiteral("SELECT * FROM plans ORDER BY id ASC"));
    const QList<QSqlRecord> settings = db.rawQueryRecords(QStringLiteral("SELECT * FROM settings"));
    // Newest first, so the limit drops the oldest visits. The number also appears in the section
    // title below, and the two must change together.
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
    // Settings are written as bare pairs of key and value, without the row of column names the
    // other sections have.
    for (const QSqlRecord &record : settings) {
        writer.addValue(record.value(QStringLiteral("key")), "null");
        writer.addValue(record.value(QStringLiteral("value")), "null");
        writer.endRow();
    }
    return writeAndShare(writer.take(), fileName, QStringLiteral("Travik Backup \u2014 ") + now);
}

// An empty result means there was no database file to copy, and then nothing is shared.
QString ExportService::backupDatabase()
{
    const QString path = writeDatabaseBackup();
    if (!path.isEmpty())
        shareDatabaseBackup(path);
    return path;
}

// Returns an empty string when the live path is unknown or is not a regular file; a caller must
// test for that before sharing. The progress callback is passed straight to the snapshot.
QString ExportService::writeDatabaseBackup(const std::function<void(qint64, qint64)> &progress)
{
    const std::optional<QString> live = getDbPath();
    if (!live || !QFileInfo(*live).isFile())
        return {};
    const QString target =
        tempFilePath(QStringLiteral("travik_db_backup_") + DateHelper::nowIso() + QStringLiteral(".sqlite"));
    // A snapshot through SQLite: only committed data, whatever another
    // program is writing at this moment.
    SqliteSnapshot::write(*live, target, progress);
    return target;
}

void ExportService::shareDatabaseBackup(const QString &path)
{
    PlatformServices::shareFacility().shareFiles(
        {path}, QStringLiteral("Travik SQLite Database Backup \u2014 ") + DateHelper::nowFull() +
                    QStringLiteral("\nKeep this file safe. To restore, use the Import option in the app."));
}

// False means only that the user closed the dialog without choosing. Every failure throws, and
// true is reached only after the restore has returned.
bool ExportService::importDatabase()
{
    const std::optional<QString> chosen =
        PlatformServices::fileDialogs().pickFile(QStringLiteral("Select Travik SQLite Backup File"));
    if (!chosen)
        return false;
    if (!QFileInfo::exists(*chosen))
        throw TravikError(QStringLiteral("Backup file does not exist."));
    // The live path is settled before the restore begins, so a failure to find it leaves the data
    // untouched.
    const std::optional<QString> live = getDbPath();
    if (!live)
        throw TravikError(QStringLiteral("Failed to locate application database path."));
    DatabaseRestore::restoreFrom(*chosen, *live);
    return true;
}

// For exports small enough to be held as rows; the first row is the header. The attendance export
// skips this and streams into a writer of its own.
QString ExportService::shareCSV(const QList<QVariantList> &rows, const QString &fileName)
{
    return writeAndShare(CsvWriter::toCsv(rows), fileName, QStringLiteral("Travik Export: ") + fileName);
}

// The file has to be complete on disk before it is shared, as only its path is handed over. It is
// not deleted afterwards, and the returned path still points to it.
QString ExportService::writeAndShare(const QByteArray &csv, const QString &fileName, const QString &text)
{
    const QString path = tempFilePath(fileName);
    writeFile(path, csv);
    PlatformServices::shareFacility().shareFiles({path}, text);
    return path;
}

// An exception and an empty path both become an absent value, which leaves the reaction to the
// caller: writeDatabaseBackup() returns an empty string, importDatabase() throws.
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

// The name is used as given, so two exports with the same name in the temporary folder replace one
// another.
QString ExportService::tempFilePath(const QString &fileName)
{
    return QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator() + fileName;
}
