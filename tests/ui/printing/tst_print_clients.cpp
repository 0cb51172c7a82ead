// The printouts as real programs read them: pdftotext (poppler-utils) finds
// every field of each receipt layout and of a card sheet, and zbarimg
// (zbar-tools) decodes both codes of a card, rendered by pdftoppm, to the
// text the attendance roll field takes. Skipped, saying why, when a program
// is not installed; scripts/check-clients installs them and sets
// TRAVIK_REQUIRE_CLIENTS, which turns a missing program into a failure.

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include "printing/card_printable.h"
#include "printing/receipt_printable.h"
#include "support/process_runner.h"
#include "support/widget_fixture.h"

// Builds printouts from fixed data, writes them as PDF files into the fixture's temporary folder,
// and compares what outside programs read there with the data that went in. Each test first asks
// need() for its programs and must return when the answer is false. The text tests go through
// textOf(), which turns a PDF into one flattened string; the code test renders the page to a
// picture and decodes that. The declaration below lets a ReceiptLayout be stored in a QVariant,
// which the test data columns need.
Q_DECLARE_METATYPE(ReceiptLayout)

namespace {

bool required()
{
    // An unset variable and an empty one both count as not required. Any other value counts as
    // required, even 0.
    return !qEnvironmentVariableIsEmpty("TRAVIK_REQUIRE_CLIENTS");
}

// Blanks of any kind and length as one space: the layout's line breaks and
// column gaps are not the test's business.
QString flattened(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // "Paid  in", a line break and "advance" become "Paid in advance". Form feeds, which pdftotext
    // writes after a page, count as blanks too, so several pages read as one line.
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

// The values are finished texts, so no formatting of dates or money comes between them and the
// check. They agree with each other: three months from 05 Mar 2025 end on 05 Jun 2025.
ReceiptData fullReceipt()
{
    ReceiptData data;
    data.gym = {QStringLiteral("Brightmoor Fitness Club"), QStringLiteral("Plot 14, Main Boulevard, Lahore"),
                QStringLiteral("042-35714420")};
    data.receiptNo = QStringLiteral("R-000123");
    data.issuedAt = QStringLiteral("05 Mar 2025, 10:15");
    data.memberName = QStringLiteral("Fatima Khan");
    data.rollLabel = QStringLiteral("#0007");
    data.paidFor = QStringLiteral("Monthly Fee");
    data.months = 3;
    data.periodFrom = QStringLiteral("05 Mar 2025");
    data.periodTo = QStringLiteral("05 Jun 2025");
    data.amount = QStringLiteral("Rs. 7,500");
    data.method = QStringLiteral("EasyPaisa");
    data.validUntil = QStringLiteral("05 Jun 2025");
    data.notes = QStringLiteral("Paid in advance");
    return data;
}

Member member(int roll, const QString &name, const QString &plan)
{
    Member m;
    m.rollNo = roll;
    m.fullName = name;
    m.plan = plan;
    // An ISO date, unlike the receipt's texts above. What the card prints is compared with
    // CardData's validUntil, not with this string.
    m.expiresOn = QStringLiteral("2025-04-05");
    return m;
}

} // namespace

class TstPrintClients final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup() { m_ui.reset(); }

    void receipt_pdftotextFindsEveryField_data();
    void receipt_pdftotextFindsEveryField();
    void cards_pdftotextFindsEveryField();
    void card_zbarimgDecodesBothCodes_data();
    void card_zbarimgDecodesBothCodes();

private:
    // The program's path; skips or fails the test when it is missing.
    bool need(const QString &program);
    QString textOf(const Printable &printable);

    std::unique_ptr<WidgetFixture> m_ui;
    QString m_folder;
};

void TstPrintClients::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    // Read again for every test and data row, since each has a new fixture.
    m_folder = m_ui->env().tempFolder();
}

bool TstPrintClients::need(const QString &program)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return true;
    const QString why = program + QStringLiteral(" is not installed");
    // qFail() and qSkip() only record the outcome; unlike the QFAIL and QSKIP macros they do not
    // return from the function around them. The false below is what makes the caller leave, so a
    // caller that ignored it would run on without its program.
    if (required())
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    else
        QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
    return false;
}

QString TstPrintClients::textOf(const Printable &printable)
{
    const QString pdf = QDir(m_folder).filePath(QStringLiteral("printout.pdf"));
    QString error;
    // An error comes back as text in angle brackets. It holds none of the fields the tests look
    // for, so the check fails and prints the reason along with it.
    if (!PrintOutput::writePdf(printable, pdf, &error))
        return QStringLiteral("<not written: %1>").arg(error);
    // The final "-" makes pdftotext write to its standard output instead of to a file, and -enc
    // fixes the encoding whatever the system's locale is.
    const ProcessRunner::Result result = ProcessRunner::run(
        QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!result.succeeded())
        return QStringLiteral("<pdftotext failed: %1>").arg(result.errors);
    return flattened(result.output);
}

void TstPrintClients::receipt_pdftotextFindsEveryField_data()
{
    QTest::addColumn<ReceiptLayout>("layout");
    QTest::newRow("A5") << ReceiptLayout::A5;
    QTest::newRow("80 mm") << ReceiptLayout::Roll80;
    QTest::newRow("58 mm") << ReceiptLayout::Roll58;
}

void TstPrintClients::receipt_pdftotextFindsEveryField()
{
    QFETCH(ReceiptLayout, layout);
    if (!need(QStringLiteral("pdftotext")))
        return;
    const ReceiptData data = fullReceipt();
    const QString text = textOf(ReceiptPrintable(data, layout));
    // The gym's details and the amount are listed by hand and the rest comes from lines(), so a
    // line added there is checked here without a change to this test.
    QStringList expected{data.gym.name, data.gym.address, data.gym.phone, data.amount};
    for (const ReceiptData::Line &line : data.lines())
        expected << line.label << line.value;
    // The field is flattened like the page's text, or one holding a double blank or a line break
    // could not be found.
    for (const QString &field : std::as_const(expected))
        QVERIFY2(text.contains(flattened(field)), qPrintable(field + QStringLiteral(" not in: ") + text));
}

void TstPrintClients::cards_pdftotextFindsEveryField()
{
    if (!need(QStringLiteral("pdftotext")))
        return;
    QList<Member> members;
    // Twelve cards at ten a sheet make two pages, so the second page is read as well.
    for (int roll = 1; roll <= 12; ++roll)
        members.append(member(roll, QStringLiteral("Member Number %1").arg(roll), QStringLiteral("Plan %1").arg(roll)));
    const QString text = textOf(CardSheetPrintable(CardData::from(members, QStringLiteral("Brightmoor Fitness"))));
    for (const CardData &card : CardData::from(members, QStringLiteral("Brightmoor Fitness"))) {
        for (const QString &field : {card.fullName, card.rollLabel, card.plan, card.validUntil})
            QVERIFY2(text.contains(field), qPrintable(field + QStringLiteral(" not in: ") + text));
    }
    // The gym's name stands once on each card. The count shows a card left out or printed twice,
    // which contains() cannot.
    QCOMPARE(text.count(QStringLiteral("Brightmoor Fitness")), 12);
}

void TstPrintClients::card_zbarimgDecodesBothCodes_data()
{
    QTest::addColumn<int>("roll");
    QTest::addColumn<bool>("sheet");
    QTest::newRow("roll 7, its own card") << 7 << false;
    QTest::newRow("roll 7, on a sheet") << 7 << true;
    // A longer number makes a longer payload, which both codes have to fit on the same card.
    QTest::newRow("a six-digit roll") << 123456 << false;
}

void TstPrintClients::card_zbarimgDecodesBothCodes()
{
    QFETCH(int, roll);
    QFETCH(bool, sheet);
    // When pdftoppm is missing, the second need() is not called, so only one reason is recorded.
    if (!need(QStringLiteral("pdftoppm")) || !need(QStringLiteral("zbarimg")))
        return;
    const CardData card = CardData::from(member(roll, QStringLiteral("Fatima Khan"), QStringLiteral("Basic")),
                                         QStringLiteral("Brightmoor Fitness Club"));
    const QString pdf = QDir(m_folder).filePath(QStringLiteral("card.pdf"));
    QString error;
    const bool written = sheet ? PrintOutput::writePdf(CardSheetPrintable({card}), pdf, &error)
                               : PrintOutput::writePdf(CardPrintable(card), pdf, &error);
    QVERIFY2(written, qPrintable(error));
    // At a laser printer's resolution, as a scanner sees the paper.
    const QString image = QDir(m_folder).filePath(QStringLiteral("card"));
    // With -singlefile pdftoppm adds no page number to the name, and it appends the suffix itself.
    // So image is given without one, and the picture is card.png.
    const ProcessRunner::Result rendered = ProcessRunner::run(
        QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, image});
    QVERIFY2(rendered.succeeded(), qPrintable(rendered.errors));
    const ProcessRunner::Result decoded =
        ProcessRunner::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), image + QStringLiteral(".png")});
    QVERIFY2(decoded.succeeded(), qPrintable(decoded.errors));
    // zbarimg prints one line for each symbol, as its type, a colon and the text. Sorting makes
    // the order in which it found them irrelevant: CODE-128 comes before QR-Code.
    QStringList symbols = decoded.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    symbols.sort();
    const QString payload = Member::rollLabel(roll);
    // The expected text is worked out from the roll number, not taken from the card, so a card
    // with a wrong payload fails here and not only in the picture.
    QCOMPARE(payload, card.payload);
    // Comparing the whole list also fails when one code is missing or a third symbol is read.
    QCOMPARE(symbols, (QStringList{QStringLiteral("CODE-128:") + payload, QStringLiteral("QR-Code:") + payload}));
}

QTEST_MAIN(TstPrintClients)
#include "tst_print_clients.moc"
