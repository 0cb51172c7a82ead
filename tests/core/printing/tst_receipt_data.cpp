// What a printed receipt carries, from a payment, its member and the gym
// profile; and which expiry a receipt printed again may still name.

#include <memory>

#include <QTest>

#include "database/database_helper.h"
#include "database/settings.h"
#include "printing/receipt_data.h"
#include "support/seed.h"
#include "support/test_env.h"

using Lines = QList<ReceiptData::Line>;
// Makes Line known to Qt's meta-type system and, through it, QList<Line>, the type of the "lines"
// column in the test table.
Q_DECLARE_METATYPE(ReceiptData::Line)

namespace {

// Labels are plain ASCII, so Latin-1 is enough for them. Values come in as QString because a
// period holds an en dash, which Latin-1 decoding of the UTF-8 bytes would garble.
ReceiptData::Line line(const char *label, const QString &value)
{
    return {QString::fromLatin1(label), value};
}

// The member carries an expiry of its own, the same day as the one most rows pass in. Rows that
// pass none expect no "Valid until" line, which shows that ReceiptData::from() does not fall back
// on the member's date.
Member fatima()
{
    Member member;
    member.id = 1;
    member.rollNo = 7;
    member.fullName = QStringLiteral("Fatima Khan");
    member.expiresOn = QStringLiteral("2025-06-05");
    return member;
}

} // namespace

// The lines_ and printable_ tests work on plain structs and need no database. The gym_ and source_
// tests create m_env themselves as their first step, before anything touches the database.
class TstReceiptData final : public QObject
{
    Q_OBJECT

private slots:
    // Also runs after tests that made no environment; resetting an empty pointer does nothing.
    void cleanup() { m_env.reset(); }

    void lines_fromAPayment_data();
    void lines_fromAPayment();
    void gym_profileAsPrinted();
    void printable_onlyMoneyReceived_data();
    void printable_onlyMoneyReceived();

    void source_namesTheExpiryOnlyWhileNothingMovedIt_data();
    void source_namesTheExpiryOnlyWhileNothingMovedIt();
    void source_latestSkipsAdjustments();
    void source_missingRowsGiveNothing();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstReceiptData::lines_fromAPayment_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("months");
    QTest::addColumn<std::optional<qint64>>("receiptNo");
    QTest::addColumn<std::optional<QString>>("validUntil");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("createdAt");
    QTest::addColumn<std::optional<QString>>("notes");
    QTest::addColumn<Lines>("lines");

    const std::optional<QString> june = QStringLiteral("2025-06-05");
    const std::optional<qint64> none;
    const std::optional<QString> noText;
    // The printed time stops at the minute: 10:15:42 becomes 10:15.
    const QString stamp = QStringLiteral("2025-03-05 10:15:42");
    // The period is counted back from the expiry: 5 June less 3 months is 5 March. The number is
    // padded to six digits.
    QTest::newRow("three months, numbered")
        << "monthly" << 3 << std::optional<qint64>(123) << june << "cash" << stamp << noText
        << Lines{line("Receipt No.", "R-000123"),
                 line("Date", "05 Mar 2025, 10:15"),
                 line("Member", "Fatima Khan"),
                 line("Roll No.", "#0007"),
                 line("Paid for", "Monthly Fee"),
                 line("Months", "3"),
                 line("Period", "05 Mar 2025 – 05 Jun 2025"),
                 line("Method", "Cash"),
                 line("Valid until", "05 Jun 2025")};
    // One month back from 5 June is 5 May, although the payment was made in March, so the period
    // does not start at the payment's date.
    QTest::newRow("without a number: no number line")
        << "monthly" << 1 << none << june << "easypaisa" << stamp << noText
        << Lines{line("Date", "05 Mar 2025, 10:15"),
                 line("Member", "Fatima Khan"),
                 line("Roll No.", "#0007"),
                 line("Paid for", "Monthly Fee"),
                 line("Months", "1"),
                 line("Period", "05 May 2025 – 05 Jun 2025"),
                 line("Method", "EasyPaisa"),
                 line("Valid until", "05 Jun 2025")};
    // Padding is a minimum width; a seven-digit number is printed whole.
    QTest::newRow("a number wider than six digits")
        << "monthly" << 1 << std::optional<qint64>(1234567) << june << "jazzcash" << stamp << noText
        << Lines{line("Receipt No.", "R-1234567"),
                 line("Date", "05 Mar 2025, 10:15"),
                 line("Member", "Fatima Khan"),
                 line("Roll No.", "#0007"),
                 line("Paid for", "Monthly Fee"),
                 line("Months", "1"),
                 line("Period", "05 May 2025 – 05 Jun 2025"),
                 line("Method", "JazzCash"),
                 line("Valid until", "05 Jun 2025")};
    // The expiry is known here and is printed, yet a joining fee buys no months, so there is
    // nothing to count a period from.
    QTest::newRow("joining fee: no months, no period")
        << "joining" << 0 << std::optional<qint64>(9) << june << "cash" << stamp << noText
        << Lines{line("Receipt No.", "R-000009"),   line("Date", "05 Mar 2025, 10:15"), line("Member", "Fatima Khan"),
                 line("Roll No.", "#0007"),         line("Paid for", "Joining Fee"),    line("Method", "Cash"),
                 line("Valid until", "05 Jun 2025")};
    // The period needs the expiry as its end, so both lines go together, while the month count
    // stays.
    QTest::newRow("expiry not known: neither period nor expiry")
        << "monthly" << 2 << none << noText << "cash" << stamp << noText
        << Lines{line("Date", "05 Mar 2025, 10:15"), line("Member", "Fatima Khan"), line("Roll No.", "#0007"),
                 line("Paid for", "Monthly Fee"),    line("Months", "2"),           line("Method", "Cash")};
    // Text that is no date must not reach the paper as it stands, nor produce a period.
    QTest::newRow("an unreadable expiry counts as not known")
        << "monthly" << 1 << none << std::optional<QString>(QStringLiteral("someday")) << "cash" << stamp << noText
        << Lines{line("Date", "05 Mar 2025, 10:15"), line("Member", "Fatima Khan"), line("Roll No.", "#0007"),
                 line("Paid for", "Monthly Fee"),    line("Months", "1"),           line("Method", "Cash")};
    // Without a stamp there is no time to print, so the date stands alone. The month count of 0 is
    // raised to 1 for the Months line and the period alike, an unknown method is printed as
    // stored, and the note loses its outer spaces.
    QTest::newRow("no stamp: the payment's date, a month count of 0 as 1, a method from elsewhere, a note")
        << "monthly" << 0 << none << june << "bank transfer" << QString()
        << std::optional<QString>(QStringLiteral("  paid by brother "))
        << Lines{line("Date", "01 Mar 2025"),
                 line("Member", "Fatima Khan"),
                 line("Roll No.", "#0007"),
                 line("Paid for", "Monthly Fee"),
                 line("Months", "1"),
                 line("Period", "05 May 2025 – 05 Jun 2025"),
                 line("Method", "bank transfer"),
                 line("Valid until", "05 Jun 2025"),
                 line("Note", "paid by brother")};
}

void TstReceiptData::lines_fromAPayment()
{
    QFETCH(QString, type);
    QFETCH(int, months);
    QFETCH(std::optional<qint64>, receiptNo);
    QFETCH(std::optional<QString>, validUntil);
    QFETCH(QString, method);
    QFETCH(QString, createdAt);
    QFETCH(std::optional<QString>, notes);
    QFETCH(Lines, lines);

    Payment payment;
    payment.id = 5;
    payment.memberId = 1;
    payment.amount = 7500;
    payment.paymentType = type;
    payment.paymentMethod = method;
    // Differs from the stamp's 5 March, so the Date line reveals which of the two was used.
    payment.paymentDate = QStringLiteral("2025-03-01");
    payment.monthsPaid = months;
    payment.createdAt = createdAt;
    payment.receiptNo = receiptNo;
    payment.notes = notes;
    const GymProfile gym{QStringLiteral("Iron House"), QStringLiteral("Mall Road"), QStringLiteral("042-111")};
    const ReceiptData receipt = ReceiptData::from(payment, fatima(), gym, validUntil);
    QCOMPARE(receipt.lines(), lines);
    // The amount is a field of its own and not among lines(), so it is compared separately, with
    // its currency prefix and thousands separator.
    QCOMPARE(receipt.amount, QStringLiteral("Rs. 7,500"));
    QCOMPARE(receipt.gym.name, QStringLiteral("Iron House"));
}

void TstReceiptData::gym_profileAsPrinted()
{
    m_env = std::make_unique<TestEnv>();
    DatabaseHelper::instance().database();
    // A name of spaces counts as none and gives the default. The address is trimmed, and the
    // phone, not written yet, reads as empty.
    Settings::gymName.write(QStringLiteral("   "));
    Settings::gymAddress.write(QStringLiteral(" Plot 14, Gulberg "));
    QCOMPARE(GymProfile::read().name, QStringLiteral("My Gym"));
    QCOMPARE(GymProfile::read().address, QStringLiteral("Plot 14, Gulberg"));
    QCOMPARE(GymProfile::read().phone, QString());
    Settings::gymName.write(QStringLiteral("Iron House"));
    Settings::gymPhone.write(QStringLiteral("042-111"));
    // A read after a write gives the new name, so read() must not hold on to an earlier profile.
    QCOMPARE(GymProfile::read().name, QStringLiteral("Iron House"));
    QCOMPARE(GymProfile::read().phone, QStringLiteral("042-111"));
}

void TstReceiptData::printable_onlyMoneyReceived_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("printable");
    QTest::newRow("monthly") << "monthly" << true;
    QTest::newRow("joining") << "joining" << true;
    // An adjustment moves the expiry without any money changing hands, so there is nothing to give
    // a receipt for.
    QTest::newRow("an expiry adjustment") << "adjustment" << false;
}

void TstReceiptData::printable_onlyMoneyReceived()
{
    QFETCH(QString, type);
    QFETCH(bool, printable);
    Payment payment;
    // The type is the one field set; the answer has to come from it alone.
    payment.paymentType = type;
    QCOMPARE(ReceiptData::isPrintable(payment), printable);
}

void TstReceiptData::source_namesTheExpiryOnlyWhileNothingMovedIt_data()
{
    QTest::addColumn<QString>("laterType"); // empty: nothing later
    QTest::addColumn<bool>("expiryKnown");
    // A reprint may name the expiry as long as the same member has no later monthly payment or
    // adjustment. A joining fee leaves the expiry where it was, so it does not count.
    QTest::newRow("the newest payment") << QString() << true;
    QTest::newRow("a joining fee paid later") << "joining" << true;
    QTest::newRow("renewed later") << "monthly" << false;
    QTest::newRow("adjusted later") << "adjustment" << false;
}

void TstReceiptData::source_namesTheExpiryOnlyWhileNothingMovedIt()
{
    QFETCH(QString, laterType);
    QFETCH(bool, expiryKnown);
    m_env = std::make_unique<TestEnv>();
    DatabaseHelper::instance().database();
    const Member member = Seed::member().named(QStringLiteral("Fatima Khan")).roll(7).expires("2025-06-05").add();
    // Three months from 5 March end on 5 June, the member's expiry, so the period expected below
    // starts on the payment's own day.
    const qint64 paid = Seed::payment(*member.id).amount(7500).months(3).on("2025-03-05").add();
    // Another member's renewal says nothing about this one.
    const Member other = Seed::member().named(QStringLiteral("Other")).roll(8).add();
    // Later than the payment under test: a search that forgot to filter by member would take it
    // for a renewal and hide the expiry in the first two rows.
    Seed::payment(*other.id).amount(2500).on("2025-03-06").add();
    // The later row follows both in date and in order of insertion, so this test does not tell
    // which of the two decides.
    if (!laterType.isEmpty())
        Seed::payment(*member.id).type(laterType).amount(laterType == u"adjustment" ? 0 : 1000).on("2025-03-06").add();

    const std::optional<ReceiptData> receipt = ReceiptSource::forPayment(paid);
    QVERIFY(receipt);
    QCOMPARE(receipt->memberName, QStringLiteral("Fatima Khan"));
    QCOMPARE(receipt->amount, QStringLiteral("Rs. 7,500"));
    QCOMPARE(receipt->months, 3);
    if (expiryKnown) {
        QCOMPARE(receipt->validUntil, std::optional<QString>(QStringLiteral("05 Jun 2025")));
        QCOMPARE(receipt->periodFrom, std::optional<QString>(QStringLiteral("05 Mar 2025")));
    } else {
        // The period is derived from the expiry, so it has to vanish with it. Amount and months,
        // checked above, belong to the payment and stay.
        QVERIFY(!receipt->validUntil);
        QVERIFY(!receipt->periodFrom);
    }
}

void TstReceiptData::source_latestSkipsAdjustments()
{
    m_env = std::make_unique<TestEnv>();
    DatabaseHelper::instance().database();
    const Member member = Seed::member().roll(7).expires("2025-06-05").add();
    // A member without payments has no latest receipt.
    QVERIFY(!ReceiptSource::latestForMember(*member.id));
    Seed::payment(*member.id).amount(2500).on("2025-02-01").add();
    Seed::payment(*member.id).amount(3000).on("2025-03-01").add();
    Seed::payment(*member.id).type("adjustment").amount(0).on("2025-03-04").add();
    // The adjustment of 4 March is the newest row but not printable, so the payment of 1 March is
    // chosen over the one of 1 February.
    const std::optional<ReceiptData> receipt = ReceiptSource::latestForMember(*member.id);
    QVERIFY(receipt);
    QCOMPARE(receipt->amount, QStringLiteral("Rs. 3,000"));
    // Adjusted since: the expiry it gave is no longer known.
    QVERIFY(!receipt->validUntil);
}

void TstReceiptData::source_missingRowsGiveNothing()
{
    m_env = std::make_unique<TestEnv>();
    DatabaseHelper::instance().database();
    const Member member = Seed::member().roll(7).add();
    const qint64 adjustment = Seed::payment(*member.id).type("adjustment").amount(0).add();
    // The row exists but is an adjustment, which gives no receipt even when asked for by its id.
    QVERIFY(!ReceiptSource::forPayment(adjustment));
    // With one member and one payment stored, an id 100 higher matches no row; the answer is empty
    // and not an exception.
    QVERIFY(!ReceiptSource::forPayment(adjustment + 100));
    QVERIFY(!ReceiptSource::latestForMember(*member.id + 100));
}

QTEST_GUILESS_MAIN(TstReceiptData)
#include "tst_receipt_data.moc"
