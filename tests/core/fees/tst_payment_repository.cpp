/*
 * Tests how payments are turned into records, stored, numbered and added up, against the database
 * of a test environment that is set up anew for every test. Each test starts with one member
 * already stored; most then write payments through the repository and read them back through it,
 * or by plain SQL where the repository's own reading should not be relied on. The environment's
 * clock stands at 2025-03-05 10:00, and "today", the monthly cut-off and the default creation time
 * follow from it. The environment has to exist before the member is added, and the member before a
 * payment.
 */
#include <algorithm>
#include <memory>

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "fees/payment_repository.h"
#include "fees/receipt_number.h"
#include "members/member_repository.h"
#include "support/seed.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/database_error.h"

// One payment of a test table: type, amount and date.
struct Paid
{
    QString type;
    double amount;
    QString date;
};
// Lets Qt carry the struct in a QVariant, as test table columns need. It has to stand outside any
// namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(Paid)

using PaidList = QList<Paid>;
using Totals = QMap<QString, double>;

// Slots ending in _data supply the rows for the slot of the same name, and init and cleanup run
// around each row, so even rows of one table do not share stored payments.
class TstPaymentRepository final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_env.reset(); }

    void record_roundTripsThroughMap_data();
    void record_roundTripsThroughMap();
    void record_fromMapAppliesDefaults();
    void record_receiptSentOnlyOneIsTrue_data();
    void record_receiptSentOnlyOneIsTrue();
    void typeText_convertsBothWays_data();
    void typeText_convertsBothWays();
    void methodText_convertsBothWays_data();
    void methodText_convertsBothWays();
    void methods_eachOnceInOfferedOrder();
    void record_unknownTypeAndMethodKept();

    void addPayment_storesAndReturnsId();
    void addPayment_keepsGivenCreatedAt();
    void addPayment_numbersEveryPaymentButAdjustments_data();
    void addPayment_numbersEveryPaymentButAdjustments();
    void addPayment_numbersStayUniqueAcrossTwoConnections();
    void receiptNo_formats_data();
    void receiptNo_formats();

    void revenueForPeriod_includesBothBounds_data();
    void revenueForPeriod_includesBothBounds();
    void todayRevenue_sumsOnlyToday();
    void todayRevenueByType_data();
    void todayRevenueByType();

    void monthlyRevenue_groupsByMonthSinceCutoff();
    void monthlyRevenue_followsTheClock();
    void monthlyRevenue_endsWithThisMonth();
    void monthlyRevenue_rejectsNonPositiveMonths_data();
    void monthlyRevenue_rejectsNonPositiveMonths();

    void allPaymentsWithMembers_newestFirstWithMember();
    void lastPaymentForMember_isLatestDate();
    void totalPaidByMember_sumsOnlyThatMember();

private:
    // A memberId of 0 stands for the member that init stored.
    Payment pay(const QString &type, double amount, const QString &date, qint64 memberId = 0);

    std::unique_ptr<TestEnv> m_env;
    // One repository serves all tests, while the environment it works on is replaced before each
    // of them.
    PaymentRepository m_repo;
    // Id of the member "Payer", roll 7, given anew by every init.
    qint64 m_member = 0;
};

namespace {

// For SQL that goes round the repository: to store values it would not write, or to look at the
// raw rows.
DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Everything but name, joining date and roll is left to the seed's defaults. The phone is one of
// those, and allPaymentsWithMembers reads it back.
qint64 addMember(const QString &name, int rollNo)
{
    return Seed::member().named(name).joined(QStringLiteral("2024-01-01")).roll(rollNo).addId();
}

// Fills every field except the receipt number, so a field lost in conversion shows up in a
// comparison. Id and member id are made up: a test that stores the record clears the first and
// puts in a real member for the second.
Payment samplePayment()
{
    Payment p;
    p.id = 41;
    p.memberId = 7;
    p.amount = 2500.5;
    p.paymentType = QStringLiteral("joining");
    p.paymentMethod = QStringLiteral("easypaisa");
    p.paymentDate = QStringLiteral("2025-03-01");
    p.monthsPaid = 0;
    p.notes = QStringLiteral("Paid by brother");
    p.receiptSent = true;
    p.createdAt = QStringLiteral("2025-03-01 12:00:00");
    return p;
}

// A null that still has the type QString, to stand for a column that is present but NULL, as
// opposed to a key that is absent.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

// The order matters: the member is written to the database that the environment has just set up.
void TstPaymentRepository::init()
{
    m_env = std::make_unique<TestEnv>();
    m_member = addMember(QStringLiteral("Payer"), 7);
}

// Returns the record as stored, with its id and receipt number, so callers can compare against it.
// createdAt is left empty and is filled in from the clock.
Payment TstPaymentRepository::pay(const QString &type, double amount, const QString &date, qint64 memberId)
{
    Payment p;
    p.memberId = memberId == 0 ? m_member : memberId;
    p.amount = amount;
    p.paymentType = type;
    p.paymentMethod = QStringLiteral("cash");
    p.paymentDate = date;
    // Only a monthly fee pays for a month; joining fees, adjustments and unknown types count 0.
    p.monthsPaid = type == QLatin1String("monthly") ? 1 : 0;
    return m_repo.addPayment(p);
}

// The second column is the number of map entries. A missing id or receipt number leaves its entry
// out, while missing notes keep theirs: the bare record loses both id and notes but only goes from
// 10 to 9.
void TstPaymentRepository::record_roundTripsThroughMap_data()
{
    QTest::addColumn<Payment>("payment");
    QTest::addColumn<int>("columns");
    QTest::newRow("every field") << samplePayment() << 10;
    Payment bare = samplePayment();
    bare.id.reset();
    bare.notes.reset();
    bare.receiptSent = false;
    QTest::newRow("not stored, no notes") << bare << 9;
    Payment numbered = samplePayment();
    numbered.receiptNo = 123;
    QTest::newRow("with its receipt number") << numbered << 11;
}

// Checks the map itself before converting back, since a mistake made alike in both directions
// would still give an equal record.
void TstPaymentRepository::record_roundTripsThroughMap()
{
    QFETCH(Payment, payment);
    QFETCH(int, columns);
    const QVariantMap map = payment.toMap();
    QCOMPARE(map.size(), columns);
    QCOMPARE(map.contains(QStringLiteral("id")), payment.id.has_value());
    QCOMPARE(map.contains(QStringLiteral("receipt_no")), payment.receiptNo.has_value());
    QCOMPARE(map.value(QStringLiteral("receipt_sent")), QVariant(payment.receiptSent ? 1 : 0));
    // value() is null for an absent key too; it is the entry count above that shows the notes
    // entry is there.
    QCOMPARE(map.value(QStringLiteral("notes")).isNull(), !payment.notes.has_value());
    QCOMPARE(Payment::fromMap(map), payment);
}

// The type, the receipt flag, the id and the notes are absent, and months_paid is present but
// null. Both kinds of gap must give the default: "monthly", false, nothing, nothing and 1 month.
// The amount arrives as an integer and is read as a double.
void TstPaymentRepository::record_fromMapAppliesDefaults()
{
    const Payment p = Payment::fromMap({{QStringLiteral("member_id"), 3},
                                        {QStringLiteral("amount"), 2500},
                                        {QStringLiteral("payment_method"), QStringLiteral("cash")},
                                        {QStringLiteral("payment_date"), QStringLiteral("2025-03-05")},
                                        {QStringLiteral("months_paid"), nullText()},
                                        {QStringLiteral("created_at"), QStringLiteral("2025-03-05 10:00:00")}});
    QCOMPARE(p.id, std::nullopt);
    QCOMPARE(p.amount, 2500.0);
    QCOMPARE(p.paymentType, QStringLiteral("monthly"));
    QCOMPARE(p.monthsPaid, 1);
    QCOMPARE(p.notes, std::nullopt);
    QCOMPARE(p.receiptSent, false);
}

// The flag is true for exactly 1, not for any non-zero number: 2 and -1 read as false, and so does
// NULL.
void TstPaymentRepository::record_receiptSentOnlyOneIsTrue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("sent");
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("-1") << QVariant(-1) << false;
    QTest::newRow("NULL") << QVariant(QMetaType::fromType<int>()) << false;
}

// Stored by plain SQL because a Payment has a bool there and could only write 0 or 1. months_paid
// is left out of the statement, so the database fills it in.
void TstPaymentRepository::record_receiptSentOnlyOneIsTrue()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, sent);
    db().exec(QStringLiteral("INSERT INTO payments (member_id, amount, payment_method, payment_date, "
                             "receipt_sent, created_at) VALUES (?, 100, 'cash', '2025-03-05', ?, "
                             "'2025-03-05 10:00:00')"),
              {m_member, stored});
    const std::optional<Payment> read = m_repo.getLastPaymentForMember(m_member);
    QVERIFY(read.has_value());
    QCOMPARE(read->receiptSent, sent);
    QCOMPARE(read->monthsPaid, 1); // column default
}

void TstPaymentRepository::typeText_convertsBothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<PaymentType>>("type");
    QTest::newRow("monthly") << "monthly" << std::optional(PaymentType::Monthly);
    QTest::newRow("joining") << "joining" << std::optional(PaymentType::Joining);
    QTest::newRow("adjustment") << "adjustment" << std::optional(PaymentType::Adjustment);
    // The match is exact, so a capital letter makes the text an unknown type.
    QTest::newRow("other case") << "Joining" << std::optional<PaymentType>();
    QTest::newRow("empty") << "" << std::optional<PaymentType>();
    QTest::newRow("another type") << "refund" << std::optional<PaymentType>();
}

void TstPaymentRepository::typeText_convertsBothWays()
{
    QFETCH(QString, text);
    QFETCH(std::optional<PaymentType>, type);
    // Both ways to the type are checked, the free function and the record's own type(), so that
    // they cannot drift apart.
    QCOMPARE(paymentTypeFromText(text), type);
    Payment p;
    p.paymentType = text;
    QCOMPARE(p.type(), type);
    // An unknown text has no type to convert back from, and reading the empty optional would be
    // undefined.
    if (type)
        QCOMPARE(paymentTypeText(*type), text);
}

// The label is compared only where the text is a known method, so the empty labels of the other
// rows are just placeholders.
void TstPaymentRepository::methodText_convertsBothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<PaymentMethod>>("method");
    QTest::addColumn<QString>("label");
    QTest::newRow("cash") << "cash" << std::optional(PaymentMethod::Cash) << "Cash";
    QTest::newRow("easypaisa") << "easypaisa" << std::optional(PaymentMethod::EasyPaisa) << "EasyPaisa";
    QTest::newRow("jazzcash") << "jazzcash" << std::optional(PaymentMethod::JazzCash) << "JazzCash";
    // Matched as stored: the label's spelling is not the stored text.
    QTest::newRow("the label") << "EasyPaisa" << std::optional<PaymentMethod>() << "";
    // Stored text is not trimmed: one trailing blank makes the method unknown.
    QTest::newRow("blank around") << "cash " << std::optional<PaymentMethod>() << "";
    QTest::newRow("empty") << "" << std::optional<PaymentMethod>() << "";
    QTest::newRow("another method") << "bank" << std::optional<PaymentMethod>() << "";
}

void TstPaymentRepository::methodText_convertsBothWays()
{
    QFETCH(QString, text);
    QFETCH(std::optional<PaymentMethod>, method);
    QFETCH(QString, label);
    QCOMPARE(paymentMethodFromText(text), method);
    Payment p;
    p.paymentMethod = text;
    QCOMPARE(p.method(), method);
    if (method) {
        QCOMPARE(paymentMethodText(*method), text);
        QCOMPARE(paymentMethodLabel(*method), label);
    }
}

// Walks the table of methods itself, so its order is what is tested. A method listed twice, left
// out or added makes the list differ from the expected one; a new method therefore has to be added
// here too.
void TstPaymentRepository::methods_eachOnceInOfferedOrder()
{
    // The order both collect sheets and the filter offer them in.
    const QList<PaymentMethod> expected{PaymentMethod::Cash, PaymentMethod::EasyPaisa, PaymentMethod::JazzCash};
    QList<PaymentMethod> listed;
    for (const PaymentMethodInfo &info : kPaymentMethods) {
        listed.append(info.method);
        // Each entry's text must lead back to its own method; two entries with the same text would
        // fail here.
        QCOMPARE(paymentMethodFromText(QString::fromLatin1(info.text)), info.method);
    }
    QCOMPARE(listed, expected);
}

void TstPaymentRepository::record_unknownTypeAndMethodKept()
{
    // A file written elsewhere may hold texts this build does not know: they
    // are read and written back as they were.
    db().exec(QStringLiteral("INSERT INTO payments (member_id, amount, payment_type, payment_method, "
                             "payment_date, created_at) VALUES (?, 100, 'refund', 'Bank', '2025-03-05', "
                             "'2025-03-05 10:00:00')"),
              {m_member});
    // It is the member's only payment, so the last one is the one just inserted.
    const std::optional<Payment> read = m_repo.getLastPaymentForMember(m_member);
    QVERIFY(read.has_value());
    QCOMPARE(read->type(), std::nullopt);
    QCOMPARE(read->method(), std::nullopt);
    // Takes the record through the map and back. The raw texts have to survive although type() and
    // method() know neither, and "Bank" must keep its capital.
    const Payment again = Payment::fromMap(read->toMap());
    QCOMPARE(again.paymentType, QStringLiteral("refund"));
    QCOMPARE(again.paymentMethod, QStringLiteral("Bank"));
}

void TstPaymentRepository::addPayment_storesAndReturnsId()
{
    Payment p = samplePayment();
    p.id.reset();
    p.memberId = m_member;
    // With no creation time given, the repository puts in the clock's, 2025-03-05 10:00:00, which
    // is later than the payment date of 1 March.
    p.createdAt.clear();
    const Payment first = m_repo.addPayment(p);
    // The same record stored a second time is a payment of its own with the next id, not an update
    // of the first.
    const Payment second = m_repo.addPayment(p);

    QVERIFY(first.id.has_value());
    QCOMPARE(*second.id, *first.id + 1);
    QCOMPARE(first.createdAt, QStringLiteral("2025-03-05 10:00:00"));
    // Reads the raw row, so that a value stored wrongly and read back wrongly by the repository
    // cannot cancel out.
    const Rows rows = readMaps(db().exec(QStringLiteral("SELECT * FROM payments WHERE id = ?"), {*first.id}));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("receipt_sent")).toInt(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("created_at")).toString(), QStringLiteral("2025-03-05 10:00:00"));
    QCOMPARE(Payment::fromMap(rows.first()), first);
}

// A creation time that comes with the payment wins over the clock: 1 March 12:00 stays although
// the clock says 5 March.
void TstPaymentRepository::addPayment_keepsGivenCreatedAt()
{
    Payment p = samplePayment();
    p.id.reset();
    p.memberId = m_member;
    const Payment stored = m_repo.addPayment(p);
    QCOMPARE(stored.createdAt, QStringLiteral("2025-03-01 12:00:00"));
    QCOMPARE(m_repo.getLastPaymentForMember(m_member), std::optional<Payment>(stored));
}

// Numbers start at 1 in each row's new database and rise by one for each payment that gets a
// receipt.
void TstPaymentRepository::addPayment_numbersEveryPaymentButAdjustments_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QList<qint64>>("numbers"); // 0: none
    QTest::newRow("fees in turn") << QStringList{"joining", "monthly", "monthly"} << QList<qint64>{1, 2, 3};
    // An adjustment takes no money: no receipt, and no gap after it.
    QTest::newRow("adjustment between fees")
        << QStringList{"monthly", "adjustment", "monthly"} << QList<qint64>{1, 0, 2};
    // A type this build does not know may still be money taken.
    QTest::newRow("unknown type") << QStringList{"refund", "monthly"} << QList<qint64>{1, 2};
}

void TstPaymentRepository::addPayment_numbersEveryPaymentButAdjustments()
{
    QFETCH(QStringList, types);
    QFETCH(QList<qint64>, numbers);
    QList<qint64> given;
    for (const QString &type : types) {
        Payment p = samplePayment();
        p.id.reset();
        p.memberId = m_member;
        p.paymentType = type;
        // A number brought in is never stored: it could be another payment's.
        p.receiptNo = 1;
        const Payment stored = m_repo.addPayment(p);
        // 0 marks a payment without a number; it cannot be mistaken for one because numbers start
        // at 1.
        given.append(stored.receiptNo.value_or(0));
        QSqlQuery read = db().exec(QStringLiteral("SELECT * FROM payments WHERE id = ?"), {*stored.id});
        // The returned record must equal what the table holds, the number included. Comparing
        // lists also checks that the query gave exactly one row.
        QCOMPARE(Payment::fromQuery(read), QList<Payment>{stored});
    }
    QCOMPARE(given, numbers);
    // As many rows as types, so the adjustment without a receipt was stored as well.
    QCOMPARE(readMaps(db().exec(QStringLiteral("SELECT COUNT(*) FROM payments"))).first().first().toInt(),
             types.size());
}

void TstPaymentRepository::addPayment_numbersStayUniqueAcrossTwoConnections()
{
    // Another window of the program on the same file takes receipts while
    // this one does; each holds its transaction open a little, so that the
    // two keep running into each other's lock.
    constexpr int kEach = 25;
    // Path and member id are copied before the thread starts, so the thread works on locals and
    // never on the test object.
    const QString path = m_env->dbPath();
    const qint64 member = m_member;
    // This text and the list below are written by the other thread and read here only after
    // wait(), which is why no lock guards them.
    QString otherError;
    QList<qint64> otherNumbers;
    // Holds this thread back until the other has its connection open, so that the two really work
    // at the same time.
    QSemaphore started;
    // The lambda refers to this function's locals, so the thread has to end before they go; the
    // wait() further down sees to that.
    std::unique_ptr<QThread> other(QThread::create([&] {
        try {
            // Opened inside the thread because a Qt SQL connection may only be used by the thread
            // that made it.
            const ScopedConnection window(path, ScopedConnection::Mode::ReadWrite);
            started.release();
            for (int i = 0; i < kEach; ++i) {
                // The number is taken and the payment that uses it is written in one transaction,
                // so both are committed together. finish() closes each statement before the next
                // one is run.
                window.exec(QStringLiteral("BEGIN")).finish();
                const qint64 number = takeReceiptNo(window.db());
                // 2 ms with the number taken but the payment not yet written, the moment in which
                // the other side is most likely to run into it.
                QThread::usleep(2000);
                window
                    .exec(QStringLiteral("INSERT INTO payments (member_id, amount, payment_type, payment_method, "
                                         "payment_date, created_at, receipt_no) "
                                         "VALUES (?, 100, 'monthly', 'cash', '2025-03-05', '2025-03-05 10:00:00', ?)"),
                          {member, number})
                    .finish();
                window.exec(QStringLiteral("COMMIT")).finish();
                // Noted only after the commit, so the list holds numbers that are really in the
                // file.
                otherNumbers.append(number);
            }
        } catch (const DatabaseError &error) {
            // An exception that left the thread's function would end the whole program, so the
            // message is kept for the main thread to compare.
            otherError = error.message();
            // Without this a failure to open the connection would leave the main thread waiting
            // for ever. When the failure comes later the semaphore is released twice, which does
            // no harm to the single acquire.
            started.release();
        }
    }));
    other->start();
    started.acquire();
    QList<qint64> numbers;
    // Goes through the repository, while the other thread takes its numbers with takeReceiptNo
    // directly, so both ways must respect each other's locks. Reading the number is fine because a
    // monthly payment always gets one.
    for (int i = 0; i < kEach; ++i)
        numbers.append(*pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2025-03-05")).receiptNo);
    other->wait();
    QCOMPARE(otherError, QString());

    numbers.append(otherNumbers);
    // Who gets which number depends on timing, so only the whole set is compared: sorted, it must
    // be 1 to 50, which rules out both a duplicate and a gap.
    std::sort(numbers.begin(), numbers.end());
    QList<qint64> expected;
    for (qint64 n = 1; n <= 2 * kEach; ++n)
        expected.append(n);
    QCOMPARE(numbers, expected);
    // Counts in the table what was checked above from the returned values. COUNT(DISTINCT) skips
    // NULL, so a payment stored without its number would lower the count below 50.
    QCOMPARE(
        readMaps(db().exec(QStringLiteral("SELECT COUNT(DISTINCT receipt_no) FROM payments"))).first().first().toInt(),
        2 * kEach);
}

void TstPaymentRepository::receiptNo_formats_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << qint64(1) << "R-000001";
    QTest::newRow("some") << qint64(123) << "R-000123";
    QTest::newRow("six digits") << qint64(999999) << "R-999999";
    // Six digits are a minimum width: shorter numbers are filled up with zeros, longer ones are
    // written in full and never cut.
    QTest::newRow("outgrows six digits") << qint64(1234567) << "R-1234567";
}

void TstPaymentRepository::receiptNo_formats()
{
    QFETCH(qint64, number);
    QFETCH(QString, text);
    QCOMPARE(formatReceiptNo(number), text);
}

// The totals follow from the payments made in the test slot. The whole of March is 2500 + 1000 +
// 6500 = 10000.
void TstPaymentRepository::revenueForPeriod_includesBothBounds_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("total");
    QTest::newRow("whole month") << "2025-03-01"
                                 << "2025-03-31" << 2500.0 + 1000.0 + 6500.0;
    QTest::newRow("first day only") << "2025-03-01"
                                    << "2025-03-01" << 2500.0;
    QTest::newRow("last day only") << "2025-03-31"
                                   << "2025-03-31" << 6500.0;
    // 24000 from 28 February and 2500 from 1 March: the period is a plain range of dates and may
    // cross a month.
    QTest::newRow("over the month end") << "2025-02-28"
                                        << "2025-03-01" << 24000.0 + 2500.0;
    // Reversed bounds are not swapped but give 0, as an empty period does.
    QTest::newRow("reversed bounds") << "2025-03-31"
                                     << "2025-03-01" << 0.0;
    QTest::newRow("no payments") << "2024-01-01"
                                 << "2024-12-31" << 0.0;
}

// Payments lie on both ends of March and on the days just outside, 28 February and 1 April, each
// with a different amount. A bound that is one day off therefore changes the total.
void TstPaymentRepository::revenueForPeriod_includesBothBounds()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(double, total);
    pay(QStringLiteral("monthly"), 24000.0, QStringLiteral("2025-02-28"));
    pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2025-03-01"));
    pay(QStringLiteral("joining"), 1000.0, QStringLiteral("2025-03-15"));
    pay(QStringLiteral("adjustment"), 0.0, QStringLiteral("2025-03-20"));
    pay(QStringLiteral("monthly"), 6500.0, QStringLiteral("2025-03-31"));
    pay(QStringLiteral("monthly"), 3000.0, QStringLiteral("2025-04-01"));
    QCOMPARE(m_repo.getRevenueForPeriod(from, to), total);
}

void TstPaymentRepository::todayRevenue_sumsOnlyToday()
{
    // An empty table has to give 0 and not an error.
    QCOMPARE(m_repo.getTodayRevenue(), 0.0);
    pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2025-03-04"));
    QCOMPARE(m_repo.getTodayRevenue(), 0.0);
    pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2025-03-05"));
    pay(QStringLiteral("joining"), 500.0, QStringLiteral("2025-03-05"));
    // 2500 + 500; the 2500 of the day before stays out.
    QCOMPARE(m_repo.getTodayRevenue(), 3000.0);
}

// Joining and monthly are always in the result, with 0 when nothing came in. Any other type
// appears only if it has a payment today, even one of 0.
void TstPaymentRepository::todayRevenueByType_data()
{
    QTest::addColumn<PaidList>("payments");
    QTest::addColumn<Totals>("expected");
    const QString today = QStringLiteral("2025-03-05");
    QTest::newRow("nothing today") << PaidList{{"monthly", 2500.0, "2025-03-04"}}
                                   << Totals{{"joining", 0.0}, {"monthly", 0.0}};
    QTest::newRow("one monthly") << PaidList{{"monthly", 2500.0, today}}
                                 << Totals{{"joining", 0.0}, {"monthly", 2500.0}};
    // Monthly adds up to 2500 + 6500 = 9000, and tomorrow's joining fee of 500 is not counted yet.
    QTest::newRow("both kinds") << PaidList{{"monthly", 2500.0, today},
                                            {"joining", 1000.0, today},
                                            {"monthly", 6500.0, today},
                                            {"joining", 500.0, "2025-03-06"}}
                                << Totals{{"joining", 1000.0}, {"monthly", 9000.0}};
    QTest::newRow("with an adjustment") << PaidList{{"adjustment", 0.0, today}, {"joining", 1000.0, today}}
                                        << Totals{{"adjustment", 0.0}, {"joining", 1000.0}, {"monthly", 0.0}};
}

void TstPaymentRepository::todayRevenueByType()
{
    QFETCH(PaidList, payments);
    QFETCH(Totals, expected);
    for (const Paid &p : payments)
        pay(p.type, p.amount, p.date);
    // Compares the whole map, so a type too many fails just like a wrong sum.
    QCOMPARE(m_repo.getTodayRevenueByType(), expected);
}

void TstPaymentRepository::monthlyRevenue_groupsByMonthSinceCutoff()
{
    // Six months before 2025-03-05 is 2024-09-05.
    pay(QStringLiteral("monthly"), 111.0, QStringLiteral("2024-09-04"));
    // The cut-off day itself counts and the day before does not: September must come to 2500, not
    // 2611.
    pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2024-09-05"));
    pay(QStringLiteral("joining"), 1000.0, QStringLiteral("2024-10-10"));
    pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2024-10-31"));
    pay(QStringLiteral("monthly"), 6500.0, QStringLiteral("2025-01-01"));
    pay(QStringLiteral("monthly"), 3000.0, QStringLiteral("2025-03-05"));
    pay(QStringLiteral("adjustment"), 0.0, QStringLiteral("2025-03-05"));

    // Months without payments get no row, so the result goes from October to January and on to
    // March. March has a count of 2 because the adjustment is counted, while it adds nothing to
    // the total of 3000.
    const Rows rows = m_repo.getMonthlyRevenue(6);
    const auto row = [](const char *month, double total, int count, double joining, double monthly) {
        return QVariantMap{{QStringLiteral("month"), QString::fromLatin1(month)},
                           {QStringLiteral("total"), total},
                           {QStringLiteral("count"), count},
                           {QStringLiteral("joining_total"), joining},
                           {QStringLiteral("monthly_total"), monthly}};
    };
    const QList<QVariantMap> expected{
        row("2024-09", 2500.0, 1, 0.0, 2500.0),
        row("2024-10", 3500.0, 2, 1000.0, 2500.0),
        row("2025-01", 6500.0, 1, 0.0, 6500.0),
        row("2025-03", 3000.0, 2, 0.0, 3000.0),
    };
    QCOMPARE(rows.size(), expected.size());
    // Looks up only the expected keys, so further columns in the result would not fail the test.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (auto it = expected[i].cbegin(); it != expected[i].cend(); ++it) {
            const QVariant actual = rows[i].value(it.key());
            // The month is compared as text and everything else as a double, so it makes no
            // difference whether the database hands back an integer or a floating-point number.
            if (it.key() == QLatin1String("month"))
                QCOMPARE(actual.toString(), it.value().toString());
            else
                QCOMPARE(actual.toDouble(), it.value().toDouble());
        }
    }
}

// The payment stays the same and only the clock moves. Seen from 1 July, one month back is 1 June,
// so 15 June is in; from 1 August it is 1 July, and nothing is left.
void TstPaymentRepository::monthlyRevenue_followsTheClock()
{
    pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2020-06-15"));
    TestEnv::setToday(QDate(2020, 7, 1));
    const Rows rows = m_repo.getMonthlyRevenue(1);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("month")).toString(), QStringLiteral("2020-06"));
    TestEnv::setToday(QDate(2020, 8, 1));
    QVERIFY(m_repo.getMonthlyRevenue(1).isEmpty());
}

void TstPaymentRepository::monthlyRevenue_endsWithThisMonth()
{
    // Today is 2025-03-05: a payment dated later this month counts in March,
    // one dated in April or later is no bar of its own.
    pay(QStringLiteral("monthly"), 1000.0, QStringLiteral("2025-02-28 23:59:59"));
    pay(QStringLiteral("monthly"), 2000.0, QStringLiteral("2025-03-31"));
    // As text, "2025-03-31 18:00:00" sorts after "2025-03-31", so an upper bound of the plain last
    // day would lose this payment. With it March comes to 2000 + 4000 = 6000.
    pay(QStringLiteral("monthly"), 4000.0, QStringLiteral("2025-03-31 18:00:00"));
    pay(QStringLiteral("monthly"), 8000.0, QStringLiteral("2025-04-01"));
    pay(QStringLiteral("monthly"), 9000.0, QStringLiteral("2026-01-10"));

    const Rows rows = m_repo.getMonthlyRevenue(6);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(QStringLiteral("month")).toString(), QStringLiteral("2025-02"));
    QCOMPARE(rows.at(0).value(QStringLiteral("total")).toDouble(), 1000.0);
    QCOMPARE(rows.at(1).value(QStringLiteral("month")).toString(), QStringLiteral("2025-03"));
    QCOMPARE(rows.at(1).value(QStringLiteral("total")).toDouble(), 6000.0);
    QCOMPARE(rows.at(1).value(QStringLiteral("count")).toInt(), 2);
}

void TstPaymentRepository::monthlyRevenue_rejectsNonPositiveMonths_data()
{
    QTest::addColumn<int>("months");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -6;
}

// The call must throw and not return an empty list, so a caller cannot mistake a wrong argument
// for months without income.
void TstPaymentRepository::monthlyRevenue_rejectsNonPositiveMonths()
{
    QFETCH(int, months);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_repo.getMonthlyRevenue(months));
}

// Stored in an order unlike the expected one: d goes in last but has the oldest date. b and c
// share 4 March, where the one stored later, c, comes first.
void TstPaymentRepository::allPaymentsWithMembers_newestFirstWithMember()
{
    const qint64 other = addMember(QStringLiteral("Second Payer"), 12);
    const Payment a = pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2025-03-01"));
    const Payment b = pay(QStringLiteral("joining"), 1000.0, QStringLiteral("2025-03-04"), other);
    const Payment c = pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2025-03-04"));
    const Payment d = pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2025-02-10"), other);

    const Rows rows = m_repo.getAllPaymentsWithMembers();
    QList<qint64> order;
    for (const Row &row : rows)
        order.append(row.value(QStringLiteral("id")).toLongLong());
    QCOMPARE(order, (QList<qint64>{*c.id, *b.id, *a.id, *d.id}));

    const Row &first = rows.first();
    // The payment's columns and those of its member together; a column added to the query has to
    // be counted here as well.
    QCOMPARE(first.size(), 16);
    // Holds because the record reads only the payment's own columns from the joined row and passes
    // over the member's.
    QCOMPARE(Payment::fromMap(first), c);
    QCOMPARE(first.value(QStringLiteral("full_name")).toString(), QStringLiteral("Payer"));
    QCOMPARE(first.value(QStringLiteral("phone")).toString(), QStringLiteral("03001234567"));
    QCOMPARE(first.value(QStringLiteral("roll_no")).toInt(), 7);
    QCOMPARE(rows[1].value(QStringLiteral("full_name")).toString(), QStringLiteral("Second Payer"));
    QCOMPARE(rows[1].value(QStringLiteral("roll_no")).toInt(), 12);
}

// The latest date decides, not the latest insert: the payment of 1 February is stored after the
// one of 4 March. The other member has a still later payment, which would show if the member were
// not taken into account.
void TstPaymentRepository::lastPaymentForMember_isLatestDate()
{
    const qint64 other = addMember(QStringLiteral("Other"), 8);
    // A member who has never paid gives an empty optional, not a record of defaults.
    QCOMPARE(m_repo.getLastPaymentForMember(m_member), std::nullopt);
    pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2025-03-01"));
    const Payment latest = pay(QStringLiteral("monthly"), 6500.0, QStringLiteral("2025-03-04"));
    pay(QStringLiteral("monthly"), 2500.0, QStringLiteral("2025-02-01"));
    pay(QStringLiteral("monthly"), 9999.0, QStringLiteral("2025-03-05"), other);
    QCOMPARE(m_repo.getLastPaymentForMember(m_member), std::optional<Payment>(latest));
}

void TstPaymentRepository::totalPaidByMember_sumsOnlyThatMember()
{
    const qint64 other = addMember(QStringLiteral("Other"), 8);
    QCOMPARE(m_repo.getTotalPaidByMember(m_member), 0.0);
    pay(QStringLiteral("joining"), 1000.0, QStringLiteral("2025-01-01"));
    pay(QStringLiteral("monthly"), 2500.5, QStringLiteral("2025-02-01"));
    pay(QStringLiteral("adjustment"), 0.0, QStringLiteral("2025-02-15"));
    pay(QStringLiteral("monthly"), 6500.0, QStringLiteral("2025-03-01"), other);
    // 1000 + 2500.5 + 0; the other member's 6500 is not in it.
    QCOMPARE(m_repo.getTotalPaidByMember(m_member), 3500.5);
    // No member has this id in a database with two members. The answer is 0, the same as for a
    // member without payments.
    QCOMPARE(m_repo.getTotalPaidByMember(999), 0.0);
}

// A core application is enough, since nothing here draws; it is still needed, because Qt loads its
// SQL drivers as plugins through it.
QTEST_GUILESS_MAIN(TstPaymentRepository)
#include "tst_payment_repository.moc"
