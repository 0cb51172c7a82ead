/*
 * Fills the open database with an invented gym history of members, payments, visits, expenses and
 * alert markers. generate first shapes members, payments and visits in memory, then writes table
 * after table, each step in its own transaction, so a failure midway leaves the earlier steps in
 * place. Members are written first because payments and attendance need their row ids; until then
 * both refer to a member by position in the vector. One seeded Dice is drawn on from start to end,
 * so adding, dropping or moving a draw changes the data that follows it.
 */
#include "demo_data.h"

#include "demo_history.h"
#include "demo_names.h"

#include "database/database_helper.h"
#include "database/schema.h"
#include "database/settings.h"
#include "members/member_repository.h"
#include "utils/clock.h"
#include "utils/database_error.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

using DemoHistory::DemoMember;
using DemoHistory::Dice;
using DemoHistory::Marker;
using DemoHistory::Payment;
using DemoHistory::Plan;
using DemoHistory::Visit;

// The callback is optional; without one the line is dropped.
void report(const DemoOptions &options, const QString &line)
{
    if (options.progress)
        options.progress(line);
}

// Reports at most every tenth of the way.
class Progress final
{
public:
    // A total of 0 is raised to 1 so that step never divides by zero. The options are kept by
    // reference and must outlive this object.
    Progress(const DemoOptions &options, QString label, qint64 total)
        : m_options(options)
        , m_label(std::move(label))
        , m_total(std::max<qint64>(total, 1))
    {
        m_timer.start();
    }

    // Integer division finds the tenth reached. With 250 rows, 24 gives 0 and prints nothing,
    // while 25 gives 1 and prints 10%. With only 3 rows the first one already gives 3, so the
    // output starts at 30% and skips the steps between.
    void step(qint64 done)
    {
        const int tenth = static_cast<int>(done * 10 / m_total);
        if (tenth > m_lastTenth) {
            m_lastTenth = tenth;
            report(m_options, QStringLiteral("%1 %2% (%3 s)")
                                  .arg(m_label)
                                  .arg(tenth * 10)
                                  .arg(m_timer.elapsed() / 1000.0, 0, 'f', 1));
        }
    }

private:
    const DemoOptions &m_options;
    QString m_label;
    qint64 m_total;
    int m_lastTenth = 0;
    QElapsedTimer m_timer;
};

// One prepared statement reused for every row.
class Inserter final
{
public:
    // Preparing can fail, for instance on a missing table, and then throws before any row is
    // written.
    Inserter(const QSqlDatabase &db, const QString &sql)
        : m_query(db)
    {
        if (!m_query.prepare(sql))
            throw DatabaseError(m_query.lastError().text());
    }

    // Values are bound by position, so the list must match the question marks of the statement in
    // number and order. Returns the id of the new row, which generate keeps for members. A failed
    // insert throws, which ends the transaction it runs in.
    qint64 row(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            throw DatabaseError(m_query.lastError().text());
        return m_query.lastInsertId().toLongLong();
    }

private:
    QSqlQuery m_query;
};

// Sets the connection's page cache size (in KiB) for its lifetime.
class CacheSize final
{
public:
    CacheSize(const QSqlDatabase &db, int kibibytes)
        : m_db(db)
    {
        // The size in force is read before it is changed, sign included: SQLite takes a negative
        // number as KiB and a positive one as pages, so writing the same number back restores
        // either form.
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("PRAGMA cache_size")) && query.next())
            m_previous = query.value(0).toInt();
        query.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kibibytes));
    }
    // Runs on every way out of generate, exceptions included, so the large cache does not stay
    // with the connection.
    ~CacheSize()
    {
        QSqlQuery query(m_db);
        query.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous));
    }
    // A copy would restore the old size a second time, possibly while the other object still needs
    // the large cache.
    Q_DISABLE_COPY_MOVE(CacheSize)

private:
    QSqlDatabase m_db;
    // Used when the current size cannot be read: about 2 MB, the default of SQLite.
    int m_previous = -2000;
};

// Empty text becomes a null of string type, so the column holds NULL and not an empty string.
QVariant optionalText(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QString timestamp(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Turns minutes since midnight into a padded time: 545 is 9 hours and 5 minutes and gives 09:05.
QString clockText(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Members refer to a plan by its position in this list, so the order by id keeps the same seed on
// the same plans. With no active plan it throws, since no position would be valid.
QList<Plan> activePlans()
{
    QList<Plan> plans;
    const Rows rows = readMaps(DatabaseHelper::instance().exec(
        QStringLiteral("SELECT name, duration_months, joining_fee, price FROM plans WHERE is_active = 1 ORDER BY id")));
    for (const Row &row : rows) {
        Plan plan;
        plan.name = row.value(QStringLiteral("name")).toString();
        // A missing or zero duration counts as one month, so a plan always covers some time.
        plan.months = std::max(1, row.value(QStringLiteral("duration_months")).toInt());
        plan.joiningFee = row.value(QStringLiteral("joining_fee")).toDouble();
        plan.price = row.value(QStringLiteral("price")).toDouble();
        plans.append(plan);
    }
    if (plans.isEmpty())
        throw DatabaseError(QStringLiteral("The database has no active plan to put demo members on."));
    return plans;
}

int graceDays()
{
    return Settings::deactivateThresholdDays.read();
}

// The gym's name alone decides: while it is still the fallback, all four fields are written. After
// that it differs from the fallback, so a later run leaves the profile alone.
void writeGymProfile()
{
    if (Settings::gymName.shown() != QLatin1String(Settings::gymName.fallback))
        return; // the owner's own profile stays
    Settings::gymName.write(QStringLiteral("Brightmoor Fitness Club"));
    Settings::gymAddress.write(QStringLiteral("Plot 14, Main Boulevard, Gulberg III, Lahore"));
    Settings::gymPhone.write(QStringLiteral("042-35714420"));
    Settings::ownerWhatsapp.write(QStringLiteral("0321-4455667"));
}

int writeExpenses(const QSqlDatabase &sql, Dice &dice, const QDate &first, const QDate &today)
{
    Inserter insert(
        sql, QStringLiteral("INSERT INTO expenses (title, amount, date, category, notes) VALUES (?, ?, ?, ?, ?)"));
    int count = 0;
    // Writes one expense unless its date falls outside the history, and counts only what was
    // written. The dice in the arguments are rolled before this check, so a skipped expense still
    // uses up its draws.
    const auto add = [&](const QDate &date, const QString &title, double amount, const char *category,
                         const QString &notes = {}) {
        if (date < first || date > today)
            return;
        insert.row(
            {title, amount, date.toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(category), optionalText(notes)});
        ++count;
    };
    // Starts on the first of the month even when the history begins later. If it begins on 15
    // March, the rent of 1 March and the bill of 10 March are skipped, while later March expenses
    // stay.
    for (QDate month(first.year(), first.month(), 1); month <= today; month = month.addMonths(1)) {
        const bool summer = month.month() >= 5 && month.month() <= 9;
        const QString monthName = month.toString(QStringLiteral("MMMM yyyy"));
        add(month, QStringLiteral("Hall rent ") + monthName, 150000, "Rent");
        add(month.addDays(2), QStringLiteral("Trainer salaries"), 240000, "Salaries",
            QStringLiteral("3 trainers and 1 cleaner"));
        // A draw of 50 adds 5000, so the bill comes to 90000 in July and 50000 in January.
        add(month.addDays(9), QStringLiteral("LESCO bill"), (summer ? 85000 : 45000) + dice.between(0, 120) * 100.0,
            "Electricity", summer ? QStringLiteral("ACs running all day") : QString());
        add(month.addDays(dice.between(10, 20)), QStringLiteral("Whey and creatine restock"),
            dice.between(30, 60) * 1000.0, "Supplements");
        // Even months only; the ads below come in months divisible by three.
        if (month.month() % 2 == 0)
            add(month.addDays(dice.between(5, 25)), QStringLiteral("Treadmill belt and cable service"),
                dice.between(8, 25) * 1000.0, "Maintenance");
        if (month.month() % 3 == 0)
            add(month.addDays(dice.between(1, 27)), QStringLiteral("Facebook and Instagram ads"), 15000, "Marketing");
    }
    return count;
}

} // namespace

DemoSummary DemoData::generate(const DemoOptions &options)
{
    // Checked before anything is written. An absent attendanceRows counts as 0 here and passes,
    // while a negative one is refused.
    if (options.members < 0 || options.days < 1 || options.attendanceRows.value_or(0) < 0)
        throw DatabaseError(
            QStringLiteral("Demo data needs a member count of 0 or more and at least one day of history."));
    DatabaseHelper &helper = DatabaseHelper::instance();
    const QSqlDatabase sql = helper.database();
    const QDate today = Clock::today();
    const QDate yesterday = today.addDays(-1);
    // Today is one of the days, hence the minus one: 30 days of history begin 29 days ago, and 1
    // day is today alone.
    const QDate first = today.addDays(-(options.days - 1));
    const QList<Plan> plans = activePlans();
    const int grace = graceDays();
    Dice dice(options.seed);
    DemoSummary summary;
    // A large page cache keeps the index pages of a million rows in memory;
    // SQLite's default of 2 MB would spill them to the file and read them back.
    const CacheSize bigCache(sql, 256 * 1024);

    report(options, QStringLiteral("shaping %1 members").arg(options.members));
    std::vector<DemoMember> members;
    members.reserve(static_cast<size_t>(options.members));
    for (int i = 0; i < options.members; ++i)
        members.push_back(makeMember(dice, plans, today, options.days, grace));
    // Roll numbers follow registration order.
    std::stable_sort(members.begin(), members.end(),
                     [](const DemoMember &a, const DemoMember &b) { return a.createdAt < b.createdAt; });

    std::vector<std::vector<Payment>> payments(members.size());
    // Done after the sort, because each payment keeps the position i of its member. Reordering the
    // members from here on would tie payments and visits to the wrong people.
    for (size_t i = 0; i < members.size(); ++i)
        payments[i] = paymentsOf(dice, members[i], static_cast<int>(i), plans.at(members[i].plan), today);
    std::vector<Visit> visits = makeVisits(dice, members, first, options.attendanceRows);

    // New members continue after the roll numbers already given: if the next free one is 41, the
    // third member here gets 43.
    const int firstRoll = MemberRepository().nextRollNo();
    helper.transaction([&] {
        Inserter insert(sql, QStringLiteral("INSERT INTO members (uuid, roll_no, full_name, phone, cnic, "
                                            "emergency_contact, photo_path, plan, joining_fee, monthly_fee, join_date, "
                                            "expiry_date, status, notification_dismissed, fee_reminded, notes, "
                                            "created_at, updated_at) "
                                            "VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Progress progress(options, QStringLiteral("members"), static_cast<qint64>(members.size()));
        QRandomGenerator &rng = dice.rng();
        for (size_t i = 0; i < members.size(); ++i) {
            DemoMember &m = members[i];
            const Plan &plan = plans.at(m.plan);
            const QString name = DemoNames::fullName(rng, m.gender);
            // The chance is rolled first and the value is drawn only on a hit, so about 40 in 100
            // members get one and the rest store NULL.
            const QString cnic = dice.percent(40) ? DemoNames::cnic(rng, m.gender) : QString();
            const QString emergency = dice.percent(30) ? DemoNames::mobilePhone(rng) : QString();
            const QString notes = dice.percent(6) ? DemoNames::memberNote(rng) : QString();
            // The id goes back into the vector, where the payment and attendance inserts look it
            // up. The braces are evaluated left to right, so the uuid is drawn before the phone
            // number and a seed keeps giving the same pair.
            m.id = insert.row({DemoNames::uuid(rng), firstRoll + static_cast<int>(i), name, DemoNames::mobilePhone(rng),
                               optionalText(cnic), optionalText(emergency), plan.name, plan.joiningFee, plan.price,
                               m.join.toString(QStringLiteral("yyyy-MM-dd")),
                               m.expiry.toString(QStringLiteral("yyyy-MM-dd")), m.status, m.dismissed, m.reminded,
                               optionalText(notes), timestamp(m.createdAt), timestamp(m.updatedAt)});
            progress.step(static_cast<qint64>(i) + 1);
        }
    });
    summary.members = static_cast<int>(members.size());

    // Copied, not moved: the lists per member are needed again when the markers are made.
    std::vector<Payment> allPayments;
    for (const auto &own : payments)
        allPayments.insert(allPayments.end(), own.begin(), own.end());
    // Merges the members' payments into one timeline, so the row ids rise with time. Payments of
    // the same second stay in member order.
    std::stable_sort(allPayments.begin(), allPayments.end(),
                     [](const Payment &a, const Payment &b) { return a.createdAt < b.createdAt; });
    helper.transaction([&] {
        Inserter insert(sql, QStringLiteral("INSERT INTO payments (member_id, amount, payment_type, payment_method, "
                                            "payment_date, months_paid, notes, receipt_sent, created_at) "
                                            "VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?)"));
        Progress progress(options, QStringLiteral("payments"), static_cast<qint64>(allPayments.size()));
        for (const Payment &p : allPayments) {
            insert.row({members[static_cast<size_t>(p.member)].id, p.amount, QLatin1String(p.type),
                        QLatin1String(p.method), p.date.toString(QStringLiteral("yyyy-MM-dd")), p.monthsPaid,
                        p.receiptSent ? 1 : 0, timestamp(p.createdAt)});
            progress.step(++summary.payments);
        }
        // Receipt numbers in the order the payments were made, as the
        // program gives them.
        for (const QString &statement : Schema::numberPayments())
            helper.exec(statement);
    });

    helper.transaction([&] {
        Inserter insert(sql, QStringLiteral("INSERT INTO attendance (member_id, date, checked_in_at, checked_out_at) "
                                            "VALUES (?, ?, ?, ?)"));
        QStringList dayTexts;
        // A visit stores its day as a position counted from first, so this list must start there
        // and leave out no day. Formatting each date once also spares doing it for every row.
        for (QDate d = first; d <= today; d = d.addDays(1))
            dayTexts.append(d.toString(QStringLiteral("yyyy-MM-dd")));
        // One text for each of the 1440 minutes of a day, so a visit's minute is its index here.
        QStringList clockTexts;
        for (int minute = 0; minute < 24 * 60; ++minute)
            clockTexts.append(clockText(minute));
        const QVariant noTime(QMetaType::fromType<QString>());
        Progress progress(options, QStringLiteral("attendance"), static_cast<qint64>(visits.size()));
        for (const Visit &v : visits) {
            // A negative out time means no check-out was recorded, and the column gets NULL.
            insert.row({members[static_cast<size_t>(v.member)].id, dayTexts.at(v.day), clockTexts.at(v.in),
                        v.out < 0 ? noTime : QVariant(clockTexts.at(v.out))});
            progress.step(++summary.attendance);
        }
    });
    visits = {};

    helper.transaction([&] {
        summary.expenses = writeExpenses(sql, dice, first, today);
        writeGymProfile();
    });

    helper.transaction([&] {
        // A marker whose key is already in the settings replaces the old value, where a plain
        // insert would fail on a unique key.
        Inserter insert(sql, QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
        for (size_t i = 0; i < members.size(); ++i) {
            for (const Marker &marker : markersOf(dice, members[i], payments[i], today)) {
                // A marker dated today or later is put back to yesterday; an earlier one keeps its
                // date.
                insert.row({marker.key, std::min(marker.date, yesterday).toString(QStringLiteral("yyyy-MM-dd"))});
                ++summary.markers;
            }
        }
    });
    report(options, QStringLiteral("done: %1 members, %2 payments, %3 attendance rows, %4 expenses, %5 alert markers")
                        .arg(summary.members)
                        .arg(summary.payments)
                        .arg(summary.attendance)
                        .arg(summary.expenses)
                        .arg(summary.markers));
    return summary;
}
