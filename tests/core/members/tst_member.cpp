/*
 * Qt Test suite that checks how a Member is read from and written to a column map, copied with
 * changes, and turned into day counts, standings and display texts. A function ending in _data
 * fills a table, and the test of the same name runs once per row, fetching its columns by name. Qt
 * Test calls the _data function first, then init and cleanup around each run, so table code has no
 * TestEnv alive while test bodies do. Tests that depend on the date use the day TestEnv provides
 * or move it with setToday. Two tests also change the process time zone and must put it back
 * before they check anything.
 */
#include <ctime>
#include <memory>

#include <QTest>

#include "members/member.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/formatters.h"

// Lets MemberStanding be stored in a QVariant, which is how test tables carry their cells; the
// standing table below has a column of this type.
Q_DECLARE_METATYPE(MemberStanding)

class TstMember final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, not just once per test function, so a row starts with a newly
    // built TestEnv.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void fromMap_appliesDefaults_data();
    void fromMap_appliesDefaults();
    void fromMap_readsIntegerMoneyAsReal();
    void toMap_roundTripsAndWritesNulls();
    void toMap_leavesOutMissingId();
    void toString_namesIdRollNameStatus_data();
    void toString_namesIdRollNameStatus();

    void copyWith_keepsExpiryStatusAndMarks();
    void copyWith_setsAndClearsOptionalTexts();

    void daysLeft_classifiesExpiry_data();
    void daysLeft_classifiesExpiry();
    void daysLeft_countsCalendarDaysOverDaylightSaving();
    void daysLeft_plainDateAgreesWithGeneralReader_data();
    void daysLeft_plainDateAgreesWithGeneralReader();
    void daysLeft_countsCalendarDaysWhenMidnightIsSkipped();
    void standing_statusThenDaysLeft_data();
    void standing_statusThenDaysLeft();
    void expiryPhrase_neverANegativeCount_data();
    void expiryPhrase_neverANegativeCount();
    void statusPredicates_data();
    void statusPredicates();
    void statusText_convertsBothWays_data();
    void statusText_convertsBothWays();
    void statusText_unknownKeptThroughRecord();
    void rollNoDisplay_isBareNumber_data();
    void rollNoDisplay_isBareNumber();
    void rollLabel_isPaddedToFourDigits_data();
    void rollLabel_isPaddedToFourDigits();

private:
    // Owned from init to cleanup. No test reads it directly; it has to exist while the test runs,
    // and setToday is reached through the class.
    std::unique_ptr<TestEnv> m_env;
};

namespace {

// A member with all 19 mapped fields filled, using values that differ from the defaults fromMap
// falls back to: roll 7 rather than 0, status "expired" rather than "active", both marks 1 rather
// than 0. A field lost on the way through a map therefore shows up as a difference. Keep that
// property when adding a field.
Member sampleMember()
{
    Member m;
    m.id = 12;
    m.uuid = QStringLiteral("0b6f3c1e-8d5a-4f2b-9c7e-1a2b3c4d5e6f");
    m.rollNo = 7;
    m.fullName = QStringLiteral("Ayesha Khan");
    m.phone = QStringLiteral("03001234567");
    m.cnic = QStringLiteral("35202-1234567-1");
    m.emergencyContact = QStringLiteral("03007654321");
    m.photoPath = QStringLiteral("/photos/ayesha.jpg");
    m.plan = QStringLiteral("Basic Monthly");
    m.joiningFee = 1000.0;
    // The half is deliberate test data: a conversion through an integer would lose it, and 2500.5
    // has an exact binary form, so the comparison needs no tolerance.
    m.monthlyFee = 2500.5;
    m.joinDate = QStringLiteral("2025-01-10");
    m.expiresOn = QStringLiteral("2025-03-10");
    m.status = QStringLiteral("expired");
    m.alertDismissed = 1;
    m.reminderSent = 1;
    m.notes = QStringLiteral("Prefers mornings");
    m.createdAt = QStringLiteral("2025-01-10 09:00:00");
    m.updatedAt = QStringLiteral("2025-02-01 18:30:00");
    return m;
}

// The nine columns for which these tests expect no default. The ten names listed in
// fromMap_appliesDefaults are the remaining ones, which together make the 19 keys toMap writes for
// a stored member.
QVariantMap requiredColumns()
{
    return {
        {QStringLiteral("uuid"), QStringLiteral("u-1")},
        {QStringLiteral("full_name"), QStringLiteral("Bilal")},
        {QStringLiteral("phone"), QStringLiteral("03111111111")},
        {QStringLiteral("plan"), QStringLiteral("Quarterly Plan")},
        {QStringLiteral("monthly_fee"), 6500.0},
        {QStringLiteral("join_date"), QStringLiteral("2025-01-01")},
        {QStringLiteral("expiry_date"), QStringLiteral("2025-04-01")},
        {QStringLiteral("created_at"), QStringLiteral("2025-01-01 10:00:00")},
        {QStringLiteral("updated_at"), QStringLiteral("2025-01-01 10:00:00")},
    };
}

// Sets the expiry text only and does not check it, so malformed dates reach daysLeft as written.
Member expiringOn(const QString &expiry)
{
    Member m;
    m.expiresOn = expiry;
    return m;
}

} // namespace

void TstMember::fromMap_appliesDefaults_data()
{
    // Separates a key that is absent from a key that is present with a null value; both must lead
    // to the same defaults.
    QTest::addColumn<bool>("explicitNulls");
    QTest::newRow("columns missing") << false;
    QTest::newRow("columns NULL") << true;
}

void TstMember::fromMap_appliesDefaults()
{
    QFETCH(bool, explicitNulls);
    QVariantMap map = requiredColumns();
    if (explicitNulls) {
        // Inserts a null QVariant that still has the type QString. The key exists, so a default
        // applied only when the key is absent would not cover this row.
        for (const char *name : {"id", "roll_no", "cnic", "emergency_contact", "photo_path", "joining_fee", "status",
                                 "notification_dismissed", "fee_reminded", "notes"})
            map.insert(QString::fromLatin1(name), QVariant(QMetaType::fromType<QString>()));
    }

    const Member m = Member::fromMap(map);
    // A missing id stays empty instead of becoming 0, so an unstored member can be told from one
    // with a number.
    QCOMPARE(m.id, std::nullopt);
    QCOMPARE(m.rollNo, 0);
    QCOMPARE(m.cnic, std::nullopt);
    QCOMPARE(m.emergencyContact, std::nullopt);
    QCOMPARE(m.photoPath, std::nullopt);
    QCOMPARE(m.notes, std::nullopt);
    QCOMPARE(m.joiningFee, 0.0);
    QCOMPARE(m.status, QStringLiteral("active"));
    QCOMPARE(m.alertDismissed, 0);
    QCOMPARE(m.reminderSent, 0);
    // Columns that were supplied must come through unchanged in both rows, next to the defaulted
    // ones.
    QCOMPARE(m.fullName, QStringLiteral("Bilal"));
    QCOMPARE(m.expiresOn, QStringLiteral("2025-04-01"));
}

void TstMember::fromMap_readsIntegerMoneyAsReal()
{
    QVariantMap map = requiredColumns();
    // An int here and a qint64 below are distinct variant types, and both must end up as doubles:
    // 2500 becomes 2500.0.
    map.insert(QStringLiteral("monthly_fee"), 2500);
    map.insert(QStringLiteral("joining_fee"), qint64(1000));
    const Member m = Member::fromMap(map);
    QCOMPARE(m.monthlyFee, 2500.0);
    QCOMPARE(m.joiningFee, 1000.0);
}

void TstMember::toMap_roundTripsAndWritesNulls()
{
    const Member full = sampleMember();
    QCOMPARE(Member::fromMap(full.toMap()), full);
    // Pins the key names. The round trip above would still pass if toMap and fromMap shared a
    // wrong key, and here the names differ from the fields: expiresOn is stored as expiry_date,
    // alertDismissed as notification_dismissed.
    QCOMPARE(full.toMap().value(QStringLiteral("expiry_date")), QVariant(QStringLiteral("2025-03-10")));
    QCOMPARE(full.toMap().value(QStringLiteral("notification_dismissed")), QVariant(1));

    Member bare = sampleMember();
    bare.cnic.reset();
    bare.emergencyContact.reset();
    bare.photoPath.reset();
    bare.notes.reset();
    const QVariantMap map = bare.toMap();
    // Still 19 keys: empty optional texts are written as nulls, not dropped.
    QCOMPARE(map.size(), 19);
    for (const char *name : {"cnic", "emergency_contact", "photo_path", "notes"}) {
        // This check is needed beside the next one, because value() on an absent key also returns
        // a null variant and isNull() alone would accept a missing column.
        QVERIFY2(map.contains(QString::fromLatin1(name)), name);
        QVERIFY2(map.value(QString::fromLatin1(name)).isNull(), name);
    }
    // The nulls must come back as empty optionals; an empty string in their place would make the
    // members unequal.
    QCOMPARE(Member::fromMap(map), bare);
}

// The id is the exception to writing nulls: without a value its key is omitted, which leaves 19 -
// 1 = 18 entries.
void TstMember::toMap_leavesOutMissingId()
{
    Member m = sampleMember();
    m.id.reset();
    const QVariantMap map = m.toMap();
    QVERIFY(!map.contains(QStringLiteral("id")));
    QCOMPARE(map.size(), 18);
}

void TstMember::toString_namesIdRollNameStatus_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("expected");
    // The roll number appears bare here, as 7, not in the padded form rollLabel gives.
    QTest::newRow("stored") << true << QStringLiteral("Member{id: 12, roll: 7, name: Ayesha Khan, status: expired}");
    QTest::newRow("not stored") << false
                                << QStringLiteral("Member{id: null, roll: 7, name: Ayesha Khan, status: expired}");
}

void TstMember::toString_namesIdRollNameStatus()
{
    QFETCH(bool, stored);
    QFETCH(QString, expected);
    Member m = sampleMember();
    if (!stored)
        m.id.reset();
    QCOMPARE(m.toString(), expected);
}

void TstMember::copyWith_keepsExpiryStatusAndMarks()
{
    const Member original = sampleMember();
    MemberChanges changes;
    changes.fullName = QStringLiteral("Ayesha Malik");
    const Member copy = original.copyWith(changes);

    QCOMPARE(copy.fullName, QStringLiteral("Ayesha Malik"));
    QCOMPARE(copy.status, original.status);
    QCOMPARE(copy.expiresOn, original.expiresOn);
    QCOMPARE(copy.alertDismissed, original.alertDismissed);
    QCOMPARE(copy.reminderSent, original.reminderSent);
    // Comparing the whole record with a hand-edited copy catches a side effect on fields that the
    // single checks above don't name.
    Member expected = original;
    expected.fullName = QStringLiteral("Ayesha Malik");
    QCOMPARE(copy, expected);
    // An empty set of changes must yield an equal member, so untouched entries mean "keep" and not
    // "reset".
    QCOMPARE(original.copyWith({}), original);
}

void TstMember::copyWith_setsAndClearsOptionalTexts()
{
    const Member original = sampleMember();
    MemberChanges changes;
    // Assigning an empty optional means "clear", while never touching the entry means "keep". So
    // cnic ends as nullopt, but emergencyContact, which is not assigned here, retains its number.
    changes.cnic = std::optional<QString>();        // cleared
    changes.photoPath = std::optional<QString>();   // cleared
    changes.notes = QStringLiteral("Evenings now"); // replaced
    changes.id = std::optional<qint64>();           // cleared
    changes.rollNo = 30;
    const Member copy = original.copyWith(changes);

    QCOMPARE(copy.cnic, std::nullopt);
    QCOMPARE(copy.photoPath, std::nullopt);
    QCOMPARE(copy.notes, QStringLiteral("Evenings now"));
    QCOMPARE(copy.emergencyContact, original.emergencyContact); // not given, kept
    QCOMPARE(copy.id, std::nullopt);
    QCOMPARE(copy.rollNo, 30);
}

void TstMember::daysLeft_classifiesExpiry_data()
{
    // Today is 2025-03-05 (10:00).
    QTest::addColumn<QString>("expiry");
    // The three results hang together: due means fewer than 1 day left, expiring soon means 1 to
    // 7, so no row has both flags set.
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("due");
    QTest::addColumn<bool>("expiringSoon");

    QTest::newRow("today") << "2025-03-05" << 0 << true << false;
    QTest::newRow("yesterday") << "2025-03-04" << -1 << true << false;
    QTest::newRow("a month back") << "2025-02-03" << -30 << true << false;
    QTest::newRow("tomorrow") << "2025-03-06" << 1 << false << true;
    // Upper edge of the soon range: 7 days still counts, 8 in the next row does not.
    QTest::newRow("in 7 days") << "2025-03-12" << 7 << false << true;
    QTest::newRow("in 8 days") << "2025-03-13" << 8 << false << false;
    QTest::newRow("over a year end") << "2026-03-05" << 365 << false << false;
    // Text that is no date yields 0 days, and since 0 is due, a member with an unreadable expiry
    // is treated as due today.
    QTest::newRow("unparsable") << "next week" << 0 << true << false;
    QTest::newRow("empty") << "" << 0 << true << false;
    QTest::newRow("impossible date") << "2025-02-30" << 0 << true << false;
    // With a time in the text the rows match a day count rounded up from the current 10:00.
    // Tomorrow 06:00 is 20 hours ahead, 0.83 days, giving 1; yesterday 18:00 is 16 hours back,
    // -0.67 days, giving 0, where a plain date for yesterday gives -1.
    QTest::newRow("timestamp tomorrow 06:00") << "2025-03-06 06:00:00" << 1 << false << true;
    QTest::newRow("timestamp yesterday 18:00") << "2025-03-04 18:00:00" << 0 << true << false;
}

void TstMember::daysLeft_classifiesExpiry()
{
    QFETCH(QString, expiry);
    QFETCH(int, days);
    QFETCH(bool, due);
    QFETCH(bool, expiringSoon);

    const Member m = expiringOn(expiry);
    QCOMPARE(m.daysLeft(), days);
    QCOMPARE(m.isDue(), due);
    QCOMPARE(m.isExpiringSoon(), expiringSoon);
}

// The zone is process-wide state, so the results are collected into locals and compared only after
// it is restored. A failing QCOMPARE returns from the function at once, and an earlier one would
// leave Berlin time set for the tests that follow.
void TstMember::daysLeft_countsCalendarDaysOverDaylightSaving()
{
    // Clocks in Berlin jump from 02:00 to 03:00 on 2025-03-30, so that day
    // has 23 hours: tomorrow's expiry is still one day away.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library reread TZ; changing the variable alone need not affect local time
    // conversions.
    tzset();
    TestEnv::setToday(QDate(2025, 3, 30));

    const int tomorrow = expiringOn(QStringLiteral("2025-03-31")).daysLeft();
    const int week = expiringOn(QStringLiteral("2025-04-06")).daysLeft();
    // Proves that the zone rules are really in force: local midnight to midnight must be 23 * 3600
    // = 82800 seconds. Without the zone data the day would have 86400 seconds and the test would
    // pass without exercising the change.
    const bool shifted =
        QDateTime(QDate(2025, 3, 30), QTime(0, 0)).secsTo(QDateTime(QDate(2025, 3, 31), QTime(0, 0))) == 23 * 3600;

    // A null array means TZ was not set at all, which differs from set but empty, so it is removed
    // again rather than written back as an empty value.
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();

    if (!shifted)
        QSKIP("the Europe/Berlin zone is not available here");
    // From midnight to midnight there are only 23 hours to tomorrow and 167 to the 6th of April.
    // Whole 24-hour blocks would give 0 and 6 instead of 1 and 7.
    QCOMPARE(tomorrow, 1);
    QCOMPARE(week, 7);
}

void TstMember::daysLeft_plainDateAgreesWithGeneralReader_data()
{
    // Each row brings its own today, so that month ends, year ends and leap days can be crossed in
    // both directions.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<int>("days");

    QTest::newRow("today") << QDate(2025, 3, 5) << "2025-03-05" << 0;
    QTest::newRow("over a month end") << QDate(2025, 1, 31) << "2025-02-01" << 1;
    QTest::newRow("back over a month end") << QDate(2025, 5, 1) << "2025-04-30" << -1;
    QTest::newRow("to a leap day") << QDate(2024, 2, 28) << "2024-02-29" << 1;
    QTest::newRow("over a leap day") << QDate(2024, 2, 28) << "2024-03-01" << 2;
    QTest::newRow("no leap day") << QDate(2025, 2, 28) << "2025-03-01" << 1;
    // The span starts on the leap day itself, so no further 29 February lies inside it and the
    // count is 365, not 366.
    QTest::newRow("from a leap day") << QDate(2024, 2, 29) << "2025-02-28" << 365;
    QTest::newRow("over a year end") << QDate(2025, 12, 31) << "2026-01-01" << 1;
    QTest::newRow("far past") << QDate(2025, 3, 5) << "1999-12-31" << -9196;
    // 2025-03-05 to 2099-03-05 is 74 * 365 + 18 leap days = 27028 days; going back 63 days to 1
    // January gives 26965.
    QTest::newRow("far future") << QDate(2025, 3, 5) << "2099-01-01" << 26965;
    // An impossible date must be refused, not rolled over: reading it as 2 March would give -3
    // instead of 0.
    QTest::newRow("impossible date") << QDate(2025, 3, 5) << "2025-02-30" << 0;
    QTest::newRow("month 13") << QDate(2025, 3, 5) << "2025-13-01" << 0;
    QTest::newRow("sign in the digits") << QDate(2025, 3, 5) << "2025-+3-05" << 0;
    // Blanks around the date are tolerated, unlike a one-digit month in the next row, which counts
    // as unreadable and gives 0 rather than 1.
    QTest::newRow("blank around") << QDate(2025, 3, 5) << " 2025-03-06 " << 1;
    QTest::newRow("one-digit month") << QDate(2025, 3, 5) << "2025-3-06" << 0;
    QTest::newRow("with a time") << QDate(2025, 3, 5) << "2025-03-06T00:00:00" << 1;
}

void TstMember::daysLeft_plainDateAgreesWithGeneralReader()
{
    QFETCH(QDate, today);
    QFETCH(QString, expiry);
    QFETCH(int, days);

    TestEnv::setToday(today);
    // daysUntil is asked only for text that parses; otherwise 0 stands in, the same value daysLeft
    // gives for unreadable text. Both results are then held against the fixed number in the row,
    // so two equal but wrong answers still fail.
    const int general = DateHelper::parseDateTime(expiry) ? DateHelper::daysUntil(expiry) : 0;
    QCOMPARE(expiringOn(expiry).daysLeft(), days);
    QCOMPARE(general, days);
}

void TstMember::daysLeft_countsCalendarDaysWhenMidnightIsSkipped()
{
    // Santiago moves its clocks from 00:00 to 01:00 on 2025-09-07: that day has
    // no midnight, yet tomorrow is still one day away and yesterday one day back.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "America/Santiago");
    tzset();
    const QDateTime midnight(QDate(2025, 9, 7), QTime(0, 0));
    // A local time inside the gap may be reported as invalid or as moved to another time of day;
    // either one shows that midnight is missing and the zone rules are active.
    const bool skipped = !midnight.isValid() || midnight.time() != QTime(0, 0);
    // The missing midnight is approached from four sides: forward and back from the day itself,
    // into it from the 6th, and back onto it from the 8th. Each pair is one calendar day apart, so
    // the answers must be 1 or -1.
    TestEnv::setToday(QDate(2025, 9, 7));
    const int tomorrow = expiringOn(QStringLiteral("2025-09-08")).daysLeft();
    const int yesterday = expiringOn(QStringLiteral("2025-09-06")).daysLeft();
    TestEnv::setToday(QDate(2025, 9, 6));
    const int intoTheGap = expiringOn(QStringLiteral("2025-09-07")).daysLeft();
    TestEnv::setToday(QDate(2025, 9, 8));
    const int backOverTheGap = expiringOn(QStringLiteral("2025-09-07")).daysLeft();

    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();

    if (!skipped)
        QSKIP("the America/Santiago zone is not available here");
    QCOMPARE(tomorrow, 1);
    QCOMPARE(yesterday, -1);
    QCOMPARE(intoTheGap, 1);
    QCOMPARE(backOverTheGap, -1);
}

void TstMember::statusPredicates_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("inactive");
    QTest::newRow("active") << "active" << true << false << false;
    QTest::newRow("expired") << "expired" << false << true << false;
    QTest::newRow("inactive") << "inactive" << false << false << true;
    // Matching is case-sensitive, and a status can fail all three predicates. Code must not
    // conclude from a false isActive() that the member is expired or inactive.
    QTest::newRow("other case") << "Active" << false << false << false;
}

void TstMember::statusPredicates()
{
    QFETCH(QString, status);
    QFETCH(bool, active);
    QFETCH(bool, expired);
    QFETCH(bool, inactive);
    Member m;
    m.status = status;
    QCOMPARE(m.isActive(), active);
    QCOMPARE(m.isExpired(), expired);
    QCOMPARE(m.isInactive(), inactive);
}

void TstMember::statusText_convertsBothWays_data()
{
    QTest::addColumn<QString>("text");
    // An empty optional stands for text that names no known status.
    QTest::addColumn<std::optional<MemberStatus>>("status");
    QTest::newRow("active") << "active" << std::optional(MemberStatus::Active);
    QTest::newRow("expired") << "expired" << std::optional(MemberStatus::Expired);
    QTest::newRow("inactive") << "inactive" << std::optional(MemberStatus::Inactive);
    // The text must match exactly: these rows rule out ignoring case, trimming blanks and
    // accepting a known word as a prefix.
    QTest::newRow("other case") << "Expired" << std::optional<MemberStatus>();
    QTest::newRow("blank around") << " active" << std::optional<MemberStatus>();
    QTest::newRow("empty") << "" << std::optional<MemberStatus>();
    QTest::newRow("a longer word") << "inactive2" << std::optional<MemberStatus>();
    QTest::newRow("another status") << "frozen" << std::optional<MemberStatus>();
}

void TstMember::statusText_convertsBothWays()
{
    QFETCH(QString, text);
    QFETCH(std::optional<MemberStatus>, status);
    QCOMPARE(memberStatusFromText(text), status);
    Member m;
    m.status = text;
    QCOMPARE(m.typedStatus(), status);
    // Only known statuses are converted back, since unknown text has no enum value to start from.
    // setStatus must write the very text that memberStatusFromText reads.
    if (status) {
        QCOMPARE(memberStatusText(*status), text);
        Member set;
        set.setStatus(*status);
        QCOMPARE(set.status, text);
    }
}

void TstMember::statusText_unknownKeptThroughRecord()
{
    // A file written elsewhere may hold a status this build does not know: a
    // save must write it back as it was, not as a known one.
    Member m = sampleMember();
    m.status = QStringLiteral("frozen");
    const Member read = Member::fromMap(m.toMap());
    QCOMPARE(read.status, QStringLiteral("frozen"));
    // The typed view is empty while the raw text survives, so saving has to go through the text
    // and not through typedStatus().
    QCOMPARE(read.typedStatus(), std::nullopt);
    QVERIFY(!read.isActive() && !read.isExpired() && !read.isInactive());
}

void TstMember::rollNoDisplay_isBareNumber_data()
{
    QTest::addColumn<int>("rollNo");
    QTest::addColumn<QString>("display");
    QTest::newRow("7") << 7 << "7";
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("five digits") << 12345 << "12345";
}

void TstMember::rollNoDisplay_isBareNumber()
{
    QFETCH(int, rollNo);
    QFETCH(QString, display);
    Member m;
    m.rollNo = rollNo;
    QCOMPARE(m.rollNoDisplay(), display);
}

void TstMember::rollLabel_isPaddedToFourDigits_data()
{
    // 64 bits wide to suit the static rollLabel; the rows stay small because the same value is
    // also assigned to the rollNo field.
    QTest::addColumn<qint64>("rollNo");
    QTest::addColumn<QString>("label");
    QTest::newRow("7") << qint64(7) << "#0007";
    QTest::newRow("0") << qint64(0) << "#0000";
    QTest::newRow("123") << qint64(123) << "#0123";
    QTest::newRow("four digits") << qint64(1234) << "#1234";
    // Four digits is a minimum width, so longer numbers are not cut.
    QTest::newRow("five digits kept whole") << qint64(12345) << "#12345";
    // The sign is not counted in the width: -7 gives "-0007", where zero-filling to four
    // characters in total would give "-007".
    QTest::newRow("negative: sign before the padding") << qint64(-7) << "#-0007";
}

void TstMember::rollLabel_isPaddedToFourDigits()
{
    QFETCH(qint64, rollNo);
    QFETCH(QString, label);
    Member m;
    m.rollNo = rollNo;
    QCOMPARE(m.rollLabel(), label);
    // The static form and the member form must produce the same label for the same number.
    QCOMPARE(Member::rollLabel(rollNo), label);
}

void TstMember::standing_statusThenDaysLeft_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<MemberStanding>("standing");
    QTest::addColumn<QString>("word");
    // Inactive whatever the expiry; otherwise the days decide, whatever the stored status.
    const QList<int> days{-31, -1, 0, 1, 7, 8, 400};
    const auto byDays = [](int d) {
        return d < 1 ? MemberStanding::Overdue : d <= 7 ? MemberStanding::Expiring : MemberStanding::Active;
    };
    for (const QString &status :
         {QStringLiteral("active"), QStringLiteral("expired"), QStringLiteral("inactive"), QStringLiteral("frozen")}) {
        for (const int d : days) {
            // Inactive is decided before the days are looked at. A stored "expired" with 400 days
            // left is therefore Active, and an unknown "frozen" follows the days too.
            const MemberStanding standing = status == QStringLiteral("inactive") ? MemberStanding::Inactive : byDays(d);
            QTest::addRow("%s, %d days", qPrintable(status), d)
                << status << d << standing << memberStandingWord(standing);
        }
    }
}

void TstMember::standing_statusThenDaysLeft()
{
    QFETCH(QString, status);
    QFETCH(int, daysLeft);
    QFETCH(MemberStanding, standing);
    QFETCH(QString, word);
    Member member;
    member.status = status;
    // The row holds a day count because the table is built before init; the date is worked out
    // here, with the test clock in place. If today is 2025-03-05, 400 gives 2026-04-09 and -31
    // gives 2025-02-02.
    member.expiresOn = Clock::today().addDays(daysLeft).toString(Qt::ISODate);
    QCOMPARE(member.standing(), standing);
    // Passing in a day count already at hand must give the same standing as deriving it from
    // expiresOn.
    QCOMPARE(member.standing(daysLeft), standing);
    QCOMPARE(memberStandingWord(standing), word);
    QVERIFY(QStringList({"Active", "Expiring", "Overdue", "Inactive"}).contains(word));
}

void TstMember::expiryPhrase_neverANegativeCount_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("31 days ago") << -31 << "Expired 31 days ago";
    QTest::newRow("2 days ago") << -2 << "Expired 2 days ago";
    // The count is the distance without its sign, and "day" is singular at a distance of 1 in
    // either direction; 0 has a wording of its own with no number.
    QTest::newRow("yesterday") << -1 << "Expired 1 day ago";
    QTest::newRow("today") << 0 << "Expires today";
    QTest::newRow("tomorrow") << 1 << "Expires in 1 day";
    QTest::newRow("in 3 days") << 3 << "Expires in 3 days";
}

void TstMember::expiryPhrase_neverANegativeCount()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, phrase);
    QCOMPARE(expiryPhrase(daysLeft), phrase);
    QVERIFY(!expiryPhrase(daysLeft).contains(QLatin1Char('-')));
}

// Generates a main() with a QCoreApplication, so the suite needs no display. The moc output is
// included afterwards because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstMember)
#include "tst_member.moc"
