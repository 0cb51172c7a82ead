/*
 * Exercises MembershipFreeze together with the code that reads its results on later days. Tests
 * seed one member, freeze or try to freeze them, and read the outcome back from the member
 * repository, the adjustment payments and the sweep of NotificationService. Alerts from the sweep
 * pass through an observer into m_alerts, which starts empty for each test. A freeze begins on the
 * current test day, so the clock is moved with TestEnv::setToday() after the freeze, not before.
 */
#include <memory>

#include <QDate>
#include <QTest>

#include "database/database_helper.h"
#include "fees/payment.h"
#include "members/member_repository.h"
#include "members/membership_freeze.h"
#include "members/notification_service.h"
#include "support/seed.h"
#include "support/test_env.h"
#include "utils/database_error.h"

using Alert = NotificationService::Alert;

// Freezing pauses a membership: the rules are checked against what the
// status sweep, the due lists and the desk do with the member on later days.
namespace {

// The literal dates further down, such as 2025-03-14 or 02 Jun 2025, are worked out from this day
// and have to change with it.
const QDate kFreezeDay(2025, 3, 5); // TestEnv's pinned day

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

QString iso(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The lookup result is dereferenced unchecked, so the id has to be one that addMember() returned.
Member stored(qint64 id)
{
    return *MemberRepository().getMemberById(id);
}

bool listed(const QList<Member> &members, qint64 id)
{
    return std::any_of(members.cbegin(), members.cend(), [id](const Member &m) { return m.id == id; });
}

// The adjustment rows of the member, oldest first.
QList<Payment> adjustments(qint64 id)
{
    // Sorted by id because a freeze and its unfreeze can fall on the same date, which would not
    // tell the two rows apart.
    QSqlQuery query = db().exec(
        QStringLiteral("SELECT * FROM payments WHERE member_id = ? AND payment_type = 'adjustment' ORDER BY id"), {id});
    return Payment::fromQuery(query);
}

} // namespace

// Qt Test calls init() and cleanup() around each data row as well, so no row sees the member or
// the alerts of another. A slot ending in _data fills the table for the slot named before the
// suffix.
class TstMembershipFreeze final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void laterDays_data();
    void laterDays();
    void freezeIsRecordedWithItsReason();
    void refused_data();
    void refused();
    void unfreezeGivesBackUnusedDays_data();
    void unfreezeGivesBackUnusedDays();
    void checkInRefusalNamesTheLastDay();
    void dismissAllLeavesFrozenMembersAlone();

private:
    // The offset counts days from the freeze day and may be negative: -1 gives an expiry of 4 Mar
    // 2025.
    qint64 addMember(int expiryOffset, const QString &status = QStringLiteral("active"));
    QList<Alert> m_alerts;
    std::unique_ptr<TestEnv> m_env;
};

void TstMembershipFreeze::init()
{
    m_env = std::make_unique<TestEnv>();
    m_alerts.clear();
    // The service is a shared instance and the lambda holds this, so cleanup() has to take the
    // observer away again.
    NotificationService::instance().setAlertObserver([this](const Alert &alert) { m_alerts.append(alert); });
}

void TstMembershipFreeze::cleanup()
{
    NotificationService::instance().setAlertObserver({});
    m_env.reset();
}

// The name is fixed because checkInRefusalNamesTheLastDay() expects it in the message. Each test
// adds one member, so the fixed roll number cannot clash.
qint64 TstMembershipFreeze::addMember(int expiryOffset, const QString &status)
{
    return Seed::member()
        .named(QStringLiteral("Ayesha Khan"))
        .roll(7)
        .joined(QStringLiteral("2025-01-01"))
        .expires(iso(kFreezeDay.addDays(expiryOffset)))
        .status(status)
        .addId();
}

// A freeze covers day 0 to day days - 1 and moves the expiry to day expiry + days. With 0 and 5
// the expiry becomes day 5, so on day 6 the member is one day overdue: expired, due and alerted.
// With 0 and 1 it becomes day 1, which on day 40 lies 39 days back, hence inactive.
void TstMembershipFreeze::laterDays_data()
{
    QTest::addColumn<int>("expiry");    // days after the freeze day
    QTest::addColumn<int>("days");      // frozen
    QTest::addColumn<int>("later");     // the day looked at, after the freeze day
    QTest::addColumn<QString>("moved"); // "" to leave the expiry as the freeze moved it, else days after
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<QString>("status"); // after the sweep of that day
    QTest::addColumn<bool>("due");
    QTest::addColumn<bool>("expiring");
    QTest::addColumn<bool>("alerted");

    // The expiry moves from 5 Mar to 15 Mar, so a member who would have run out today is neither
    // due nor about to expire.
    QTest::newRow("freeze day, expiring today") << 0 << 10 << 0 << "" << true << "active" << false << false << false;
    // 13 - 9 = 4 days left would be an expiry alert: not while frozen.
    QTest::newRow("last frozen day") << 3 << 10 << 9 << "" << true << "active" << false << false << false;
    // Day 13 less day 10 leaves 3 days, and with the freeze over nothing holds the alert back any
    // more.
    QTest::newRow("day after the last, normal again")
        << 3 << 10 << 10 << "" << false << "active" << false << true << true;
    // The sweep tells about the lapse as it does for anyone.
    QTest::newRow("freeze over, then ran out") << 0 << 5 << 6 << "" << false << "expired" << true << false << true;
    // Past the 20-day grace period after the moved expiry.
    QTest::newRow("freeze over long ago") << 0 << 1 << 40 << "" << false << "inactive" << false << false << false;
    // Days 0 to 89 make up the 90 frozen days; the expiry has moved to day 120.
    QTest::newRow("longest freeze, last day") << 30 << 90 << 89 << "" << true << "active" << false << false << false;
    // An expiry set into the past while frozen neither expires nor
    // deactivates the member before the freeze ends.
    QTest::newRow("expiry set long past while frozen")
        << 10 << 30 << 5 << "-60" << true << "active" << false << false << false;
    // The last frozen day was day 29. On day 30 the expiry lies 90 days back, so one sweep takes
    // the member from active to inactive without a stop at expired.
    QTest::newRow("that expiry once the freeze ended")
        << 10 << 30 << 30 << "-60" << false << "inactive" << false << false << false;
}

void TstMembershipFreeze::laterDays()
{
    QFETCH(int, expiry);
    QFETCH(int, days);
    QFETCH(int, later);
    QFETCH(QString, moved);
    QFETCH(bool, frozen);
    QFETCH(QString, status);
    QFETCH(bool, due);
    QFETCH(bool, expiring);
    QFETCH(bool, alerted);
    const qint64 id = addMember(expiry);

    const Member afterFreeze = MembershipFreeze::freeze(id, days, QStringLiteral("Travelling"));
    QCOMPARE(afterFreeze.expiresOn, iso(kFreezeDay.addDays(expiry + days)));
    QCOMPARE(afterFreeze.frozenFrom, std::optional<QString>(iso(kFreezeDay)));
    // The freeze day is itself the first frozen day, hence days - 1: ten days from 5 Mar end on 14
    // Mar.
    QCOMPARE(afterFreeze.frozenUntil, std::optional<QString>(iso(kFreezeDay.addDays(days - 1))));
    // Written straight to the table, since the expiry has to change while the freeze dates stay as
    // they are.
    if (!moved.isEmpty())
        db().exec(QStringLiteral("UPDATE members SET expiry_date = ? WHERE id = ?"),
                  {iso(kFreezeDay.addDays(moved.toInt())), id});

    TestEnv::setToday(kFreezeDay.addDays(later));
    std::optional<QString> failed;
    // The results are read right after this call, which relies on the sweep running to its end
    // before it returns.
    NotificationService::instance().checkAndNotifyAll({}, [&failed](const QString &error) { failed = error; });
    QCOMPARE(failed, std::nullopt);

    const Member member = stored(id);
    QCOMPARE(member.isFrozen(), frozen);
    QCOMPARE(member.standing() == MemberStanding::Frozen, frozen);
    QCOMPARE(member.status, status);
    QCOMPARE(listed(MemberRepository().getDueMembers(true), id), due);
    QCOMPARE(listed(MemberRepository().getExpiringMembers(true), id), expiring);
    const MemberStats stats = MemberRepository().getMemberStats();
    // With a single member in the database each total can only be 0 or 1, and it has to agree with
    // the matching list.
    QCOMPARE(stats.overdueTotal, due ? 1 : 0);
    QCOMPARE(stats.expiring, expiring ? 1 : 0);
    // Other kinds are left out on purpose: a member who turns inactive brings alerts too, while
    // the alerted column speaks of expiry alone.
    const bool anyExpiryAlert = std::any_of(m_alerts.cbegin(), m_alerts.cend(),
                                            [](const Alert &alert) { return alert.kind == Alert::Kind::Expiry; });
    QCOMPARE(anyExpiryAlert, alerted);
    // Judged by the current day: on day 10 of a ten-day freeze the text is empty although nobody
    // called unfreeze().
    QCOMPARE(MembershipFreeze::frozenUntilText(member).isEmpty(), !frozen);
}

void TstMembershipFreeze::freezeIsRecordedWithItsReason()
{
    const qint64 id = addMember(5);
    // Both flags are raised first, so the zeros checked below can only come from the freeze.
    db().exec(QStringLiteral("UPDATE members SET notification_dismissed = 1, fee_reminded = 1 WHERE id = ?"), {id});
    // The blanks around the reason show that it is trimmed before it is stored and before it goes
    // into the note.
    MembershipFreeze::freeze(id, 10, QStringLiteral("  Umrah  "));

    const Member member = stored(id);
    QCOMPARE(member.freezeReason, std::optional<QString>(QStringLiteral("Umrah")));
    QCOMPARE(member.alertDismissed, 0);
    QCOMPARE(member.reminderSent, 0);
    const QList<Payment> rows = adjustments(id);
    QCOMPARE(rows.size(), 1);
    // No amount and no receipt number: the row documents the freeze without standing for money
    // taken.
    QCOMPARE(rows.first().amount, 0.0);
    QCOMPARE(rows.first().paymentDate, iso(kFreezeDay));
    QCOMPARE(rows.first().receiptNo, std::nullopt);
    // The seeded expiry is 10 Mar, five days after the freeze day; ten more days give 20 Mar.
    QCOMPARE(rows.first().notes,
             std::optional<QString>(QStringLiteral("❄️ Frozen for 10 days until 2025-03-14: expiry 2025-03-10 → "
                                                   "2025-03-20. Reason: Umrah")));
    // An edit of the member keeps the freeze.
    Member edited = member;
    // The edited copy carries the freeze fields along, so an update that lost them would show in
    // the date read back.
    edited.fullName = QStringLiteral("Ayesha K.");
    MemberRepository().updateMember(edited);
    QCOMPARE(stored(id).frozenUntil, std::optional<QString>(QStringLiteral("2025-03-14")));
}

void TstMembershipFreeze::refused_data()
{
    QTest::addColumn<int>("expiry");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("frozenBefore");
    QTest::addColumn<QString>("message");
    // 0 and 91 lie just outside the range; laterDays_data() has rows with 1 and 90, which are
    // accepted.
    QTest::newRow("no days") << 5 << "active" << 0 << "r" << false << "A freeze lasts 1 to 90 days.";
    QTest::newRow("over 90 days") << 5 << "active" << 91 << "r" << false << "A freeze lasts 1 to 90 days.";
    QTest::newRow("blank reason") << 5 << "active" << 10 << "  " << false << "Enter a reason.";
    QTest::newRow("expired yesterday") << -1 << "expired" << 10 << "r" << false
                                       << "An expired membership cannot be frozen; collect the fee first.";
    // The expiry is still ahead, so the status alone causes the refusal.
    QTest::newRow("inactive") << 5 << "inactive" << 10 << "r" << false << "An inactive membership cannot be frozen.";
    // The earlier freeze lasts 8 days from 5 Mar, which makes 12 Mar its last day.
    QTest::newRow("already frozen") << 5 << "active" << 10 << "r" << true
                                    << "This membership is already frozen until 12 Mar 2025.";
}

void TstMembershipFreeze::refused()
{
    QFETCH(int, expiry);
    QFETCH(QString, status);
    QFETCH(int, days);
    QFETCH(QString, reason);
    QFETCH(bool, frozenBefore);
    QFETCH(QString, message);
    const qint64 id = addMember(expiry, status);
    if (frozenBefore)
        MembershipFreeze::freeze(id, 8, QStringLiteral("first"));
    // Taken after the earlier freeze, so the comparison at the end shows just what the refused
    // call did.
    const Member before = stored(id);
    const qsizetype rowsBefore = adjustments(id).size();

    QString error;
    // If nothing is thrown, error stays empty and differs from the expected message, so a freeze
    // that wrongly goes through fails the test too.
    try {
        MembershipFreeze::freeze(id, days, reason);
    } catch (const TravikError &e) {
        error = e.message();
    }
    QCOMPARE(error, message);
    // A refusal leaves no trace: the whole member is compared, and no adjustment row may have been
    // added.
    QCOMPARE(stored(id), before);
    QCOMPARE(adjustments(id).size(), rowsBefore);
}

void TstMembershipFreeze::unfreezeGivesBackUnusedDays_data()
{
    QTest::addColumn<int>("later"); // days after the freeze day
    QTest::addColumn<int>("unused");
    QTest::addColumn<QString>("expiry"); // after the unfreeze; "" when refused
    // Frozen from 5 Mar for 10 days (last day 14 Mar), expiry 10 Mar -> 20 Mar.
    QTest::newRow("the same day: all back") << 0 << 10 << "2025-03-10";
    // 5 to 8 Mar were used, four days of ten. The day of the unfreeze counts as unused, so six
    // days go back: 20 Mar less 6 is 14 Mar.
    QTest::newRow("after four days") << 4 << 6 << "2025-03-14";
    // Even on 14 Mar that day itself is given back, which leaves 19 Mar.
    QTest::newRow("on the last frozen day") << 9 << 1 << "2025-03-19";
    // On 15 Mar no frozen day is left to return, so the unfreeze is refused and the expiry stays
    // at 20 Mar.
    QTest::newRow("the freeze ended by itself") << 10 << 0 << "";
}

void TstMembershipFreeze::unfreezeGivesBackUnusedDays()
{
    QFETCH(int, later);
    QFETCH(int, unused);
    QFETCH(QString, expiry);
    const qint64 id = addMember(5);
    MembershipFreeze::freeze(id, 10, QStringLiteral("Travelling"));
    TestEnv::setToday(kFreezeDay.addDays(later));

    // Asked before the unfreeze and bound to agree with it: no value here goes with an exception
    // from unfreeze().
    const auto dates = MembershipFreeze::unfreezeDates(stored(id));
    QCOMPARE(dates.has_value(), !expiry.isEmpty());
    if (expiry.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(TravikError, MembershipFreeze::unfreeze(id, QStringLiteral("Back")));
        QCOMPARE(stored(id).expiresOn, QStringLiteral("2025-03-20"));
        QCOMPARE(adjustments(id).size(), 1);
        return;
    }
    QCOMPARE(dates->unusedDays, unused);
    const Member member = MembershipFreeze::unfreeze(id, QStringLiteral("Back early"));
    QCOMPARE(member.expiresOn, expiry);
    QVERIFY(!member.isFrozen());
    QCOMPARE(member.frozenUntil, std::nullopt);
    QCOMPARE(member.freezeReason, std::nullopt);
    QCOMPARE(member.status, QStringLiteral("active"));
    const QList<Payment> rows = adjustments(id);
    // One row from the freeze and one from the unfreeze, in that order, so last() below is the
    // unfreeze.
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows.last().notes->endsWith(QStringLiteral("→ ") + expiry + QStringLiteral(". Reason: Back early")));
    // Frozen again at once: a new freeze from today.
    QCOMPARE(MembershipFreeze::freeze(id, 2, QStringLiteral("Again")).frozenUntil,
             std::optional<QString>(iso(kFreezeDay.addDays(later + 1))));
}

void TstMembershipFreeze::checkInRefusalNamesTheLastDay()
{
    const qint64 id = addMember(5);
    // With 5 Mar as the first day, March gives 27 days, April 30 and May 31. That is 88, so day 90
    // is 2 Jun.
    const Member member = MembershipFreeze::freeze(id, 90, QStringLiteral("Travelling"));
    QCOMPARE(MembershipFreeze::checkInRefusal(member),
             QStringLiteral("Ayesha Khan \u2014 membership frozen until 02 Jun 2025"));
    QCOMPARE(MembershipFreeze::frozenUntilText(member), QStringLiteral("Frozen until 02 Jun 2025"));
}

void TstMembershipFreeze::dismissAllLeavesFrozenMembersAlone()
{
    // Frozen two days with the expiry three days off: not listed now, and
    // listed (not dismissed) once the freeze has ended.
    const qint64 id = addMember(3);
    // The expiry moves from 8 Mar to 10 Mar and the frozen days are 5 and 6 Mar. Five days are
    // left today, so it is the freeze that keeps the member out of the dismissal.
    MembershipFreeze::freeze(id, 2, QStringLiteral("Ill"));
    MemberRepository().dismissAllNotifications();
    QCOMPARE(stored(id).alertDismissed, 0);
    // 7 Mar is the first day after the freeze, with three days left to the expiry.
    TestEnv::setToday(kFreezeDay.addDays(2));
    QVERIFY(listed(MemberRepository().getExpiringMembers(false), id));
}

// A QCoreApplication is enough for these tests. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstMembershipFreeze)
#include "tst_membership_freeze.moc"
