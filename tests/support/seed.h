#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "fees/payment.h"
#include "members/member.h"

// One way for every test to put members, payments and visits into the open
// database, written as the values that matter to the test:
//
//   const Member ali = Seed::member().named("Ali Khan").roll(3).expires("2025-04-01").add();
//   Seed::payment(*ali.id).amount(2500).on("2025-03-01").add();
//   Seed::visit(*ali.id).on("2025-03-05").in("10:00").out("11:05").add();
//
// A member is stored through MemberRepository; what the repository sets on its
// own (uuid, the stamps, the alert flags) is written afterwards only when the
// test names it. Payments and visits write exactly the columns named, beside
// the defaults below, so that a test can seed what the app never writes
// (a NULL month count, a visit with no check-in).
namespace Seed {

// "0345" and 7 → "03450000007": a distinct phone per roll number.
QString phoneFor(const QString &prefix, int number);

class MemberSeed
{
public:
    // Ali Raza, the next free roll number, 03001234567, Basic Monthly at
    // 2500, joined 2025-01-01, active until 2025-04-01.
    MemberSeed();

    MemberSeed &named(const QString &name);
    // Unnamed, the next free number; a named 0 or less is stored as it is.
    MemberSeed &roll(int rollNo);
    MemberSeed &phone(const QString &phone);
    MemberSeed &plan(const QString &plan);
    MemberSeed &fee(double monthlyFee);
    MemberSeed &joiningFee(double fee);
    MemberSeed &joined(const QString &date);
    MemberSeed &expires(const QString &date);
    MemberSeed &status(const QString &status);
    MemberSeed &cnic(const std::optional<QString> &cnic);
    MemberSeed &emergencyContact(const std::optional<QString> &contact);
    MemberSeed &notes(const std::optional<QString> &notes);
    MemberSeed &uuid(const QString &uuid);
    // created_at and updated_at both.
    MemberSeed &created(const QString &stamp);
    MemberSeed &updated(const QString &stamp);
    MemberSeed &reminded(int flag = 1);
    MemberSeed &dismissed(int flag = 1);
    // Any other column, written after the insert.
    MemberSeed &set(const QString &column, const QVariant &value);

    // The member as it is stored, read back when columns were set after the insert.
    Member add() const;
    qint64 addId() const { return *add().id; }

private:
    Member m_member;
    QVariantMap m_after;
};

class PaymentSeed
{
public:
    // A monthly cash payment of 0 on today, stamped now.
    explicit PaymentSeed(qint64 memberId);

    PaymentSeed &amount(const QVariant &amount);
    PaymentSeed &type(const QString &type);
    PaymentSeed &method(const QString &method);
    PaymentSeed &on(const QString &date);
    PaymentSeed &months(const QVariant &monthsPaid);
    PaymentSeed &notes(const QVariant &notes);
    PaymentSeed &created(const QString &stamp);
    // Leaves payment_type to the column's default.
    PaymentSeed &untyped();

    qint64 add() const;

private:
    QVariantMap m_columns;
};

class VisitSeed
{
public:
    explicit VisitSeed(qint64 memberId);

    VisitSeed &on(const QString &date);
    VisitSeed &in(const QVariant &time);
    // A null QVariant stores NULL: still inside.
    VisitSeed &out(const QVariant &time);

    qint64 add() const;

private:
    QVariantMap m_columns;
};

inline MemberSeed member()
{
    return {};
}
// Member n of a numbered list ("Member 3", roll 3, uuid-3), registered on
// the day they joined at 09:00.
MemberSeed numberedJoiner(int n, const QString &joinDate);

inline PaymentSeed payment(qint64 memberId)
{
    return PaymentSeed(memberId);
}
inline VisitSeed visit(qint64 memberId)
{
    return VisitSeed(memberId);
}

// Inserts exactly these columns into table; the new row's id.
qint64 insertRow(const QString &table, const QVariantMap &columns);

} // namespace Seed
