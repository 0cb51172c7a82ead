/*
 * Freezes a membership for a number of days and ends a freeze early, moving the expiry date so
 * that frozen days are not lost. refusal, freezeDates and unfreezeDates work out what is allowed
 * and the resulting dates without writing anything. freeze and unfreeze call them inside a
 * transaction on a row that lockedMember has just read, then write the member and an amount-0
 * payment as the record of the change. A freeze that runs out needs no write, because its last day
 * is compared with today wherever it matters.
 */
#include "members/membership_freeze.h"

#include "database/database_helper.h"
#include "database/sql.h"
#include "fees/payment.h"
#include "fees/payment_repository.h"
#include "members/member_repository.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

#include <algorithm>

namespace MembershipFreeze {

namespace {

// Drops any time of day, so later comparisons are between whole days. Absent and unreadable text
// both give nullopt.
std::optional<QDate> dateOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> moment = DateHelper::parseDateTime(*text);
    return moment ? std::optional<QDate>(moment->date()) : std::nullopt;
}

QString requiredReason(const QString &reason)
{
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw TravikError(QStringLiteral("Enter a reason."));
    return trimmed;
}

// Takes the write lock before the member is read, so that the dates worked
// out are from the stored row and no other window changes it before the
// commit.
Member lockedMember(qint64 memberId)
{
    // Sets the column to itself, so nothing changes but the lock is taken. This helps only inside
    // a transaction; outside one the statement would commit at once and release the lock before
    // the read.
    DatabaseHelper::instance().exec(QStringLiteral("UPDATE members SET updated_at = updated_at WHERE id = ?"),
                                    {memberId});
    const std::optional<Member> member = MemberRepository().getMemberById(memberId);
    if (!member)
        throw TravikError(QStringLiteral("This member is no longer in the database."));
    return *member;
}

// Leaves a trace among the member's payments without counting as money or paid months. Called
// within the caller's transaction, after the member update.
void record(qint64 memberId, const QString &notes)
{
    Payment audit;
    audit.memberId = memberId;
    audit.amount = 0.0;
    audit.paymentType = paymentTypeText(PaymentType::Adjustment);
    audit.paymentMethod = paymentMethodText(PaymentMethod::Cash);
    audit.paymentDate = DateHelper::nowIso();
    audit.monthsPaid = 0;
    audit.notes = notes;
    audit.receiptSent = false;
    PaymentRepository().addPayment(audit);
}

} // namespace

QString notFrozenCondition()
{
    // Each use needs today's date bound once, at its place in the statement. The last day still
    // counts as frozen: an end of 14 March passes only from 15 March. The brackets keep the OR
    // together when a query joins this with AND, and the NULL test is needed because NULL < ? is
    // not true.
    return QStringLiteral("(frozen_until IS NULL OR frozen_until < ?)");
}

// nullopt means the freeze may go ahead. Expiry is judged by date and not by the stored status,
// and a membership expiring today can still be frozen.
std::optional<QString> refusal(const Member &member, int days)
{
    if (days < kMinDays || days > kMaxDays)
        return QStringLiteral("A freeze lasts %1 to %2 days.").arg(kMinDays).arg(kMaxDays);
    if (member.isInactive())
        return QStringLiteral("An inactive membership cannot be frozen.");
    if (member.isFrozen())
        return QStringLiteral("This membership is already frozen until %1.")
            .arg(DateHelper::toDisplay(*member.frozenUntil));
    const std::optional<QDate> expiry = dateOf(member.expiresOn);
    if (!expiry)
        return QStringLiteral("The expiry date cannot be read; adjust it first.");
    if (*expiry < Clock::today())
        return QStringLiteral("An expired membership cannot be frozen; collect the fee first.");
    return std::nullopt;
}

std::optional<FreezeDates> freezeDates(const Member &member, int days)
{
    if (refusal(member, days))
        return std::nullopt;
    const QDate today = Clock::today();
    // Today is the first frozen day, hence days - 1, while the expiry moves by the full count. Ten
    // days from 10 March end on 19 March and move an expiry of 20 March to 30 March. The
    // dereference relies on refusal having found the expiry readable.
    return FreezeDates{DateHelper::toIso(today), DateHelper::toIso(today.addDays(days - 1)),
                       DateHelper::toIso(dateOf(member.expiresOn)->addDays(days))};
}

std::optional<UnfreezeDates> unfreezeDates(const Member &member)
{
    if (!member.isFrozen())
        return std::nullopt;
    const std::optional<QDate> expiry = dateOf(member.expiresOn);
    const std::optional<QDate> until = dateOf(member.frozenUntil);
    if (!expiry || !until)
        return std::nullopt;
    const QDate today = Clock::today();
    // Today counts as unused: ending on 15 March a freeze that runs to 19 March gives back 5 days,
    // and an expiry of 30 March becomes 25 March.
    qint64 unused = today.daysTo(*until) + 1;
    // Never more back than the freeze gave.
    if (const std::optional<QDate> from = dateOf(member.frozenFrom); from && *from <= *until)
        unused = std::min(unused, from->daysTo(*until) + 1);
    return UnfreezeDates{int(unused), DateHelper::toIso(expiry->addDays(-unused))};
}

Member freeze(qint64 memberId, int days, const QString &reason)
{
    // Checked before the transaction opens, so a blank reason never takes the write lock.
    const QString why = requiredReason(reason);
    auto &db = DatabaseHelper::instance();
    return db.transaction([&] {
        const Member member = lockedMember(memberId);
        if (const std::optional<QString> refused = refusal(member, days))
            throw TravikError(*refused);
        // Can be dereferenced because refusal has just accepted the same member and days.
        const FreezeDates dates = *freezeDates(member, days);
        db.exec(Sql::update(QStringLiteral("members"),
                            {
                                {QStringLiteral("frozen_from"), dates.from},
                                {QStringLiteral("frozen_until"), dates.until},
                                {QStringLiteral("freeze_reason"), why},
                                {QStringLiteral("expiry_date"), dates.newExpiry},
                                {QStringLiteral("status"), memberStatusText(MemberStatus::Active)},
                                {QStringLiteral("notification_dismissed"), 0},
                                {QStringLiteral("fee_reminded"), 0},
                                {QStringLiteral("updated_at"), DateHelper::nowFull()},
                            },
                            QStringLiteral("id = ?"), {memberId}));
        // member was read before the update and so still holds the old expiry.
        record(memberId, QStringLiteral("❄️ Frozen for %1 until %2: expiry %3 → %4. Reason: %5")
                             .arg(TextFormat::days(days), dates.until, member.expiresOn, dates.newExpiry, why));
        return MemberRepository().getMemberById(memberId).value_or(member);
    });
}

Member unfreeze(qint64 memberId, const QString &reason)
{
    const QString why = requiredReason(reason);
    auto &db = DatabaseHelper::instance();
    return db.transaction([&] {
        const Member member = lockedMember(memberId);
        const std::optional<UnfreezeDates> dates = unfreezeDates(member);
        // Also reached when the expiry date cannot be read, since unfreezeDates gives nullopt for
        // that too.
        if (!dates)
            throw TravikError(QStringLiteral("This membership is not frozen."));
        // Possible when the expiry was adjusted during the freeze: one moved to 16 March, less 5
        // unused days, falls on 11 March, before a today of 15 March.
        const bool past = *dateOf(dates->newExpiry) < Clock::today();
        // A null of text type, which clears the three freeze columns so that the member no longer
        // reads as frozen.
        const QVariant none(QMetaType::fromType<QString>());
        db.exec(Sql::update(
            QStringLiteral("members"),
            {
                {QStringLiteral("frozen_from"), none},
                {QStringLiteral("frozen_until"), none},
                {QStringLiteral("freeze_reason"), none},
                {QStringLiteral("expiry_date"), dates->newExpiry},
                {QStringLiteral("status"), memberStatusText(past ? MemberStatus::Expired : MemberStatus::Active)},
                {QStringLiteral("notification_dismissed"), 0},
                {QStringLiteral("fee_reminded"), 0},
                {QStringLiteral("updated_at"), DateHelper::nowFull()},
            },
            QStringLiteral("id = ?"), {memberId}));
        record(memberId, QStringLiteral("▶️ Unfrozen, %1 given back: expiry %2 → %3. Reason: %4")
                             .arg(TextFormat::days(dates->unusedDays), member.expiresOn, dates->newExpiry, why));
        return MemberRepository().getMemberById(memberId).value_or(member);
    });
}

QString frozenUntilText(const Member &member)
{
    // A freeze that has run out keeps its dates in the row, so the test is isFrozen and not
    // whether a date is present.
    if (!member.isFrozen())
        return {};
    return QStringLiteral("Frozen until ") + DateHelper::toDisplay(*member.frozenUntil);
}

// Does not test whether the member is frozen; the caller decides that first.
QString checkInRefusal(const Member &member)
{
    return member.fullName + QStringLiteral(" \u2014 membership frozen until ") +
           DateHelper::toDisplay(member.frozenUntil.value_or(QString()));
}

} // namespace MembershipFreeze
