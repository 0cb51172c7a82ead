/*
 * Turns the rows of an ImportTable into members of the gym's SQLite database. The column mapping
 * and a snapshot of the gym's plans, rolls and phones go into check, which touches no database and
 * gives each row either a finished Member or its list of problems. The run calls the same check
 * again inside its write transaction, so what it writes rests on the data of that moment and not
 * on a preview made earlier. Rows with problems are passed over and returned, and can be written
 * out as CSV with their reasons.
 */
#include "import/member_import.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

#include "activity/activity_log.h"
#include "database/schema.h"
#include "database/scoped_connection.h"
#include "database/sql.h"
#include "database/sqlite_snapshot.h"
#include "export/csv_writer.h"
#include "fees/payment.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

namespace {

// An unmapped field and a row too short to reach its column both give an empty cell, so check
// handles them like a cell left blank.
ImportCell cellOf(const ImportTable &table, qsizetype row, const QList<ImportField> &mapping, ImportField field)
{
    const qsizetype column = mapping.indexOf(field);
    return column < 0 ? ImportCell{} : table.cell(row, column);
}

bool blankRow(const QList<ImportCell> &cells)
{
    return std::all_of(cells.cbegin(), cells.cend(), [](const ImportCell &cell) { return cell.isEmpty(); });
}

QString iso(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Active plans come first in the query, and the first plan under a lower-case name is kept, so an
// active plan wins over an inactive one of the same name. Inactive plans stay in the hash and can
// still be named by a row, but are not made the default.
ImportGym ImportGym::read(const QSqlDatabase &db)
{
    ImportGym gym;
    gym.today = Clock::today();
    QSqlQuery plans = Sql::exec(db, QStringLiteral("SELECT name, duration_months, price, is_active FROM plans "
                                                   "ORDER BY is_active DESC, id ASC"));
    while (plans.next()) {
        // A duration of 0 or NULL counts as 1 month, so an expiry worked out from the plan falls
        // after the join date.
        const Plan plan{plans.value(0).toString().trimmed(), std::max(1, plans.value(1).toInt()),
                        plans.value(2).toDouble()};
        if (gym.defaultPlan.isEmpty() && plans.value(3).toInt() != 0)
            gym.defaultPlan = plan.name;
        if (!gym.plans.contains(plan.name.toLower()))
            gym.plans.insert(plan.name.toLower(), plan);
    }
    QSqlQuery members = Sql::exec(db, QStringLiteral("SELECT roll_no, phone FROM members"));
    while (members.next()) {
        gym.rolls.insert(members.value(0).toInt());
        // Taken as stored: check compares them by exact text with what parsePhone returns.
        gym.phones.insert(members.value(1).toString());
    }
    return gym;
}

int ImportPreview::readyCount() const
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const ImportRow &row) { return row.ok(); }));
}

int ImportPreview::problemCount() const
{
    return int(rows.size()) - readyCount();
}

QStringList ImportPreview::mappingLines() const
{
    QStringList lines;
    for (qsizetype column = 0; column < mapping.size(); ++column) {
        // Columns are counted from 1 for the reader: a blank header at index 2 shows as "(column
        // 3)".
        const QString header = column < headers.size() && !headers.at(column).trimmed().isEmpty()
                                   ? headers.at(column).trimmed()
                                   : QStringLiteral("(column %1)").arg(column + 1);
        // Both values go into one arg call, which fills the places in a single pass; with chained
        // calls a header holding "%2" would be taken for a place itself.
        lines.append(QStringLiteral("  \"%1\" -> %2")
                         .arg(header, mapping.at(column) == ImportField::Skip
                                          ? QStringLiteral("skipped")
                                          : ImportFields::label(mapping.at(column))));
    }
    return lines;
}

QList<ImportField> MemberImport::suggestMapping(const ImportTable &table)
{
    // The width is that of the widest row, so columns that reach past the header row get an entry
    // too. A table with no rows gives an empty header instead of failing.
    return ImportFields::matchHeaders(table.rows.value(0), table.columnCount());
}

// Works in two passes: the first checks each row by itself and against the rows above it, the
// second hands out roll numbers once it is known which rows are ready. A problem does not end the
// checking of a row, so the user sees the reasons together. A row with problems may hold a
// half-filled Member, so test ok() before using it.
ImportPreview MemberImport::check(const ImportTable &table, const QList<ImportField> &mapping, const ImportGym &gym)
{
    ImportPreview preview;
    preview.mapping = mapping;
    for (const ImportCell &cell : table.rows.value(0))
        preview.headers.append(cell.text);
    // Gives each mapped column a header, if only an empty one, since skippedCsv takes its number
    // of columns from this list.
    while (preview.headers.size() < mapping.size())
        preview.headers.append(QString());

    const bool hasName = mapping.contains(ImportField::Name);
    const bool hasPhone = mapping.contains(ImportField::Phone);
    QHash<int, int> rollLines;      // roll -> line that took it
    QHash<QString, int> phoneLines; // phone -> first line with it

    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const QList<ImportCell> &cells = table.rows.at(r);
        if (blankRow(cells))
            continue;
        ImportRow row;
        row.line = int(r + 1);
        row.cells = cells;
        const auto field = [&](ImportField f) {
            return cellOf(table, r, mapping, f);
        };
        Member &member = row.member;

        member.fullName = field(ImportField::Name).text.simplified();
        if (!hasName || member.fullName.isEmpty())
            row.problems.append(QStringLiteral("no name"));

        member.phone = ImportFields::parsePhone(field(ImportField::Phone));
        if (!hasPhone || member.phone.isEmpty()) {
            // The file is looked at before the gym: when rows 2 and 5 share a phone that a member
            // already has, row 2 names the member and row 5 names row 2.
            row.problems.append(QStringLiteral("no phone"));
        } else if (const auto earlier = phoneLines.constFind(member.phone); earlier != phoneLines.cend()) {
            row.problems.append(QStringLiteral("same phone as row %1").arg(*earlier));
        } else if (gym.phones.contains(member.phone)) {
            row.problems.append(QStringLiteral("phone %1 already belongs to a member").arg(member.phone));
        }
        // Recorded even when the row has problems, and for the first row only. If row 2 is refused
        // for its plan, row 5 with the same phone is refused as well, and a third one still points
        // to row 2.
        if (!member.phone.isEmpty() && !phoneLines.contains(member.phone))
            phoneLines.insert(member.phone, row.line);

        const ImportCell cnic = field(ImportField::Cnic);
        if (!cnic.isEmpty())
            member.cnic = cnic.text.trimmed();
        const ImportCell notes = field(ImportField::Notes);
        if (!notes.isEmpty())
            member.notes = notes.text.trimmed();

        const QString planText = field(ImportField::Plan).text.simplified();
        // Points into gym.plans and stays null when no plan was found; the fee and expiry steps
        // below must allow for that.
        const ImportGym::Plan *plan = nullptr;
        if (planText.isEmpty()) {
            if (const auto it = gym.plans.constFind(gym.defaultPlan.toLower()); it != gym.plans.cend())
                plan = &*it;
            else
                row.problems.append(QStringLiteral("no plan, and the gym has none to give"));
        } else if (const auto it = gym.plans.constFind(planText.toLower()); it != gym.plans.cend()) {
            plan = &*it;
        } else {
            row.problems.append(QStringLiteral("unknown plan \"%1\"").arg(planText));
        }
        if (plan != nullptr)
            member.plan = plan->name;

        const ImportCell fee = field(ImportField::MonthlyFee);
        // A blank fee takes the plan's price, while a fee that cannot be read is a problem and
        // does not fall back to the price. The 0 belongs to rows without a plan, which are refused
        // already.
        if (fee.isEmpty()) {
            member.monthlyFee = plan != nullptr ? plan->price : 0;
        } else if (const auto amount = ImportFields::parseMoney(fee)) {
            member.monthlyFee = *amount;
        } else {
            row.problems.append(QStringLiteral("unreadable fee \"%1\"").arg(fee.text.trimmed()));
        }
        const ImportCell joiningFee = field(ImportField::JoiningFee);
        if (!joiningFee.isEmpty()) {
            if (const auto amount = ImportFields::parseMoney(joiningFee))
                member.joiningFee = *amount;
            else
                row.problems.append(QStringLiteral("unreadable joining fee \"%1\"").arg(joiningFee.text.trimmed()));
        }

        // A blank join date means today. An unreadable one leaves today in place too, but only so
        // that the steps below have a valid date; the row is refused.
        QDate joined = gym.today;
        const ImportCell joinCell = field(ImportField::JoinDate);
        if (!joinCell.isEmpty()) {
            if (const auto date = ImportFields::parseDate(joinCell, table.date1904))
                joined = *date;
            else
                row.problems.append(QStringLiteral("unreadable join date \"%1\"").arg(joinCell.text.trimmed()));
        }
        member.joinDate = iso(joined);
        const ImportCell expiryCell = field(ImportField::Expiry);
        // Counted from the join date, not from today: joined on 10 March with a 3-month plan gives
        // 10 June. addMonths moves to the last day of a shorter month, so 31 January plus 1 month
        // is the end of February. A readable expiry cell replaces the result.
        QDate expires = joined.addMonths(plan != nullptr ? plan->months : 1);
        if (!expiryCell.isEmpty()) {
            if (const auto date = ImportFields::parseDate(expiryCell, table.date1904))
                expires = *date;
            else
                row.problems.append(QStringLiteral("unreadable expiry date \"%1\"").arg(expiryCell.text.trimmed()));
        }
        member.expiresOn = iso(expires);

        // Text that is not a known status is no problem for the row; the status then follows from
        // the expiry. A member whose expiry is today is still active.
        const auto status = memberStatusFromText(field(ImportField::Status).text.trimmed().toLower());
        member.status = status ? memberStatusText(*status)
                               : memberStatusText(expires < gym.today ? MemberStatus::Expired : MemberStatus::Active);

        const ImportCell rollCell = field(ImportField::Roll);
        if (!rollCell.isEmpty()) {
            if (const auto roll = ImportFields::parseRoll(rollCell)) {
                // As with phones, a number is held by the first row that gives it, even if that
                // row is refused for another reason.
                if (gym.rolls.contains(*roll))
                    row.problems.append(QStringLiteral("roll number %1 is already taken").arg(*roll));
                else if (const auto earlier = rollLines.constFind(*roll); earlier != rollLines.cend())
                    row.problems.append(QStringLiteral("roll number %1 is also on row %2").arg(*roll).arg(*earlier));
                else
                    rollLines.insert(*roll, row.line);
                member.rollNo = *roll;
                row.rollGiven = true;
            } else {
                row.problems.append(QStringLiteral("unreadable roll number \"%1\"").arg(rollCell.text.trimmed()));
            }
        }
        row.paidToday = ImportFields::parseYes(field(ImportField::PaidToday));
        preview.rows.append(row);
    }

    // The rows without a roll number of their own take the next free ones.
    int next = 0;
    // Starts from the highest number in use, so gaps are not filled. With rolls 1, 2 and 7 in the
    // gym and a ready row that brings 12, two rows without a number get 13 and 14.
    for (const int roll : gym.rolls)
        next = std::max(next, roll);
    // Must finish before any number is handed out, since a row further down may bring a higher
    // one. The numbers of refused rows do not count, as they are not written.
    for (const ImportRow &row : std::as_const(preview.rows)) {
        if (row.ok() && row.rollGiven)
            next = std::max(next, row.member.rollNo);
    }
    for (ImportRow &row : preview.rows) {
        if (row.ok() && !row.rollGiven)
            row.member.rollNo = ++next;
    }
    return preview;
}

QString MemberImport::backupName(const QDateTime &moment)
{
    return QStringLiteral("travik_before_import_") +
           moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss")) + QStringLiteral(".db");
}

ImportOutcome MemberImport::run(const QString &databasePath, const ImportTable &table,
                                const QList<ImportField> &mapping, const Progress &progress)
{
    ImportOutcome outcome;
    if (!QFileInfo(databasePath).isFile())
        throw TravikError(
            QStringLiteral("The database %1 could not be found.").arg(QDir::toNativeSeparators(databasePath)));
    // The copy first: whatever the import does, the data as it was stays.
    const QString folder = QFileInfo(databasePath).absolutePath();
    const QString base = backupName(Clock::now());
    QString backup = folder + QLatin1Char('/') + base;
    // The last three characters are ".db", so the counter goes before them: a second copy within
    // the same second ends in "_2.db". An earlier copy is not overwritten.
    for (int n = 2; QFileInfo::exists(backup); ++n)
        backup = folder + QLatin1Char('/') + QString(base).insert(base.size() - 3, QStringLiteral("_%1").arg(n));
    // Done before the transaction opens, and the copy is kept after a cancelled or failed import
    // too.
    SqliteSnapshot::write(databasePath, backup);
    outcome.backupPath = backup;

    const ScopedConnection connection(databasePath, ScopedConnection::Mode::ReadWrite);
    const QSqlDatabase &db = connection.db();
    // IMMEDIATE takes SQLite's write lock at once. No other connection can then add a member
    // between the reading of rolls and phones below and the inserts, so the result of check holds
    // until the commit.
    connection.exec(QStringLiteral("BEGIN IMMEDIATE")).finish();
    bool committed = false;
    // Failures are ignored so that the exception that led here reaches the caller and not one from
    // ROLLBACK.
    const auto rollback = [&] {
        if (!committed)
            Sql::execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
    };
    try {
        const ImportPreview preview = check(table, mapping, ImportGym::read(db));
        const qint64 total = preview.readyCount();
        const QString now = DateHelper::nowFull();
        const QString today = DateHelper::nowIso();
        qint64 done = 0;
        // Called once before the first insert, so the caller learns the total and can stop before
        // anything is written.
        if (progress && !progress(0, total)) {
            rollback();
            outcome.cancelled = true;
            return outcome;
        }
        // The values are bound by position: keep the column list, the question marks and the list
        // passed to run in the same order.
        Sql::Prepared insertMember(
            db, QStringLiteral("INSERT INTO members (uuid, roll_no, full_name, phone, cnic, plan, joining_fee, "
                               "monthly_fee, join_date, expiry_date, status, notes, created_at, updated_at) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Sql::Prepared insertPayment(
            db, QStringLiteral("INSERT INTO payments (member_id, amount, payment_type, payment_method, "
                               "payment_date, months_paid, notes, receipt_sent, created_at) "
                               "VALUES (?, ?, ?, ?, ?, 1, ?, 0, ?)"));
        for (const ImportRow &row : preview.rows) {
            if (!row.ok()) {
                outcome.skipped.append(row);
                continue;
            }
            const Member &m = row.member;
            // A missing CNIC or note is bound as a null QVariant, which stores SQL NULL and not an
            // empty text. One timestamp serves both created_at and updated_at, and is shared by
            // the whole import.
            QSqlQuery &insert =
                insertMember.run({QUuid::createUuid().toString(QUuid::WithoutBraces), m.rollNo, m.fullName, m.phone,
                                  m.cnic ? QVariant(*m.cnic) : QVariant(QMetaType::fromType<QString>()), m.plan,
                                  m.joiningFee, m.monthlyFee, m.joinDate, m.expiresOn, m.status,
                                  m.notes ? QVariant(*m.notes) : QVariant(QMetaType::fromType<QString>()), now, now});
            // Read before the next run of the statement: the payment needs the id of the member
            // just inserted.
            const qint64 id = insert.lastInsertId().toLongLong();
            // Only the monthly fee is booked; the joining fee is kept on the member and makes no
            // payment.
            if (row.paidToday) {
                insertPayment.run({id, m.monthlyFee, paymentTypeText(PaymentType::Monthly),
                                   paymentMethodText(PaymentMethod::Cash), today,
                                   QStringLiteral("Imported as paid today"), now});
                ++outcome.paymentsBooked;
            }
            ++outcome.imported;
            ++done;
            // Asked after each written row, the last one included, so even a stop at done == total
            // undoes everything. The outcome is built anew because the counts so far describe rows
            // that the rollback has removed; only the backup path still holds.
            if (progress && !progress(done, total)) {
                rollback();
                return ImportOutcome{0, 0, {}, backup, true};
            }
        }
        // The booked payments get their receipt numbers in the same commit; a
        // file of an older version gets them when the program next opens it.
        if (Sql::exec(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'counters'"))
                .next()) {
            for (const QString &statement : Schema::numberPayments())
                Sql::exec(db, statement);
        }
        // The entry is part of the transaction, so a cancelled or failed import leaves none. A
        // database without the table is imported without it.
        if (Sql::exec(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'activity_log'"))
                .next())
            ActivityLog::append(db, QLatin1String(ActivityLog::Action::Import), std::nullopt, std::nullopt,
                                QStringLiteral("Imported %1 (%2 paid today, %3 skipped)")
                                    .arg(TextFormat::plural(outcome.imported, QStringLiteral("member")))
                                    .arg(outcome.paymentsBooked)
                                    .arg(outcome.skipped.size()));
        connection.exec(QStringLiteral("COMMIT")).finish();
        // Set only after COMMIT has succeeded; if COMMIT itself throws, the handler below still
        // rolls back.
        committed = true;
    } catch (...) {
        rollback();
        throw;
    }
    return outcome;
}

// The columns follow the padded headers of the preview: a shorter row gets empty cells, so the
// reasons stay in the last column. Cells are written as they were read, not as check understood
// them, so a row can be corrected and imported again.
QByteArray MemberImport::skippedCsv(const ImportPreview &preview, const QList<ImportRow> &skipped)
{
    QList<QVariantList> rows;
    QVariantList header{QStringLiteral("Row")};
    for (const QString &text : preview.headers)
        header.append(text);
    header.append(QStringLiteral("Why skipped"));
    rows.append(header);
    for (const ImportRow &row : skipped) {
        QVariantList cells{row.line};
        for (qsizetype column = 0; column < preview.headers.size(); ++column)
            cells.append(row.cells.value(column).text);
        cells.append(row.problems.join(QStringLiteral("; ")));
        rows.append(cells);
    }
    return CsvWriter::toCsv(rows);
}
