/*
 * Builders that put members, payments and visits into the database with defaults a test can
 * override. Setters only collect values and return the seed for chaining; the row is written when
 * add() is called. Members go through MemberRepository, followed by an UPDATE for columns that
 * were set separately, while payments and visits are inserted directly by insertRow(). Everything
 * uses the shared DatabaseHelper, so its database must be ready before add().
 */
#include "support/seed.h"

#include <QSqlQuery>
#include <QStringList>

#include "database/database_helper.h"
#include "members/member_repository.h"
#include "utils/formatters.h"

namespace Seed {

QString phoneFor(const QString &prefix, int number)
{
    // Pads to seven digits: prefix "0300" and number 42 give "03000000042". A longer number is not
    // cut, so the result then grows.
    return prefix + QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'));
}

qint64 insertRow(const QString &table, const QVariantMap &columns)
{
    // Column names come from this file, never from test data; every value is bound.
    const QStringList names = columns.keys();
    QStringList marks;
    QVariantList values;
    // Marks and values grow in the same pass over names, which keeps each value under its column.
    // The map is sorted by key, so amount and member_id become "(amount, member_id) VALUES (?, ?)"
    // whatever order they were set in.
    for (const QString &name : names) {
        marks.append(QStringLiteral("?"));
        values.append(columns.value(name));
    }
    QSqlQuery query = DatabaseHelper::instance().exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
    // The new row's id, taken from the same query that inserted it.
    return query.lastInsertId().toLongLong();
}

// A complete member to start from, so a test names only the fields it cares about.
MemberSeed::MemberSeed()
{
    m_member.fullName = QStringLiteral("Ali Raza");
    m_member.phone = QStringLiteral("03001234567");
    m_member.plan = QStringLiteral("Basic Monthly");
    m_member.monthlyFee = 2500.0;
    m_member.joinDate = QStringLiteral("2025-01-01");
    m_member.expiresOn = QStringLiteral("2025-04-01");
}

MemberSeed &MemberSeed::named(const QString &name)
{
    m_member.fullName = name;
    return *this;
}
MemberSeed &MemberSeed::roll(int rollNo)
{
    m_member.rollNo = rollNo;
    // The repository numbers a member without one; a seeded 0 stays 0.
    if (rollNo < 1)
        m_after.insert(QStringLiteral("roll_no"), rollNo);
    return *this;
}
MemberSeed &MemberSeed::phone(const QString &phone)
{
    m_member.phone = phone;
    return *this;
}
MemberSeed &MemberSeed::plan(const QString &plan)
{
    m_member.plan = plan;
    return *this;
}
MemberSeed &MemberSeed::fee(double monthlyFee)
{
    m_member.monthlyFee = monthlyFee;
    return *this;
}
MemberSeed &MemberSeed::joiningFee(double fee)
{
    m_member.joiningFee = fee;
    return *this;
}
MemberSeed &MemberSeed::joined(const QString &date)
{
    m_member.joinDate = date;
    return *this;
}
MemberSeed &MemberSeed::expires(const QString &date)
{
    m_member.expiresOn = date;
    return *this;
}
MemberSeed &MemberSeed::status(const QString &status)
{
    m_member.status = status;
    return *this;
}
MemberSeed &MemberSeed::cnic(const std::optional<QString> &cnic)
{
    m_member.cnic = cnic;
    return *this;
}
MemberSeed &MemberSeed::emergencyContact(const std::optional<QString> &contact)
{
    m_member.emergencyContact = contact;
    return *this;
}
MemberSeed &MemberSeed::notes(const std::optional<QString> &notes)
{
    m_member.notes = notes;
    return *this;
}
MemberSeed &MemberSeed::uuid(const QString &uuid)
{
    m_member.uuid = uuid;
    return *this;
}
// Sets both stamps, so updated() has to come after created() in the chain; the other way round its
// value is overwritten.
MemberSeed &MemberSeed::created(const QString &stamp)
{
    m_after.insert(QStringLiteral("created_at"), stamp);
    m_after.insert(QStringLiteral("updated_at"), stamp);
    return *this;
}
MemberSeed &MemberSeed::updated(const QString &stamp)
{
    m_after.insert(QStringLiteral("updated_at"), stamp);
    return *this;
}
// Like the stamps, this flag waits in m_after and is written by the UPDATE in add(), not by the
// repository.
MemberSeed &MemberSeed::reminded(int flag)
{
    m_after.insert(QStringLiteral("fee_reminded"), flag);
    return *this;
}
MemberSeed &MemberSeed::dismissed(int flag)
{
    m_after.insert(QStringLiteral("notification_dismissed"), flag);
    return *this;
}

// The column name is put into the SQL text as it is, so it must be a real column of members; the
// value is bound. It is applied after the insert and so wins over a setter that filled m_member,
// and setting the same column twice keeps the last value.
MemberSeed &MemberSeed::set(const QString &column, const QVariant &value)
{
    m_after.insert(column, value);
    return *this;
}

// Works in two steps: the repository inserts m_member by its own rules, then the columns in
// m_after are forced onto the stored row. This lets a test store values the repository would
// replace, such as roll number 0.
Member MemberSeed::add() const
{
    const MemberRepository members;
    const Member stored = members.addMember(m_member);
    // Without extra columns there is nothing to update, and an UPDATE with an empty SET list would
    // be a syntax error.
    if (m_after.isEmpty())
        return stored;
    QStringList sets;
    QVariantList values;
    // After created() alone this gives "created_at = ?, updated_at = ?", with the stamp bound
    // twice.
    for (auto it = m_after.cbegin(); it != m_after.cend(); ++it) {
        sets.append(it.key() + QStringLiteral(" = ?"));
        values.append(it.value());
    }
    // The id goes last because its placeholder, in the WHERE clause, comes after those of the SET
    // list.
    values.append(*stored.id);
    DatabaseHelper::instance().exec(
        QStringLiteral("UPDATE members SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))), values);
    // Read again, since stored was returned before the UPDATE and lacks its changes.
    return *members.getMemberById(*stored.id);
}

// For n = 3 and "2025-02-01": uuid-3, roll number 3, "Member 3", created at "2025-02-01 09:00:00".
// Different numbers keep uuid and roll number apart.
MemberSeed numberedJoiner(int n, const QString &joinDate)
{
    return member()
        .uuid(QStringLiteral("uuid-%1").arg(n))
        .roll(n)
        .named(QStringLiteral("Member %1").arg(n))
        .joined(joinDate)
        .created(joinDate + QStringLiteral(" 09:00:00"));
}

// Starts with an amount of zero, a monthly type, cash and the current date. months_paid and notes
// are left out, so the table's own defaults apply unless months() or notes() is called.
PaymentSeed::PaymentSeed(qint64 memberId)
    : m_columns{{QStringLiteral("member_id"), memberId},
                {QStringLiteral("amount"), 0.0},
                {QStringLiteral("payment_type"), paymentTypeText(PaymentType::Monthly)},
                {QStringLiteral("payment_method"), paymentMethodText(PaymentMethod::Cash)},
                {QStringLiteral("payment_date"), DateHelper::nowIso()},
                {QStringLiteral("created_at"), DateHelper::nowFull()}}
{}

// Takes a QVariant rather than a double, so a test can also bind NULL or a value of another type.
PaymentSeed &PaymentSeed::amount(const QVariant &amount)
{
    m_columns.insert(QStringLiteral("amount"), amount);
    return *this;
}
PaymentSeed &PaymentSeed::type(const QString &type)
{
    m_columns.insert(QStringLiteral("payment_type"), type);
    return *this;
}
PaymentSeed &PaymentSeed::method(const QString &method)
{
    m_columns.insert(QStringLiteral("payment_method"), method);
    return *this;
}
PaymentSeed &PaymentSeed::on(const QString &date)
{
    m_columns.insert(QStringLiteral("payment_date"), date);
    return *this;
}
PaymentSeed &PaymentSeed::months(const QVariant &monthsPaid)
{
    m_columns.insert(QStringLiteral("months_paid"), monthsPaid);
    return *this;
}
PaymentSeed &PaymentSeed::notes(const QVariant &notes)
{
    m_columns.insert(QStringLiteral("notes"), notes);
    return *this;
}
PaymentSeed &PaymentSeed::created(const QString &stamp)
{
    m_columns.insert(QStringLiteral("created_at"), stamp);
    return *this;
}
// Drops the column from the INSERT, which leaves its value to the table's default; binding NULL
// would store NULL explicitly or fail a NOT NULL constraint.
PaymentSeed &PaymentSeed::untyped()
{
    m_columns.remove(QStringLiteral("payment_type"));
    return *this;
}

// Goes straight to the table without a repository, so only the database's own constraints check
// the values.
qint64 PaymentSeed::add() const
{
    return insertRow(QStringLiteral("payments"), m_columns);
}

// Both times are missing at first; without in() or out() the INSERT does not mention their
// columns.
VisitSeed::VisitSeed(qint64 memberId)
    : m_columns{{QStringLiteral("member_id"), memberId}, {QStringLiteral("date"), DateHelper::nowIso()}}
{}

VisitSeed &VisitSeed::on(const QString &date)
{
    m_columns.insert(QStringLiteral("date"), date);
    return *this;
}
VisitSeed &VisitSeed::in(const QVariant &time)
{
    m_columns.insert(QStringLiteral("checked_in_at"), time);
    return *this;
}
// A null QVariant is bound as NULL, which gives a visit without a check-out time.
VisitSeed &VisitSeed::out(const QVariant &time)
{
    m_columns.insert(QStringLiteral("checked_out_at"), time);
    return *this;
}

qint64 VisitSeed::add() const
{
    return insertRow(QStringLiteral("attendance"), m_columns);
}

} // namespace Seed
