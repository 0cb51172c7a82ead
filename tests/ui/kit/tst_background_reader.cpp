// Screens' reads on the worker: they run off the GUI thread on a connection
// of their own that sees what the GUI thread committed, their results come
// back on the GUI thread, a result overtaken by a newer read (or cancelled,
// or whose screen has gone) is dropped, a failure reaches the screen as its
// text, and a status sweep run there hands its alerts over on the GUI thread.

#include "database/database_helper.h"
#include "database/settings.h"
#include "kit/background_reader.h"
#include "members/member_repository.h"
#include "members/notification_service.h"
#include "support/seed.h"
#include "support/widget_fixture.h"
#include "utils/database_error.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Reads through the connection of whichever thread calls it. The fallback is -1, so a query
// without a row cannot be taken for an empty table, which gives 0.
int memberCount()
{
    QSqlQuery query = DatabaseHelper::instance().exec(QStringLiteral("SELECT COUNT(*) FROM members"));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestBackgroundReader final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void readsOffTheGuiThreadOnAConnectionOfTheirOwn();
    void overtakenResultIsDropped_data();
    void overtakenResultIsDropped();
    void failureReachesTheScreenAsText_data();
    void failureReachesTheScreenAsText();
    void sweepOnTheWorkerHandsAlertsOverOnTheGuiThread();

private:
    std::unique_ptr<WidgetFixture> m_ui;
};

void TestBackgroundReader::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    // These tests are about the handover between threads, so the reads must really go to the
    // worker and not run inside start().
    BackgroundReader::setInline(false);
    DatabaseHelper::instance().database();
}

void TestBackgroundReader::cleanup()
{
    // Idle first: a read still running would otherwise use the database while the fixture is taken
    // down. The observer goes next, because it captures a test's local variables by reference.
    QVERIFY(BackgroundReader::waitForIdle());
    NotificationService::instance().setAlertObserver({});
    m_ui.reset();
}

void TestBackgroundReader::readsOffTheGuiThreadOnAConnectionOfTheirOwn()
{
    Seed::member().named(QStringLiteral("Ali Khan")).roll(1).add();
    Seed::member().named(QStringLiteral("Sara Ahmed")).roll(2).add();
    QObject owner;
    BackgroundReader reader(&owner);
    // The worker's findings travel back as one value and are checked on the GUI thread. A failing
    // QCOMPARE inside the job could only return from the lambda, not from the test.
    struct Seen
    {
        bool offGuiThread = false;
        QString connection;
        int members = 0;
    };
    std::optional<Seen> seen;
    QThread *deliveredOn = nullptr;
    QThread *const gui = QThread::currentThread();
    reader.start<Seen>(
        QStringLiteral("test read: "),
        [gui] {
            // A write in a transaction of its own, as the sweep makes.
            DatabaseHelper::instance().transaction(
                [] { Settings::set(QStringLiteral("worker_key"), QStringLiteral("written")); });
            return Seen{QThread::currentThread() != gui, DatabaseHelper::instance().database().connectionName(),
                        memberCount()};
        },
        [&](Seen &&value) {
            // Writing to the test's locals by reference needs no lock: this runs on the GUI thread
            // while waitForIdle() holds the test function open.
            seen = value;
            deliveredOn = QThread::currentThread();
        },
        [](const QString &error) { QFAIL(qPrintable(error)); });
    // Results are delivered on this thread, which has not returned to its event loop since
    // start(), so the read still counts as running even if the worker is already done.
    QVERIFY(reader.isReading());
    QVERIFY(BackgroundReader::waitForIdle());
    QVERIFY(!reader.isReading());
    QVERIFY(seen.has_value());
    QVERIFY(seen->offGuiThread);
    // Qt allows a database connection to be used only from the thread that created it, so the
    // worker must not share the GUI thread's.
    QVERIFY(seen->connection != QLatin1String(DatabaseHelper::kConnectionName));
    QCOMPARE(seen->members, 2);
    QCOMPARE(deliveredOn, gui);
    // The GUI thread's connection is untouched and sees the worker's commit.
    QCOMPARE(DatabaseHelper::instance().database().connectionName(), QLatin1String(DatabaseHelper::kConnectionName));
    QCOMPARE(Settings::get(QStringLiteral("worker_key")), std::optional<QString>(QStringLiteral("written")));
    DatabaseHelper::instance().transaction(
        [] { Settings::set(QStringLiteral("gui_key"), QStringLiteral("still nests")); });
}

void TestBackgroundReader::overtakenResultIsDropped_data()
{
    QTest::addColumn<QString>("then");

    QTest::newRow("a newer read asked") << "newer";
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("its screen gone") << "owner gone";
}

void TestBackgroundReader::overtakenResultIsDropped()
{
    QFETCH(QString, then);

    // Held by pointer so that one row can destroy the owner in the middle of a read, while the
    // reader on the stack outlives it.
    auto owner = std::make_unique<QObject>();
    BackgroundReader reader(owner.get());
    // Starts at 0, so the first job blocks in acquire() until the test releases it. This makes the
    // order certain: the read is overtaken before it can finish.
    QSemaphore release;
    QStringList delivered;
    // The first read is held on the worker until the second was asked.
    reader.start<QString>(
        QStringLiteral("test read: "),
        [&release] {
            release.acquire();
            return QStringLiteral("old");
        },
        [&delivered](QString &&value) { delivered.append(value); },
        [&delivered](const QString &error) { delivered.append(QStringLiteral("failed: ") + error); });
    if (then == QLatin1String("newer")) {
        reader.start<QString>(
            QStringLiteral("test read: "), [] { return QStringLiteral("new"); },
            [&delivered](QString &&value) { delivered.append(value); },
            [&delivered](const QString &error) { delivered.append(QStringLiteral("failed: ") + error); });
    } else if (then == QLatin1String("cancel")) {
        reader.cancel();
        QVERIFY(!reader.isReading());
    } else {
        owner.reset();
    }
    // Needed in all three rows: without it the first job would stay blocked and the worker would
    // not become idle.
    release.release();
    QVERIFY(BackgroundReader::waitForIdle());
    QCOMPARE(BackgroundReader::pendingReads(), 0);
    // Errors are appended too, so a dropped read that came back as a failure would show up here.
    // Only the row with a newer read expects an entry, that of the second read.
    QCOMPARE(delivered, then == QLatin1String("newer") ? QStringList{QStringLiteral("new")} : QStringList{});
    if (owner)
        QVERIFY(!reader.isReading());
}

void TestBackgroundReader::failureReachesTheScreenAsText_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");

    QTest::newRow("the read throws") << "throws"
                                     << "no such table: members_away";
    QTest::newRow("the file does not open") << "folder"
                                            << "is a folder, not a database file";
}

void TestBackgroundReader::failureReachesTheScreenAsText()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);

    // A folder takes the place of the database file, so opening it fails on the worker. The
    // connection is closed first, as some platforms refuse to remove an open file.
    if (fault == QLatin1String("folder")) {
        DatabaseHelper::instance().closeDatabase();
        QVERIFY(QFile::remove(m_ui->env().dbPath()));
        QVERIFY(QDir().mkpath(m_ui->env().dbPath()));
    }
    QObject owner;
    BackgroundReader reader(&owner);
    QString failure;
    bool loaded = false;
    reader.start<int>(
        QStringLiteral("test read: "),
        [] {
            // No such table exists, so the query throws inside the job; in the folder row the
            // failure comes earlier, when the connection is opened.
            QSqlQuery query = DatabaseHelper::instance().exec(QStringLiteral("SELECT COUNT(*) FROM members_away"));
            return query.next() ? query.value(0).toInt() : 0;
        },
        [&loaded](int &&) { loaded = true; }, [&failure](const QString &error) { failure = error; });
    QVERIFY(BackgroundReader::waitForIdle());
    QVERIFY(!loaded);
    QVERIFY2(failure.contains(message), qPrintable(failure));
    QVERIFY(!reader.isReading());
}

void TestBackgroundReader::sweepOnTheWorkerHandsAlertsOverOnTheGuiThread()
{
    // Expires in three days: the sweep hands over one expiry alert.
    Seed::member().named(QStringLiteral("Ali Khan")).roll(1).expires(QStringLiteral("2025-03-08")).add();
    QStringList alerts;
    QList<QThread *> threads;
    NotificationService::instance().setAlertObserver([&](const NotificationService::Alert &alert) {
        alerts.append(alert.fullName);
        threads.append(QThread::currentThread());
    });
    QObject owner;
    BackgroundReader reader(&owner);
    bool swept = false;
    reader.start<bool>(
        QStringLiteral("test read: "),
        [] {
            MemberRepository().updateStatuses();
            return true;
        },
        [&swept](bool &&value) { swept = value; }, [](const QString &error) { QFAIL(qPrintable(error)); });
    QVERIFY(BackgroundReader::waitForIdle());
    QVERIFY(swept);
    // The alert may arrive in an event of its own after the read's result, so this polls and does
    // not compare just once.
    QTRY_COMPARE(alerts, QStringList{QStringLiteral("Ali Khan")});
    QCOMPARE(threads, QList<QThread *>{QThread::currentThread()});
    // Its marker was written: a second sweep hands nothing over again.
    MemberRepository().updateStatuses();
    // Lets queued events run; without the wait a wrongly repeated alert would still be in the
    // queue and the count would be 1 regardless.
    QTest::qWait(10);
    QCOMPARE(alerts.size(), 1);
}

QTEST_MAIN(TestBackgroundReader)
#include "tst_background_reader.moc"
