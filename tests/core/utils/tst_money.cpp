/*
 * Checks how Money turns typed text into numbers and which message it gives when the text is
 * refused. One table feeds each text to parseAmount, parseBound, parseNumber and parseFee, so a
 * row shows where the four agree on the form and differ only in the range they allow. A second
 * table compares amountError, feeError and boundError with their exact wording. Qt Test runs the
 * function with the _data suffix first and then the test of the same name once per row, so the
 * column names and types must match what QFETCH asks for.
 */
#include <optional>

#include <QTest>

#include "utils/money.h"

using OptAmount = std::optional<double>;

// The readings side by side: a payment or expense (above 0), a filter bound
// and any number, and a package fee (0 or more); all read the same forms.
class TstMoney final : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void messages_data();
    void messages();
};

void TstMoney::readings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptAmount>("amount");
    QTest::addColumn<OptAmount>("bound");
    QTest::addColumn<OptAmount>("number");
    QTest::addColumn<OptAmount>("fee");

    // An empty optional stands for a text that must be refused. After its text, each row streams
    // four values in the order the columns were added: amount, bound, number, fee.
    const OptAmount none;
    QTest::newRow("whole") << "2500" << OptAmount(2500) << OptAmount(2500) << OptAmount(2500) << OptAmount(2500);
    QTest::newRow("decimals") << "2500.75" << OptAmount(2500.75) << OptAmount(2500.75) << OptAmount(2500.75)
                              << OptAmount(2500.75);
    QTest::newRow("blanks around") << " \t3000 " << OptAmount(3000) << OptAmount(3000) << OptAmount(3000)
                                   << OptAmount(3000);
    QTest::newRow("exponent") << "1e3" << OptAmount(1000) << OptAmount(1000) << OptAmount(1000) << OptAmount(1000);
    // Zero and negatives tell the ranges apart: 0 is refused only as an amount, while -100 passes
    // only as a bound or a number.
    QTest::newRow("zero") << "0" << none << OptAmount(0) << OptAmount(0) << OptAmount(0);
    QTest::newRow("negative") << "-100" << none << OptAmount(-100) << OptAmount(-100) << none;
    QTest::newRow("grouped") << "1,500" << OptAmount(1500) << OptAmount(1500) << OptAmount(1500) << OptAmount(1500);
    QTest::newRow("Rs grouped") << "Rs 2,500" << OptAmount(2500) << OptAmount(2500) << OptAmount(2500)
                                << OptAmount(2500);
    QTest::newRow("Rs. grouped") << "Rs. 2,500" << OptAmount(2500) << OptAmount(2500) << OptAmount(2500)
                                 << OptAmount(2500);
    QTest::newRow("blanks both sides") << " 2500 " << OptAmount(2500) << OptAmount(2500) << OptAmount(2500)
                                       << OptAmount(2500);
    QTest::newRow("lower case, no blank")
        << "rs.2500" << OptAmount(2500) << OptAmount(2500) << OptAmount(2500) << OptAmount(2500);
    QTest::newRow("rupee sign") << QStringLiteral("\u20A8 1,000") << OptAmount(1000) << OptAmount(1000)
                                << OptAmount(1000) << OptAmount(1000);
    QTest::newRow("millions with decimals") << "1,250,000.50" << OptAmount(1250000.5) << OptAmount(1250000.5)
                                            << OptAmount(1250000.5) << OptAmount(1250000.5);
    // The range still applies behind a prefix: -500 is a bound and a number, but neither an amount
    // nor a fee.
    QTest::newRow("negative with prefix") << "Rs -500" << none << OptAmount(-500) << OptAmount(-500) << none;
    QTest::newRow("prefix alone") << "Rs." << none << none << none << none;
    QTest::newRow("currency after") << "2500 Rs" << none << none << none << none;
    QTest::newRow("two prefixes") << "Rs Rs 2500" << none << none << none << none;
    // Commas must group three digits. Merely dropping them would read this as 1234.
    QTest::newRow("misplaced separator") << "12,34" << none << none << none << none;
    QTest::newRow("empty") << "" << none << none << none << none;
    QTest::newRow("blanks") << "   " << none << none << none << none;
    QTest::newRow("letters") << "abc" << none << none << none << none;
    QTest::newRow("number then letters") << "15k" << none << none << none << none;
    QTest::newRow("with currency") << "Rs 2500" << OptAmount(2500) << OptAmount(2500) << OptAmount(2500)
                                   << OptAmount(2500);
    // 1e309 is past the largest double, about 1.8e308. Overflow, NaN and both infinities must give
    // no value, even for a bound or a number.
    QTest::newRow("overflow") << "1e309" << none << none << none << none;
    QTest::newRow("not a number") << "NaN" << none << none << none << none;
    QTest::newRow("infinity") << "inf" << none << none << none << none;
    QTest::newRow("negative infinity") << "-inf" << none << none << none << none;
    QTest::newRow("Urdu digits") << QStringLiteral("۲۵۰۰") << none << none << none << none;
    QTest::newRow("SQL") << "1; DROP TABLE payments; --" << none << none << none << none;
}

void TstMoney::readings()
{
    QFETCH(QString, text);
    QFETCH(OptAmount, amount);
    QFETCH(OptAmount, bound);
    QFETCH(OptAmount, number);
    QFETCH(OptAmount, fee);
    // Optionals are compared with ==, so there is no tolerance for rounding; the fractions in the
    // table, .75 and .5, are exact in binary.
    QCOMPARE(Money::parseAmount(text), amount);
    QCOMPARE(Money::parseBound(text), bound);
    QCOMPARE(Money::parseNumber(text), number);
    QCOMPARE(Money::parseFee(text), fee);
}

// What the field says beside it; empty while the text reads.
void TstMoney::messages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("amountError");
    QTest::addColumn<QString>("feeError");
    QTest::addColumn<QString>("boundError");

    const QString unreadable = QStringLiteral("Enter an amount, e.g. 2,500");
    QTest::newRow("reads") << "Rs. 2,500"
                           << ""
                           << ""
                           << "";
    QTest::newRow("zero") << "0"
                          << "Enter an amount above 0"
                          << ""
                          << "";
    // A number that reads but is out of range gets a message about the range, not the unreadable
    // one. A bound has no lower limit, so -5 is fine there.
    QTest::newRow("negative") << "-5"
                              << "Enter an amount above 0"
                              << "Enter 0 or more"
                              << "";
    // A blank bound is no error although parseBound returns nothing for it, so an empty boundError
    // does not prove that there is a value.
    QTest::newRow("empty") << "" << unreadable << unreadable << "";
    QTest::newRow("blanks") << "  " << unreadable << unreadable << "";
    QTest::newRow("letters") << "abc" << unreadable << unreadable << unreadable;
    QTest::newRow("misplaced separator") << "12,34" << unreadable << unreadable << unreadable;
}

void TstMoney::messages()
{
    QFETCH(QString, text);
    QFETCH(QString, amountError);
    QFETCH(QString, feeError);
    QFETCH(QString, boundError);
    QCOMPARE(Money::amountError(text), amountError);
    QCOMPARE(Money::feeError(text), feeError);
    QCOMPARE(Money::boundError(text), boundError);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
