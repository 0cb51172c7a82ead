/*
 * Reads members, payments, attendance visits or log entries with SQL and streams them cell by cell
 * into a sink. write() hands over the header, then calls the writer for the kind; each writer adds
 * its cells in the order columns() lists them, so a change to one needs the same change in the
 * other. A Counter tracks the rows, calls the progress callback and passes its wish to stop back
 * up as nullopt. Statements are forward-only and rows are not collected, except for attendance,
 * which holds one day at a time.
 */
#include "export/export_rows.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QSqlError>
#include <QSqlQuery>

#include "activity/activity_log.h"
#include "fees/payment.h"
#include "members/member.h"
#include "utils/database_error.h"

namespace {

// Written rows between two progress calls, and so also the longest run of them before a stop is
// noticed. 5000 members give calls at 0, 2048, 4096 and 5000.
constexpr qint64 kProgressEvery = 2048;
constexpr auto kFirstAttendanceDate = "2020-01-01";

DatabaseError failure(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    const QString text = error.databaseText().trimmed();
    return DatabaseError(text.isEmpty() ? error.text().trimmed() : text);
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    // Has to come before prepare(). With it the driver need not cache the rows already read, which
    // matters for large tables.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw failure(query);
    return query;
}

void exec(QSqlQuery &query, const QVariantList &arguments = {})
{
    for (int i = 0; i < arguments.size(); ++i)
        query.bindValue(i, arguments.at(i));
    if (!query.exec())
        throw failure(query);
}

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments = {})
{
    QSqlQuery query = prepare(db, sql);
    exec(query, arguments);
    return query;
}

qint64 count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query = run(db, sql);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Counts the rows handed on and reports them every few thousand.
class Counter final
{
public:
    explicit Counter(const ExportRows::Progress &progress)
        : m_progress(progress)
    {}

    // Without a callback nobody sees a total, so members, fees and the log skip their COUNT
    // statement.
    bool wanted() const { return bool(m_progress); }
    // The total is counted before the rows are read, and rows can be added in between. report()
    // therefore never gives a total below the rows written: 100 counted but 130 written is
    // reported as 130 of 130.
    void setTotal(qint64 total) { m_total = total; }
    // False once the export is to stop.
    bool report() { return !m_progress || m_progress(m_written, std::max(m_total, m_written)); }
    // Calls the callback only when the count is a multiple of 2048; for other rows the answer is
    // true without asking.
    bool addRow()
    {
        ++m_written;
        return m_written % kProgressEvery != 0 || report();
    }
    qint64 written() const { return m_written; }

private:
    const ExportRows::Progress &m_progress;
    qint64 m_written = 0;
    qint64 m_total = 0;
};

// The closing report can still stop the export: a false here gives nullopt although every row was
// handed on.
std::optional<qint64> finish(Counter &counter)
{
    if (!counter.report())
        return std::nullopt;
    return counter.written();
}

std::optional<qint64> writeMembers(const QSqlDatabase &db, ExportSink &sink, Counter &counter)
{
    if (counter.wanted())
        counter.setTotal(count(db, QStringLiteral("SELECT COUNT(*) FROM members")));
    if (!counter.report())
        return std::nullopt;
    QSqlQuery query =
        run(db, QStringLiteral("SELECT roll_no, full_name, phone, cnic, plan, joining_fee, monthly_fee, join_date, "
                               "expiry_date, status, notes, created_at FROM members ORDER BY roll_no ASC"));
    while (query.next()) {
        // Column 0 becomes the roll label; columns 1 to 11 pass through as read, which makes the
        // twelve cells of columns().
        sink.addCell(Member::rollLabel(query.value(0).toLongLong()));
        for (int column = 1; column < 12; ++column)
            sink.addCell(query.value(column));
        sink.endRow();
        if (!counter.addRow())
            return std::nullopt;
    }
    return finish(counter);
}

std::optional<qint64> writeFees(const QSqlDatabase &db, ExportSink &sink, Counter &counter)
{
    // The count uses the same join as the rows: of 10 payments with 1 whose member is gone, both
    // give 9.
    if (counter.wanted())
        counter.setTotal(
            count(db, QStringLiteral("SELECT COUNT(*) FROM payments p INNER JOIN members m ON p.member_id = m.id")));
    if (!counter.report())
        return std::nullopt;
    QSqlQuery query = run(db, QStringLiteral("SELECT m.roll_no, m.full_name, m.phone, p.payment_date, p.payment_type, "
                                             "p.amount, p.payment_method, p.months_paid, p.notes "
                                             "FROM payments p INNER JOIN members m ON p.member_id = m.id "
                                             "ORDER BY p.payment_date DESC, m.roll_no ASC"));
    const QVariant joining = QStringLiteral("Joining Fee");
    const QVariant monthly = QStringLiteral("Monthly Fee");
    while (query.next()) {
        sink.addCell(Member::rollLabel(query.value(0).toLongLong()));
        for (int column = 1; column < 4; ++column)
            sink.addCell(query.value(column));
        // Only two labels exist: whatever paymentTypeFromText() does not read as Joining is
        // written as Monthly Fee.
        sink.addCell(paymentTypeFromText(query.value(4).toString()) == PaymentType::Joining ? joining : monthly);
        for (int column = 5; column < 9; ++column)
            sink.addCell(query.value(column));
        sink.endRow();
        if (!counter.addRow())
            return std::nullopt;
    }
    return finish(counter);
}

// The member's four leading cells of an attendance row.
struct MemberCells
{
    qint64 rollNo = 0;
    std::array<QVariant, 4> cells; // roll label, name, phone, plan
};

// Loads all members in one statement and hands out pointers to their cells. An id not found there
// is looked up once on its own, and the answer, present or absent, is remembered for the rest of
// the export.
class MemberLookup final
{
public:
    explicit MemberLookup(const QSqlDatabase &db)
        : m_one(prepare(db, QStringLiteral("SELECT roll_no, full_name, phone, plan FROM members WHERE id = ?")))
    {
        QSqlQuery all = run(db, QStringLiteral("SELECT id, roll_no, full_name, phone, plan FROM members"));
        while (all.next())
            m_members.emplace(all.value(0).toLongLong(), read(all, 1));
    }

    // Null for a visit whose member is gone (the inner join leaves it out).
    // A member registered while the export runs is read on first sight.
    const MemberCells *find(qint64 id)
    {
        if (const auto it = m_members.find(id); it != m_members.end())
            return &it->second;
        if (m_absent.contains(id))
            return nullptr;
        exec(m_one, {id});
        if (!m_one.next()) {
            m_one.finish();
            m_absent.insert(id);
            return nullptr;
        }
        MemberCells cells = read(m_one, 0);
        // Resets the statement at once; a SELECT left standing on a row would keep SQLite's read
        // lock.
        m_one.finish();
        return &m_members.emplace(id, std::move(cells)).first->second;
    }

private:
    // first is the column of roll_no: 1 in the full list, where id comes before it, and 0 in the
    // single lookup.
    static MemberCells read(const QSqlQuery &query, int first)
    {
        const qint64 rollNo = query.value(first).toLongLong();
        return {rollNo,
                {Member::rollLabel(rollNo), query.value(first + 1), query.value(first + 2), query.value(first + 3)}};
    }

    QSqlQuery m_one;
    // Node-based: the visits of a day keep pointers into it while it grows.
    std::unordered_map<qint64, MemberCells> m_members;
    std::unordered_set<qint64> m_absent;
};

struct Visit
{
    const MemberCells *member;
    QVariant checkedIn;
    QVariant checkedOut;
};

// Where a visit goes within its day: by roll number, then as read.
struct Place
{
    // Field order is sort order, as the defaulted comparison goes from top to bottom. Places
    // (7,0), (3,1), (7,2) sort to (3,1), (7,0), (7,2), and since no index repeats within a day,
    // std::sort gives one definite result although it is not stable.
    qint64 rollNo;
    qsizetype index;
    auto operator<=>(const Place &) const = default;
};

// Newest day first, and within a day by roll number: one short statement
// per day, so no lock is held for long and no sort of the whole table is
// needed. Members are read once, not joined into every visit.
std::optional<qint64> writeAttendance(const QSqlDatabase &db, const QString &today, ExportSink &sink, Counter &counter)
{
    QList<QString> days;
    qint64 total = 0;
    {
        // The inner scope destroys this query, and its read lock with it, before the visits are
        // read.
        QSqlQuery query = run(db,
                              QStringLiteral("SELECT date, COUNT(*) FROM attendance WHERE date BETWEEN ? AND ? "
                                             "GROUP BY date ORDER BY date DESC"),
                              {QString::fromLatin1(kFirstAttendanceDate), today});
        while (query.next()) {
            days.append(query.value(0).toString());
            // Visits of vanished members are counted here but skipped later, so this is an upper
            // bound: 100 visits with 3 such ones end at 97 of 100.
            total += query.value(1).toLongLong();
        }
    }
    counter.setTotal(total);
    if (!counter.report())
        return std::nullopt;

    MemberLookup members(db);
    QSqlQuery visits =
        prepare(db, QStringLiteral("SELECT member_id, checked_in_at, checked_out_at FROM attendance WHERE date = ?"));
    std::vector<Visit> day;
    std::vector<Place> order;
    for (const QString &date : std::as_const(days)) {
        exec(visits, {date});
        day.clear();
        order.clear();
        while (visits.next()) {
            if (const MemberCells *member = members.find(visits.value(0).toLongLong())) {
                // day.size() is the index the visit gets from the next line, so these two pushes
                // must stay in this order.
                order.push_back({member->rollNo, qsizetype(day.size())});
                day.push_back({member, visits.value(1), visits.value(2)});
            }
        }
        // The whole day is in memory now, so the read lock is given up before the sorting and
        // writing.
        visits.finish();
        std::sort(order.begin(), order.end());
        const QVariant dateCell = date;
        for (const Place &place : order) {
            const Visit &visit = day[size_t(place.index)];
            // The address of the member's cells serves as the key. It is the same for each visit
            // of that member, on whatever day, and differs between members.
            sink.addRepeatedCells(quintptr(visit.member), visit.member->cells);
            sink.addCell(dateCell);
            sink.addCell(visit.checkedIn);
            sink.addCell(visit.checkedOut);
            sink.endRow();
            if (!counter.addRow())
                return std::nullopt;
        }
    }
    return finish(counter);
}

// Newest first, as the log screen lists it; the member named as at the time
// of the change (in the detail), and by roll number when still stored.
std::optional<qint64> writeActivityLog(const QSqlDatabase &db, ExportSink &sink, Counter &counter)
{
    if (counter.wanted())
        counter.setTotal(count(db, QStringLiteral("SELECT COUNT(*) FROM activity_log")));
    if (!counter.report())
        return std::nullopt;
    // The LEFT JOIN keeps entries without a stored member, so the count above needs no join. The
    // id decides the order of entries with the same time.
    QSqlQuery query = run(db, QStringLiteral("SELECT l.at, l.action, m.roll_no, l.record_id, l.detail "
                                             "FROM activity_log l LEFT JOIN members m ON m.id = l.member_id "
                                             "ORDER BY l.at DESC, l.id DESC"));
    while (query.next()) {
        sink.addCell(query.value(0));
        sink.addCell(ActivityLog::actionLabel(query.value(1).toString()));
        // The null test comes first, as a null value converts to 0 and would be labelled as roll
        // number 0.
        sink.addCell(query.value(2).isNull() ? QVariant(QString())
                                             : QVariant(Member::rollLabel(query.value(2).toLongLong())));
        sink.addCell(query.value(3).isNull() ? QVariant(QString()) : query.value(3));
        sink.addCell(query.value(4));
        sink.endRow();
        if (!counter.addRow())
            return std::nullopt;
    }
    return finish(counter);
}

} // namespace

// The number of columns must equal the cells a writer adds per row. For fees that is 1 label, 3
// cells, the type and 4 more, 9 in all.
QList<ExportColumn> ExportRows::columns(ExportKind kind)
{
    using enum ColumnType;
    switch (kind) {
    case ExportKind::Members:
        return {{QStringLiteral("Roll No"), Code},      {QStringLiteral("Full Name"), Text},
                {QStringLiteral("Phone"), Code},        {QStringLiteral("CNIC"), Code},
                {QStringLiteral("Plan"), Text},         {QStringLiteral("Joining Fee"), Money},
                {QStringLiteral("Monthly Fee"), Money}, {QStringLiteral("Join Date"), Date},
                {QStringLiteral("Expiry Date"), Date},  {QStringLiteral("Status"), Text},
                {QStringLiteral("Notes"), Text},        {QStringLiteral("Registered On"), DateTime}};
    case ExportKind::Fees:
        return {{QStringLiteral("Roll No"), Code}, {QStringLiteral("Member Name"), Text},
                {QStringLiteral("Phone"), Code},   {QStringLiteral("Date"), Date},
                {QStringLiteral("Type"), Text},    {QStringLiteral("Amount (PKR)"), Money},
                {QStringLiteral("Method"), Text},  {QStringLiteral("Months Paid"), Integer},
                {QStringLiteral("Notes"), Text}};
    case ExportKind::Attendance:
        return {{QStringLiteral("Roll No"), Code},  {QStringLiteral("Member Name"), Text},
                {QStringLiteral("Phone"), Code},    {QStringLiteral("Plan"), Text},
                {QStringLiteral("Date"), Date},     {QStringLiteral("Check In"), Time},
                {QStringLiteral("Check Out"), Time}};
    case ExportKind::ActivityLog:
        return {{QStringLiteral("When"), DateTime},
                {QStringLiteral("Action"), Text},
                {QStringLiteral("Member"), Code},
                {QStringLiteral("Record"), Integer},
                {QStringLiteral("Detail"), Text}};
    }
    return {};
}

QString ExportRows::baseName(ExportKind kind, const QString &today)
{
    switch (kind) {
    case ExportKind::Members:
        return QStringLiteral("members_") + today;
    case ExportKind::Fees:
        return QStringLiteral("fees_all_") + today;
    case ExportKind::Attendance:
        return QStringLiteral("attendance_") + today;
    case ExportKind::ActivityLog:
        return QStringLiteral("activity_log_") + today;
    }
    return today;
}

std::optional<qint64> ExportRows::write(ExportKind kind, const QSqlDatabase &db, const QString &today, ExportSink &sink,
                                        const Progress &progress)
{
    Counter counter(progress);
    sink.begin(columns(kind));
    switch (kind) {
    case ExportKind::Members:
        return writeMembers(db, sink, counter);
    case ExportKind::Fees:
        return writeFees(db, sink, counter);
    case ExportKind::Attendance:
        return writeAttendance(db, today, sink, counter);
    case ExportKind::ActivityLog:
        return writeActivityLog(db, sink, counter);
    }
    return std::nullopt;
}
