/*
 * Tests the collection of a member's fee: working out the new expiry, storing the payment together
 * with the renewed member, and composing the receipt link. A test usually stores a member, builds
 * a FeeRenewal from it through renewalFor(), sets mode, amount or notes as a user would, calls
 * collect() and reads the rows back. A FeeRenewal can be older than the stored member, and several
 * tests depend on that gap. They share the DatabaseHelper connection and the TestEnv created in
 * init(), with its set clock and its record of opened links.
 */
#include <memory>

#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QUrlQuery>

#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "database/settings.h"
#include "members/fee_renewal.h"
#include "members/member_repository.h"
#include "packages/plan_repository.h"
#include "support/seed.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/database_error.h"

// Needed for the RenewalMode columns, which QTest stores by meta type.
Q_DECLARE_METATYPE(RenewalMode)

// Today is 2025-03-05 10:00 (TestEnv). The database holds the default plans:
// "Basic Monthly" 1 month, "Quarterly Plan" 3, "Yearly Premium" 12.
class TstFeeRenewal final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Runs after every data row as well, so counts such as "one payment" start from nothing.
    void cleanup() { m_env.reset(); }

    void renewal_writesPaymentAndNewExpiry_data();
    void renewal_writesPaymentAndNewExpiry();
    void renewal_clearsMarksAndReactivates();
    void planLookup_failureCountsOneMonth();

    void defaultAmount_isMonthlyFeeWhole_data();
    void defaultAmount_isMonthlyFeeWhole();
    void parseAmount_acceptsOnlyFiniteAboveZero_data();
    void parseAmount_acceptsOnlyFiniteAboveZero();
    void collect_refusedAmountWritesNothing();

    void collect_textsStoredAsTyped_data();
    void collect_textsStoredAsTyped();
    void collect_failedRenewalLeavesNoPayment();
    void collect_failedPaymentLeavesMemberUnchanged();
    void collect_renewsFromTheStoredExpiry_data();
    void collect_renewsFromTheStoredExpiry();
    void collect_waitsForAnotherWindowsRenewal();
    void collect_memberGoneWritesNothing();

    void customPickerStart_data();
    void customPickerStart();

    void defaultMode_followsDaysLate_data();
    void defaultMode_followsDaysLate();
    void confirmation_namesAmountMemberAndExpiry();

    void receipt_composedAndOpened_data();
    void receipt_composedAndOpened();

private:
    // Lives from init() to cleanup(). Tests use it for the database path and for the links that
    // were opened.
    std::unique_ptr<TestEnv> m_env;
};

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// The dash in the phone is deliberate: receipt_composedAndOpened() expects it gone from the link.
// Name and roll number are left to Seed's defaults, which that test also relies on.
Member addMember(const QString &plan, const QString &expiry, const QString &status = QStringLiteral("active"),
                 double monthlyFee = 2500.0)
{
    return Seed::member()
        .phone(QStringLiteral("0300-1234567"))
        .plan(plan)
        .fee(monthlyFee)
        .joined(QStringLiteral("2024-06-01"))
        .expires(expiry)
        .status(status)
        .add();
}

// The plan's months are loaded in a separate step, and it has to come before any expiry is
// computed. Whatever happens to the stored member afterwards is not in this object until collect()
// runs.
FeeRenewal renewalFor(const Member &member)
{
    FeeRenewal renewal(member);
    renewal.loadPlanDuration();
    return renewal;
}

// Sorted by id, so first() is the oldest payment.
Rows paymentsOf(qint64 memberId)
{
    return readMaps(db().exec(QStringLiteral("SELECT * FROM payments WHERE member_id = ? ORDER BY id"), {memberId}));
}

// The text of the WhatsApp link's message.
QString linkText(const QUrl &url)
{
    // FullyDecoded turns the percent codes back into characters, so line breaks and emoji can be
    // compared as plain text.
    return QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
}

} // namespace

// Opening the database here, before a test adds members, puts the default plans in place.
void TstFeeRenewal::init()
{
    m_env = std::make_unique<TestEnv>();
    db().database();
}

void TstFeeRenewal::renewal_writesPaymentAndNewExpiry_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<RenewalMode>("mode");
    QTest::addColumn<QString>("custom"); // empty: none chosen
    QTest::addColumn<QString>("newExpiry");
    QTest::addColumn<int>("months");

    const QString basic = QStringLiteral("Basic Monthly");
    const QString quarterly = QStringLiteral("Quarterly Plan");
    QTest::newRow("resume: 3 months from 31 Jan clamp to 30 Apr")
        << quarterly << "2025-01-31" << RenewalMode::Resume << ""
        << "2025-04-30" << 3;
    // 2024 is a leap year, so one month from 31 January ends on the 29th, the last day February
    // has.
    QTest::newRow("resume: leap February") << basic << "2024-01-31" << RenewalMode::Resume << ""
                                           << "2024-02-29" << 1;
    // Resume adds the plan to the old expiry without looking at today. From 5 January that gives 5
    // February, a month before the test day, and the payment is taken all the same.
    QTest::newRow("resume: two months lapsed stays in the past") << basic << "2025-01-05" << RenewalMode::Resume << ""
                                                                 << "2025-02-05" << 1;
    QTest::newRow("resume: ahead of today") << quarterly << "2025-03-20" << RenewalMode::Resume << ""
                                            << "2025-06-20" << 3;
    // Reset ignores the old expiry: 5 March plus one month is 5 April.
    QTest::newRow("reset: lapsed member counts from today") << basic << "2025-01-05" << RenewalMode::Reset << ""
                                                            << "2025-04-05" << 1;
    // Fifteen days were left until 20 March. Reset drops them and counts three months from 5
    // March.
    QTest::newRow("reset: early payer loses the days left") << quarterly << "2025-03-20" << RenewalMode::Reset << ""
                                                            << "2025-06-05" << 3;
    // The chosen date replaces the computed one but not the months paid: 1 June is more than two
    // months on, yet the payment still records the plan's 1.
    QTest::newRow("custom: the chosen day") << basic << "2025-03-10" << RenewalMode::Custom << "2025-06-01"
                                            << "2025-06-01" << 1;
    // A chosen date is taken as it is, with no check that it lies after the current expiry.
    QTest::newRow("custom: before the current expiry moves it back")
        << quarterly << "2025-05-10" << RenewalMode::Custom << "2025-03-20"
        << "2025-03-20" << 3;
    // Custom mode without a date must still give an expiry, so it adds the plan to the old one as
    // Resume does: 10 March becomes 10 April.
    QTest::newRow("custom cancelled: renews as resume") << basic << "2025-03-10" << RenewalMode::Custom << ""
                                                        << "2025-04-10" << 1;
    // A plan name that is not in the table counts as one month. From 31 January 2025 this ends on
    // 28 February.
    QTest::newRow("unknown plan: resume one month") << "Gold (renamed)"
                                                    << "2025-01-31" << RenewalMode::Resume << ""
                                                    << "2025-02-28" << 1;
    QTest::newRow("unknown plan: reset one month") << "Gold (renamed)"
                                                   << "2025-01-31" << RenewalMode::Reset << ""
                                                   << "2025-04-05" << 1;
    // There is no date to add a month to, so the text stays, while the payment is still recorded
    // for one month.
    QTest::newRow("unreadable expiry is kept as it was") << basic << "soon" << RenewalMode::Resume << ""
                                                         << "soon" << 1;
}

// Checks the expiry in three places that must agree: what newExpiry() shows beforehand, what
// collect() returns and what the members table holds. The payment row is then read straight from
// SQL.
void TstFeeRenewal::renewal_writesPaymentAndNewExpiry()
{
    QFETCH(QString, plan);
    QFETCH(QString, expiry);
    QFETCH(RenewalMode, mode);
    QFETCH(QString, custom);
    QFETCH(QString, newExpiry);
    QFETCH(int, months);

    const Member member = addMember(plan, expiry);
    FeeRenewal renewal = renewalFor(member);
    renewal.mode = mode;
    // An unset customExpiry means that no date was chosen, so an empty column must not be assigned
    // to it.
    if (!custom.isEmpty())
        renewal.customExpiry = custom;
    QCOMPARE(renewal.planMonths, months);
    QCOMPARE(renewal.newExpiry(), newExpiry);

    const CollectedFee collected = renewal.collect();
    QCOMPARE(collected.newExpiry, newExpiry);
    QCOMPARE(MemberRepository().getMemberById(*member.id)->expiresOn, newExpiry);

    const Rows rows = paymentsOf(*member.id);
    QCOMPARE(rows.size(), 1);
    const Row row = rows.first();
    // The id handed back is that of the stored row; the receipt number depends on it.
    QCOMPARE(row.value("id").toLongLong(), collected.payment.id.value());
    QCOMPARE(row.value("amount").toDouble(), 2500.0);
    QCOMPARE(row.value("payment_type").toString(), QStringLiteral("monthly"));
    QCOMPARE(row.value("payment_method").toString(), QStringLiteral("cash"));
    QCOMPARE(row.value("payment_date").toString(), QStringLiteral("2025-03-05"));
    QCOMPARE(row.value("months_paid").toInt(), months);
    QCOMPARE(row.value("notes").toString(), QString());
    // toString() gives an empty text for NULL as well, so the line above cannot tell the two
    // apart. An empty note has to be stored as an empty text.
    QVERIFY(!row.value("notes").isNull());
    QCOMPARE(row.value("receipt_sent").toInt(), 0);
    // The time comes from the test clock, which stands at 10:00, and not from the database's own
    // time.
    QCOMPARE(row.value("created_at").toString(), QStringLiteral("2025-03-05 10:00:00"));
}

void TstFeeRenewal::renewal_clearsMarksAndReactivates()
{
    Member stored =
        addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-01-10"), QStringLiteral("inactive"));
    // The marks are set by plain SQL and the member is read again below, so that the object
    // matches its row before the renewal.
    db().exec(QStringLiteral("UPDATE members SET notification_dismissed = 1, fee_reminded = 1 WHERE id = ?"),
              {*stored.id});
    stored = *MemberRepository().getMemberById(*stored.id);
    // Deactivating a plan does not stop its members from renewing on it.
    PlanRepository().setActive(*PlanRepository().findByName(QStringLiteral("Basic Monthly"))->id, false);

    FeeRenewal renewal = renewalFor(stored);
    renewal.method = PaymentMethod::JazzCash;
    renewal.collect();

    const Member after = *MemberRepository().getMemberById(*stored.id);
    QCOMPARE(after.status, QStringLiteral("active"));
    // One month from 10 January is 10 February, which is already past. The member becomes active
    // nevertheless, because collecting a fee reactivates whatever the date.
    QCOMPARE(after.expiresOn, QStringLiteral("2025-02-10"));
    // alertDismissed and reminderSent are read from the two columns set above. Both go back to 0,
    // so the next expiry can raise an alert and a reminder again.
    QCOMPARE(after.alertDismissed, 0);
    QCOMPARE(after.reminderSent, 0);
    QCOMPARE(paymentsOf(*stored.id).first().value("payment_method").toString(), QStringLiteral("jazzcash"));
}

void TstFeeRenewal::planLookup_failureCountsOneMonth()
{
    const Member member = addMember(QStringLiteral("Quarterly Plan"), QStringLiteral("2025-03-10"));
    // Without the table the lookup fails with a database error, which is a different case from a
    // plan that is not found.
    db().exec(QStringLiteral("DROP TABLE plans"));
    // The failure is logged and not thrown. ignoreMessage() also makes the test fail if the
    // message does not appear, so the log line is part of what is checked.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading plan duration: .*plans")));
    FeeRenewal renewal(member);
    renewal.loadPlanDuration();
    QCOMPARE(renewal.planMonths, 1);
    // With the one month fallback, 10 March gives 10 April; the Quarterly Plan's three months
    // would have given 10 June.
    QCOMPARE(renewal.resumeExpiry(), QStringLiteral("2025-04-10"));
}

// The proposed amount is the monthly fee rounded to whole rupees, with halves going up.
void TstFeeRenewal::defaultAmount_isMonthlyFeeWhole_data()
{
    QTest::addColumn<double>("fee");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << 3000.0 << "3000";
    QTest::newRow("half rounds up") << 2499.5 << "2500";
    QTest::newRow("below half rounds down") << 2499.4 << "2499";
    QTest::newRow("zero") << 0.0 << "0";
}

void TstFeeRenewal::defaultAmount_isMonthlyFeeWhole()
{
    QFETCH(double, fee);
    // A three month plan is used on purpose: if the fee were multiplied, 3000 would show as 9000.
    QFETCH(QString, shown);
    // The plan's length never multiplies the proposed amount.
    const FeeRenewal renewal = renewalFor(addMember(QStringLiteral("Quarterly Plan"), "2025-03-10", "active", fee));
    QCOMPARE(renewal.planMonths, 3);
    QCOMPARE(renewal.amountText, shown);
}

void TstFeeRenewal::parseAmount_acceptsOnlyFiniteAboveZero_data()
{
    QTest::addColumn<QString>("text");
    // 0 can stand for "refused" because an accepted amount is above zero.
    QTest::addColumn<double>("amount"); // 0: refused

    QTest::newRow("whole") << "2500" << 2500.0;
    QTest::newRow("blanks around") << "  3000 \t" << 3000.0;
    QTest::newRow("decimals kept") << "2500.75" << 2500.75;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks") << "   " << 0.0;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("negative") << "-100" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    // Thousands commas and a currency word are dropped before parsing, so an amount pasted as it
    // is displayed is accepted.
    QTest::newRow("grouped") << "2,500" << 2500.0;
    QTest::newRow("with currency") << "Rs 2500" << 2500.0;
    // The largest double is about 1.8e308, so this overflows and has to be refused, not stored as
    // infinity. The ten thousand nines in the last row overflow in the same way.
    QTest::newRow("overflow") << "1e309" << 0.0;
    // "NaN" and "inf" are names some number parsers accept, so a successful conversion is not
    // enough; the value must be finite as well.
    QTest::newRow("not a number") << "NaN" << 0.0;
    QTest::newRow("infinity") << "inf" << 0.0;
    QTest::newRow("negative infinity") << "-inf" << 0.0;
    QTest::newRow("Urdu digits") << QStringLiteral("۲۵۰۰") << 0.0;
    QTest::newRow("emoji") << QStringLiteral("💪") << 0.0;
    // The text begins with a valid digit. Parsing must take the whole text or nothing, or this
    // would be accepted as 1.
    QTest::newRow("SQL") << "1; DROP TABLE payments; --" << 0.0;
    QTest::newRow("long paste") << QString(10000, QLatin1Char('9')) << 0.0;
}

void TstFeeRenewal::parseAmount_acceptsOnlyFiniteAboveZero()
{
    QFETCH(QString, text);
    QFETCH(double, amount);
    const std::optional<double> parsed = Money::parseAmount(text);
    if (amount == 0.0) {
        // value_or() lets the message be built when nothing was parsed, which is the passing case.
        QVERIFY2(!parsed, qPrintable(QStringLiteral("accepted as %1").arg(parsed.value_or(0))));
    } else {
        // QVERIFY leaves the function on failure, so the line below does not read an empty
        // optional.
        QVERIFY(parsed);
        QCOMPARE(*parsed, amount);
    }
}

// The amount stays text until collect() parses it, and a refusal arrives as a DatabaseError. The
// whole member is compared afterwards, so a change to any compared field would show.
void TstFeeRenewal::collect_refusedAmountWritesNothing()
{
    const Member member = addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-03-10"));
    FeeRenewal renewal = renewalFor(member);
    renewal.amountText = QStringLiteral("-100");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, renewal.collect());
    QCOMPARE(paymentsOf(*member.id).size(), 0);
    QCOMPARE(*MemberRepository().getMemberById(*member.id), member);
}

// Blanks at both ends are trimmed and everything between them is kept, whatever the script or
// length.
void TstFeeRenewal::collect_textsStoredAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("nothing") << ""
                             << "";
    QTest::newRow("blanks trimmed") << "   "
                                    << "";
    QTest::newRow("Urdu and emoji") << QStringLiteral("  فیس ادا کر دی 💪 ") << QStringLiteral("فیس ادا کر دی 💪");
    // If the note were pasted into the SQL text, its quote would end the string and the DELETE
    // could run. It has to arrive in the column as plain data.
    QTest::newRow("quotes and SQL") << "it's \"paid\"'); DELETE FROM members; --"
                                    << "it's \"paid\"'); DELETE FROM members; --";
    QTest::newRow("long paste") << QString(10000, QLatin1Char('x')) << QString(10000, QLatin1Char('x'));
}

void TstFeeRenewal::collect_textsStoredAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const Member member = addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-03-10"));
    FeeRenewal renewal = renewalFor(member);
    renewal.notes = typed;
    renewal.collect();
    QCOMPARE(paymentsOf(*member.id).first().value("notes").toString(), stored);
    // The one member is still there, so nothing in the note was run as a statement.
    QCOMPARE(readMaps(db().exec(QStringLiteral("SELECT COUNT(*) AS n FROM members"))).first().value("n").toInt(), 1);
}

// The payment and the member's new expiry belong in one transaction: if the member cannot be
// updated, no payment may remain, or money would be booked without a renewal.
void TstFeeRenewal::collect_failedRenewalLeavesNoPayment()
{
    const Member member = addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-03-01"));
    // The trigger aborts every update of members, which makes the second half of the collection
    // fail. Being TEMP, it exists on this connection alone and is not written to the database
    // file.
    db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_renewal BEFORE UPDATE ON members "
                             "BEGIN SELECT RAISE(ABORT, 'members are read-only'); END"));
    const FeeRenewal renewal = renewalFor(member);

    QVERIFY_THROWS_EXCEPTION(DatabaseError, renewal.collect());
    QCOMPARE(paymentsOf(*member.id).size(), 0);
    // Comparing whole members shows that status and marks are as untouched as the expiry.
    QCOMPARE(*MemberRepository().getMemberById(*member.id), member);

    // Nothing is left half open: the next try goes through.
    db().exec(QStringLiteral("DROP TRIGGER refuse_renewal"));
    // The same object is used again. A transaction still open from the failed try would stop this
    // one from starting, and a payment left from it would make the count 2.
    renewal.collect();
    QCOMPARE(paymentsOf(*member.id).size(), 1);
    QCOMPARE(MemberRepository().getMemberById(*member.id)->expiresOn, QStringLiteral("2025-04-01"));
}

// The opposite half fails here: the payment is refused, so the member must not have been renewed.
void TstFeeRenewal::collect_failedPaymentLeavesMemberUnchanged()
{
    const Member member = addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-03-01"));
    db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_payment BEFORE INSERT ON payments "
                             "BEGIN SELECT RAISE(ABORT, 'payments are read-only'); END"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, renewalFor(member).collect());
    QCOMPARE(*MemberRepository().getMemberById(*member.id), member);
}

// The expiry a sheet was opened with may be out of date when the fee is collected. collect()
// therefore counts from the stored one, otherwise two collections would give one month for two
// payments.
void TstFeeRenewal::collect_renewsFromTheStoredExpiry_data()
{
    QTest::addColumn<bool>("otherConnection"); // else a second sheet on this one
    QTest::addColumn<RenewalMode>("mode");
    QTest::addColumn<QString>("custom"); // empty: none chosen
    QTest::addColumn<QString>("newExpiry");

    // The sheet opened at 2025-03-10; meanwhile another renewal made it 2025-04-10.
    for (const bool other : {true, false}) {
        // Put into the row name through addRow(), which keeps the names distinct over both passes
        // of the loop.
        const char *where = other ? "another window: " : "a second sheet: ";
        // From the stored 10 April one month leads to 10 May. From the sheet's own 10 March it
        // would be 10 April, and the second payment would buy nothing.
        QTest::addRow("%sresume counts from the renewed expiry", where) << other << RenewalMode::Resume << ""
                                                                        << "2025-05-10";
        QTest::addRow("%scustom without a date counts from it too", where) << other << RenewalMode::Custom << ""
                                                                           << "2025-05-10";
        // Reset does not look at the stored expiry, so the result of 5 April is earlier than the
        // 10 April already paid for.
        QTest::addRow("%sreset counts from today", where) << other << RenewalMode::Reset << ""
                                                          << "2025-04-05";
        QTest::addRow("%sa chosen date is that date", where) << other << RenewalMode::Custom << "2025-06-01"
                                                             << "2025-06-01";
    }
}

void TstFeeRenewal::collect_renewsFromTheStoredExpiry()
{
    QFETCH(bool, otherConnection);
    QFETCH(RenewalMode, mode);
    QFETCH(QString, custom);
    QFETCH(QString, newExpiry);

    const Member member = addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-03-10"));
    // Created before the other renewal, so it still carries 10 March when it collects below.
    FeeRenewal stale = renewalFor(member);
    stale.mode = mode;
    if (!custom.isEmpty())
        stale.customExpiry = custom;

    if (otherConnection) {
        // What a second window's collection writes, through a connection of its own.
        const ScopedConnection window(m_env->dbPath(), ScopedConnection::Mode::ReadWrite);
        // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write.
        // finish() ends each statement, so none is still active when the COMMIT comes.
        window.exec(QStringLiteral("BEGIN IMMEDIATE")).finish();
        window
            .exec(QStringLiteral("INSERT INTO payments (member_id, amount, payment_type, payment_method, "
                                 "payment_date, months_paid, created_at) "
                                 "VALUES (?, 2500, 'monthly', 'cash', '2025-03-05', 1, '2025-03-05 10:00:00')"),
                  {*member.id})
            .finish();
        window.exec(QStringLiteral("UPDATE members SET expiry_date = '2025-04-10' WHERE id = ?"), {*member.id})
            .finish();
        window.exec(QStringLiteral("COMMIT")).finish();
    } else {
        // The same outcome by way of a second FeeRenewal on the shared connection: 10 March
        // becomes 10 April.
        QCOMPARE(renewalFor(member).collect().newExpiry, QStringLiteral("2025-04-10"));
    }

    const CollectedFee collected = stale.collect();
    QCOMPARE(collected.newExpiry, newExpiry);
    QCOMPARE(MemberRepository().getMemberById(*member.id)->expiresOn, newExpiry);
    // Both payments stay; the later collection neither replaces nor refuses the earlier one.
    QCOMPARE(paymentsOf(*member.id).size(), 2);
}

void TstFeeRenewal::collect_waitsForAnotherWindowsRenewal()
{
    // Another window is in the middle of renewing the same member when this
    // one confirms: this collection waits for it and renews from its result.
    const Member member = addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-03-10"));
    const FeeRenewal stale = renewalFor(member);
    // Path and id are copied into locals first, so the thread does not have to touch m_env or the
    // member.
    const QString path = m_env->dbPath();
    const qint64 id = *member.id;
    // Starts at zero, so acquire() below blocks until the other thread holds the lock and has made
    // its update.
    QSemaphore holding;
    QString otherError;
    // The connection is made inside the thread because Qt allows a database connection to be used
    // only by the thread that created it.
    std::unique_ptr<QThread> other(QThread::create([&] {
        try {
            const ScopedConnection window(path, ScopedConnection::Mode::ReadWrite);
            window.exec(QStringLiteral("BEGIN IMMEDIATE")).finish();
            window.exec(QStringLiteral("UPDATE members SET expiry_date = '2025-04-10' WHERE id = ?"), {id}).finish();
            // Released with the update made but not yet committed. From here on the main thread
            // can neither write nor see the 10 April.
            holding.release();
            // Long enough for the collection below to be waiting on the lock.
            QThread::msleep(300);
            window.exec(QStringLiteral("COMMIT")).finish();
        } catch (const DatabaseError &error) {
            otherError = error.message();
            // Without this release a failure before the one above would leave the main thread
            // waiting forever. If COMMIT is what failed, the extra release does no harm, since
            // just one is acquired.
            holding.release();
        }
    }));
    other->start();
    // Collecting before this point could get the lock first, and the test would then not cover the
    // wait.
    holding.acquire();

    // Must wait for the lock before reading the expiry. Reading first would find 10 March and
    // overwrite the other window's renewal with the same 10 April.
    const CollectedFee collected = stale.collect();
    // The thread uses these locals by reference, so it has to end before otherError is read and
    // before the function returns.
    other->wait();
    QCOMPARE(otherError, QString());
    QCOMPARE(collected.newExpiry, QStringLiteral("2025-05-10"));
    QCOMPARE(MemberRepository().getMemberById(id)->expiresOn, QStringLiteral("2025-05-10"));
}

// The member is deleted while the sheet is open. An UPDATE that matches no row is not an error in
// SQL, so collect() has to notice the missing member itself and throw.
void TstFeeRenewal::collect_memberGoneWritesNothing()
{
    const Member member = addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-03-10"));
    const FeeRenewal renewal = renewalFor(member);
    db().exec(QStringLiteral("DELETE FROM members WHERE id = ?"), {*member.id});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, renewal.collect());
    QCOMPARE(paymentsOf(*member.id).size(), 0);
}

// The picker opens on the first date available: the one already chosen, else the resume date (10
// March plus one month), else today when the expiry cannot be read.
void TstFeeRenewal::customPickerStart_data()
{
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QDate>("start");
    QTest::newRow("the chosen custom day") << "2025-03-10"
                                           << "2025-07-01" << QDate(2025, 7, 1);
    QTest::newRow("else the resume date") << "2025-03-10"
                                          << "" << QDate(2025, 4, 10);
    QTest::newRow("unreadable expiry: today") << "later"
                                              << "" << QDate(2025, 3, 5);
}

void TstFeeRenewal::customPickerStart()
{
    QFETCH(QString, expiry);
    QFETCH(QString, custom);
    QFETCH(QDate, start);
    FeeRenewal renewal = renewalFor(addMember(QStringLiteral("Basic Monthly"), expiry));
    if (!custom.isEmpty())
        renewal.customExpiry = custom;
    QCOMPARE(renewal.customPickerStart(), start);
}

// Resume is the default as long as it ends after today; otherwise Reset is, so a payment does not
// leave the member expired at once. The plan's length therefore decides how late is too late.
void TstFeeRenewal::defaultMode_followsDaysLate_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<RenewalMode>("mode");
    QTest::addColumn<QString>("newExpiry");
    // The values below carry LL because a number must have exactly the column's type, and qint64
    // is a long long.
    QTest::addColumn<qint64>("daysLeft");

    const QString basic = QStringLiteral("Basic Monthly");
    const QString quarterly = QStringLiteral("Quarterly Plan");
    // Today is 2025-03-05.
    QTest::newRow("paid ahead: resume") << basic << "2025-03-20" << RenewalMode::Resume << "2025-04-20" << 46LL;
    QTest::newRow("due today: resume") << basic << "2025-03-05" << RenewalMode::Resume << "2025-04-05" << 31LL;
    // 6 February plus one month is 6 March, one day after today and the last case where Resume
    // still holds.
    QTest::newRow("27 days late: resume reaches tomorrow")
        << basic << "2025-02-06" << RenewalMode::Resume << "2025-03-06" << 1LL;
    // One day earlier, Resume would end on 5 March itself with no days left, so the default
    // changes to Reset.
    QTest::newRow("28 days late: resume would end today, reset")
        << basic << "2025-02-05" << RenewalMode::Reset << "2025-04-05" << 31LL;
    QTest::newRow("31 days late: resume would stay overdue, reset")
        << basic << "2025-02-02" << RenewalMode::Reset << "2025-04-05" << 31LL;
    // 59 days late, yet three months from 5 January reach 5 April, so the longer plan still
    // resumes.
    QTest::newRow("quarterly, two months late: resume")
        << quarterly << "2025-01-05" << RenewalMode::Resume << "2025-04-05" << 31LL;
    // Three months from 1 November end on 1 February, which is past. Reset gives 5 June, 92 days
    // from today.
    QTest::newRow("quarterly, four months late: reset")
        << quarterly << "2024-11-01" << RenewalMode::Reset << "2025-06-05" << 92LL;
    // With no date to continue from, counting from today is the one way to get a readable expiry.
    QTest::newRow("unreadable expiry: reset") << basic << "soon" << RenewalMode::Reset << "2025-04-05" << 31LL;
}

void TstFeeRenewal::defaultMode_followsDaysLate()
{
    QFETCH(QString, plan);
    QFETCH(QString, expiry);
    QFETCH(RenewalMode, mode);
    QFETCH(QString, newExpiry);
    QFETCH(qint64, daysLeft);

    FeeRenewal renewal = renewalFor(addMember(plan, expiry));
    QCOMPARE(renewal.defaultMode(), mode);
    // The mode and this test of the resume date must agree in every row, or a user would be
    // offered a default that contradicts it.
    QCOMPARE(renewal.resumeReachesTomorrow(), mode == RenewalMode::Resume);
    renewal.mode = renewal.defaultMode();
    QCOMPARE(renewal.newExpiry(), newExpiry);
    // daysLeft() returns an optional, so the expected number is wrapped to compare both presence
    // and value.
    QCOMPARE(renewal.daysLeft(), std::optional<qint64>(daysLeft));

    // What the default collects leaves the member active tomorrow.
    const CollectedFee collected = renewal.collect();
    QCOMPARE(collected.newExpiry, newExpiry);
    // The comparison is strict: an expiry of today would not do. An unreadable date would also
    // fail, as an invalid QDate is not later than a valid one.
    QVERIFY(QDate::fromString(collected.newExpiry, Qt::ISODate) > Clock::today());
}

void TstFeeRenewal::confirmation_namesAmountMemberAndExpiry()
{
    const Member member = addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-03-20"));
    FeeRenewal renewal = renewalFor(member);
    // Typed with currency and comma, it is stored as the number 2500 and then formatted again for
    // the confirmation.
    renewal.amountText = QStringLiteral("Rs. 2,500");
    const CollectedFee collected = renewal.collect();
    QCOMPARE(collected.payment.amount, 2500.0);
    // The date is the renewed one, 20 March plus one month, and not the expiry the sheet was
    // opened with.
    QCOMPARE(renewal.confirmation(collected),
             QStringLiteral("Rs. 2,500 received from %1 \u2014 valid until 20 Apr 2025").arg(member.fullName));
}

// The optional separates a gym name that was never set from one set to an empty text: the first
// falls back to "My Gym", the second stays empty.
void TstFeeRenewal::receipt_composedAndOpened_data()
{
    QTest::addColumn<std::optional<QString>>("gymName");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("label");
    QTest::newRow("gym name never set") << std::optional<QString>() << "cash"
                                        << "My Gym"
                                        << "Cash";
    QTest::newRow("the gym's own name") << std::optional<QString>(QStringLiteral("Brightmoor Gym")) << "easypaisa"
                                        << "Brightmoor Gym"
                                        << "EasyPaisa";
    QTest::newRow("an emptied name stays empty") << std::optional<QString>(QString()) << "jazzcash"
                                                 << ""
                                                 << "JazzCash";
}

void TstFeeRenewal::receipt_composedAndOpened()
{
    QFETCH(std::optional<QString>, gymName);
    QFETCH(QString, method);
    QFETCH(QString, named);
    QFETCH(QString, label);
    // Removing the row brings about the "never set" case, whatever the new database holds for this
    // key.
    db().exec(QStringLiteral("DELETE FROM settings WHERE key = 'gym_name'"));
    if (gymName)
        Settings::gymName.write(*gymName);

    FeeRenewal renewal = renewalFor(addMember(QStringLiteral("Basic Monthly"), QStringLiteral("2025-03-10")));
    renewal.amountText = QStringLiteral("2499.5");
    // value() throws if the text names no payment method, so a misspelt data row cannot pass
    // unnoticed.
    renewal.method = paymentMethodFromText(method).value();
    // The receipt is built from what collect() returns, so the payment is stored before any link
    // is opened.
    renewal.openReceipt(renewal.collect());

    QCOMPARE(m_env->urlOpener().opened.size(), 1);
    const QUrl link = m_env->urlOpener().opened.first();
    // The stored 0300-1234567 loses its dash, and its leading 0 gives way to the country code 92,
    // the form the link needs.
    QCOMPARE(link.path(), QStringLiteral("/923001234567"));
    const QString text = linkText(link);
    QVERIFY2(text.startsWith(QStringLiteral("✅ Payment Received — ") + named + QStringLiteral("\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Member: Ali Raza (Roll No: 1)")));
    // The 2499.5 that was typed is shown in whole rupees, with the half rounded up.
    QVERIFY(text.contains(QStringLiteral("Amount: Rs 2500\n")));
    QVERIFY(text.contains(QStringLiteral("Type: Monthly Fee\n")));
    QVERIFY(text.contains(QStringLiteral("Method: ") + label + QStringLiteral("\n")));
    QVERIFY(text.contains(QStringLiteral("Date: 05 Mar 2025\n")));
    QVERIFY(text.contains(QStringLiteral("Valid Until: 10 Apr 2025\n")));
    // This is the first payment in a new database, hence number 1, padded to six digits.
    QVERIFY2(text.contains(QStringLiteral("\nReceipt: R-000001\n")), qPrintable(text));
    // The receipt changes nothing that was stored.
    QCOMPARE(
        readMaps(db().exec(QStringLiteral("SELECT receipt_sent FROM payments"))).first().value("receipt_sent").toInt(),
        0);
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TstFeeRenewal)
#include "tst_fee_renewal.moc"
