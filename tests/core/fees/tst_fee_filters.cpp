// The fee collection screen's rules without any widget: the history's
// filters, the amount fields, the due list's order and search, and the
// history as the screen reads it.

#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

#include "database/database_helper.h"
#include "fees/payment_filter.h"
#include "fees/payment_repository.h"
#include "fees/payment_search_index.h"
#include "members/due_member_order.h"
#include "members/member_repository.h"
#include "support/test_env.h"
#include "utils/money.h"

using Ids = QList<qint64>;
using OptAmount = std::optional<double>;

// Qt Test runs each private slot as a test, except the names it reserves: init and cleanup run
// around the tests, and a slot ending in _data fills the table for the slot of the same name
// without that ending.
class TstFeeFilters final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and again before every row of a data table, so no row sees what an
    // earlier one stored. make_unique builds the new environment before the pointer lets go of the
    // old one; two never overlap because cleanup has emptied it first.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void historyFilters_data();
    void historyFilters();
    void historyFilters_keepTheLoadedOrder();
    void activeFilters_data();
    void activeFilters();
    void clearAdvanced_keepsTheType();
    void amountFields_data();
    void amountFields();
    void amountText_hasNoDecimals();

    void dueOrder_remindedLastThenLongestOverdue();
    void dueSearch_data();
    void dueSearch();

    void paymentHistory_isTheJoinedRowsAsRecords();

private:
    // Holds an environment only between init and cleanup, and is null otherwise.
    std::unique_ptr<TestEnv> m_env;
};

namespace {

// The roll number serves as the member id too, so two rows with the same roll belong to one
// member, as rows 1 and 7 do.
PaymentHistoryRow payment(qint64 id, const QString &name, int roll, const QString &phone, const QString &type,
                          const QString &method, const QString &date, double amount)
{
    PaymentHistoryRow row;
    row.id = id;
    row.memberId = roll;
    row.paymentType = type;
    row.paymentMethod = method;
    row.paymentDate = date;
    row.amount = amount;
    row.fullName = name;
    row.rollNo = roll;
    row.phone = phone;
    return row;
}

// Newest first, as the repository lists them.
QList<PaymentHistoryRow> samplePayments()
{
    // Ids run from 1 in list order, so an id is the row's position plus one. idsPassing and
    // historyFilters count on that: a new row goes at the end with the next id, and the expected
    // lists have to be gone through again.
    const QList<PaymentHistoryRow> rows{
        payment(1, QStringLiteral("Ali Khan"), 12, QStringLiteral("0300-1112223"), QStringLiteral("monthly"),
                QStringLiteral("cash"), QStringLiteral("2025-04-01"), 2500),
        payment(2, QStringLiteral("Sara Malik"), 120, QStringLiteral("03214445556"), QStringLiteral("joining"),
                QStringLiteral("EasyPaisa"), QStringLiteral("2025-03-31"), 1000),
        payment(3, QStringLiteral("Bilal Shah"), 312, QStringLiteral("03337778889"), QStringLiteral("monthly"),
                QStringLiteral("jazzcash"), QStringLiteral("2025-03-15"), 1000),
        payment(4, QStringLiteral("Zara Ahmed"), 7, QStringLiteral("03457654309"), QStringLiteral("adjustment"),
                QStringLiteral("cash"), QStringLiteral("2025-03-01"), 0),
        payment(5, QStringLiteral("ÄLI ÇELİK"), 45, QStringLiteral("03009998887"), QStringLiteral("monthly"),
                QStringLiteral("cash"), QStringLiteral("2025-02-28"), 3000.5),
        payment(6, QStringLiteral("No Date"), 8, QStringLiteral("03009998880"), QStringLiteral("monthly"),
                QStringLiteral("cash"), QStringLiteral("soon"), 1500),
        // Ali again: one member, many payments.
        payment(7, QStringLiteral("Ali Khan"), 12, QStringLiteral("0300-1112223"), QStringLiteral("joining"),
                QStringLiteral("cash"), QStringLiteral("2025-02-01"), 500),
    };
    return rows;
}

// select answers with positions in the indexed list; adding 1 turns them into the ids of
// samplePayments. The order is left as select gave it, so a comparison checks order as well as
// content.
Ids idsPassing(const PaymentFilter &filter)
{
    Ids ids;
    for (const int at : filter.select(PaymentSearchIndex(samplePayments())))
        ids.append(at + 1);
    return ids;
}

PaymentFilter::DateRange march()
{
    return {QDate(2025, 3, 1), QDate(2025, 3, 31)};
}

// Only what the order and the search look at can be chosen; the rest is the same for everyone. The
// default phone is also what the payment history test expects to read back.
Member dueMember(const QString &name, int roll, const QString &expiry, int reminded,
                 const QString &phone = QStringLiteral("03001234567"))
{
    Member m;
    m.fullName = name;
    m.rollNo = roll;
    m.phone = phone;
    m.plan = QStringLiteral("Basic Monthly");
    m.monthlyFee = 2500;
    m.joinDate = QStringLiteral("2024-01-01");
    m.expiresOn = expiry;
    m.reminderSent = reminded;
    return m;
}

// Cuts members down to their names, so one comparison covers both who is in the list and in which
// order.
QStringList names(const QList<Member> &members)
{
    QStringList result;
    for (const Member &member : members)
        result.append(member.fullName);
    return result;
}

} // namespace

// Expected ids refer to samplePayments and stand in its order. Most rows set a single condition,
// so a failing row points to the rule that broke.
void TstFeeFilters::historyFilters_data()
{
    QTest::addColumn<PaymentFilter>("filter");
    QTest::addColumn<Ids>("expected");

    // Every row starts from a default filter, so a condition set for one row cannot reach the
    // next.
    const auto with = [](auto change) {
        PaymentFilter filter;
        change(filter);
        return filter;
    };
    QTest::newRow("nothing set lists everything") << PaymentFilter() << Ids{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("monthly hides joining and adjustments")
        << with([](PaymentFilter &f) { f.type = QStringLiteral("monthly"); }) << Ids{1, 3, 5, 6};
    QTest::newRow("joining") << with([](PaymentFilter &f) { f.type = QStringLiteral("joining"); }) << Ids{2, 7};
    // The blank counts: "Sara Malik" contains "alik" but not "ali k", so row 2 stays out. Row 5
    // stays out as well, since Ä is not taken for A.
    QTest::newRow("name, any case") << with([](PaymentFilter &f) { f.search = QStringLiteral("ALI k"); }) << Ids{1, 7};
    // Needs case folding beyond ASCII, ä for Ä and ç for Ç. The text stops before the İ, so the
    // row says nothing about that letter.
    QTest::newRow("name beyond ASCII") << with([](PaymentFilter &f) { f.search = QStringLiteral("äli çel"); })
                                       << Ids{5};
    // Rolls match anywhere in their digits: 12, 120 and 312. Ali's phone holds "12" too, so rows 2
    // and 3 are the ones that show the roll number is searched.
    QTest::newRow("roll number as text") << with([](PaymentFilter &f) { f.search = QStringLiteral("12"); })
                                         << Ids{1, 2, 3, 7};
    // The hyphen is part of the match. Rows 5 and 6 have phones that begin with 0300 as well, but
    // 9 follows there.
    QTest::newRow("phone as stored") << with([](PaymentFilter &f) { f.search = QStringLiteral("0300-1"); })
                                     << Ids{1, 7};
    QTest::newRow("search is trimmed") << with([](PaymentFilter &f) { f.search = QStringLiteral("  sara  "); })
                                       << Ids{2};
    QTest::newRow("blanks alone search nothing")
        << with([](PaymentFilter &f) { f.search = QStringLiteral("   "); }) << Ids{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("a long text in another script")
        << with([](PaymentFilter &f) { f.search = QString(500, QChar(0x0627)); }) << Ids{};
    QTest::newRow("regex characters are plain text")
        << with([](PaymentFilter &f) { f.search = QStringLiteral(".*"); }) << Ids{};
    QTest::newRow("method, any case") << with([](PaymentFilter &f) { f.method = QStringLiteral("easypaisa"); })
                                      << Ids{2};
    // Both bounds are inclusive: 1000 is neither below the min nor above the max, so rows 2 and 3
    // pass.
    QTest::newRow("min equals max keeps exactly that amount") << with([](PaymentFilter &f) {
        f.minAmount = 1000;
        f.maxAmount = 1000;
    }) << Ids{2, 3};
    QTest::newRow("min only") << with([](PaymentFilter &f) { f.minAmount = 2500; }) << Ids{1, 5};
    // 1000 is out by a hundredth, while 500 and the adjustment of 0 pass: a payment of nothing is
    // still an amount.
    QTest::newRow("max only") << with([](PaymentFilter &f) { f.maxAmount = 999.99; }) << Ids{4, 7};
    QTest::newRow("a negative min keeps all")
        << with([](PaymentFilter &f) { f.minAmount = -100; }) << Ids{1, 2, 3, 4, 5, 6, 7};
    // Reversed bounds are not swapped. Taken as 1000 to 3000 they would keep rows 1, 2, 3 and 6.
    QTest::newRow("min above max keeps none") << with([](PaymentFilter &f) {
        f.minAmount = 3000;
        f.maxAmount = 1000;
    }) << Ids{};
    // Rows 2 and 4 lie on the last and first day and pass. Row 6 has "soon" for a date, which no
    // range can contain, though it is listed when no range is set.
    QTest::newRow("March includes both ends, not 28 Feb or 1 Apr; no unreadable date")
        << with([](PaymentFilter &f) { f.dateRange = march(); }) << Ids{2, 3, 4};
    QTest::newRow("a one-day range") << with([](PaymentFilter &f) {
        f.dateRange = PaymentFilter::DateRange{QDate(2025, 3, 31), QDate(2025, 3, 31)};
    }) << Ids{2};
    // The conditions are joined by "and". Row 3 meets each: monthly, roll 312 contains 12,
    // jazzcash, 15 March, and 1000 is just within the max.
    QTest::newRow("every condition at once") << with([](PaymentFilter &f) {
        f.type = QStringLiteral("monthly");
        f.search = QStringLiteral("12");
        f.method = QStringLiteral("jazzcash");
        f.dateRange = march();
        f.minAmount = 500;
        f.maxAmount = 1000;
    }) << Ids{3};
}

void TstFeeFilters::historyFilters()
{
    QFETCH(PaymentFilter, filter);
    QFETCH(Ids, expected);
    QCOMPARE(idsPassing(filter), expected);
    // One payment at a time answers the same.
    const QList<PaymentHistoryRow> rows = samplePayments();
    // An index of a single payment must select one row or none, in step with the expected ids.
    // This shows that a row's answer does not hang on its neighbours, such as the two payments of
    // the same member.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(filter.select(PaymentSearchIndex({rows.at(i)})).size(), expected.contains(i + 1) ? 1 : 0);
}

// The amounts kept are 1000, 1000, 0 and 500, so sorting by amount would give 4, 7, 2, 3 and be
// noticed.
void TstFeeFilters::historyFilters_keepTheLoadedOrder()
{
    PaymentFilter filter;
    filter.maxAmount = 1000;
    QCOMPARE(idsPassing(filter), (Ids{2, 3, 4, 7}));
}

// Each row holds its own copy of the filter, so one variable can be reused. It is set back to the
// default between rows so that one condition at a time is tested.
void TstFeeFilters::activeFilters_data()
{
    QTest::addColumn<PaymentFilter>("filter");
    QTest::addColumn<bool>("active");

    PaymentFilter filter;
    QTest::newRow("nothing") << filter << false;
    filter.type = QStringLiteral("joining");
    QTest::newRow("the type alone does not count") << filter << false;
    filter = {};
    // Blank text counts as active although it narrows nothing: historyFilters lists all seven
    // payments for it.
    filter.search = QStringLiteral(" ");
    QTest::newRow("any search text, blanks too") << filter << true;
    filter = {};
    filter.method = QStringLiteral("cash");
    QTest::newRow("a method") << filter << true;
    filter = {};
    filter.dateRange = march();
    QTest::newRow("a range") << filter << true;
    filter = {};
    // A min of 0 is a bound that has been set. Testing the number for non-zero instead of asking
    // whether there is one would miss it.
    filter.minAmount = 0;
    QTest::newRow("a min of 0") << filter << true;
    filter = {};
    filter.maxAmount = 10;
    QTest::newRow("a max") << filter << true;
}

void TstFeeFilters::activeFilters()
{
    QFETCH(PaymentFilter, filter);
    QFETCH(bool, active);
    QCOMPARE(filter.hasActiveFilters(), active);
}

// Sets every condition first, then compares the whole filter with one that has the type alone. The
// type is not counted as active, so nothing is active afterwards even though it is still set.
void TstFeeFilters::clearAdvanced_keepsTheType()
{
    PaymentFilter filter;
    filter.type = QStringLiteral("monthly");
    filter.search = QStringLiteral("ali");
    filter.method = QStringLiteral("cash");
    filter.dateRange = march();
    filter.minAmount = 1;
    filter.maxAmount = 2;
    filter.clearAdvanced();
    PaymentFilter expected;
    expected.type = QStringLiteral("monthly");
    QCOMPARE(filter, expected);
    QVERIFY(!filter.hasActiveFilters());
}

// An empty optional means the text gives no bound, which is different from a bound of 0.
void TstFeeFilters::amountFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptAmount>("expected");

    QTest::newRow("empty") << QString() << OptAmount();
    QTest::newRow("blanks") << QStringLiteral("   ") << OptAmount();
    QTest::newRow("letters") << QStringLiteral("abc") << OptAmount();
    // The text has to be a number as a whole: 15 is not taken from the front of "15k".
    QTest::newRow("a number then letters") << QStringLiteral("15k") << OptAmount();
    QTest::newRow("whole") << QStringLiteral("1500") << OptAmount(1500);
    QTest::newRow("blanks around") << QStringLiteral(" 2000 ") << OptAmount(2000);
    QTest::newRow("decimals") << QStringLiteral("1500.5") << OptAmount(1500.5);
    QTest::newRow("thousands separator as the screen writes it") << QStringLiteral("1,500") << OptAmount(1500);
    // A comma is accepted only where it parts thousands; "12,34" is refused and not read as 1234.
    QTest::newRow("a misplaced separator") << QStringLiteral("12,34") << OptAmount();
    QTest::newRow("negative") << QStringLiteral("-100") << OptAmount(-100);
    QTest::newRow("exponent") << QStringLiteral("1e3") << OptAmount(1000);
    // The largest double is about 1.8e308, so 1e309 overflows. It is refused like the infinity
    // spelled out below.
    QTest::newRow("too large to be finite") << QStringLiteral("1e309") << OptAmount();
    // NaN compares false with every number, so as a bound it could not sort amounts into kept and
    // dropped.
    QTest::newRow("NaN") << QStringLiteral("NaN") << OptAmount();
    QTest::newRow("infinity") << QStringLiteral("inf") << OptAmount();
    QTest::newRow("Urdu digits") << QStringLiteral("۱۵۰۰") << OptAmount();
}

void TstFeeFilters::amountFields()
{
    QFETCH(QString, text);
    QFETCH(OptAmount, expected);
    QCOMPARE(Money::parseBound(text), expected);
}

// 1500.5 becomes 1501: halves go up here, where rounding halves to the even number would give
// 1500. The text can thus differ from the bound it was made from.
void TstFeeFilters::amountText_hasNoDecimals()
{
    QCOMPARE(PaymentFilter::amountText(1500), QStringLiteral("1500"));
    QCOMPARE(PaymentFilter::amountText(1500.5), QStringLiteral("1501"));
    QCOMPARE(PaymentFilter::amountText(-100), QStringLiteral("-100"));
}

// The member ten days overdue is loaded first but must end up behind even the one who expires
// today, because a reminder outweighs the days. Within each of the two groups the earlier expiry
// leads, and the two with the same expiry, A and B, stay as loaded.
void TstFeeFilters::dueOrder_remindedLastThenLongestOverdue()
{
    // Today is 2025-03-05; the list arrives oldest expiry first.
    const QList<Member> loaded{
        dueMember(QStringLiteral("Reminded 10 days"), 1, QStringLiteral("2025-02-23"), 1),
        dueMember(QStringLiteral("Five days"), 2, QStringLiteral("2025-02-28"), 0),
        dueMember(QStringLiteral("Two days A"), 3, QStringLiteral("2025-03-03"), 0),
        dueMember(QStringLiteral("Two days B"), 4, QStringLiteral("2025-03-03"), 0),
        dueMember(QStringLiteral("Reminded today"), 5, QStringLiteral("2025-03-05"), 1),
        dueMember(QStringLiteral("Today"), 6, QStringLiteral("2025-03-05"), 0),
    };
    // The list stands in parentheses of its own because the preprocessor would otherwise take the
    // commas inside its braces as further arguments of QCOMPARE.
    QCOMPARE(
        names(DueMemberOrder::sorted(loaded)),
        (QStringList{QStringLiteral("Five days"), QStringLiteral("Two days A"), QStringLiteral("Two days B"),
                     QStringLiteral("Today"), QStringLiteral("Reminded 10 days"), QStringLiteral("Reminded today")}));
}

void TstFeeFilters::dueSearch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty keeps all") << QString()
                                     << QStringList{QStringLiteral("Roll 12"), QStringLiteral("Roll 120"),
                                                    QStringLiteral("Roll 312"), QStringLiteral("Imran 0300")};
    QTest::newRow("12 finds 12, 120, 312")
        << QStringLiteral("12")
        << QStringList{QStringLiteral("Roll 12"), QStringLiteral("Roll 120"), QStringLiteral("Roll 312")};
    QTest::newRow("a phone") << QStringLiteral("0300") << QStringList{QStringLiteral("Imran 0300")};
    QTest::newRow("name, any case, trimmed") << QStringLiteral("  iMRAN ") << QStringList{QStringLiteral("Imran 0300")};
    QTest::newRow("nothing matches") << QStringLiteral("zz") << QStringList{};
}

// The filtered list keeps the order of the one passed in. The phones of the first three contain
// neither "12" nor "0300", so they cannot match either query by phone.
void TstFeeFilters::dueSearch()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    const QList<Member> due{
        dueMember(QStringLiteral("Roll 12"), 12, QStringLiteral("2025-03-01"), 0, QStringLiteral("03111111111")),
        dueMember(QStringLiteral("Roll 120"), 120, QStringLiteral("2025-03-02"), 0, QStringLiteral("03211111111")),
        dueMember(QStringLiteral("Roll 312"), 312, QStringLiteral("2025-03-03"), 0, QStringLiteral("03311111111")),
        dueMember(QStringLiteral("Imran 0300"), 5, QStringLiteral("2025-03-04"), 0, QStringLiteral("0300-5556667")),
    };
    QCOMPARE(names(DueMemberOrder::filtered(due, query)), expected);
}

// Reads the same payments twice, as generic rows and as typed records, and compares them position
// by position. The two readings must therefore agree on the order as well as on each value.
void TstFeeFilters::paymentHistory_isTheJoinedRowsAsRecords()
{
    Member m = dueMember(QStringLiteral("Payer"), 7, QStringLiteral("2025-04-01"), 0);
    // The id exists only once the member is stored, so it is taken from the returned record and
    // not from m. The payments need it to join to their member.
    const qint64 member = *MemberRepository().addMember(m).id;
    PaymentRepository repo;
    const auto pay = [&](const QString &type, const QString &method, const QString &date, double amount) {
        Payment p;
        p.memberId = member;
        p.amount = amount;
        p.paymentType = type;
        p.paymentMethod = method;
        p.paymentDate = date;
        p.notes = QStringLiteral("note");
        return repo.addPayment(p);
    };
    pay(QStringLiteral("joining"), QStringLiteral("cash"), QStringLiteral("2025-03-01"), 1000);
    pay(QStringLiteral("monthly"), QStringLiteral("jazzcash"), QStringLiteral("2025-03-04"), 2500);
    pay(QStringLiteral("adjustment"), QStringLiteral("cash"), QStringLiteral("2025-03-04"), 0);

    const Rows rows = repo.getAllPaymentsWithMembers();
    const QList<PaymentHistoryRow> history = repo.getPaymentHistory();
    // Comes before the loop because history is indexed by the number of rows; a shorter history
    // would be read past its end.
    QCOMPARE(history.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Payment stored = Payment::fromMap(rows.at(i));
        const PaymentHistoryRow &line = history.at(i);
        QCOMPARE(line.id, *stored.id);
        QCOMPARE(line.memberId, member);
        QCOMPARE(line.amount, stored.amount);
        QCOMPARE(line.paymentType, stored.paymentType);
        QCOMPARE(line.paymentMethod, stored.paymentMethod);
        QCOMPARE(line.paymentDate, stored.paymentDate);
        QCOMPARE(line.fullName, QStringLiteral("Payer"));
        QCOMPARE(line.phone, QStringLiteral("03001234567"));
        QCOMPARE(line.rollNo, 7);
    }
    // Two payments share 4 March. The adjustment was stored last and leads, so on equal dates the
    // later one comes first.
    QCOMPARE(history.first().paymentType, QStringLiteral("adjustment"));
}

// Starts a QCoreApplication, so no display is needed. The moc file is included below because the
// class with Q_OBJECT is declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TstFeeFilters)
#include "tst_fee_filters.moc"
