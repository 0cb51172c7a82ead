/*
 * Reads and writes the members table, and books the payments and activity log entries that belong
 * to a change in a member. Lists are built by selectMembers and changes to one row go through
 * updateById, both on the shared DatabaseHelper, so the repository keeps no state between calls.
 * Due and expiring members are found by comparing date texts with today and with the date a week
 * on, while MembershipFreeze::notFrozenCondition leaves frozen members out. Operations that write
 * a member together with payments or a log entry run in one transaction, and the inactive alert is
 * raised after it.
 */
#include "members/member_repository.h"

#include <QSqlQuery>
#include <QUuid>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "database/sqlite_rows.h"
#include "fees/payment.h"
#include "fees/payment_repository.h"
#include "fees/receipt_number.h"
#include "members/membership_freeze.h"
#include "members/notification_service.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

namespace {

const QString kMembers = QStringLiteral("members");
const QString kById = QStringLiteral("id = ?");
constexpr qint64 kWeekSecs = 7 * 24 * 60 * 60;

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Stored dates are zero-padded "yyyy-MM-dd", where text order is date order, so the queries can
// compare expiry_date with this as plain text. The padding matters: month "09" sorts before "10",
// but "9" would sort after it.
QString today()
{
    return DateHelper::nowIso();
}

// Adds elapsed time to the present moment and keeps only the date: 15:00 on 10 March gives 17
// March. The queries include that date, so a member expiring on it still counts as expiring.
QString inSevenDays()
{
    return DateHelper::toIso(Clock::now().addSecs(kWeekSecs));
}

// Member lists are read in full (10,000 rows and more): straight from
// SQLite's rows rather than through a QVariant per value.
QList<Member> selectMembers(const QString &sql, const QVariantList &arguments = {})
{
    SqliteRows rows(db().database(), sql, arguments);
    return Member::fromRows(rows);
}

// An id without a row matches nothing, which SQL does not treat as an error. A caller that needs
// the member to exist has to look it up itself, as reactivateMember does.
void updateById(qint64 id, const QVariantMap &values)
{
    db().exec(Sql::update(kMembers, values, kById, {id}));
}

// "Ali Khan (#0007)", the way the log names a member.
QString named(const Member &member)
{
    return member.fullName + QStringLiteral(" (") + member.rollLabel() + QLatin1Char(')');
}

// Called inside the transaction that makes the change, after its writes, so a statement that
// throws leaves no entry behind it.
void log(const char *action, qint64 memberId, const QString &detail)
{
    ActivityLog::append(QLatin1String(action), memberId, std::nullopt, detail);
}

// Starts with its own " AND" and holds no placeholder, so it can follow the freeze condition
// without shifting the bound arguments.
QString dismissedFilter(bool includeDismissed)
{
    return includeDismissed ? QString() : QStringLiteral(" AND notification_dismissed = 0");
}

} // namespace

QMap<QString, int> MemberStats::toMap() const
{
    return {
        {QStringLiteral("total"), total},
        {QStringLiteral("active"), active},
        {QStringLiteral("expired"), expired},
        {QStringLiteral("overdue"), overdue},
        {QStringLiteral("overdue_total"), overdueTotal},
        {QStringLiteral("expiring"), expiring},
    };
}

QList<Member> MemberRepository::getAllMembers(const std::optional<QString> &status) const
{
    if (status)
        return selectMembers(QStringLiteral("SELECT * FROM members WHERE status = ? ORDER BY roll_no ASC"), {*status});
    return selectMembers(QStringLiteral("SELECT * FROM members ORDER BY roll_no ASC"));
}

// An unknown id gives nullopt. updateMember and deactivateMember then go on without an alert,
// while reactivateMember throws.
std::optional<Member> MemberRepository::getMemberById(qint64 id) const
{
    const QList<Member> members = selectMembers(QStringLiteral("SELECT * FROM members WHERE id = ? LIMIT 1"), {id});
    if (members.isEmpty())
        return std::nullopt;
    return members.first();
}

Member MemberRepository::addMember(const Member &member) const
{
    const QString now = DateHelper::nowFull();
    MemberChanges changes;
    // A roll number of 1 or more is kept as given, with no check here that it is free.
    changes.rollNo = member.rollNo >= 1 ? member.rollNo : nextRollNo();
    changes.uuid = member.uuid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : member.uuid;
    changes.createdAt = now;
    changes.updatedAt = now;
    Member stored = member.copyWith(changes);
    // The id exists only once the row is written, so it is copied back from the insert;
    // registerMember needs it to attach the payments.
    stored.id = db().exec(Sql::insertOrReplace(kMembers, stored.toMap())).lastInsertId().toLongLong();
    return stored;
}

int MemberRepository::nextRollNo() const
{
    // Gaps are not refilled: rolls 1, 2 and 5 give 6. On an empty table MAX is NULL, which
    // COALESCE turns into 0, giving 1.
    QSqlQuery query = db().exec(QStringLiteral("SELECT COALESCE(MAX(roll_no), 0) + 1 AS next FROM members"));
    if (!query.next() || query.value(0).isNull())
        return 1;
    return query.value(0).toInt();
}

void MemberRepository::updateMember(const Member &member) const
{
    if (!member.id)
        throw DatabaseError(QStringLiteral("Cannot update a member that has not been stored."));
    // Read before the write, since the alert below depends on the status the row had until now.
    const std::optional<Member> before = getMemberById(*member.id);
    MemberChanges changes;
    changes.updatedAt = DateHelper::nowFull();
    db().transaction([&] {
        // The whole row is written from the caller's copy, so a stale copy also puts back its old
        // expiry, status and alert marks. The freeze columns are not in toMap and stay as stored.
        updateById(*member.id, member.copyWith(changes).toMap());
        log(ActivityLog::Action::MemberEdit, *member.id, QStringLiteral("Edited ") + named(member));
    });
    // Only a change into inactive raises the alert; saving an already inactive member again stays
    // quiet. Coming after the transaction, it is not reached when the write throws.
    if (before && !before->isInactive() && member.isInactive())
        NotificationService::instance().showMemberInactiveAlert(
            member.fullName, QStringLiteral("Manually edited status"), member.rollLabel());
}

MemberStats MemberRepository::getMemberStats() const
{
    const QString day = today();
    // arg() puts the freeze condition in all three %1 places, and each brings a placeholder of its
    // own. The seven values therefore go: two for overdue, two for overdue_total, then today, the
    // week's end and today for expiring. With today 10 March, an active, unfrozen, undismissed
    // member expiring on 10 March counts as active and overdue, one expiring on 17 March as active
    // and expiring, one on 18 March as active only.
    QSqlQuery query =
        db().exec(QStringLiteral("SELECT COUNT(*) AS total, "
                                 "COALESCE(SUM(CASE WHEN status = 'active' THEN 1 ELSE 0 END), 0) AS active, "
                                 "COALESCE(SUM(CASE WHEN status = 'expired' THEN 1 ELSE 0 END), 0) AS expired, "
                                 "COALESCE(SUM(CASE WHEN status != 'inactive' AND expiry_date <= ? "
                                 "AND notification_dismissed = 0 AND %1 THEN 1 ELSE 0 END), 0) AS overdue, "
                                 "COALESCE(SUM(CASE WHEN status != 'inactive' AND expiry_date <= ? "
                                 "AND %1 THEN 1 ELSE 0 END), 0) AS overdue_total, "
                                 "COALESCE(SUM(CASE WHEN status = 'active' AND expiry_date > ? AND expiry_date <= ? "
                                 "AND notification_dismissed = 0 AND %1 THEN 1 ELSE 0 END), 0) AS expiring "
                                 "FROM members")
                      .arg(MembershipFreeze::notFrozenCondition()),
                  {day, day, day, day, day, inSevenDays(), day});
    // Columns are read by position, so their order in the SELECT must match these lines.
    MemberStats stats;
    if (query.next()) {
        stats.total = query.value(0).toInt();
        stats.active = query.value(1).toInt();
        stats.expired = query.value(2).toInt();
        stats.overdue = query.value(3).toInt();
        stats.overdueTotal = query.value(4).toInt();
        stats.expiring = query.value(5).toInt();
    }
    return stats;
}

// The sweep passes a number to its callback, which is dropped here. onDone may be empty and is
// tested before the call; onFailed is handed on as it came.
void MemberRepository::updateStatuses(std::function<void()> onDone,
                                      std::function<void(const QString &error)> onFailed) const
{
    // Screens wait for the statuses, never for the paced alert hooks after them.
    NotificationService::instance().checkAndNotifyAll({}, std::move(onFailed), [onDone = std::move(onDone)](int) {
        if (onDone)
            onDone();
    });
}

QList<Member> MemberRepository::getExpiringMembers(bool includeDismissed) const
{
    // Arguments follow the placeholders: after today, up to the week's end, then today again for
    // the freeze condition.
    return selectMembers(QStringLiteral("SELECT * FROM members WHERE status = 'active' AND expiry_date > ? "
                                        "AND expiry_date <= ? AND ") +
                             MembershipFreeze::notFrozenCondition() + dismissedFilter(includeDismissed) +
                             QStringLiteral(" ORDER BY expiry_date ASC"),
                         {today(), inSevenDays(), today()});
}

QList<Member> MemberRepository::getDueMembers(bool includeDismissed) const
{
    // Goes by the expiry date rather than the stored "expired", so a member still marked active is
    // listed once the date arrives. Expiring today already counts as due.
    return selectMembers(QStringLiteral("SELECT * FROM members WHERE status != 'inactive' AND expiry_date <= ? AND ") +
                             MembershipFreeze::notFrozenCondition() + dismissedFilter(includeDismissed) +
                             QStringLiteral(" ORDER BY expiry_date ASC"),
                         {today(), today()});
}

void MemberRepository::dismissNotification(qint64 id) const
{
    updateById(id,
               {{QStringLiteral("notification_dismissed"), 1}, {QStringLiteral("updated_at"), DateHelper::nowFull()}});
}

void MemberRepository::restoreNotification(qint64 id) const
{
    updateById(id,
               {{QStringLiteral("notification_dismissed"), 0}, {QStringLiteral("updated_at"), DateHelper::nowFull()}});
}

void MemberRepository::dismissAllNotifications() const
{
    const QString day = today();
    // Only those listed: a frozen member is not, and is shown once the freeze ends.
    db().exec(QStringLiteral("UPDATE members SET notification_dismissed = 1, updated_at = ? "
                             "WHERE ((status != 'inactive' AND expiry_date <= ?) "
                             "OR (status = 'active' AND expiry_date > ? AND expiry_date <= ?)) AND ") +
                  MembershipFreeze::notFrozenCondition(),
              {DateHelper::nowFull(), day, day, inSevenDays(), day});
}

void MemberRepository::updateFeeReminded(qint64 id) const
{
    updateById(id, {{QStringLiteral("fee_reminded"), 1}, {QStringLiteral("updated_at"), DateHelper::nowFull()}});
}

void MemberRepository::updateMemberExpiry(qint64 id, const QString &newExpiry) const
{
    // Status becomes active without comparing newExpiry with today; adjustMemberExpiry is the
    // operation that chooses between active and expired. Clearing both marks lets the alerts start
    // afresh for the new period.
    updateById(id, {
                       {QStringLiteral("expiry_date"), newExpiry},
                       {QStringLiteral("status"), memberStatusText(MemberStatus::Active)},
                       {QStringLiteral("notification_dismissed"), 0},
                       {QStringLiteral("fee_reminded"), 0},
                       {QStringLiteral("updated_at"), DateHelper::nowFull()},
                   });
}

Member MemberRepository::registerMember(const Member &draft, PaymentMethod method, int months) const
{
    const QString bookedOn = today();
    const QString now = DateHelper::nowFull();
    // Builds both payment rows from the same date, timestamp and method, so the joining fee and
    // the first month match in everything but amount, type and months.
    const auto payment = [&](qint64 memberId, double amount, PaymentType type, int monthsPaid) {
        Payment row;
        row.memberId = memberId;
        row.amount = amount;
        row.paymentType = paymentTypeText(type);
        row.paymentMethod = paymentMethodText(method);
        row.paymentDate = bookedOn;
        row.monthsPaid = monthsPaid;
        row.receiptSent = false;
        row.createdAt = now;
        return row;
    };
    // The member and its payments land together or not at all.
    return db().transaction([&] {
        // The member goes first because the payments need its id. The log names this stored copy
        // and not the draft, whose roll number may still be unset.
        const Member member = addMember(draft);
        const PaymentRepository payments;
        QStringList receipts;
        if (draft.joiningFee > 0)
            receipts.append(formatReceiptNo(
                *payments.addPayment(payment(*member.id, draft.joiningFee, PaymentType::Joining, 0)).receiptNo));
        receipts.append(formatReceiptNo(
            *payments.addPayment(payment(*member.id, draft.monthlyFee, PaymentType::Monthly, months)).receiptNo));
        // The total counts a joining fee only when it is above 0, as the payments do: 500 joining
        // and 2000 monthly log 2500, while a joining fee of -1 logs 2000.
        log(ActivityLog::Action::Registration, *member.id,
            QStringLiteral("Registered %1, paid %2 by %3 (%4)")
                .arg(named(member), CurrencyFormatter::format(std::max(draft.joiningFee, 0.0) + draft.monthlyFee),
                     paymentMethodLabel(method), receipts.join(QStringLiteral(", "))));
        return member;
    });
}

void MemberRepository::deactivateMember(qint64 id) const
{
    // Read ahead for the name and roll label. When there is no such member, the update matches
    // nothing and neither log entry nor alert follows. Unlike updateMember, this does not compare
    // the old status, so deactivating twice logs and alerts twice.
    const std::optional<Member> member = getMemberById(id);
    db().transaction([&] {
        updateById(id, {{QStringLiteral("status"), memberStatusText(MemberStatus::Inactive)},
                        {QStringLiteral("updated_at"), DateHelper::nowFull()}});
        if (member)
            log(ActivityLog::Action::Deactivate, id, QStringLiteral("Deactivated ") + named(*member));
    });
    if (member)
        NotificationService::instance().showMemberInactiveAlert(
            member->fullName, QStringLiteral("Deactivated from profile"), member->rollLabel());
}

MemberStatus MemberRepository::reactivateMember(qint64 id) const
{
    const std::optional<Member> member = getMemberById(id);
    if (!member)
        throw DatabaseError(QStringLiteral("The member no longer exists."));
    // Read as the adjustment reads it: an unreadable expiry counts as not past.
    const auto expiry = DateHelper::parseDateTime(member->expiresOn);
    // An expiry of today still gives active; yesterday gives expired.
    const MemberStatus status =
        expiry && expiry->date() < Clock::today() ? MemberStatus::Expired : MemberStatus::Active;
    db().transaction([&] {
        updateById(id, {{QStringLiteral("status"), memberStatusText(status)},
                        {QStringLiteral("updated_at"), DateHelper::nowFull()}});
        log(ActivityLog::Action::Reactivate, id,
            QStringLiteral("Reactivated %1 as %2").arg(named(*member), memberStatusText(status)));
    });
    return status;
}

void MemberRepository::adjustMemberExpiry(qint64 id, const QString &newExpiry, const QString &oldExpiry,
                                          const QString &reason) const
{
    const auto expiry = DateHelper::parseDateTime(newExpiry);
    // An unreadable date is not past, so it leads to status active below.
    const bool past = expiry && expiry->date() < Clock::today();
    const QString now = DateHelper::nowFull();

    Payment audit;
    audit.memberId = id;
    audit.amount = 0.0;
    audit.paymentType = paymentTypeText(PaymentType::Adjustment);
    audit.paymentMethod = paymentMethodText(PaymentMethod::Cash);
    audit.paymentDate = today();
    audit.monthsPaid = 0;
    // oldExpiry comes from the caller and appears only in texts; it is not checked against the
    // stored row. The notes keep both dates as passed, while the log shows them in display form.
    audit.notes = QStringLiteral("⚙️ Expiry adjusted: ") + oldExpiry + QStringLiteral(" → ") + newExpiry +
                  QStringLiteral(". Reason: ") + reason;
    audit.receiptSent = false;
    audit.createdAt = now;

    // The new date and its audit row land together or not at all.
    db().transaction([&] {
        updateById(
            id, {
                    {QStringLiteral("expiry_date"), newExpiry},
                    {QStringLiteral("status"), memberStatusText(past ? MemberStatus::Expired : MemberStatus::Active)},
                    {QStringLiteral("notification_dismissed"), 0},
                    {QStringLiteral("fee_reminded"), 0},
                    {QStringLiteral("updated_at"), now},
                });
        // Inserted directly and not through PaymentRepository::addPayment, so the row goes in just
        // as filled in above.
        db().exec(Sql::insertOrReplace(QStringLiteral("payments"), audit.toMap()));
        const std::optional<Member> member = getMemberById(id);
        // All four values go into one arg() call, which substitutes in a single pass, so a "%1"
        // typed in the reason stays as typed. Without a member row the entry falls back to "member
        // 12" for id 12.
        log(ActivityLog::Action::ExpiryAdjustment, id,
            QStringLiteral("Expiry of %1 adjusted: %2 → %3. Reason: %4")
                .arg(member ? named(*member) : QStringLiteral("member %1").arg(id), DateHelper::toDisplay(oldExpiry),
                     DateHelper::toDisplay(newExpiry), reason));
    });
}

QList<Member> MemberRepository::getActiveMembersCheckedInOn(const QString &date) const
{
    // IN keeps one row per member even when the day holds several attendance rows, where a join
    // would repeat the member.
    return selectMembers(QStringLiteral("SELECT * FROM members WHERE status = ? "
                                        "AND id IN (SELECT member_id FROM attendance WHERE date = ?) "
                                        "ORDER BY roll_no ASC"),
                         {memberStatusText(MemberStatus::Active), date});
}
