/*
 * Checks the member repository against a real database: adding, editing and renewing members, the
 * due and expiring lists, the counts, and the payments written along with a member. A fresh
 * TestEnv surrounds each test and each data row, and an observer collects the alerts that the
 * notification service raises meanwhile. Tests usually write through the repository, then read
 * back either through it or with raw SQL, which shows the stored columns themselves. Expected
 * dates and timestamps rest on the controlled clock, which stands at 2025-03-05 10:00:00 until a
 * test advances it.
 */
#include <memory>

#include <QTest>
#include <QUuid>

#include "database/database_helper.h"
#include "fees/payment.h"
#include "members/member_repository.h"
#include "members/notification_service.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

// Lets MemberStatus travel through a QTest data table. It has to stand before the first addColumn
// or QFETCH that uses the type.
Q_DECLARE_METATYPE(MemberStatus)

using Alert = NotificationService::Alert;

// QTest finds the private slots through the meta-object and runs them in declaration order. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row, so
// the two names must stay in step.
class TstMemberRepository final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and again before every data row, so rows never see each
    // other's members.
    void init();
    void cleanup();

    void addMember_assignsRollNumbers_data();
    void addMember_assignsRollNumbers();
    void addMember_storesFreshUuidAndTimestamps();
    void addMember_keepsGivenUuid();
    void getMemberById_missingIsAbsent();
    void getAllMembers_ordersByRollAndFilters_data();
    void getAllMembers_ordersByRollAndFilters();

    void updateMember_writesEveryColumn();
    void updateMember_ofCopyKeepsStatusAndExpiry();
    void updateMember_withoutIdFailsBeforeWriting();
    void updateMember_alertsWhenMadeInactive_data();
    void updateMember_alertsWhenMadeInactive();
    void deactivateMember_makesInactiveAndAlerts();
    void deactivateMember_unknownIdDoesNothing();
    void reactivateMember_statusFollowsTheExpiry_data();
    void reactivateMember_statusFollowsTheExpiry();
    void reactivateMember_unknownIdThrows();

    void lists_selectDueAndExpiring_data();
    void lists_selectDueAndExpiring();
    void stats_emptyDatabaseIsAllZero();
    void stats_dueTodayCountsUntilDismissed();
    void stats_countEachCategory();

    void marks_dismissRestoreAndRemind();
    void dismissAll_marksExactlyTheListedMembers();

    void updateMemberExpiry_renewsAndClearsMarks_data();
    void updateMemberExpiry_renewsAndClearsMarks();
    void adjustMemberExpiry_setsStatusAndWritesAudit_data();
    void adjustMemberExpiry_setsStatusAndWritesAudit();
    void adjustMemberExpiry_failedAuditLeavesMemberUnchanged();

    void updateStatuses_completesAfterSweep();

    void registerMember_booksMoneyTodayMembershipFromStart_data();
    void registerMember_booksMoneyTodayMembershipFromStart();
    void registerMember_failedPaymentLeavesNoMember();

private:
    // Empty outside a test: init() creates the environment and cleanup() destroys it.
    std::unique_ptr<TestEnv> m_env;
    // Built once with the test object, before any TestEnv exists, and then used with each
    // environment in turn.
    MemberRepository m_repo;
    // Filled by the observer set in init(), in the order the alerts arrive.
    QList<Alert> m_alerts;
};

// Needed for the PaymentMethod column of the registerMember table.
Q_DECLARE_METATYPE(PaymentMethod)

namespace {

// Gives the tests raw SQL access, used to read columns directly, to set marks and to install
// triggers that make a payment insert fail.
DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Today is 2025-03-05 unless a test moves the clock.
QString daysFromToday(int days)
{
    // Counts from the controlled clock, not the system date, so 5 gives 2025-03-10 and -1 gives
    // 2025-03-04. The tests advance the clock by an hour at most, which from 10:00 never changes
    // the day.
    return Clock::today().addDays(days).toString(Qt::ISODate);
}

// Builds a member without storing it. Status and expiry are set independently, so a test can
// create states such as an active member whose expiry has already passed.
Member newMember(const QString &name, int expiryOffset = 30, const QString &status = QStringLiteral("active"))
{
    Member m;
    m.fullName = name;
    // Derives the number from the name, padded to seven digits so that it is always eleven
    // characters long: a remainder of 42 becomes 03000000042.
    m.phone = QStringLiteral("0300") + QString::number(qHash(name) % 10000000).rightJustified(7, QLatin1Char('0'));
    m.plan = QStringLiteral("Basic Monthly");
    m.joiningFee = 1000.0;
    m.monthlyFee = 2500.0;
    m.joinDate = QStringLiteral("2025-01-01");
    m.expiresOn = daysFromToday(expiryOffset);
    m.status = status;
    return m;
}

// Stores a member and returns the stored copy, whose id the tests use for later calls. It uses a
// repository of its own because a free function cannot reach m_repo.
Member add(const QString &name, int expiryOffset = 30, const QString &status = QStringLiteral("active"),
           bool dismissed = false, bool reminded = false)
{
    Member m = newMember(name, expiryOffset, status);
    m.alertDismissed = dismissed ? 1 : 0;
    m.reminderSent = reminded ? 1 : 0;
    return MemberRepository().addMember(m);
}

// Reads the row without the repository's own mapping, so a mistake made the same way in writing
// and reading still shows. For an unknown id, value(0) yields an empty Row instead of failing on
// an index.
Row memberRow(qint64 id)
{
    const Rows rows = readMaps(db().exec(QStringLiteral("SELECT * FROM members WHERE id = ?"), {id}));
    return rows.value(0);
}

// Keeps the order of the list, so comparing names also checks the sorting.
QStringList names(const QList<Member> &members)
{
    QStringList result;
    for (const Member &m : members)
        result.append(m.fullName);
    return result;
}

// One of each kind the due and expiring lists must tell apart.
void addListFixture()
{
    // The rows are deliberately not in expiry order: DueToday goes in before DueYesterday, and
    // InSeven before DismissedSoon. A list that came back in insertion order would therefore fail.
    // Changing a row here also changes the expected lists, the counts and the dismiss-all test.
    add(QStringLiteral("Expired13"), -13, QStringLiteral("expired"));
    add(QStringLiteral("DueToday"), 0);
    add(QStringLiteral("DueYesterday"), -1); // not swept yet: still active
    add(QStringLiteral("DismissedDue"), -4, QStringLiteral("active"), true);
    // Inactive members are placed in both ranges, here and with InactiveSoon, to show that neither
    // list includes them.
    add(QStringLiteral("Inactive"), -30, QStringLiteral("inactive"));
    add(QStringLiteral("Tomorrow"), 1);
    // Seven days ahead is the last day that counts as expiring; InEight lies just outside.
    add(QStringLiteral("InSeven"), 7);
    add(QStringLiteral("InEight"), 8);
    add(QStringLiteral("DismissedSoon"), 3, QStringLiteral("active"), true);
    add(QStringLiteral("InactiveSoon"), 2, QStringLiteral("inactive"));
}

} // namespace

void TstMemberRepository::init()
{
    // The environment comes first because everything after it, including the tests' own setup,
    // depends on its database and clock.
    m_env = std::make_unique<TestEnv>();
    m_alerts.clear();
    NotificationService::instance().setAlertObserver([this](const Alert &alert) { m_alerts.append(alert); });
}

void TstMemberRepository::cleanup()
{
    // The observer captures this, while the notification service is a shared instance. Removing it
    // keeps the service from calling into a test object that is gone, and stops alerts raised
    // during teardown from being recorded.
    NotificationService::instance().setAlertObserver({});
    m_env.reset();
}

void TstMemberRepository::addMember_assignsRollNumbers_data()
{
    QTest::addColumn<QList<int>>("given");
    QTest::addColumn<QList<int>>("stored");
    // Zero asks for an automatic number, and the first one in an empty table is 1.
    QTest::newRow("automatic from empty") << QList<int>{0, 0} << QList<int>{1, 2};
    QTest::newRow("given number kept, next follows it") << QList<int>{25, 0} << QList<int>{25, 26};
    // The next number is the highest in use plus one, so after 1 and 25 comes 26; the gap from 2
    // to 24 is not filled.
    QTest::newRow("gap below a given number") << QList<int>{0, 25, 0} << QList<int>{1, 25, 26};
    // A given number is stored even when another member already has it: here two members end up
    // with 2.
    QTest::newRow("lower given number later") << QList<int>{0, 0, 0, 2} << QList<int>{1, 2, 3, 2};
    QTest::newRow("negative means automatic") << QList<int>{-3, 0} << QList<int>{1, 2};
}

void TstMemberRepository::addMember_assignsRollNumbers()
{
    QFETCH(QList<int>, given);
    QFETCH(QList<int>, stored);
    // All members of a row go into the same database, so each expected number depends on those
    // added before it.
    for (int i = 0; i < given.size(); ++i) {
        Member m = newMember(QStringLiteral("M%1").arg(i));
        m.rollNo = given.at(i);
        const Member added = m_repo.addMember(m);
        QCOMPARE(added.rollNo, stored.at(i));
        QCOMPARE(memberRow(*added.id).value(QStringLiteral("roll_no")).toInt(), stored.at(i));
    }
}

void TstMemberRepository::addMember_storesFreshUuidAndTimestamps()
{
    Member input = newMember(QStringLiteral("Ayesha"));
    input.cnic = QStringLiteral("35202-1234567-1");
    // A creation time supplied by the caller must be replaced by the clock's time, as the check on
    // createdAt below shows.
    input.createdAt = QStringLiteral("2000-01-01 00:00:00");
    const Member first = m_repo.addMember(input);
    const Member second = m_repo.addMember(newMember(QStringLiteral("Bilal")));

    QVERIFY(first.id.has_value());
    // 32 hexadecimal digits and four hyphens. The braced form that QUuid::toString() gives by
    // default would be 38 characters long.
    QCOMPARE(first.uuid.size(), 36);
    QVERIFY(!first.uuid.startsWith(QLatin1Char('{')));
    const QUuid parsed = QUuid::fromString(first.uuid);
    QVERIFY(!parsed.isNull());
    QCOMPARE(parsed.version(), QUuid::Random);
    QCOMPARE(parsed.variant(), QUuid::DCE);
    QVERIFY(first.uuid != second.uuid);
    QCOMPARE(first.createdAt, QStringLiteral("2025-03-05 10:00:00"));
    QCOMPARE(first.updatedAt, QStringLiteral("2025-03-05 10:00:00"));

    // What was returned is what a later read sees.
    QCOMPARE(m_repo.getMemberById(*first.id), std::optional<Member>(first));
    // The second member was given no cnic, and that must be stored as NULL, not as an empty
    // string.
    QCOMPARE(memberRow(*second.id).value(QStringLiteral("cnic")).isNull(), true);
}

void TstMemberRepository::addMember_keepsGivenUuid()
{
    Member m = newMember(QStringLiteral("Imported"));
    // A member that already has a uuid keeps it; a new one is generated only when none is given.
    m.uuid = QStringLiteral("0b6f3c1e-8d5a-4f2b-9c7e-1a2b3c4d5e6f");
    const Member added = m_repo.addMember(m);
    QCOMPARE(added.uuid, m.uuid);
    QCOMPARE(memberRow(*added.id).value(QStringLiteral("uuid")).toString(), m.uuid);
}

void TstMemberRepository::getMemberById_missingIsAbsent()
{
    // One stored member makes sure the lookup misses because of the id and not because the table
    // is empty.
    add(QStringLiteral("Only"));
    QCOMPARE(m_repo.getMemberById(999), std::nullopt);
}

void TstMemberRepository::getAllMembers_ordersByRollAndFilters_data()
{
    QTest::addColumn<std::optional<QString>>("status");
    QTest::addColumn<QStringList>("expected");
    // An empty optional means no filter. A status that no member has gives an empty list, not an
    // error.
    QTest::newRow("all") << std::optional<QString>() << QStringList{"R1", "R2", "R5", "R9"};
    QTest::newRow("expired") << std::optional<QString>(QStringLiteral("expired")) << QStringList{"R2", "R9"};
    QTest::newRow("inactive") << std::optional<QString>(QStringLiteral("inactive")) << QStringList{};
}

void TstMemberRepository::getAllMembers_ordersByRollAndFilters()
{
    QFETCH(std::optional<QString>, status);
    QFETCH(QStringList, expected);
    // Added in the order 9, 1, 5, 2, so the expected order can only come from sorting by roll
    // number. All four expire ten days ahead, which shows that the filter goes by the stored
    // status and not by the date.
    for (const auto &[roll, state] : QList<std::pair<int, QString>>{{9, QStringLiteral("expired")},
                                                                    {1, QStringLiteral("active")},
                                                                    {5, QStringLiteral("active")},
                                                                    {2, QStringLiteral("expired")}}) {
        Member m = newMember(QStringLiteral("R%1").arg(roll), 10, state);
        m.rollNo = roll;
        m_repo.addMember(m);
    }
    QCOMPARE(names(m_repo.getAllMembers(status)), expected);
}

void TstMemberRepository::updateMember_writesEveryColumn()
{
    const Member stored = add(QStringLiteral("Before"), 5);
    // Moves the clock to 11:00:00 so that the new updated_at differs from the one written by the
    // insert.
    Clock::advance(60 * 60 * 1000);

    Member edited = stored;
    edited.fullName = QStringLiteral("After");
    edited.phone = QStringLiteral("03119999999");
    edited.cnic = QStringLiteral("35202-7654321-9");
    edited.plan = QStringLiteral("Yearly Premium");
    edited.monthlyFee = 24000.0;
    edited.expiresOn = QStringLiteral("2026-03-05");
    edited.status = QStringLiteral("expired");
    m_repo.updateMember(edited);

    // The edited copy still carries the old updatedAt, and the repository must write the current
    // time instead. Comparing whole members covers the fields left unedited as well.
    Member expected = edited;
    expected.updatedAt = QStringLiteral("2025-03-05 11:00:00");
    QCOMPARE(m_repo.getMemberById(*stored.id), std::optional<Member>(expected));
    // Still one row, so the update did not insert a second.
    QCOMPARE(m_repo.getAllMembers().size(), 1);
}

void TstMemberRepository::updateMember_ofCopyKeepsStatusAndExpiry()
{
    // Expired and three days past its date: changing only the name must neither reactivate the
    // member nor move the expiry.
    const Member stored = add(QStringLiteral("Saima"), -3, QStringLiteral("expired"));
    MemberChanges changes;
    changes.fullName = QStringLiteral("Saima Ali");
    changes.notes = std::optional<QString>();
    m_repo.updateMember(stored.copyWith(changes));

    const Member read = *m_repo.getMemberById(*stored.id);
    QCOMPARE(read.fullName, QStringLiteral("Saima Ali"));
    QCOMPARE(read.status, QStringLiteral("expired"));
    QCOMPARE(read.expiresOn, stored.expiresOn);
    QCOMPARE(read.uuid, stored.uuid);
}

void TstMemberRepository::updateMember_withoutIdFailsBeforeWriting()
{
    const Member stored = add(QStringLiteral("Kept"));
    Member edited = stored;
    edited.id.reset();
    edited.fullName = QStringLiteral("Changed");
    // Without an id there is no row to address, so the call must throw; the name read back
    // afterwards proves nothing was written.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_repo.updateMember(edited));
    QCOMPARE(m_repo.getMemberById(*stored.id)->fullName, QStringLiteral("Kept"));

    // An id without a row changes nothing and is not an error.
    edited.id = 999;
    m_repo.updateMember(edited);
    QCOMPARE(m_repo.getAllMembers().size(), 1);
}

// An alert belongs to the change into inactive, not to the state. Saving a member who is already
// inactive stays silent, and so do changes to any other status.
void TstMemberRepository::updateMember_alertsWhenMadeInactive_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("alerted");
    QTest::newRow("active to inactive") << "active"
                                        << "inactive" << true;
    QTest::newRow("expired to inactive") << "expired"
                                         << "inactive" << true;
    QTest::newRow("already inactive") << "inactive"
                                      << "inactive" << false;
    QTest::newRow("active to expired") << "active"
                                       << "expired" << false;
    QTest::newRow("inactive to active") << "inactive"
                                        << "active" << false;
}

void TstMemberRepository::updateMember_alertsWhenMadeInactive()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, alerted);
    Member m = newMember(QStringLiteral("Usman"), -2, before);
    m.rollNo = 7;
    Member edited = m_repo.addMember(m);
    edited.status = after;
    // The member passed in holds only the new status, so whether this is a change depends on the
    // status stored in the database.
    m_repo.updateMember(edited);

    // In the rows that start as inactive, a count of zero also shows that adding an inactive
    // member raises no alert.
    QCOMPARE(m_alerts.size(), alerted ? 1 : 0);
    if (alerted) {
        QCOMPARE(m_alerts.first().kind, Alert::Kind::MemberInactive);
        QCOMPARE(m_alerts.first().fullName, QStringLiteral("Usman"));
        QCOMPARE(m_alerts.first().reason, QStringLiteral("Manually edited status"));
        // The roll number is padded with zeros to four digits, so 7 becomes #0007.
        QCOMPARE(m_alerts.first().rollLabel, QStringLiteral("#0007"));
    }
}

void TstMemberRepository::deactivateMember_makesInactiveAndAlerts()
{
    Member m = newMember(QStringLiteral("Hamza"), 12);
    m.rollNo = 42;
    const Member stored = m_repo.addMember(m);
    Clock::advance(5 * 60 * 1000);
    m_repo.deactivateMember(*stored.id);

    const Row row = memberRow(*stored.id);
    QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("inactive"));
    QCOMPARE(row.value(QStringLiteral("updated_at")).toString(), QStringLiteral("2025-03-05 10:05:00"));
    // Deactivating leaves the expiry alone, which matters because reactivateMember() later derives
    // the status from it.
    QCOMPARE(row.value(QStringLiteral("expiry_date")).toString(), stored.expiresOn);
    QCOMPARE(m_alerts.size(), 1);
    QCOMPARE(m_alerts.first().reason, QStringLiteral("Deactivated from profile"));
    QCOMPARE(m_alerts.first().rollLabel, QStringLiteral("#0042"));
}

void TstMemberRepository::deactivateMember_unknownIdDoesNothing()
{
    add(QStringLiteral("Other"));
    // An id without a row is silently ignored: an exception here would fail the test, and no alert
    // may go out for a member that does not exist.
    m_repo.deactivateMember(999);
    QVERIFY(m_alerts.isEmpty());
    QCOMPARE(m_repo.getAllMembers(QStringLiteral("inactive")).size(), 0);
}

void TstMemberRepository::reactivateMember_statusFollowsTheExpiry_data()
{
    QTest::addColumn<int>("expiryOffset");
    QTest::addColumn<MemberStatus>("status");
    QTest::newRow("ahead") << 12 << MemberStatus::Active;
    // The expiry day itself is still valid: offset 0 gives Active, and -1 is the first to give
    // Expired.
    QTest::newRow("today counts as not yet expired") << 0 << MemberStatus::Active;
    QTest::newRow("yesterday") << -1 << MemberStatus::Expired;
    QTest::newRow("long ago") << -200 << MemberStatus::Expired;
}

void TstMemberRepository::reactivateMember_statusFollowsTheExpiry()
{
    QFETCH(int, expiryOffset);
    QFETCH(MemberStatus, status);
    const Member stored = add(QStringLiteral("Hamza"), expiryOffset, QStringLiteral("inactive"));
    // Sets both marks so that clearing either would be noticed. Plain SQL leaves updated_at at
    // 10:00:00.
    db().exec(QStringLiteral("UPDATE members SET notification_dismissed = 1, fee_reminded = 1 WHERE id = ?"),
              {*stored.id});
    const Row before = memberRow(*stored.id);
    Clock::advance(5 * 60 * 1000);

    QCOMPARE(m_repo.reactivateMember(*stored.id), status);

    Row after = memberRow(*stored.id);
    QCOMPARE(after.value(QStringLiteral("status")).toString(), memberStatusText(status));
    QCOMPARE(after.value(QStringLiteral("updated_at")).toString(), QStringLiteral("2025-03-05 10:05:00"));
    // Nothing else is cleared: expiry, marks, the rest of the row.
    after.insert(QStringLiteral("status"), before.value(QStringLiteral("status")));
    after.insert(QStringLiteral("updated_at"), before.value(QStringLiteral("updated_at")));
    // With the two columns that may change put back to their old values, comparing whole rows
    // catches a change in any other column.
    QCOMPARE(after, before);
    QVERIFY(m_alerts.isEmpty());
}

void TstMemberRepository::reactivateMember_unknownIdThrows()
{
    add(QStringLiteral("Other"), 10, QStringLiteral("inactive"));
    // Unlike deactivateMember(), this call returns a status, which a missing row cannot supply, so
    // an unknown id is an error.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_repo.reactivateMember(999));
    QCOMPARE(m_repo.getAllMembers(QStringLiteral("inactive")).size(), 1);
}

void TstMemberRepository::lists_selectDueAndExpiring_data()
{
    QTest::addColumn<bool>("due");
    QTest::addColumn<bool>("includeDismissed");
    QTest::addColumn<QStringList>("expected");
    // Due means expiring today or earlier, whether or not the stored status has caught up, and the
    // oldest expiry comes first: offsets -13, -1, 0.
    QTest::newRow("due") << true << false << QStringList{"Expired13", "DueYesterday", "DueToday"};
    QTest::newRow("due with dismissed") << true << true
                                        << QStringList{"Expired13", "DismissedDue", "DueYesterday", "DueToday"};
    QTest::newRow("expiring") << false << false << QStringList{"Tomorrow", "InSeven"};
    // Covers tomorrow up to seven days ahead, soonest first: offsets 1, 3, 7. Today belongs to the
    // due list, so the two lists never share a member.
    QTest::newRow("expiring with dismissed") << false << true << QStringList{"Tomorrow", "DismissedSoon", "InSeven"};
}

void TstMemberRepository::lists_selectDueAndExpiring()
{
    QFETCH(bool, due);
    QFETCH(bool, includeDismissed);
    QFETCH(QStringList, expected);
    addListFixture();
    const QList<Member> members =
        due ? m_repo.getDueMembers(includeDismissed) : m_repo.getExpiringMembers(includeDismissed);
    QCOMPARE(names(members), expected);
}

void TstMemberRepository::stats_emptyDatabaseIsAllZero()
{
    QCOMPARE(m_repo.getMemberStats(), MemberStats{});
    const QMap<QString, int> map = m_repo.getMemberStats().toMap();
    // QMap returns its keys sorted, so this list must stay in alphabetical order.
    QCOMPARE(map.keys(), (QStringList{"active", "expired", "expiring", "overdue", "overdue_total", "total"}));
}

void TstMemberRepository::stats_dueTodayCountsUntilDismissed()
{
    const Member m = add(QStringLiteral("Today"), 0);
    // The categories overlap: a member expiring today counts as active and as overdue at once.
    const QMap<QString, int> expected{{"total", 1},   {"active", 1},        {"expired", 0},
                                      {"overdue", 1}, {"overdue_total", 1}, {"expiring", 0}};
    QCOMPARE(m_repo.getMemberStats().toMap(), expected);

    m_repo.dismissNotification(*m.id);
    const MemberStats after = m_repo.getMemberStats();
    // Dismissing takes the member out of overdue only; overdueTotal goes on counting dismissed
    // members.
    QCOMPARE(after.overdue, 0);
    QCOMPARE(after.overdueTotal, 1);
    QCOMPARE(after.total, 1);
}

void TstMemberRepository::stats_countEachCategory()
{
    addListFixture();
    MemberStats expected;
    expected.total = 10;
    // Counts the stored status: ten members less Expired13 and the two inactive ones. DueYesterday
    // is still among the seven because its status has not been swept.
    expected.active = 7;
    expected.expired = 1;
    expected.overdue = 3;      // Expired13, DueToday, DueYesterday
    expected.overdueTotal = 4; // and DismissedDue
    expected.expiring = 2;     // Tomorrow, InSeven
    QCOMPARE(m_repo.getMemberStats(), expected);
}

void TstMemberRepository::marks_dismissRestoreAndRemind()
{
    const Member m = add(QStringLiteral("Zara"), -1);
    // One minute passes before each call, so updated_at tells which call wrote it: 10:01 for the
    // dismissal, 10:03 for the reminder.
    Clock::advance(60 * 1000);
    m_repo.dismissNotification(*m.id);
    QCOMPARE(memberRow(*m.id).value(QStringLiteral("notification_dismissed")).toInt(), 1);
    QCOMPARE(memberRow(*m.id).value(QStringLiteral("updated_at")).toString(), QStringLiteral("2025-03-05 10:01:00"));
    QVERIFY(m_repo.getDueMembers(false).isEmpty());

    Clock::advance(60 * 1000);
    m_repo.restoreNotification(*m.id);
    QCOMPARE(memberRow(*m.id).value(QStringLiteral("notification_dismissed")).toInt(), 0);
    QCOMPARE(names(m_repo.getDueMembers(false)), QStringList{"Zara"});

    Clock::advance(60 * 1000);
    m_repo.updateFeeReminded(*m.id);
    const Member read = *m_repo.getMemberById(*m.id);
    QCOMPARE(read.reminderSent, 1);
    // Recording a reminder does not hide the member from the due list.
    QCOMPARE(read.alertDismissed, 0);
    QCOMPARE(read.updatedAt, QStringLiteral("2025-03-05 10:03:00"));
}

void TstMemberRepository::dismissAll_marksExactlyTheListedMembers()
{
    addListFixture();
    Clock::advance(60 * 60 * 1000);
    m_repo.dismissAllNotifications();

    const Rows rows = readMaps(
        db().exec(QStringLiteral("SELECT full_name FROM members WHERE notification_dismissed = 1 ORDER BY id")));
    QStringList dismissed;
    for (const Row &row : rows)
        dismissed.append(row.value(QStringLiteral("full_name")).toString());
    // Ordered by id, hence in the order of the fixture. InEight and the two inactive members are
    // missing because they are on neither list.
    QCOMPARE(dismissed, (QStringList{"Expired13", "DueToday", "DueYesterday", "DismissedDue", "Tomorrow", "InSeven",
                                     "DismissedSoon"}));

    const Rows touched =
        readMaps(db().exec(QStringLiteral("SELECT full_name FROM members WHERE updated_at = ? ORDER BY id"),
                           {QStringLiteral("2025-03-05 11:00:00")}));
    // Seven and not five: the two members dismissed beforehand are written again and get the new
    // timestamp too.
    QCOMPARE(touched.size(), 7);
    QVERIFY(m_repo.getDueMembers(false).isEmpty());
    QVERIFY(m_repo.getExpiringMembers(false).isEmpty());
    QCOMPARE(m_repo.getDueMembers(true).size(), 4);
}

void TstMemberRepository::updateMemberExpiry_renewsAndClearsMarks_data()
{
    // Renewal must end in active from each of these statuses, including inactive.
    QTest::addColumn<QString>("status");
    QTest::newRow("inactive") << "inactive";
    QTest::newRow("expired") << "expired";
    QTest::newRow("active") << "active";
}

void TstMemberRepository::updateMemberExpiry_renewsAndClearsMarks()
{
    QFETCH(QString, status);
    // Starts with both marks set, so that the zeros checked below prove they were cleared.
    const Member m = add(QStringLiteral("Renewed"), -25, status, true, true);
    Clock::advance(60 * 1000);
    m_repo.updateMemberExpiry(*m.id, QStringLiteral("2025-04-05"));

    const Member read = *m_repo.getMemberById(*m.id);
    QCOMPARE(read.status, QStringLiteral("active"));
    QCOMPARE(read.expiresOn, QStringLiteral("2025-04-05"));
    QCOMPARE(read.alertDismissed, 0);
    QCOMPARE(read.reminderSent, 0);
    QCOMPARE(read.updatedAt, QStringLiteral("2025-03-05 10:01:00"));
    QCOMPARE(read.fullName, m.fullName);
}

void TstMemberRepository::adjustMemberExpiry_setsStatusAndWritesAudit_data()
{
    QTest::addColumn<QString>("newExpiry");
    QTest::addColumn<QString>("status");
    QTest::newRow("yesterday") << "2025-03-04"
                               << "expired";
    QTest::newRow("long ago") << "2024-12-01"
                              << "expired";
    QTest::newRow("today") << "2025-03-05"
                           << "active";
    QTest::newRow("tomorrow") << "2025-03-06"
                              << "active";
    // Text that is not a date is stored as given, and the status becomes active.
    QTest::newRow("unreadable") << "soon"
                                << "active";
}

void TstMemberRepository::adjustMemberExpiry_setsStatusAndWritesAudit()
{
    QFETCH(QString, newExpiry);
    QFETCH(QString, status);
    const Member m = add(QStringLiteral("Adjusted"), 5, QStringLiteral("active"), true, true);
    Clock::advance(2 * 60 * 1000);
    // The caller passes the old expiry along, here 2025-03-10, five days after today. It is quoted
    // in the note of the audit payment.
    m_repo.adjustMemberExpiry(*m.id, newExpiry, m.expiresOn, QStringLiteral("Was ill for a week"));

    const Member read = *m_repo.getMemberById(*m.id);
    QCOMPARE(read.expiresOn, newExpiry);
    QCOMPARE(read.status, status);
    QCOMPARE(read.alertDismissed, 0);
    QCOMPARE(read.reminderSent, 0);
    QCOMPARE(read.updatedAt, QStringLiteral("2025-03-05 10:02:00"));

    // The adjustment is recorded as a payment of zero for zero months, so it appears in the
    // member's payments without adding money or time.
    const Rows payments = readMaps(db().exec(QStringLiteral("SELECT * FROM payments WHERE member_id = ?"), {*m.id}));
    QCOMPARE(payments.size(), 1);
    const Row &p = payments.first();
    QCOMPARE(p.value(QStringLiteral("payment_type")).toString(), QStringLiteral("adjustment"));
    QCOMPARE(p.value(QStringLiteral("amount")).toDouble(), 0.0);
    QCOMPARE(p.value(QStringLiteral("payment_method")).toString(), QStringLiteral("cash"));
    QCOMPARE(p.value(QStringLiteral("payment_date")).toString(), QStringLiteral("2025-03-05"));
    QCOMPARE(p.value(QStringLiteral("months_paid")).toInt(), 0);
    QCOMPARE(p.value(QStringLiteral("receipt_sent")).toInt(), 0);
    QCOMPARE(p.value(QStringLiteral("created_at")).toString(), QStringLiteral("2025-03-05 10:02:00"));
    QCOMPARE(p.value(QStringLiteral("notes")).toString(), QStringLiteral("⚙️ Expiry adjusted: 2025-03-10 → ") +
                                                              newExpiry +
                                                              QStringLiteral(". Reason: Was ill for a week"));
}

void TstMemberRepository::adjustMemberExpiry_failedAuditLeavesMemberUnchanged()
{
    const Member m = add(QStringLiteral("Safe"), 5, QStringLiteral("active"), true, true);
    // Makes the audit insert fail. In SQLite, ABORT undoes only the failing statement and leaves
    // an open transaction open, so the repository itself has to roll back the change to the
    // member.
    db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_payment BEFORE INSERT ON payments "
                             "BEGIN SELECT RAISE(ABORT, 'payments are read-only'); END"));

    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_repo.adjustMemberExpiry(*m.id, QStringLiteral("2025-03-01"), m.expiresOn,
                                                                      QStringLiteral("typo")));
    // Compares the whole member, so status, expiry, both marks and updatedAt must all be as they
    // were.
    QCOMPARE(m_repo.getMemberById(*m.id), std::optional<Member>(m));

    // The connection is usable afterwards, outside any transaction.
    db().exec(QStringLiteral("DROP TRIGGER refuse_payment"));
    m_repo.adjustMemberExpiry(*m.id, QStringLiteral("2025-03-01"), m.expiresOn, QStringLiteral("typo"));
    QCOMPARE(m_repo.getMemberById(*m.id)->status, QStringLiteral("expired"));
}

void TstMemberRepository::updateStatuses_completesAfterSweep()
{
    const Member lapsed = add(QStringLiteral("Lapsed"), -1);
    int done = 0;
    QStringList errors;
    m_repo.updateStatuses([&done] { ++done; }, [&errors](const QString &error) { errors.append(error); });
    // Runs the event loop until the callback has been called or the wait times out. The callbacks
    // hold references to done and errors, so the sweep has to finish before this function returns.
    QTRY_COMPARE(done, 1);
    QCOMPARE(errors, QStringList{});
    QCOMPARE(m_repo.getMemberById(*lapsed.id)->status, QStringLiteral("expired"));
}

void TstMemberRepository::registerMember_booksMoneyTodayMembershipFromStart_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<double>("joining");
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<int>("payments");

    QTest::newRow("start today, cash") << "2025-03-05" << 1000.0 << PaymentMethod::Cash << 2;
    QTest::newRow("start in the past, EasyPaisa") << "2025-01-10" << 1000.0 << PaymentMethod::EasyPaisa << 2;
    QTest::newRow("start next month, JazzCash") << "2025-04-01" << 500.0 << PaymentMethod::JazzCash << 2;
    // A joining fee of zero writes no payment at all, which leaves only the monthly one.
    QTest::newRow("no joining fee: monthly only") << "2024-12-31" << 0.0 << PaymentMethod::Cash << 1;
}

void TstMemberRepository::registerMember_booksMoneyTodayMembershipFromStart()
{
    QFETCH(QString, start);
    QFETCH(double, joining);
    QFETCH(PaymentMethod, method);
    QFETCH(int, payments);

    Member draft = newMember(QStringLiteral("Nadia"));
    draft.joiningFee = joining;
    draft.joinDate = start;
    // The caller works out the expiry and the repository stores it unchanged; for a start on
    // 2025-01-10 that is 2025-04-10.
    draft.expiresOn = DateHelper::addMonths(start, 3);
    const Member stored = m_repo.registerMember(draft, method, 3);
    QVERIFY(stored.id);
    QCOMPARE(stored.joinDate, start);
    QCOMPARE(stored.expiresOn, DateHelper::addMonths(start, 3));

    const Rows rows =
        readMaps(db().exec(QStringLiteral("SELECT * FROM payments WHERE member_id = ? ORDER BY id"), {*stored.id}));
    QCOMPARE(rows.size(), payments);
    for (const Row &row : rows) {
        // The money is dated the day it was taken, whatever the start date.
        QCOMPARE(row.value(QStringLiteral("payment_date")).toString(), QStringLiteral("2025-03-05"));
        QCOMPARE(row.value(QStringLiteral("payment_method")).toString(), paymentMethodText(method));
    }
    // The joining fee is booked first, so the monthly payment has the highest id. With a single
    // payment, first and last are the same row. The size check above returns on failure, so rows
    // is not empty here.
    const Row &monthly = rows.last();
    QCOMPARE(monthly.value(QStringLiteral("payment_type")).toString(), QStringLiteral("monthly"));
    // The amount is the member's monthlyFee taken once, while the three months appear only in
    // months_paid.
    QCOMPARE(monthly.value(QStringLiteral("amount")).toDouble(), 2500.0);
    QCOMPARE(monthly.value(QStringLiteral("months_paid")).toInt(), 3);
    if (payments == 2) {
        QCOMPARE(rows.first().value(QStringLiteral("payment_type")).toString(), QStringLiteral("joining"));
        QCOMPARE(rows.first().value(QStringLiteral("amount")).toDouble(), joining);
    }
}

void TstMemberRepository::registerMember_failedPaymentLeavesNoMember()
{
    // Refuses only the monthly payment. The joining fee of 1000 is booked before it, so the
    // failure comes after other rows have been written, and both the member and that first payment
    // must be rolled back.
    db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_monthly BEFORE INSERT ON payments "
                             "WHEN NEW.payment_type = 'monthly' BEGIN SELECT RAISE(ABORT, 'no'); END"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             m_repo.registerMember(newMember(QStringLiteral("Nadia")), PaymentMethod::Cash, 1));
    QCOMPARE(m_repo.getAllMembers().size(), 0);
    QCOMPARE(readMaps(db().exec(QStringLiteral("SELECT * FROM payments"))).size(), 0);
}

// Provides a main() with a core application and no GUI, which is enough for the event loop that
// updateStatuses needs. The moc file is included below because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TstMemberRepository)
#include "tst_member_repository.moc"
