/*
 * Checks how dates, amounts, counts, file sizes and user text are turned into what people read,
 * and how dates are counted and moved. Most tests come in pairs: a _data method fills a table and
 * its partner runs once per row, comparing the formatter's result with the expected value. Results
 * that depend on the current moment use the pinned Clock, and local dates also depend on the
 * process's time zone, which LocalZone switches for a single test. Both are shared by the whole
 * process, so a test that changes the zone must restore it before the next one starts.
 */
#include <climits>
#include <ctime>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QTest>

#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/formatters.h"

namespace {

// Switches the process's local time zone for one test.
class LocalZone final
{
public:
    // qgetenv gives a null array when TZ is not set and an empty one when it is set to nothing;
    // the destructor relies on that difference.
    explicit LocalZone(const char *zone)
        : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps the zone it has already read, so changing the variable is not
        // enough; tzset makes it read TZ again.
        tzset();
    }
    ~LocalZone()
    {
        // An unset TZ must be removed again, not set to an empty text, because the C library
        // treats the two differently.
        if (m_saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }
    // A copy would restore the zone a second time, possibly while another test already uses a
    // different one.
    Q_DISABLE_COPY_MOVE(LocalZone)

private:
    QByteArray m_saved;
};

} // namespace

// Today is 2025-03-05 10:00 local time unless a test pins another moment.
class TestFormatters final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, not just once per test function, so a moment pinned by one row
    // meets a fresh environment in the next.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void currentDateAndTime_data();
    void currentDateAndTime();
    void toIsoUsesLocalDate();
    void toDisplay_data();
    void toDisplay();
    void isToday_data();
    void isToday();
    void daysUntil_data();
    void daysUntil();
    void daysUntilWithZone_data();
    void daysUntilWithZone();
    void daysUntilAcrossDaylightSaving_data();
    void daysUntilAcrossDaylightSaving();
    void addMonths_data();
    void addMonths();
    void repeatedMonthsForgetTheStartDay();
    void currency_data();
    void currency();
    void plural_data();
    void plural();
    void fileSize_data();
    void fileSize();
    void clockTimes_data();
    void clockTimes();
    void isolateKeepsTheMessageDirection_data();
    void isolateKeepsTheMessageDirection();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestFormatters::currentDateAndTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("time");

    QTest::newRow("afternoon") << QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)) << "2025-03-05"
                               << "2025-03-05 14:07:09"
                               << "14:07";
    QTest::newRow("single digits padded") << QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)) << "2025-01-02"
                                          << "2025-01-02 03:04:05"
                                          << "03:04";
    // The 999 milliseconds are cut off, not rounded; rounding would carry this moment into the
    // next year.
    QTest::newRow("last second of the year") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999)) << "2025-12-31"
                                             << "2025-12-31 23:59:59"
                                             << "23:59";
    QTest::newRow("midnight") << QDateTime(QDate(2024, 2, 29), QTime(0, 0)) << "2024-02-29"
                              << "2024-02-29 00:00:00"
                              << "00:00";
}

void TestFormatters::currentDateAndTime()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, iso);
    QFETCH(QString, full);
    QFETCH(QString, time);

    // The three functions take no argument and read the clock, so it has to be pinned before the
    // first of them is called.
    Clock::pin(now);
    QCOMPARE(DateHelper::nowIso(), iso);
    QCOMPARE(DateHelper::nowFull(), full);
    QCOMPARE(DateHelper::currentTime(), time);
}

void TestFormatters::toIsoUsesLocalDate()
{
    // A QDateTime built from a date and a time alone is in local time, which makes the UTC
    // versions below the same instants under another date in many zones.
    const QDateTime lateEvening(QDate(2025, 3, 5), QTime(23, 30));
    QCOMPARE(DateHelper::toIso(lateEvening), QStringLiteral("2025-03-05"));
    // The same instant expressed in UTC still gives the local calendar date.
    QCOMPARE(DateHelper::toIso(lateEvening.toUTC()), QStringLiteral("2025-03-05"));
    const QDateTime earlyMorning(QDate(2025, 3, 6), QTime(0, 30));
    // East of Greenwich this is the case that matters: at UTC+5, 00:30 on 6 March is 19:30 UTC on
    // 5 March, and the result must still be the 6th. West of it, the late evening above does the
    // same job.
    QCOMPARE(DateHelper::toIso(earlyMorning.toUTC()), QStringLiteral("2025-03-06"));
    QCOMPARE(DateHelper::toIso(QDate(2025, 7, 4)), QStringLiteral("2025-07-04"));
}

void TestFormatters::toDisplay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("date") << "2025-03-05"
                          << "05 Mar 2025";
    QTest::newRow("timestamp") << "2025-03-05 14:07:09"
                               << "05 Mar 2025";
    // The date is shown as written. Converted to a zone east of UTC, this instant would already be
    // 1 January.
    QTest::newRow("ISO timestamp with zone") << "2025-12-31T23:59:59Z"
                                             << "31 Dec 2025";
    QTest::newRow("January") << "2026-01-01"
                             << "01 Jan 2026";
    QTest::newRow("June") << "2025-06-30"
                          << "30 Jun 2025";
    QTest::newRow("September") << "2025-09-15"
                               << "15 Sep 2025";
    QTest::newRow("leap day") << "2024-02-29"
                              << "29 Feb 2024";
    // From here on the text is no readable date, and it comes back unchanged, so the user sees the
    // stored value and not a blank or an error.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("day first") << "05/03/2025"
                               << "05/03/2025";
    QTest::newRow("words") << "next Tuesday"
                           << "next Tuesday";
    QTest::newRow("leading blank") << " 2025-03-05"
                                   << " 2025-03-05";
    // It has the right shape but names a day that doesn't exist. It must not roll over to 2 March.
    QTest::newRow("no such day") << "2025-02-30"
                                 << "2025-02-30";
}

void TestFormatters::toDisplay()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DateHelper::toDisplay(text), expected);
}

void TestFormatters::isToday_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("today");

    QTest::newRow("today") << "2025-03-05" << true;
    // Only the plain padded date counts as today. A time after it, a missing zero or a trailing
    // blank gives false, even though the day is the same.
    QTest::newRow("timestamp of today") << "2025-03-05 09:00:00" << false;
    QTest::newRow("yesterday") << "2025-03-04" << false;
    QTest::newRow("unpadded") << "2025-3-5" << false;
    QTest::newRow("trailing blank") << "2025-03-05 " << false;
    QTest::newRow("empty") << "" << false;
}

void TestFormatters::isToday()
{
    QFETCH(QString, text);
    QFETCH(bool, today);
    QCOMPARE(DateHelper::isToday(text), today);
}

void TestFormatters::daysUntil_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days");

    QTest::newRow("today") << "2025-03-05" << 0;
    QTest::newRow("tomorrow") << "2025-03-06" << 1;
    QTest::newRow("yesterday") << "2025-03-04" << -1;
    QTest::newRow("30 days back") << "2025-02-03" << -30;
    QTest::newRow("a year ahead") << "2026-03-05" << 365;
    QTest::newRow("a leap year back") << "2024-03-05" << -365;
    // Days are measured from the start of today and not from 10:00. From midnight this is 30
    // hours, which makes 1 day; from 10:00 it would be 20 hours and give 0.
    QTest::newRow("tomorrow 06:00") << "2025-03-06 06:00:00" << 1;
    // This is 6 hours before today's midnight, and a part of a day is cut towards zero, so the
    // result is 0 and not -1.
    QTest::newRow("yesterday 18:00 truncates to 0") << "2025-03-04 18:00:00" << 0;
    // 36 hours before midnight is -1.5 days, cut towards zero to -1.
    QTest::newRow("two days back at noon") << "2025-03-03T12:00:00" << -1;
    QTest::newRow("today, late") << "2025-03-05 23:59:59" << 0;
    QTest::newRow("with fraction") << "2025-03-07T12:00:00.500" << 2;
    QTest::newRow("minutes only") << "2025-03-06T00:00" << 1;
    // Unreadable text gives -1, the same value as yesterday, so callers that look for a negative
    // number treat it as past.
    QTest::newRow("unreadable: day first") << "05/03/2025" << -1;
    QTest::newRow("unreadable: empty") << "" << -1;
    QTest::newRow("unreadable: no such day") << "2025-02-30" << -1;
    QTest::newRow("unreadable: no such hour") << "2025-03-06 25:00:00" << -1;
    QTest::newRow("unreadable: trailing text") << "2025-03-06 soon" << -1;
}

void TestFormatters::daysUntil()
{
    QFETCH(QString, text);
    QFETCH(int, days);
    QCOMPARE(DateHelper::daysUntil(text), days);
}

void TestFormatters::daysUntilWithZone_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<int>("days");

    QTest::newRow("tomorrow 06:00") << QDateTime(QDate(2025, 3, 6), QTime(6, 0)) << 1;
    QTest::newRow("yesterday 18:00") << QDateTime(QDate(2025, 3, 4), QTime(18, 0)) << 0;
    QTest::newRow("ten days ahead") << QDateTime(QDate(2025, 3, 15), QTime(0, 0)) << 10;
}

void TestFormatters::daysUntilWithZone()
{
    QFETCH(QDateTime, moment);
    QFETCH(int, days);

    // The same local instant written with "Z" and with a +05:00 offset.
    const QString utc = moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
    // ISODate writes the offset into the text for a time with a fixed offset. The check below
    // confirms this, since without the suffix the text would be read as local time and the row
    // would test something else.
    const QString karachi = moment.toOffsetFromUtc(5 * 3600).toString(Qt::ISODate);
    QVERIFY2(karachi.endsWith(QLatin1String("+05:00")), qPrintable(karachi));
    QCOMPARE(DateHelper::daysUntil(utc), days);
    QCOMPARE(DateHelper::daysUntil(karachi), days);
}

void TestFormatters::daysUntilAcrossDaylightSaving_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days");

    // Clocks in New York go forward on 2025-03-09 and back on 2025-11-02.
    QTest::newRow("over the spring change") << "2025-03-15" << 10;
    // The hour lost in spring comes back in autumn, so here elapsed hours and calendar days agree.
    QTest::newRow("over both changes") << "2025-11-15" << 255;
    QTest::newRow("the day of the change") << "2025-03-09" << 4;
    // Seven days and half an hour, less the lost hour, is 167.5 hours. Plain division would give
    // 6.
    QTest::newRow("time after the change") << "2025-03-12 00:30:00" << 7;
}

void TestFormatters::daysUntilAcrossDaylightSaving()
{
    QFETCH(QString, text);
    QFETCH(int, days);

    // Without the zone's data the C library would fall back to UTC, and the rows would pass
    // without meeting a clock change.
    if (!QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/America/New_York")))
        QSKIP("no time zone data for America/New_York");
    // The zone is switched before the clock is pinned because the pinned moment is a local time
    // and must be read in New York. The object restores the old zone on leaving the function, also
    // when the comparison fails.
    const LocalZone zone("America/New_York");
    Clock::pin(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    QCOMPARE(DateHelper::daysUntil(text), days);
}

void TestFormatters::addMonths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("expected");

    // A day the target month lacks becomes that month's last day; it does not spill over into
    // March.
    QTest::newRow("31 Jan into February") << "2025-01-31" << 1 << "2025-02-28";
    QTest::newRow("31 Jan into leap February") << "2024-01-31" << 1 << "2024-02-29";
    QTest::newRow("31 Mar into April") << "2025-03-31" << 1 << "2025-04-30";
    QTest::newRow("over the year end") << "2025-11-15" << 3 << "2026-02-15";
    QTest::newRow("leap day plus a year") << "2024-02-29" << 12 << "2025-02-28";
    // Going back follows the same rule: three months before May is February, where 31 becomes 28.
    QTest::newRow("back into February") << "2025-05-31" << -3 << "2025-02-28";
    QTest::newRow("zero") << "2025-03-10" << 0 << "2025-03-10";
    QTest::newRow("December into January") << "2025-12-31" << 1 << "2026-01-31";
    QTest::newRow("January back into December") << "2025-01-15" << -1 << "2024-12-15";
    // 25 months are two years and one month, so June 2025 becomes July 2027.
    QTest::newRow("more than two years") << "2025-06-15" << 25 << "2027-07-15";
    QTest::newRow("more than two years back") << "2025-06-15" << -25 << "2023-05-15";
    QTest::newRow("leap day minus a year") << "2024-02-29" << -12 << "2023-02-28";
    // The time is dropped: the result is a plain date even when the input was a timestamp.
    QTest::newRow("timestamp keeps the date") << "2025-03-05 23:59:59" << 1 << "2025-04-05";
    QTest::newRow("ISO timestamp") << "2025-03-05T08:00:00" << 2 << "2025-05-05";
    // Text that is not a date comes back as it was, whatever the count.
    QTest::newRow("unreadable") << "05/03/2025" << 1 << "05/03/2025";
    QTest::newRow("empty") << "" << 1 << "";
    QTest::newRow("no such day") << "2025-02-30" << 1 << "2025-02-30";
    // Found by fuzzing: a huge count overflowed the month and wrote a year
    // that no date reader takes back.
    QTest::newRow("largest count stops at the last day") << "2025-01-31 23:59:59" << INT_MAX << "9999-12-31";
    QTest::newRow("smallest count stops at the first day") << "2025-01-31" << INT_MIN << "0001-01-01";
    QTest::newRow("up to the last month") << "9999-11-30" << 1 << "9999-12-30";
    // A result past December 9999 becomes the last day of the range, not the 15th of the last
    // month. The row before it stays inside the range and keeps its day 30.
    QTest::newRow("one past the last month") << "9999-12-15" << 1 << "9999-12-31";
    QTest::newRow("back to the first month") << "0001-02-28" << -1 << "0001-01-28";
    QTest::newRow("one before the first month") << "0001-01-15" << -1 << "0001-01-01";
}

void TestFormatters::addMonths()
{
    QFETCH(QString, text);
    QFETCH(int, months);
    QFETCH(QString, expected);
    QCOMPARE(DateHelper::addMonths(text, months), expected);
}

// The result carries no memory of the day it came from. 31 January plus one month is 28 February,
// and one more gives 28 March, while two months in one step give 31 March. Code that renews month
// by month must start from the original date to keep the 31st.
void TestFormatters::repeatedMonthsForgetTheStartDay()
{
    const QString february = DateHelper::addMonths(QStringLiteral("2025-01-31"), 1);
    QCOMPARE(february, QStringLiteral("2025-02-28"));
    QCOMPARE(DateHelper::addMonths(february, 1), QStringLiteral("2025-03-28"));
    QCOMPARE(DateHelper::addMonths(QStringLiteral("2025-01-31"), 2), QStringLiteral("2025-03-31"));
}

void TestFormatters::currency_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1500") << 1500.0 << "Rs. 1,500";
    QTest::newRow("zero") << 0.0 << "Rs. 0";
    // Halves go away from zero, as -2.5 to -3 below also shows. Rounding to the nearest even
    // number would give 0 here.
    QTest::newRow("half rounds up") << 0.5 << "Rs. 1";
    QTest::newRow("below half") << 999.4 << "Rs. 999";
    QTest::newRow("million") << 1000000.0 << "Rs. 1,000,000";
    QTest::newRow("half of a large amount") << 1234567.5 << "Rs. 1,234,568";
    QTest::newRow("negative") << -250.0 << "Rs. -250";
    QTest::newRow("1499.5") << 1499.5 << "Rs. 1,500";
    // Digits are grouped in threes throughout; lakh grouping would write 1,00,000.
    QTest::newRow("hundred thousand, not lakh grouping") << 100000.0 << "Rs. 100,000";
    QTest::newRow("three digits") << 999.0 << "Rs. 999";
    QTest::newRow("four digits") << 1000.0 << "Rs. 1,000";
    QTest::newRow("negative grouped") << -1234567.0 << "Rs. -1,234,567";
    QTest::newRow("negative half away from zero") << -2.5 << "Rs. -3";
    // It rounds to zero and must lose its sign, so that no "-0" is shown.
    QTest::newRow("small negative is zero") << -0.4 << "Rs. 0";
}

void TestFormatters::currency()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(CurrencyFormatter::format(amount), expected);
}

void TestFormatters::plural_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("many");
    QTest::addColumn<QString>("expected");

    // An empty plural means that the singular with an "s" is used when the count is not 1.
    QTest::newRow("one day") << qint64(1) << "day"
                             << ""
                             << "1 day";
    QTest::newRow("two days") << qint64(2) << "day"
                              << ""
                              << "2 days";
    QTest::newRow("no days") << qint64(0) << "day"
                             << ""
                             << "0 days";
    // Only exactly 1 takes the singular; the sign is not ignored.
    QTest::newRow("minus one is not one") << qint64(-1) << "day"
                                          << ""
                                          << "-1 days";
    QTest::newRow("eleven") << qint64(11) << "log"
                            << ""
                            << "11 logs";
    // When the verb changes too, both whole phrases are passed in and nothing is appended.
    QTest::newRow("irregular one") << qint64(1) << "membership needs"
                                   << "memberships need"
                                   << "1 membership needs";
    QTest::newRow("irregular many") << qint64(19) << "membership needs"
                                    << "memberships need"
                                    << "19 memberships need";
}

void TestFormatters::plural()
{
    QFETCH(qint64, count);
    QFETCH(QString, one);
    QFETCH(QString, many);
    QFETCH(QString, expected);
    QCOMPARE(TextFormat::plural(count, one, many), expected);
    QVERIFY(!TextFormat::plural(count, one, many).contains(QStringLiteral("(s)")));
    // The rows about days also check the shortcut, which has to agree with plural for the same
    // count.
    if (many.isEmpty() && one == QStringLiteral("day"))
        QCOMPARE(TextFormat::days(count), expected);
}

void TestFormatters::fileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    // One system: powers of 1024 with the names people know.
    QTest::newRow("bytes") << qint64(512) << "512 bytes";
    // 1024 is the first value shown in kB. Below it the count is written in whole bytes without a
    // decimal.
    QTest::newRow("one kB") << qint64(1024) << "1.0 kB";
    QTest::newRow("kB") << qint64(1536) << "1.5 kB";
    // 300 kB is 300/1024 of a megabyte, about 0.293, so 5.293 is rounded to 5.3.
    QTest::newRow("MB") << qint64(5 * 1024 * 1024 + 300 * 1024) << "5.3 MB";
    // The first factor is made 64 bits wide because 3 * 1024 * 1024 * 1024 is 3221225472, more
    // than a 32-bit int can hold.
    QTest::newRow("GB") << qint64(3) * 1024 * 1024 * 1024 << "3.0 GB";
}

void TestFormatters::fileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(TextFormat::fileSize(bytes), expected);
}

void TestFormatters::clockTimes_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("full");

    // 24-hour clock with leading zeros, never "AM"/"PM".
    QTest::newRow("afternoon") << QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)) << "14:07"
                               << "05 Mar 2025, 14:07";
    QTest::newRow("just after midnight") << QDateTime(QDate(2025, 3, 5), QTime(0, 5)) << "00:05"
                                         << "05 Mar 2025, 00:05";
    // Seconds are cut off, so the last minute of the year is not rounded up to midnight.
    QTest::newRow("late evening") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)) << "23:59"
                                  << "31 Dec 2025, 23:59";
    QTest::newRow("noon") << QDateTime(QDate(2025, 1, 1), QTime(12, 0)) << "12:00"
                          << "01 Jan 2025, 12:00";
}

void TestFormatters::clockTimes()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, time);
    QFETCH(QString, full);
    QCOMPARE(TextFormat::clockTime(moment), time);
    QCOMPARE(TextFormat::moment(moment), full);
}

void TestFormatters::isolateKeepsTheMessageDirection_data()
{
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    const QString urdu = QString::fromUtf8("علی رضا");
    QTest::newRow("Urdu name first") << urdu << QStringLiteral("✅ ") << QStringLiteral(" added! Roll No: 7");
    QTest::newRow("Urdu name in the middle") << urdu << QStringLiteral("Checked in: ") << QStringLiteral(" at 14:07");
    // The path starts with Latin letters, so it doesn't count as right to left by itself and the
    // counter-check at the end of the test skips it.
    QTest::newRow("Arabic-script folder")
        << QString::fromUtf8("/home/صارف/backups") << QStringLiteral("Backup folder set to: ") << QString();
    QTest::newRow("Latin name") << QStringLiteral("Ali Raza") << QStringLiteral("✅ ") << QStringLiteral(" added!");
    // Even an empty text gets its pair of marks, so the result is never quite empty.
    QTest::newRow("empty") << QString() << QStringLiteral("Delete \"") << QStringLiteral("\"?");
}

void TestFormatters::isolateKeepsTheMessageDirection()
{
    QFETCH(QString, userText);
    QFETCH(QString, before);
    QFETCH(QString, after);

    const QString isolated = TextFormat::isolate(userText);
    // U+2068 opens a stretch that finds its own direction from its first strong letter, and U+2069
    // closes it. What lies between them has no effect on the direction of the text around it.
    QCOMPARE(isolated, QChar(0x2068) + userText + QChar(0x2069));
    // The English message stays left to right whatever script the name is in.
    const QString message = before + isolated + after;
    QVERIFY2(!message.isRightToLeft(), qPrintable(message));
    // The fault it prevents: the bare name turns a message that starts with
    // it right to left.
    if (userText.isRightToLeft() && before.trimmed().size() <= 1)
        QVERIFY((before + userText + after).isRightToLeft());
}

QTEST_GUILESS_MAIN(TestFormatters)
#include "tst_formatters.moc"
