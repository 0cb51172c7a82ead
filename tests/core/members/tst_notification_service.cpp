/*
 * Tests the sweep of NotificationService, which moves members to expired or inactive and hands
 * over expiry, inactivity and motivation alerts. The tests seed members and settings, run
 * checkAndNotifyAll() and compare the reported count, the alerts caught by an observer, the stored
 * statuses and the markers in the settings table. A marker holds the day of a member's last
 * handover of one kind and keeps the next from coming too soon. Without a pause the sweep ends
 * within the call; with one, the handovers continue on the event loop.
 */
#include <memory>
#include <optional>

#include <QDate>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include "database/database_helper.h"
#include "database/settings.h"
#include "database/sql.h"
#include "members/notification_service.h"
#include "support/seed.h"
#include "support/test_env.h"

using Alert = NotificationService::Alert;
using namespace std::chrono_literals;

namespace {

const QDate kToday(2025, 3, 5); // TestEnv's pinned day
// Stands for a setting without a row. An empty string cannot serve for this, as it is a stored
// value with test rows of its own.
const QString kAbsent = QStringLiteral("<absent>");

// Expiry dates and markers are stored in this form, so the tests compare them as text.
QString iso(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Both fields start empty and are filled by the callbacks: count when the sweep is done, error
// when it fails. A test can therefore tell a count of 0 from no count.
struct SweepResult
{
    std::optional<int> count;
    std::optional<QString> error;
};

} // namespace

// Each data row gets its own init() and cleanup(), so statuses and markers do not carry over
// between rows. Within one test they do, which the tests with several sweeps build on.
class TestNotificationService final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void expiryAlerts_data();
    void expiryAlerts();
    void expiryTodayThenNextDay();
    void gracePeriod_data();
    void gracePeriod();
    void markerBlocksSecondHandoverSameDay_data();
    void markerBlocksSecondHandoverSameDay();
    void motivationLimitOfFivePerRun();
    void markersCountForManyCandidates();
    void motivationInterval_data();
    void motivationInterval();
    void countsEveryKindAndSecondRunReturnsZero();
    void renewedMemberWaitsForNewExpiryWindow();
    void pausedSweepRunsOnEventLoop();
    void databaseErrorReachesOnFailed_data();
    void databaseErrorReachesOnFailed();
    void failureMidRunKeepsAppliedStatements();
    void failureWithoutCallbackIsLogged();

private:
    // updatedAt matters for inactive members: motivation reminders go to the most recently changed
    // first.
    qint64 addMember(const QString &name, int rollNo, const QString &expiry, const QString &status = "active",
                     const QString &updatedAt = "2025-01-01 09:00:00");
    SweepResult runSweep();
    int sweep();
    QString status(qint64 id);
    std::optional<QString> setting(const QString &key);
    void putSetting(const QString &key, const QString &value); // kAbsent removes it
    QList<Alert> alertsOf(Alert::Kind kind) const;

    std::unique_ptr<TestEnv> m_env;
    QList<Alert> m_alerts;
};

void TestNotificationService::init()
{
    m_env = std::make_unique<TestEnv>();
    m_alerts.clear();
    // The list is filled in handover order, and the shared service keeps the lambda until
    // cleanup() replaces it.
    NotificationService::instance().setAlertObserver([this](const Alert &alert) { m_alerts.append(alert); });
}

void TestNotificationService::cleanup()
{
    NotificationService::instance().setAlertObserver({});
    m_env.reset();
}

// Joining and creation dates lie well before the pinned day and are the same for everyone, so the
// tests differ just in the values passed in.
qint64 TestNotificationService::addMember(const QString &name, int rollNo, const QString &expiry, const QString &status,
                                          const QString &updatedAt)
{
    return Seed::member()
        .named(name)
        .roll(rollNo)
        .joined(QStringLiteral("2024-01-01"))
        .expires(expiry)
        .status(status)
        .created(QStringLiteral("2024-01-01 09:00:00"))
        .updated(updatedAt)
        .addId();
}

// The callbacks refer to a local, so the run has to end before this returns. That holds without a
// pause, and also in pausedSweepRunsOnEventLoop(), where this run finds nobody left to hand over.
SweepResult TestNotificationService::runSweep()
{
    SweepResult result;
    NotificationService::instance().checkAndNotifyAll([&result](int count) { result.count = count; },
                                                      [&result](const QString &error) { result.error = error; });
    return result;
}

// A failed run gives -1, which no test expects as a count, and the warning puts the cause into the
// test log.
int TestNotificationService::sweep()
{
    const SweepResult result = runSweep();
    if (result.error)
        qWarning("sweep failed: %s", qPrintable(*result.error));
    return result.count.value_or(-1);
}

// Reads the table directly, so the result does not depend on the repository. An unknown id gives
// an empty string, which equals none of the statuses.
QString TestNotificationService::status(qint64 id)
{
    const Rows rows =
        readMaps(DatabaseHelper::instance().exec(QStringLiteral("SELECT * FROM members WHERE id = ?"), {id}));
    return rows.isEmpty() ? QString() : rows.first().value("status").toString();
}

// No value means that the key has no row; this is how the tests check that no marker was written.
std::optional<QString> TestNotificationService::setting(const QString &key)
{
    return Settings::get(key);
}

void TestNotificationService::putSetting(const QString &key, const QString &value)
{
    // A missing row and an empty value are separate cases in gracePeriod_data(), so kAbsent
    // deletes the row instead of storing a text.
    if (value == kAbsent)
        DatabaseHelper::instance().exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {key});
    else
        Settings::set(key, value);
}

// Keeps the order of handover, which the motivation tests compare.
QList<Alert> TestNotificationService::alertsOf(Alert::Kind kind) const
{
    QList<Alert> result;
    for (const Alert &alert : m_alerts) {
        if (alert.kind == kind)
            result.append(alert);
    }
    return result;
}

// The alert window reaches seven days ahead, with the seventh included and the eighth not. The
// days column is compared only in rows where an alert is handed over.
void TestNotificationService::expiryAlerts_data()
{
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<bool>("handed");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("statusAfter");

    QTest::newRow("today") << iso(kToday) << true << 0 << "active";
    // One sweep does both: it hands over the alert with -1 days left and sets the status to
    // expired.
    QTest::newRow("yesterday, still active") << iso(kToday.addDays(-1)) << true << -1 << "expired";
    QTest::newRow("in 7 days") << iso(kToday.addDays(7)) << true << 7 << "active";
    QTest::newRow("in 8 days") << iso(kToday.addDays(8)) << false << 0 << "active";
    // 30 February does not exist, so there are no days to count: no alert goes out, yet the member
    // does not stay active.
    QTest::newRow("unreadable date") << "2025-02-30" << false << 0 << "expired";
}

void TestNotificationService::expiryAlerts()
{
    QFETCH(QString, expiry);
    QFETCH(bool, handed);
    QFETCH(int, days);
    QFETCH(QString, statusAfter);

    const qint64 id = addMember("Ali Khan", 7, expiry);
    // The member is the only one in the database, so the count is that of this one alert.
    QCOMPARE(sweep(), handed ? 1 : 0);

    const QList<Alert> alerts = alertsOf(Alert::Kind::Expiry);
    QCOMPARE(alerts.size(), handed ? 1 : 0);
    // The key is the prefix followed by the member's id. It is written along with a handover and
    // must be missing where none took place.
    const std::optional<QString> marker = setting("notified_expiry_" + QString::number(id));
    if (handed) {
        QCOMPARE(alerts.first().daysLeft, days);
        QCOMPARE(alerts.first().fullName, QStringLiteral("Ali Khan"));
        // Roll number 7 is shown padded to four digits.
        QCOMPARE(alerts.first().rollLabel, QStringLiteral("#0007"));
        QCOMPARE(marker, std::optional<QString>("2025-03-05"));
    } else {
        QCOMPARE(marker, std::nullopt);
    }
    QCOMPARE(status(id), statusAfter);
}

void TestNotificationService::expiryTodayThenNextDay()
{
    const qint64 id = addMember("Sara", 12, iso(kToday));

    QCOMPARE(sweep(), 1);
    QCOMPARE(alertsOf(Alert::Kind::Expiry).last().daysLeft, 0);
    QCOMPARE(status(id), QStringLiteral("active"));

    // The marker from the first sweep says 5 Mar, so on 6 Mar it no longer blocks. The member is
    // now one day past the expiry and gets a second alert.
    TestEnv::setToday(kToday.addDays(1));
    m_alerts.clear();
    QCOMPARE(sweep(), 1);
    QCOMPARE(alertsOf(Alert::Kind::Expiry).size(), 1);
    QCOMPARE(alertsOf(Alert::Kind::Expiry).first().daysLeft, -1);
    QCOMPARE(status(id), QStringLiteral("expired"));
    QCOMPARE(setting("notified_expiry_" + QString::number(id)), std::optional<QString>("2025-03-06"));
    const Rows rows =
        readMaps(DatabaseHelper::instance().exec(QStringLiteral("SELECT * FROM members WHERE id = ?"), {id}));
    // The change to expired is stamped with the test clock, already moved to 6 Mar, and not with
    // the real time.
    QCOMPARE(rows.first().value("updated_at").toString(), QStringLiteral("2025-03-06 10:00:00"));

    // Expired members get no more expiry alerts.
    QCOMPARE(sweep(), 0);
}

// A member turns inactive once the days since the expiry reach the threshold: 20 back with a
// threshold of 20 does, 19 back does not. effectiveThreshold is the number the alert's reason has
// to name, and it is 20 wherever the setting is absent or unusable.
void TestNotificationService::gracePeriod_data()
{
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QString>("startStatus");
    QTest::addColumn<bool>("deactivated");
    QTest::addColumn<int>("effectiveThreshold");

    // An active member may go to inactive directly, without having been expired in an earlier
    // sweep.
    QTest::newRow("default, 20 back, active") << kAbsent << 20 << "active" << true << 20;
    QTest::newRow("default, 20 back, expired") << kAbsent << 20 << "expired" << true << 20;
    QTest::newRow("default, 19 back") << kAbsent << 19 << "expired" << false << 20;
    QTest::newRow("20, 20 back") << "20" << 20 << "expired" << true << 20;
    QTest::newRow("20, 19 back") << "20" << 19 << "expired" << false << 20;
    QTest::newRow("not a number, 20 back") << "abc" << 20 << "expired" << true << 20;
    QTest::newRow("not a number, 19 back") << "abc" << 19 << "expired" << false << 20;
    // The fraction is not cut down to 2, since 19 days would then be far past the threshold and
    // the member inactive.
    QTest::newRow("fraction, 19 back") << "2.5" << 19 << "expired" << false << 20;
    QTest::newRow("empty, 20 back") << "" << 20 << "expired" << true << 20;
    QTest::newRow("10, 10 back") << "10" << 10 << "expired" << true << 10;
    QTest::newRow("10, 9 back") << "10" << 9 << "expired" << false << 10;
    // A negative grace period would make every member inactive at once.
    QTest::newRow("-3650, 19 back") << "-3650" << 19 << "expired" << false << 20;
    // Only the deactivation is held back: being one day overdue, the active member still becomes
    // expired.
    QTest::newRow("-3650, 1 back") << "-3650" << 1 << "active" << false << 20;
    QTest::newRow("-1, 20 back") << "-1" << 20 << "expired" << true << 20;
    // Zero is a valid threshold, unlike the negative values, and makes the member inactive on the
    // very day of expiry.
    QTest::newRow("0, 0 back") << "0" << 0 << "active" << true << 0;
}

void TestNotificationService::gracePeriod()
{
    QFETCH(QString, threshold);
    QFETCH(int, daysBack);
    QFETCH(QString, startStatus);
    QFETCH(bool, deactivated);
    QFETCH(int, effectiveThreshold);

    // Has to be stored before the sweep, which reads the threshold from the settings.
    putSetting("deactivate_threshold_days", threshold);
    const qint64 id = addMember("Bilal", 3, iso(kToday.addDays(-daysBack)), startStatus);
    sweep();

    const QList<Alert> inactive = alertsOf(Alert::Kind::MemberInactive);
    if (!deactivated) {
        // Without deactivation an overdue member ends as expired, whichever status the row began
        // with.
        QCOMPARE(status(id), daysBack > 0 ? QStringLiteral("expired") : QStringLiteral("active"));
        QVERIFY(inactive.isEmpty());
        QCOMPARE(setting("notified_deactivate_" + QString::number(id)), std::nullopt);
        return;
    }
    QCOMPARE(status(id), QStringLiteral("inactive"));
    QCOMPARE(inactive.size(), 1);
    QCOMPARE(inactive.first().reason, QStringLiteral("Grace period of %1 days expired").arg(effectiveThreshold));
    QCOMPARE(inactive.first().rollLabel, QStringLiteral("#0003"));
    QCOMPARE(setting("notified_deactivate_" + QString::number(id)), std::optional<QString>("2025-03-05"));
    // Newly inactive: the same run also sends the first motivation reminder.
    QCOMPARE(alertsOf(Alert::Kind::Motivation).size(), 1);
    // The deactivation and the reminder are all there is: a member who turns inactive gets no
    // expiry alert in the same run, not even when coming from active.
    QCOMPARE(m_alerts.size(), 2);
}

// An offset of -25 is past the default grace period of 20 days, so those rows lead to
// deactivation. The offset of 3 falls into the expiry window.
void TestNotificationService::markerBlocksSecondHandoverSameDay_data()
{
    QTest::addColumn<int>("expiryOffset");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("handed");

    const int expiry = int(Alert::Kind::Expiry);
    const int inactive = int(Alert::Kind::MemberInactive);
    const QString yesterday = iso(kToday.addDays(-1));
    QTest::newRow("expiry, no marker") << 3 << "notified_expiry_" << expiry << kAbsent << true;
    QTest::newRow("expiry, marked today") << 3 << "notified_expiry_" << expiry << iso(kToday) << false;
    QTest::newRow("expiry, marked yesterday") << 3 << "notified_expiry_" << expiry << yesterday << true;
    QTest::newRow("deactivate, marked today") << -25 << "notified_deactivate_" << inactive << iso(kToday) << false;
    QTest::newRow("deactivate, marked yesterday") << -25 << "notified_deactivate_" << inactive << yesterday << true;
}

void TestNotificationService::markerBlocksSecondHandoverSameDay()
{
    QFETCH(int, expiryOffset);
    QFETCH(QString, prefix);
    QFETCH(int, kind);
    QFETCH(QString, marker);
    QFETCH(bool, handed);

    const qint64 id = addMember("Hina", 4, iso(kToday.addDays(expiryOffset)));
    // Planted by hand, as if an earlier run had handed the alert over on that day.
    putSetting(prefix + QString::number(id), marker);
    sweep();

    QCOMPARE(alertsOf(Alert::Kind(kind)).size(), handed ? 1 : 0);
    // Holds for every row: the marker either said today from the start or is written by this
    // sweep, replacing yesterday's.
    QCOMPARE(setting(prefix + QString::number(id)), std::optional<QString>(iso(kToday)));
    if (expiryOffset < 0) // the status moves whether or not the alert is handed over
        QCOMPARE(status(id), QStringLiteral("inactive"));
}

void TestNotificationService::motivationLimitOfFivePerRun()
{
    QStringList newestFirst;
    for (int i = 1; i <= 7; ++i) {
        const QString name = QStringLiteral("Member %1").arg(i);
        // The loop number becomes the day of the last change, so Member 7 is the newest with
        // 2025-01-07. The pattern has room for one digit, which limits the loop to 9.
        addMember(name, i, "2024-06-01", "inactive", QStringLiteral("2025-01-0%1 09:00:00").arg(i));
        newestFirst.prepend(name);
    }

    // The run stops at five, Member 7 down to Member 3, and marks them for today.
    QCOMPARE(sweep(), 5);
    QStringList handed;
    for (const Alert &alert : alertsOf(Alert::Kind::Motivation))
        handed.append(alert.fullName);
    QCOMPARE(handed, newestFirst.mid(0, 5));

    m_alerts.clear();
    // The five marked members are passed over and do not use up the limit, so Members 2 and 1 get
    // their turn.
    QCOMPARE(sweep(), 2);
    handed.clear();
    for (const Alert &alert : alertsOf(Alert::Kind::Motivation))
        handed.append(alert.fullName);
    QCOMPARE(handed, newestFirst.mid(5));

    // All seven are marked by now.
    QCOMPARE(sweep(), 0);
}

void TestNotificationService::markersCountForManyCandidates()
{
    // More candidates than one read of markers takes: those marked today stay
    // quiet wherever they fall, the few unmarked are still handed over.
    constexpr int kExpiring = 1'100;
    constexpr int kInactive = 1'300;
    const QString today = iso(kToday);
    QStringList unmarkedExpiring;
    QStringList unmarkedInactive;
    // One transaction around all 2,400 members and their markers, since a commit for each insert
    // would make the setup much slower.
    DatabaseHelper::instance().transaction([&] {
        for (int i = 0; i < kExpiring; ++i) {
            const QString name = QStringLiteral("Expiring %1").arg(i);
            const qint64 id = addMember(name, i + 1, iso(kToday.addDays(2)));
            // The first, one from the middle and the last are left unmarked, so a marker lookup
            // that goes wrong at either end or in between shows up.
            if (i == 0 || i == 700 || i == kExpiring - 1)
                unmarkedExpiring.append(name);
            else
                Settings::notifiedExpiry.write(id, today);
        }
        // Newest first: the oldest three are the last the step reaches.
        const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
        // Members are one minute apart with i = 0 the oldest. The three without a marker are thus
        // reached after the 1,297 marked ones, and prepending lists them in handover order: Away
        // 2, Away 1, Away 0.
        for (int i = 0; i < kInactive; ++i) {
            const QString name = QStringLiteral("Away %1").arg(i);
            const qint64 id = addMember(name, kExpiring + i + 1, "2024-06-01", "inactive",
                                        base.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            if (i < 3)
                unmarkedInactive.prepend(name);
            else
                Settings::notifiedMotivation.write(id, today);
        }
    });

    // Three expiry alerts and three motivation reminders. Three is below the limit of five per
    // run, so the limit cannot hide a missing one.
    QCOMPARE(sweep(), 6);
    QStringList expiry;
    for (const Alert &alert : alertsOf(Alert::Kind::Expiry))
        expiry.append(alert.fullName);
    // These members share one expiry date, so their order is left open and both lists are sorted
    // before the comparison.
    expiry.sort();
    unmarkedExpiring.sort();
    QCOMPARE(expiry, unmarkedExpiring);
    QStringList motivation;
    for (const Alert &alert : alertsOf(Alert::Kind::Motivation))
        motivation.append(alert.fullName);
    // Compared unsorted, because here the order, newest change first, is part of the rule.
    QCOMPARE(motivation, unmarkedInactive);

    m_alerts.clear();
    QCOMPARE(sweep(), 0);
}

// A reminder is due when the marker is at least as many days old as the interval. An absent or
// unreadable interval counts as 3 days, so a marker from two days ago blocks and one from three
// days ago does not.
void TestNotificationService::motivationInterval_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("handed");

    const QString twoDaysAgo = iso(kToday.addDays(-2));
    const QString threeDaysAgo = iso(kToday.addDays(-3));
    QTest::newRow("no marker") << "3" << kAbsent << true;
    // An empty or unreadable marker counts like a missing one: the reminder goes out and a proper
    // date takes its place.
    QTest::newRow("empty marker") << "3"
                                  << "" << true;
    QTest::newRow("unreadable marker") << "3"
                                       << "junk" << true;
    QTest::newRow("2 of 3 days") << "3" << twoDaysAgo << false;
    QTest::newRow("3 of 3 days") << "3" << threeDaysAgo << true;
    // Tomorrow's date gives an age of -1 day, which is below the interval, so the member stays
    // quiet.
    QTest::newRow("marker in the future") << "3" << iso(kToday.addDays(1)) << false;
    QTest::newRow("interval absent, 2 days") << kAbsent << twoDaysAgo << false;
    QTest::newRow("interval absent, 3 days") << kAbsent << threeDaysAgo << true;
    QTest::newRow("interval unreadable, 2 days") << "abc" << twoDaysAgo << false;
    QTest::newRow("interval 5, 3 days") << "5" << threeDaysAgo << false;
    // With an interval of 0 an age of 0 days is enough, so the marker of the same day does not
    // block.
    QTest::newRow("interval 0, marked today") << "0" << iso(kToday) << true;
}

void TestNotificationService::motivationInterval()
{
    QFETCH(QString, interval);
    QFETCH(QString, marker);
    QFETCH(bool, handed);

    const qint64 id = addMember("Usman", 9, "2024-06-01", "inactive");
    putSetting("motivation_reminder_interval_days", interval);
    const QString key = "notified_motivation_" + QString::number(id);
    putSetting(key, marker);

    QCOMPARE(sweep(), handed ? 1 : 0);
    QCOMPARE(alertsOf(Alert::Kind::Motivation).size(), handed ? 1 : 0);
    // A handover moves the marker to today, and otherwise it must stay untouched. Rows without a
    // handover need a real marker in the table, as kAbsent would be compared here as plain text.
    if (handed)
        QCOMPARE(setting(key), std::optional<QString>(iso(kToday)));
    else
        QCOMPARE(setting(key), std::optional<QString>(marker));
}

void TestNotificationService::countsEveryKindAndSecondRunReturnsZero()
{
    addMember("Due today", 1, iso(kToday));
    addMember("Due in 2", 2, iso(kToday.addDays(2)));
    addMember("Due in 6", 3, iso(kToday.addDays(6)));
    // Thirty days back is past the default grace period. This member counts twice, once for the
    // deactivation and once for the motivation reminder of the same run.
    const qint64 lapsed = addMember("Lapsed", 4, iso(kToday.addDays(-30)), "expired");
    addMember("Away 1", 5, "2024-01-01", "inactive");
    addMember("Away 2", 6, "2024-02-01", "inactive");
    // Forty days ahead is outside the window, so this member must add nothing to the count.
    addMember("Far away", 7, iso(kToday.addDays(40)));

    // Three expiry alerts, one deactivation and three motivation reminders: Lapsed, Away 1 and
    // Away 2.
    QCOMPARE(sweep(), 3 + 1 + 3);
    QCOMPARE(alertsOf(Alert::Kind::Expiry).size(), 3);
    QCOMPARE(alertsOf(Alert::Kind::MemberInactive).size(), 1);
    QCOMPARE(alertsOf(Alert::Kind::Motivation).size(), 3);
    // Made inactive in this run, so the most recently changed.
    QCOMPARE(alertsOf(Alert::Kind::Motivation).first().fullName, QStringLiteral("Lapsed"));
    QCOMPARE(status(lapsed), QStringLiteral("inactive"));

    m_alerts.clear();
    // Today's markers now silence the members who were alerted, while the database itself is
    // otherwise as the first run left it.
    QCOMPARE(sweep(), 0);
    QVERIFY(m_alerts.isEmpty());
}

void TestNotificationService::renewedMemberWaitsForNewExpiryWindow()
{
    const qint64 id = addMember("Renewed", 8, iso(kToday));
    QCOMPARE(sweep(), 1);

    // A renewal as the collect-fee sheet writes it; the old marker stays.
    const QDate newExpiry = kToday.addMonths(1);
    // The new expiry is 5 Apr. The marker of 5 Mar is kept to show that an old one does not get in
    // the way of the next window.
    DatabaseHelper::instance().exec(Sql::update(
        "members",
        {{"expiry_date", iso(newExpiry)}, {"status", "active"}, {"notification_dismissed", 0}, {"fee_reminded", 0}},
        "id = ?", {id}));
    m_alerts.clear();
    QCOMPARE(sweep(), 0);

    // 28 Mar, eight days before the new expiry and so one day too early.
    TestEnv::setToday(newExpiry.addDays(-8));
    QCOMPARE(sweep(), 0);

    // 29 Mar is the first day of the window. The marker left from 5 Mar is not today's, so the
    // alert goes out.
    TestEnv::setToday(newExpiry.addDays(-7));
    QCOMPARE(sweep(), 1);
    QCOMPARE(alertsOf(Alert::Kind::Expiry).first().daysLeft, 7);
    QCOMPARE(status(id), QStringLiteral("active"));
}

void TestNotificationService::pausedSweepRunsOnEventLoop()
{
    // With a pause the handovers are spread out: one is made within the call, the rest later from
    // the event loop.
    NotificationService::instance().setPause(20ms);
    const qint64 overdue = addMember("Overdue", 1, iso(kToday.addDays(-1)));
    const qint64 soon = addMember("Soon", 3, iso(kToday.addDays(3)));
    // Added last and with the middle expiry date, so that the handover order checked below cannot
    // be the order of insertion.
    addMember("Today", 2, iso(kToday));

    std::optional<int> applied;
    std::optional<int> count;
    bool loopTurned = false;
    bool loopTurnedBeforeDone = false;
    // Three callbacks in play: the last reports the number of alerts once the database work is
    // applied, the first the count after the final handover, and the empty one in between would
    // take a failure.
    NotificationService::instance().checkAndNotifyAll(
        [&](int n) {
            count = n;
            loopTurnedBeforeDone = loopTurned;
        },
        {}, [&](int n) { applied = n; });
    // The timer can fire only when control is back in the event loop. If the flag is set by the
    // time the count arrives, the sweep did not block the loop until its end.
    QTimer::singleShot(0, this, [&] { loopTurned = true; });

    // Returned during the first pause: every status and marker is written
    // already, one handover made, the others follow on the event loop.
    QCOMPARE(applied, std::optional<int>(3));
    // No count yet, as two handovers are still to come.
    QVERIFY(!count);
    QCOMPARE(m_alerts.size(), 1);
    QCOMPARE(status(overdue), QStringLiteral("expired"));
    QCOMPARE(setting("notified_expiry_" + QString::number(soon)), std::optional<QString>(iso(kToday)));

    // A run overlapping the pauses hands nobody over a second time.
    QCOMPARE(sweep(), 0);

    // Keeps the event loop running while it waits, which is what lets the remaining handovers
    // happen.
    QTRY_VERIFY(count.has_value());
    QCOMPARE(*count, 3);
    QVERIFY(loopTurnedBeforeDone);
    // Still three in all: the overlapping run added none, since the markers were written before
    // the first pause.
    QCOMPARE(m_alerts.size(), 3);
    // Handed over by expiry date: 4 Mar, then 5 Mar, then 8 Mar.
    QCOMPARE(m_alerts.at(0).fullName, QStringLiteral("Overdue"));
    QCOMPARE(m_alerts.at(2).fullName, QStringLiteral("Soon"));
}

void TestNotificationService::databaseErrorReachesOnFailed_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QString>("table");

    QTest::newRow("members, no pause") << 0 << "members";
    // With the settings gone the members can still be read, so this row covers a failure in the
    // other table the sweep depends on.
    QTest::newRow("settings, no pause") << 0 << "settings";
    QTest::newRow("members, paused") << 20 << "members";
}

void TestNotificationService::databaseErrorReachesOnFailed()
{
    QFETCH(int, pauseMs);
    QFETCH(QString, table);

    NotificationService::instance().setPause(std::chrono::milliseconds(pauseMs));
    // Two days ahead, so a sweep that worked would hand over an alert; the empty list below is
    // then down to the failure.
    addMember("Gone", 1, iso(kToday.addDays(2)));
    DatabaseHelper::instance().exec("DROP TABLE " + table);

    bool done = false;
    std::optional<QString> error;
    NotificationService::instance().checkAndNotifyAll([&](int) { done = true; }, [&](const QString &e) { error = e; });
    // Passes at once if the error is already there and otherwise lets the event loop run, so the
    // rows with and without a pause share this check.
    QTRY_VERIFY(error.has_value());
    QVERIFY2(error->contains("no such table"), qPrintable(*error));
    // Exactly one outcome is reported: after a failure the done callback must stay silent.
    QVERIFY(!done);
    QVERIFY(m_alerts.isEmpty());
}

void TestNotificationService::failureMidRunKeepsAppliedStatements()
{
    // Deactivation commits, then the expiry step fails: the statuses of the
    // first step stay, no marker of the failed step is left behind, and
    // nobody is handed over.
    const qint64 lapsed = addMember("Lapsed", 1, iso(kToday.addDays(-30)), "expired");
    const qint64 soon = addMember("Soon", 2, iso(kToday.addDays(2)));
    // Refuses only inserts whose key starts with notified_expiry_. The key notified_deactivate_
    // still gets in, so the sweep fails in its second step and not in the first.
    DatabaseHelper::instance().exec(
        "CREATE TRIGGER no_expiry_markers BEFORE INSERT ON settings WHEN NEW.key LIKE 'notified_expiry_%' "
        "BEGIN SELECT RAISE(ABORT, 'markers refused'); END");

    const SweepResult result = runSweep();
    QVERIFY(result.error.has_value());
    QVERIFY2(result.error->contains("markers refused"), qPrintable(*result.error));
    QVERIFY(!result.count);
    // Alerts wait until the database work is through, so even the deactivation already stored is
    // not handed over.
    QVERIFY(m_alerts.isEmpty());
    QCOMPARE(status(lapsed), QStringLiteral("inactive"));
    QCOMPARE(setting("notified_deactivate_" + QString::number(lapsed)), std::optional<QString>(iso(kToday)));
    QCOMPARE(setting("notified_expiry_" + QString::number(soon)), std::nullopt);
    // The expiry is still two days ahead, so the member keeps this status with or without the
    // failed step.
    QCOMPARE(status(soon), QStringLiteral("active"));
}

void TestNotificationService::failureWithoutCallbackIsLogged()
{
    DatabaseHelper::instance().exec("DROP TABLE members");
    // Has to be announced before the sweep. Qt Test fails the test if the message does not appear,
    // so this line is the actual check that the error was logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Status sweep failed: .*no such table"));
    bool done = false;
    // Called without a failure callback: the error has to end up in the log and must not be
    // reported as done.
    NotificationService::instance().checkAndNotifyAll([&](int) { done = true; });
    QVERIFY(!done);
}

// The QCoreApplication made here supplies the event loop that the paused sweeps run on.
QTEST_GUILESS_MAIN(TestNotificationService)
#include "tst_notification_service.moc"
