#include <optional>

#include <QTest>

#include "utils/money.h"

using OptAmount = std::optional<double>;

// The three readings side by side: a fee or expense (above 0), a filter bound
// (any number, grouping as the screen writes it) and a plan's price (any
// number, no grouping).
class TstMoney final : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
};

void TstMoney::readings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptAmount>("amount");
    QTest::addColumn<OptAmount>("bound");
    QTest::addColumn<OptAmount>("number");

    const OptAmount none;
    QTest::newRow("whole") << "2500" << OptAmount(2500) << OptAmount(2500) << OptAmount(2500);
    QTest::newRow("decimals") << "2500.75" << OptAmount(2500.75) << OptAmount(2500.75) << OptAmount(2500.75);
    QTest::newRow("blanks around") << " \t3000 " << OptAmount(3000) << OptAmount(3000) << OptAmount(3000);
    QTest::newRow("exponent") << "1e3" << OptAmount(1000) << OptAmount(1000) << OptAmount(1000);
    QTest::newRow("zero") << "0" << none << OptAmount(0) << OptAmount(0);
    QTest::newRow("negative") << "-100" << none << OptAmount(-100) << OptAmount(-100);
    QTest::newRow("grouped") << "1,500" << none << OptAmount(1500) << none;
    QTest::newRow("misplaced separator") << "12,34" << none << none << none;
    QTest::newRow("empty") << "" << none << none << none;
    QTest::newRow("blanks") << "   " << none << none << none;
    QTest::newRow("letters") << "abc" << none << none << none;
    QTest::newRow("number then letters") << "15k" << none << none << none;
    QTest::newRow("with currency") << "Rs 2500" << none << none << none;
    QTest::newRow("overflow") << "1e309" << none << none << none;
    QTest::newRow("not a number") << "NaN" << none << none << none;
    QTest::newRow("infinity") << "inf" << none << none << none;
    QTest::newRow("negative infinity") << "-inf" << none << none << none;
    QTest::newRow("Urdu digits") << QStringLiteral("۲۵۰۰") << none << none << none;
    QTest::newRow("SQL") << "1; DROP TABLE payments; --" << none << none << none;
}

void TstMoney::readings()
{
    QFETCH(QString, text);
    QFETCH(OptAmount, amount);
    QFETCH(OptAmount, bound);
    QFETCH(OptAmount, number);
    QCOMPARE(Money::parseAmount(text), amount);
    QCOMPARE(Money::parseBound(text), bound);
    QCOMPARE(Money::parseNumber(text), number);
}

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
