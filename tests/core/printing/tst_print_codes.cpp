// The codes printed on a member card: Code 128 (code set B) values and bars
// against the symbology's own table, the QR matrix libqrencode makes, and
// the card's payload. A real decoder reads both codes from a rendered card
// in tests/ui/printing/tst_print_clients.

#include <QSet>
#include <QTest>

#include "printing/card_data.h"
#include "printing/code128.h"
#include "printing/qr_code.h"

using Values = QList<int>;

// Qt Test calls a function ending in _data first and then runs its partner once per row. A
// column's name and type must match the QFETCH in the partner, or the fetch aborts the test.
class TstPrintCodes final : public QObject
{
    Q_OBJECT

private slots:
    void code128_values_data();
    void code128_values();
    void code128_refusesWhatSetBCannotCarry_data();
    void code128_refusesWhatSetBCannotCarry();
    void code128_tableIsWhole();
    void code128_barsStartAndStop();

    void qr_holdsFinderPatternsAtThreeCorners_data();
    void qr_holdsFinderPatternsAtThreeCorners();
    void qr_refusesEmptyAndOversizedTexts();

    void card_payloadIsTheRollLabel_data();
    void card_payloadIsTheRollLabel();
    void card_fields();
};

void TstPrintCodes::code128_values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Values>("values");
    // Start B 104, one value per character (code - 32), the checksum
    // (104 + sum of value x position) mod 103, stop 106.
    QTest::newRow("a card's roll label") << QStringLiteral("#0007") << Values{104, 3, 16, 16, 16, 23, 57, 106};
    // 'A' is 65 - 32 = 33, and (104 + 33) mod 103 = 34.
    QTest::newRow("one letter") << QStringLiteral("A") << Values{104, 33, 34, 106};
    // 104 + 33 x 1 + 34 x 2 = 205, and 205 mod 103 = 102. Without the weights the sum would be 171
    // and the checksum 68.
    QTest::newRow("positions weigh") << QStringLiteral("AB") << Values{104, 33, 34, 102, 106};
    // 104 + 0 x 1 + 51 x 2 = 206, exactly twice 103. The zero checksum is still a symbol and must
    // not be left out.
    QTest::newRow("checksum of zero") << QStringLiteral(" S") << Values{104, 0, 51, 0, 106};
    // '~' is 126 - 32 = 94, and 198 mod 103 = 95: a checksum may take a value that no accepted
    // character has.
    QTest::newRow("the last character") << QStringLiteral("~") << Values{104, 94, 95, 106};
    // 104 + 3 + 34 + 54 + 76 + 100 + 126 = 497, and 497 mod 103 = 85.
    QTest::newRow("a wide roll number") << QStringLiteral("#12345") << Values{104, 3, 17, 18, 19, 20, 21, 85, 106};
}

void TstPrintCodes::code128_values()
{
    QFETCH(QString, text);
    QFETCH(Values, values);
    const std::optional<Values> encoded = Code128::encode(text);
    QVERIFY(encoded);
    QCOMPARE(*encoded, values);
}

void TstPrintCodes::code128_refusesWhatSetBCannotCarry_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("a tab") << QStringLiteral("#00\t07");
    QTest::newRow("a line end") << QStringLiteral("#0007\n");
    QTest::newRow("a letter beyond ASCII") << QStringLiteral("é");
    // Code 127 comes right after '~' (126), which the values test accepts, so these two rows mark
    // the upper edge.
    QTest::newRow("delete") << QStringLiteral("\x7f");
    QTest::newRow("Urdu digits") << QStringLiteral("#٧");
}

void TstPrintCodes::code128_refusesWhatSetBCannotCarry()
{
    QFETCH(QString, text);
    QVERIFY(!Code128::encode(text));
    // The bars must be refused for the same texts as the values, or a card could show a code for
    // something that was not encoded.
    QVERIFY(!Code128::modulesFor(text));
}

void TstPrintCodes::code128_tableIsWhole()
{
    // Each value is three bars and three spaces over 11 modules, the stop
    // four bars and three spaces over 13; no two values look alike.
    QSet<QByteArray> seen;
    // Runs over the stop too, as it sits in the same table but has a seventh width.
    for (int value = 0; value <= Code128::kStop; ++value) {
        const QByteArray widths = Code128::widths(value);
        const bool stop = value == Code128::kStop;
        QCOMPARE(widths.size(), stop ? 7 : 6);
        int modules = 0;
        for (const char width : widths) {
            // Widths are stored as digit characters, so the range is checked before '0' is
            // subtracted to get a number of modules.
            QVERIFY2(width >= '1' && width <= '4', qPrintable(QString::number(value)));
            modules += width - '0';
        }
        QCOMPARE(modules, stop ? Code128::kStopModules : Code128::kSymbolModules);
        QVERIFY2(!seen.contains(widths), qPrintable(QString::number(value)));
        seen.insert(widths);
    }
    // Values just outside either end give an empty array, not a neighbouring entry.
    QVERIFY(Code128::widths(-1).isEmpty());
    QVERIFY(Code128::widths(107).isEmpty());
}

void TstPrintCodes::code128_barsStartAndStop()
{
    const std::optional<QList<bool>> modules = Code128::modulesFor(QStringLiteral("#0007"));
    QVERIFY(modules);
    QString bits;
    for (const bool dark : *modules)
        bits += dark ? QLatin1Char('1') : QLatin1Char('0');
    // Start B, '#' and the stop as the symbology prints them.
    QVERIFY2(bits.startsWith(QStringLiteral("11010010000") + QStringLiteral("10010011000")), qPrintable(bits));
    // The last module is dark and the first one is too, so the list holds no quiet zone; whoever
    // draws the bars has to leave the margins.
    QVERIFY2(bits.endsWith(QStringLiteral("1100011101011")), qPrintable(bits));
    // Start, five characters and checksum make 7 symbols of 11 modules, plus 13 for the stop: 90
    // in all.
    QCOMPARE(bits.size(), 7 * Code128::kSymbolModules + Code128::kStopModules);
}

void TstPrintCodes::qr_holdsFinderPatternsAtThreeCorners_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    // A QR code of version v is 17 + 4v modules wide: 21 for version 1 and 29 for version 3. At
    // level M version 2 ends at 26 bytes, so 40 bytes need version 3.
    QTest::newRow("a card's roll label") << QStringLiteral("#0007") << 21;
    QTest::newRow("a wide roll number") << QStringLiteral("#123456") << 21;
    QTest::newRow("needs version 3") << QString(40, QLatin1Char('x')) << 29;
}

void TstPrintCodes::qr_holdsFinderPatternsAtThreeCorners()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    const std::optional<QrMatrix> qr = QrMatrix::encode(text.toUtf8());
    QVERIFY(qr);
    QCOMPARE(qr->size(), size);
    // A finder pattern: a dark 7 x 7 ring, a light ring, a dark 3 x 3 core.
    const auto finderAt = [&](int left, int top) {
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                // Distance from the centre (3, 3), taken as the larger of the two offsets: 0 and 1
                // are the core, 2 the light ring, 3 the outer ring. For x = 1, y = 3 it is 2, so
                // the module must be light.
                const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
                if (qr->isDark(left + x, top + y) != (ring != 2))
                    return false;
            }
        }
        return true;
    };
    QVERIFY(finderAt(0, 0));
    QVERIFY(finderAt(size - 7, 0));
    QVERIFY(finderAt(0, size - 7));
    // The fourth corner has to differ, as a reader finds the code's orientation from the three
    // that match.
    QVERIFY(!finderAt(size - 7, size - 7));
    // Coordinates outside the matrix read as light. Valid ones run from 0 to size - 1, so both
    // calls are one step beyond an edge.
    QVERIFY(!qr->isDark(-1, 0));
    QVERIFY(!qr->isDark(0, size));
}

void TstPrintCodes::qr_refusesEmptyAndOversizedTexts()
{
    QVERIFY(!QrMatrix::encode(QByteArray()));
    // Version 40 at level M holds 2331 bytes.
    QVERIFY(QrMatrix::encode(QByteArray(2331, 'x')));
    QVERIFY(!QrMatrix::encode(QByteArray(2332, 'x')));
}

void TstPrintCodes::card_payloadIsTheRollLabel_data()
{
    // The number is padded to four digits and a longer one is kept whole: 7 gives #0007, 123456
    // gives #123456.
    QTest::addColumn<int>("roll");
    QTest::addColumn<QString>("payload");
    QTest::newRow("seven") << 7 << QStringLiteral("#0007");
    QTest::newRow("one") << 1 << QStringLiteral("#0001");
    QTest::newRow("four digits") << 9999 << QStringLiteral("#9999");
    QTest::newRow("wider than four") << 123456 << QStringLiteral("#123456");
    // The roll field refuses these: a card of them would check nobody in.
    QTest::newRow("zero") << 0 << QString();
    QTest::newRow("negative") << -3 << QString();
}

void TstPrintCodes::card_payloadIsTheRollLabel()
{
    QFETCH(int, roll);
    QFETCH(QString, payload);
    Member member;
    member.rollNo = roll;
    const CardData card = CardData::from(member, QStringLiteral("Gym"));
    QCOMPARE(card.payload, payload);
    // The refused rolls have an empty payload, which both encoders reject, so they are asked only
    // when there is something to encode.
    if (!payload.isEmpty()) {
        QVERIFY(Code128::encode(card.payload));
        QVERIFY(QrMatrix::encode(card.payload.toUtf8()));
    }
}

void TstPrintCodes::card_fields()
{
    Member member;
    member.rollNo = 7;
    member.fullName = QStringLiteral("  Fatima Khan ");
    member.plan = QStringLiteral("Premium Quarterly");
    member.expiresOn = QStringLiteral("2025-04-05");
    member.photoPath = QString();
    CardData card = CardData::from(member, QStringLiteral(" Iron House "));
    QCOMPARE(card.gymName, QStringLiteral("Iron House"));
    QCOMPARE(card.fullName, QStringLiteral("Fatima Khan"));
    QCOMPARE(card.rollLabel, QStringLiteral("#0007"));
    QCOMPARE(card.plan, QStringLiteral("Premium Quarterly"));
    // The ISO date stored on the member is turned into the printed form.
    QCOMPARE(card.validUntil, QStringLiteral("05 Apr 2025"));
    QVERIFY(!card.photoPath); // an empty path is no photo

    member.photoPath = QStringLiteral("/photos/7.jpg");
    // A gym name of nothing but spaces is trimmed to empty and then replaced by the default name.
    card = CardData::from(member, QStringLiteral("   "));
    QCOMPARE(card.gymName, QStringLiteral("My Gym"));
    QCOMPARE(card.photoPath, std::optional<QString>(QStringLiteral("/photos/7.jpg")));
}

QTEST_GUILESS_MAIN(TstPrintCodes)
#include "tst_print_codes.moc"
