/*
 * Voids payments through PaymentRepository in a test database and checks what the void stores,
 * what it refuses and how the totals move. A void is a new payment with a negative amount and the
 * day's date, so sums over dates correct themselves while the first record stays as it was. Before
 * each test and each data row, init() builds a new environment with one member and three payments;
 * the tests then void one or two of these. Row counts and the receipt counter are read by direct
 * SQL, so a refused void is checked without relying on the repository's own reads.
 */
#include <memory>

#include <QSqlQuery>
#include <QTest>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "expenses/expense_repository.h"
#include "export/export_rows.h"
#include "export/export_sink.h"
#include "fees/cash_close.h"
#include "fees/payment_repository.h"
#include "fees/receipt_number.h"
#include "reports/report_repository.h"
#include "support/seed.h"
#include "support/test_env.h"
#include "utils/database_error.h"

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// The table name is joined into the SQL because an identifier cannot be bound as a value; the
// callers here pass literals. An answer of -1 means the query gave no row, which keeps it apart
// from an empty table's 0.
qint64 rows(const QString &table)
{
    QSqlQuery query = db().exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return query.next() ? query.value(0).toLongLong() : -1;
}

// Reads the stored counter without advancing it. -1 stands for a missing row.
qint64 counter()
{
    QSqlQuery query = db().exec(QStringLiteral("SELECT value FROM counters WHERE name = 'receipt_no'"));
    return query.next() ? query.value(0).toLongLong() : -1;
}

// The Amount column of the fees export, summed as a spreadsheet would.
class AmountSink final : public ExportSink
{
public:
    // Finds the column by its Money type, not by its title. If there were several, the last would
    // win; with none the index stays -1 and total stays 0.
    void begin(const QList<ExportColumn> &columns) override
    {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i).type == ColumnType::Money)
                m_amountColumn = int(i);
        }
    }
    // The post-increment compares the index of the current cell and then moves on. With the amount
    // in column 3, cells 0 to 2 are skipped and the fourth is added. This needs one call per
    // column, blank cells included, or the index drifts.
    void addCell(const QVariant &value) override
    {
        if (m_cell++ == m_amountColumn)
            total += value.toDouble();
    }
    // Without this reset the index would run on past the first row and later amounts would be
    // missed.
    void endRow() override
    {
        m_cell = 0;
        ++rowsWritten;
    }

    double total = 0.0;
    int rowsWritten = 0;

private:
    int m_amountColumn = -1;
    int m_cell = 0;
};

} // namespace

// Today is 2025-03-05 (TestEnv). A void is dated the day it is made.
class TestPaymentVoids final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so a void
    // made in one row is gone in the next.
    void init();
    // Dropping the environment here ends it before the next init() builds another; assigning over
    // it there would have both alive for a moment.
    void cleanup() { m_env.reset(); }

    void void_recordsTheReversingPaymentAndItsLogRow();
    void void_refusalsWriteNothing_data();
    void void_refusalsWriteNothing();
    void void_keepsEveryTotalRight_data();
    void void_keepsEveryTotalRight();
    void cashClose_sumsTheDayByMethodWithVoids_data();
    void cashClose_sumsTheDayByMethodWithVoids();

private:
    // Private but not a slot, so Qt Test does not run it as a test.
    Payment pay(double amount, const QString &type, const QString &method, const QString &date);

    std::unique_ptr<TestEnv> m_env;
    qint64 m_member = 0;
    // 2,500 monthly cash on 2025-02-20; 1,000 joining EasyPaisa today; 3,000
    // monthly JazzCash today; the February one voided today.
    Payment m_february;
    Payment m_joining;
    Payment m_today;
};

void TestPaymentVoids::init()
{
    m_env = std::make_unique<TestEnv>();
    m_member = Seed::member().named(QStringLiteral("Ali Khan")).roll(7).addId();
    // The order of these three calls matters: m_today is stored last and so has the highest
    // receipt number, on which the check of the reversal's own number rests.
    m_february = pay(2500, QStringLiteral("monthly"), QStringLiteral("cash"), QStringLiteral("2025-02-20"));
    m_joining = pay(1000, QStringLiteral("joining"), QStringLiteral("easypaisa"), QStringLiteral("2025-03-05"));
    m_today = pay(3000, QStringLiteral("monthly"), QStringLiteral("jazzcash"), QStringLiteral("2025-03-05"));
}

// Stores the payment and hands back the repository's record, not the local one. The tests need its
// id and receiptNo, which are not set here.
Payment TestPaymentVoids::pay(double amount, const QString &type, const QString &method, const QString &date)
{
    Payment p;
    p.memberId = m_member;
    p.amount = amount;
    p.paymentType = type;
    p.paymentMethod = method;
    p.paymentDate = date;
    return PaymentRepository().addPayment(p);
}

void TestPaymentVoids::void_recordsTheReversingPaymentAndItsLogRow()
{
    // The untidy reason is deliberate: it is expected back as "wrong amount", with the ends
    // trimmed and inner runs of spaces reduced to one.
    const Payment reversal = PaymentRepository().voidPayment(*m_february.id, QStringLiteral("  wrong   amount "));

    // Reading the row back by id makes the checks below cover what was saved, not just the object
    // that voidPayment returned.
    const std::optional<Payment> stored = PaymentRepository().getPaymentById(*reversal.id);
    QVERIFY(stored);
    QCOMPARE(*stored, reversal);
    QCOMPARE(stored->memberId, m_member);
    QCOMPARE(stored->amount, -2500.0);
    QCOMPARE(stored->paymentType, QStringLiteral("monthly"));
    QCOMPARE(stored->paymentMethod, QStringLiteral("cash"));
    QCOMPARE(stored->paymentDate, QStringLiteral("2025-03-05"));
    // The type stays monthly, yet the reversal pays for no months.
    QCOMPARE(stored->monthsPaid, 0);
    // The link to the voided payment is its receipt number, not its row id.
    QCOMPARE(stored->voidsReceiptNo, m_february.receiptNo);
    QCOMPARE(stored->voidReason, QStringLiteral("wrong amount"));
    // A number of its own, after every one handed out.
    QCOMPARE(stored->receiptNo, std::optional<qint64>(*m_today.receiptNo + 1));
    // The voided payment itself is untouched.
    QCOMPARE(PaymentRepository().getPaymentById(*m_february.id), std::optional<Payment>(m_february));

    // One entry in all: the fixture's member and payments leave no log rows, so the first entry
    // must be the void.
    const QList<ActivityLog::Entry> log = ActivityLog::entries({});
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().action, QStringLiteral("void"));
    QCOMPARE(log.first().memberId, std::optional<qint64>(m_member));
    // The entry points at the new reversal, while its detail text names the receipt of the payment
    // that was voided.
    QCOMPARE(log.first().recordId, reversal.id);
    QCOMPARE(log.first().at, QStringLiteral("2025-03-05 10:00:00"));
    QCOMPARE(log.first().detail,
             QStringLiteral("Payment %1 Rs. 2,500 voided: wrong amount").arg(formatReceiptNo(*m_february.receiptNo)));

    // The history marks the voided row and the void.
    const QList<PaymentHistoryRow> history = PaymentRepository().getPaymentHistory();
    // Three fixture payments plus the reversal.
    QCOMPARE(history.size(), 4);
    for (const PaymentHistoryRow &row : history) {
        // Comparing the flag with the expected id on each row checks both ways: the right row is
        // marked and no other one is.
        QCOMPARE(row.isVoided(), row.id == *m_february.id);
        QCOMPARE(row.isVoid(), row.id == *reversal.id);
        // Neither side of a void can be voided again, which leaves the two untouched payments.
        QCOMPARE(row.canBeVoided(), row.id == *m_joining.id || row.id == *m_today.id);
        if (row.isVoided())
            QCOMPARE(*row.voidedFor, QStringLiteral("wrong amount"));
    }
}

// "which" picks the payment to void, and "message" is a part of the expected error text.
void TestPaymentVoids::void_refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");

    // February is already voided when this row runs, so the expected message also fixes the order
    // of the checks: a blank reason is reported before the earlier void.
    QTest::newRow("no reason") << "february"
                               << "   "
                               << "Give a reason for the void.";
    // "february again" has no branch of its own in the test; it falls through to February's id,
    // which by then has been voided once.
    QTest::newRow("voided before") << "february again"
                                   << "twice"
                                   << "was already voided";
    QTest::newRow("a void") << "the void"
                            << "undo"
                            << "a void cannot be voided";
    QTest::newRow("an expiry adjustment") << "adjustment"
                                          << "no money"
                                          << "took no money";
    QTest::newRow("gone") << "missing"
                          << "gone"
                          << "no longer in the database";
}

// A refusal must leave payments, log and receipt counter as they were. The first void and the
// adjustment are made for each data row, needed or not, so that the set-up is the same throughout.
void TestPaymentVoids::void_refusalsWriteNothing()
{
    QFETCH(QString, which);
    QFETCH(QString, reason);
    QFETCH(QString, message);

    const Payment first = PaymentRepository().voidPayment(*m_february.id, QStringLiteral("first"));
    Payment adjustment;
    adjustment.memberId = m_member;
    adjustment.paymentType = QStringLiteral("adjustment");
    adjustment.paymentMethod = QStringLiteral("cash");
    adjustment.paymentDate = QStringLiteral("2025-03-05");
    adjustment = PaymentRepository().addPayment(adjustment);
    const qint64 id = which == QLatin1String("the void")     ? *first.id
                      : which == QLatin1String("adjustment") ? *adjustment.id
                      : which == QLatin1String("missing")    ? 9999
                                                             : *m_february.id;
    // Taken after the set-up, which itself adds payments and a log row, so that any difference
    // later comes from the refused call.
    const qint64 payments = rows(QStringLiteral("payments"));
    const qint64 logRows = rows(QStringLiteral("activity_log"));
    const qint64 numbers = counter();

    // Reaching QFAIL means the void went through. Only DatabaseError counts as a refusal; another
    // exception type is not caught here.
    try {
        PaymentRepository().voidPayment(id, reason);
        QFAIL("the void was not refused");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    QCOMPARE(rows(QStringLiteral("payments")), payments);
    QCOMPARE(rows(QStringLiteral("activity_log")), logRows);
    // The number taken under the lock went back with the rollback.
    QCOMPARE(counter(), numbers);
}

void TestPaymentVoids::void_keepsEveryTotalRight_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");

    // Voiding February's 2,500 today: today's and this month's takings lose
    // it (the money goes back out of today's drawer), February keeps it, and
    // every all-time total drops by it.
    QTest::newRow("today (dashboard, fees header)") << "today" << 4000.0 << 1500.0;
    // The reversal keeps the voided payment's type, so the 2,500 comes off monthly (3,000 - 2,500
    // = 500) and joining does not change.
    QTest::newRow("today's monthly fees") << "today monthly" << 3000.0 << 500.0;
    QTest::newRow("today's joining fees") << "today joining" << 1000.0 << 1000.0;
    QTest::newRow("March (reports)") << "march" << 4000.0 << 1500.0;
    QTest::newRow("February (reports)") << "february" << 2500.0 << 2500.0;
    QTest::newRow("chart: March total") << "chart march" << 4000.0 << 1500.0;
    QTest::newRow("chart: March monthly") << "chart march monthly" << 3000.0 << 500.0;
    // Counts follow another rule than sums: the voided payment drops out of February's count,
    // though February's money stays, and the reversal does not raise March's count.
    QTest::newRow("chart: February count") << "chart february count" << 1.0 << 0.0;
    QTest::newRow("chart: March count") << "chart march count" << 2.0 << 2.0;
    // 2,500 + 1,000 + 3,000 = 6,500 before, and 6,500 - 2,500 = 4,000 after.
    QTest::newRow("member's total paid (profile)") << "member" << 6500.0 << 4000.0;
    QTest::newRow("all time (reports)") << "reports all time" << 6500.0 << 4000.0;
    QTest::newRow("all time (expenses P&L)") << "expenses all time" << 6500.0 << 4000.0;
    QTest::newRow("fees export, summed") << "export" << 6500.0 << 4000.0;
    // The export keeps the voided payment and adds the reversal as a row of its own.
    QTest::newRow("fees export, rows") << "export rows" << 3.0 << 4.0;
    QTest::newRow("cash close today, net") << "close net" << 4000.0 << 1500.0;
    // Voids are summed apart from receipts, so received stays at 4,000 and only net falls: 4,000 -
    // 2,500 = 1,500.
    QTest::newRow("cash close today, received") << "close received" << 4000.0 << 4000.0;
}

void TestPaymentVoids::void_keepsEveryTotalRight()
{
    QFETCH(QString, total);
    QFETCH(double, before);
    QFETCH(double, after);

    // Queries afresh on each call, so the same lambda serves before and after the void. Counts are
    // returned as double to share one column type with the sums.
    const auto read = [&]() -> double {
        const PaymentRepository payments;
        // Asks for two months, enough for February and March. A month that is not in the result
        // reads as 0.
        const auto chart = [&](const QString &month, const QString &column) {
            for (const QVariantMap &row : payments.getMonthlyRevenue(2)) {
                if (row.value(QStringLiteral("month")).toString() == month)
                    return row.value(column).toDouble();
            }
            return 0.0;
        };
        if (total == QLatin1String("today"))
            return payments.getTodayRevenue();
        if (total == QLatin1String("today monthly"))
            return payments.getTodayRevenueByType().value(QStringLiteral("monthly"));
        if (total == QLatin1String("today joining"))
            return payments.getTodayRevenueByType().value(QStringLiteral("joining"));
        if (total == QLatin1String("march"))
            return payments.getRevenueForPeriod(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
        if (total == QLatin1String("february"))
            return payments.getRevenueForPeriod(QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"));
        if (total == QLatin1String("chart march"))
            return chart(QStringLiteral("2025-03"), QStringLiteral("total"));
        if (total == QLatin1String("chart march monthly"))
            return chart(QStringLiteral("2025-03"), QStringLiteral("monthly_total"));
        if (total == QLatin1String("chart february count"))
            return chart(QStringLiteral("2025-02"), QStringLiteral("count"));
        if (total == QLatin1String("chart march count"))
            return chart(QStringLiteral("2025-03"), QStringLiteral("count"));
        if (total == QLatin1String("member"))
            return payments.getTotalPaidByMember(m_member);
        if (total == QLatin1String("reports all time"))
            return ReportRepository().totalRevenue();
        if (total == QLatin1String("expenses all time"))
            return ExpenseRepository().totalRevenue();
        // The prefix matches both export rows; one run of the sink yields the sum and the row
        // count.
        if (total.startsWith(QLatin1String("export"))) {
            AmountSink sink;
            ExportRows::write(ExportKind::Fees, db().database(), QStringLiteral("2025-03-05"), sink, {});
            return total == QLatin1String("export") ? sink.total : sink.rowsWritten;
        }
        // What is left are the two cash close totals. A new name in the data needs its branch
        // above this, or it would read as received.
        const CashClose close = CashClose::forDay(QStringLiteral("2025-03-05"));
        return total == QLatin1String("close net") ? close.net() : close.received();
    };

    // Checking the starting value first shows that the change comes from the void and not from the
    // fixture.
    QCOMPARE(read(), before);
    PaymentRepository().voidPayment(*m_february.id, QStringLiteral("wrong amount"));
    QCOMPARE(read(), after);
}

void TestPaymentVoids::cashClose_sumsTheDayByMethodWithVoids_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("lines"); // method: payments/received, voids/voided, net
    QTest::addColumn<double>("net");

    // After the fixture's payments, a bank transfer today and voids of
    // today's JazzCash and of February's cash payment, both made today.
    QTest::newRow("today") << "2025-03-05"
                           << QStringList{"Cash: 0/0, 1/-2500, -2500", "EasyPaisa: 1/1000, 0/0, 1000",
                                          "JazzCash: 1/3000, 1/-3000, 0", "bank: 1/5000, 0/0, 5000"}
                           << 3500.0;
    // Cash, EasyPaisa and JazzCash have a line even at zero, whereas bank, shown under its raw
    // name, appears just on the day it was used.
    QTest::newRow("February's day keeps its takings")
        << "2025-02-20" << QStringList{"Cash: 1/2500, 0/0, 2500", "EasyPaisa: 0/0, 0/0, 0", "JazzCash: 0/0, 0/0, 0"}
        << 2500.0;
    QTest::newRow("a day without payments")
        << "2025-03-04" << QStringList{"Cash: 0/0, 0/0, 0", "EasyPaisa: 0/0, 0/0, 0", "JazzCash: 0/0, 0/0, 0"} << 0.0;
}

void TestPaymentVoids::cashClose_sumsTheDayByMethodWithVoids()
{
    QFETCH(QString, day);
    QFETCH(QStringList, lines);
    QFETCH(double, net);

    pay(5000, QStringLiteral("monthly"), QStringLiteral("bank"), QStringLiteral("2025-03-05"));
    // The two voids cover both cases: this payment is from today and cancels out within the day,
    // the next one is from an earlier day and leaves a minus.
    PaymentRepository().voidPayment(*m_today.id, QStringLiteral("wrong member"));
    PaymentRepository().voidPayment(*m_february.id, QStringLiteral("refund"));
    // An expiry adjustment took no money and is no line.
    Payment adjustment;
    adjustment.memberId = m_member;
    adjustment.paymentType = QStringLiteral("adjustment");
    adjustment.paymentMethod = QStringLiteral("cash");
    adjustment.paymentDate = QStringLiteral("2025-03-05");
    // Stored as cash today, so if it were counted the Cash line would begin with 1/0 instead of
    // 0/0.
    PaymentRepository().addPayment(adjustment);

    const CashClose close = CashClose::forDay(day);
    // Each line is flattened to text so that one comparison covers labels, counts, sums and order.
    QStringList shown;
    for (const CashCloseLine &line : close.lines)
        shown.append(QStringLiteral("%1: %2/%3, %4/%5, %6")
                         .arg(line.label)
                         .arg(line.payments)
                         .arg(line.received)
                         .arg(line.voids)
                         .arg(line.voided)
                         .arg(line.net()));
    QCOMPARE(shown, lines);
    QCOMPARE(close.net(), net);
    // voided is already negative, hence the plus sign.
    QCOMPARE(close.net(), close.received() + close.voided());
    // The close agrees with the day's plain revenue.
    QCOMPARE(close.net(), PaymentRepository().getRevenueForPeriod(day, day));
}

// Runs on QCoreApplication, without a GUI. The .moc include below is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPaymentVoids)
#include "tst_payment_voids.moc"
