// The printed pages: a roll's paper cut to its receipt, nothing printed
// outside the margins, the card sheet's places and crop marks, the PDF
// file, and the print preview's layouts and "Save as PDF".

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "kit/message_bar.h"
#include "printing/card_printable.h"
#include "printing/print_actions.h"
#include "printing/print_preview.h"
#include "printing/receipt_printable.h"
#include "support/widget_fixture.h"

// Renders printouts to pictures and measures their pixels, turning places given in millimetres
// into pixels with px(). inked() finds the bounds of everything printed and isDark() probes a
// single spot, which is enough to check margins, card places and crop marks without reference
// pictures. The last three tests leave the pictures aside: they write PDF files into the fixture's
// temporary folder or open the print preview, whose save dialog is answered by the path set in
// nextSavePath beforehand.
Q_DECLARE_METATYPE(ReceiptLayout)

namespace {

// renderPage() and px() must be given the same resolution, or a place in millimetres would miss
// its pixel. At 200 dots an inch a millimetre is 200 / 25.4, about 7.9 pixels.
constexpr double kDpi = 200.0;

// Without notes unless the caller passes some, which receipt_rollGrowsWithItsContent uses to
// compare the two lengths.
ReceiptData receipt(const QString &name = QStringLiteral("Fatima Khan"), const std::optional<QString> &notes = {})
{
    ReceiptData data;
    data.gym = {QStringLiteral("Brightmoor Fitness Club"),
                QStringLiteral("Plot 14, Main Boulevard, Gulberg III, Lahore"), QStringLiteral("042-35714420")};
    data.receiptNo = QStringLiteral("R-000123");
    data.issuedAt = QStringLiteral("05 Mar 2025, 10:15");
    data.memberName = name;
    data.rollLabel = QStringLiteral("#0007");
    data.paidFor = QStringLiteral("Monthly Fee");
    data.months = 3;
    data.periodFrom = QStringLiteral("05 Mar 2025");
    data.periodTo = QStringLiteral("05 Jun 2025");
    data.amount = QStringLiteral("Rs. 7,500");
    data.method = QStringLiteral("EasyPaisa");
    data.validUntil = QStringLiteral("05 Jun 2025");
    data.notes = notes;
    return data;
}

CardData card(int roll)
{
    Member member;
    member.rollNo = roll;
    member.fullName = QStringLiteral("Member %1").arg(roll);
    member.plan = QStringLiteral("Basic Monthly");
    member.expiresOn = QStringLiteral("2025-04-05");
    return CardData::from(member, QStringLiteral("Brightmoor Fitness Club"));
}

// The box round everything that is not white.
QRect inked(const QImage &image)
{
    // The box starts inside out, so the first inked pixel sets all four sides. If right is still
    // -1 at the end, the page was blank and the result is a null rectangle.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // The cast takes four bytes for a pixel, so the picture must be in a 32-bit format.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Grey values from 240 up pass as paper, so a very faint edge does not widen the box.
            if (qGray(line[x]) < 240) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // A QRect made from two points includes both, so right() and bottom() give back the last inked
    // column and row.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

double px(double mm)
{
    return Printable::mm(mm, kDpi);
}

bool isDark(const QImage &image, double xMm, double yMm)
{
    // Anything darker than middle grey counts. The spot must lie on the page, because pixel()
    // needs a position inside the picture.
    return qGray(image.pixel(static_cast<int>(px(xMm)), static_cast<int>(px(yMm)))) < 128;
}

} // namespace

class TstPrintouts final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init() { m_ui = std::make_unique<WidgetFixture>(); }
    void cleanup() { m_ui.reset(); }

    void receipt_printsInsideItsPaper_data();
    void receipt_printsInsideItsPaper();
    void receipt_rollGrowsWithItsContent();
    void cards_tenASheetInPlace_data();
    void cards_tenASheetInPlace();
    void cards_cropMarksOnTheCuttingLines();
    void card_photoOrInitial();
    void pdf_writesEveryPageOrSaysWhy();
    void preview_layoutsAndSaveAsPdf();
    void preview_saveCancelledOrFailed();

private:
    std::unique_ptr<WidgetFixture> m_ui;
};

void TstPrintouts::receipt_printsInsideItsPaper_data()
{
    QTest::addColumn<ReceiptLayout>("layout");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("marginMm");
    QTest::addColumn<QString>("name");
    // Tried on the rolls, where lines are shortest: 58 - 2 * 5 leaves 48 mm and 80 - 2 * 4 leaves
    // 72 mm, against 120 mm on A5.
    const QString longName = QStringLiteral("Muhammad Abdullah Khan Niazi Chaudhry Qureshi");
    QTest::newRow("A5") << ReceiptLayout::A5 << 148.0 << 14.0 << QStringLiteral("Fatima Khan");
    QTest::newRow("80 mm") << ReceiptLayout::Roll80 << 80.0 << 4.0 << QStringLiteral("Fatima Khan");
    QTest::newRow("58 mm") << ReceiptLayout::Roll58 << 58.0 << 5.0 << QStringLiteral("Fatima Khan");
    QTest::newRow("58 mm, a long name") << ReceiptLayout::Roll58 << 58.0 << 5.0 << longName;
    QTest::newRow("80 mm, a long name") << ReceiptLayout::Roll80 << 80.0 << 4.0 << longName;
}

void TstPrintouts::receipt_printsInsideItsPaper()
{
    QFETCH(ReceiptLayout, layout);
    QFETCH(double, widthMm);
    QFETCH(double, marginMm);
    QFETCH(QString, name);
    const ReceiptPrintable printable(receipt(name, QStringLiteral("Paid in advance for the spring")), layout);
    const QSizeF paper = printable.pageLayout().fullRect(QPageLayout::Millimeter).size();
    QCOMPARE(paper.width(), widthMm);
    // Only A5 has a fixed height. A roll's height depends on its content and is judged by the ink
    // at the end of this test.
    if (layout == ReceiptLayout::A5)
        QCOMPARE(paper.height(), 210.0);

    const QImage page = PrintOutput::renderPage(printable, 0, kDpi);
    const QRect ink = inked(page);
    QVERIFY(!ink.isNull());
    // Nothing in the margins: no line runs off the paper.
    const double slack = px(0.5);
    // On the 80 mm roll the margin is about 31.5 pixels and the slack about 3.9, so ink may begin
    // at column 28 but no further left.
    QVERIFY2(ink.left() >= px(marginMm) - slack, qPrintable(QString::number(ink.left())));
    QVERIFY2(ink.right() <= page.width() - px(marginMm) + slack, qPrintable(QString::number(ink.right())));
    QVERIFY(ink.top() >= px(marginMm) - slack);
    QVERIFY2(ink.bottom() <= page.height() - px(marginMm) + slack, qPrintable(QString::number(ink.bottom())));
    // A roll is cut right under the last line: at most the margin and a millimetre more.
    if (layout != ReceiptLayout::A5)
        QVERIFY2(ink.bottom() >= page.height() - px(marginMm + 1.5),
                 qPrintable(QStringLiteral("%1 of %2").arg(ink.bottom()).arg(page.height())));
}

void TstPrintouts::receipt_rollGrowsWithItsContent()
{
    const ReceiptPrintable plain(receipt(), ReceiptLayout::Roll80);
    // The same receipt but for its notes, so any difference in length comes from them.
    ReceiptData numberless = receipt();
    numberless.notes = QStringLiteral("A long note about the payment, written over several lines of the narrow roll "
                                      "so that the paper must be longer to hold it.");
    const ReceiptPrintable noted(numberless, ReceiptLayout::Roll80);
    // Five millimetres is more than rounding could explain, so the note must really have taken up
    // more paper.
    QVERIFY(noted.paperSizeMm().height() > plain.paperSizeMm().height() + 5);
}

void TstPrintouts::cards_tenASheetInPlace_data()
{
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("pages");
    // Ten cards fill a sheet, so the rows try a single card, a full sheet, one card too many, and
    // 10 + 10 + 3 for three pages.
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("ten") << 10 << 1;
    QTest::newRow("eleven") << 11 << 2;
    QTest::newRow("twenty-three") << 23 << 3;
}

void TstPrintouts::cards_tenASheetInPlace()
{
    QFETCH(int, cards);
    QFETCH(int, pages);
    QList<CardData> list;
    for (int i = 1; i <= cards; ++i)
        list.append(card(i));
    const CardSheetPrintable sheet(list);
    QCOMPARE(sheet.pageCount(), pages);
    QCOMPARE(sheet.pageLayout().fullRect(QPageLayout::Millimeter).size(), QSizeF(210, 297));

    const QRectF a4(0, 0, 210, 297);
    // cardRectMm() is static and knows only the number of the place, so all ten places are checked
    // whatever the number of cards in the row.
    for (int i = 0; i < CardPrint::kPerSheet; ++i) {
        const QRectF place = CardSheetPrintable::cardRectMm(i);
        // About the size of a bank card, in millimetres.
        QCOMPARE(place.size(), QSizeF(85.6, 54));
        // Room for the crop marks and for a printer that cannot print to the edge.
        QVERIFY(a4.adjusted(10, 10, -10, -10).contains(place));
        // Takes each pair of places once. Neighbours may share an edge, because
        // QRectF::intersects() is false for rectangles that merely touch.
        for (int j = 0; j < i; ++j)
            QVERIFY(!place.intersects(CardSheetPrintable::cardRectMm(j)));
    }
    // The last page holds what is left, the rest of it blank.
    const QImage last = PrintOutput::renderPage(sheet, pages - 1, kDpi);
    // For eleven cards this is 11 - 1 * 10 = 1, so only place 0 of the second page may be dark;
    // for twenty-three it is 3.
    const int onLast = cards - (pages - 1) * CardPrint::kPerSheet;
    for (int i = 0; i < CardPrint::kPerSheet; ++i) {
        const QRectF place = CardSheetPrintable::cardRectMm(i);
        // The dark band across the top of a card.
        QCOMPARE(isDark(last, place.center().x(), place.top() + 3), i < onLast);
    }
}

void TstPrintouts::cards_cropMarksOnTheCuttingLines()
{
    // A single card, yet the marks are expected round the whole grid of ten places.
    const CardSheetPrintable sheet({card(1)});
    const QImage page = PrintOutput::renderPage(sheet, 0, kDpi);
    // Places 0 and 9 are the first and the last, in opposite corners, so their union is the whole
    // grid.
    const QRectF grid = CardSheetPrintable::cardRectMm(0).united(CardSheetPrintable::cardRectMm(9));
    // Hence <= and not <: a number of columns has one cutting line more than that, counting both
    // outer edges. The cards stand without gaps, so the lines lie at whole multiples of the card's
    // width.
    for (int c = 0; c <= CardPrint::kColumns; ++c) {
        const double x = grid.left() + c * CardPrint::kWidthMm;
        QVERIFY2(isDark(page, x, grid.top() - 5), qPrintable(QString::number(c)));
        QVERIFY(isDark(page, x, grid.bottom() + 5));
        // Clear of the cards themselves.
        QVERIFY(!isDark(page, x, grid.top() - 1));
    }
    // The same for the rows: dark 5 mm outside the grid on both sides, and still blank 1 mm from
    // the cards.
    for (int r = 0; r <= CardPrint::kRows; ++r) {
        const double y = grid.top() + r * CardPrint::kHeightMm;
        QVERIFY2(isDark(page, grid.left() - 5, y), qPrintable(QString::number(r)));
        QVERIFY(isDark(page, grid.right() + 5, y));
        QVERIFY(!isDark(page, grid.left() - 1, y));
    }
}

void TstPrintouts::card_photoOrInitial()
{
    // Where the card shows the member: the photo's circle, left under the band.
    const auto centreOfPhoto = [](const QImage &page) {
        return page.pixelColor(int(px(12)), int(px(23)));
    };
    CardData data = card(7);
    // What the spot looks like without a photo, kept for the comparison at the end.
    const QColor initialOnly = centreOfPhoto(PrintOutput::renderPage(CardPrintable(data), 0, kDpi));
    // If the spot were red already, finding red there later would prove nothing about the photo.
    QVERIFY(initialOnly != QColor(Qt::red));

    const QString photo = QDir(m_ui->env().tempFolder()).filePath(QStringLiteral("photo.png"));
    // One plain colour, so the centre stays exactly red however the photo is scaled or cropped to
    // its circle.
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(photo));
    data.photoPath = photo;
    QCOMPARE(centreOfPhoto(PrintOutput::renderPage(CardPrintable(data), 0, kDpi)), QColor(Qt::red));

    // A photo that is gone prints the initial instead of a hole.
    data.photoPath = QDir(m_ui->env().tempFolder()).filePath(QStringLiteral("gone.png"));
    QCOMPARE(centreOfPhoto(PrintOutput::renderPage(CardPrintable(data), 0, kDpi)), initialOnly);
}

void TstPrintouts::pdf_writesEveryPageOrSaysWhy()
{
    const QString path = QDir(m_ui->env().tempFolder()).filePath(QStringLiteral("cards.pdf"));
    QList<CardData> cards;
    // Twelve cards at ten a sheet, for the two pages counted below.
    for (int i = 1; i <= 12; ++i)
        cards.append(card(i));
    QString error;
    QVERIFY2(PrintOutput::writePdf(CardSheetPrintable(cards), path, &error), qPrintable(error));
    const QByteArray bytes = readFile(path);
    QVERIFY(bytes.startsWith("%PDF-"));
    // Counts the page objects in the raw file. The line end after "Page" keeps "/Type /Pages", the
    // page tree's own entry, out of the count, and either kind of line end will do.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 2);

    // The folder "missing" was not created, so the file cannot be opened for writing.
    const QString nowhere = QDir(m_ui->env().tempFolder()).filePath(QStringLiteral("missing/receipt.pdf"));
    QVERIFY(!PrintOutput::writePdf(ReceiptPrintable(receipt(), ReceiptLayout::A5), nowhere, &error));
    // The message has to name the file, so that the user knows which one was not written.
    QVERIFY2(error.contains(QStringLiteral("receipt.pdf")), qPrintable(error));
    QVERIFY(!QFile::exists(nowhere));
}

void TstPrintouts::preview_layoutsAndSaveAsPdf()
{
    QWidget *window = m_ui->openWindow();
    QVERIFY(window);
    PrintPreview *preview = PrintActions::previewReceipt(window, receipt());
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QComboBox *layouts = preview->layoutBox();
    QVERIFY(layouts);
    QCOMPARE(layouts->count(), 3);
    QCOMPARE(layouts->itemText(1), QStringLiteral("80 mm roll"));
    // The preview starts with the first layout, A5, which is 148 mm wide.
    QCOMPARE(preview->printer()->pageLayout().fullRect(QPageLayout::Millimeter).width(), 148.0);

    // Index 2 is the 58 mm roll. Choosing it has to change the printer's page too, not just the
    // selection, as the printer's paper is what gets printed on.
    layouts->setCurrentIndex(2);
    QCOMPARE(preview->currentChoice(), 2);
    QCOMPARE(preview->printer()->pageLayout().fullRect(QPageLayout::Millimeter).width(), 58.0);

    // A name without its suffix gets one; the file is the layout shown.
    const QString chosen = QDir(m_ui->env().tempFolder()).filePath(QStringLiteral("slip"));
    // Must be set before the click, because the save dialog takes its answer from here while the
    // click is being handled.
    m_ui->env().fileDialogs().nextSavePath = chosen;
    preview->saveAsPdfButton()->click();
    // The whole list is compared, so a second dialog would fail as well as a wrong title.
    QCOMPARE(m_ui->env().fileDialogs().titles, QStringList{QStringLiteral("Save as PDF")});
    const QByteArray bytes = readFile(chosen + QStringLiteral(".pdf"));
    QVERIFY(bytes.startsWith("%PDF-"));
    // The message belongs to the preview the user is looking at, not to the window behind it.
    MessageBar *bar = MessageBar::forWindow(preview);
    QVERIFY(bar);
    QCOMPARE(bar->currentText(), QStringLiteral("✅ Saved slip.pdf"));
    preview->close();
}

void TstPrintouts::preview_saveCancelledOrFailed()
{
    QWidget *window = m_ui->openWindow();
    QVERIFY(window);
    // An empty list of members: no preview is made, and the reason appears on the calling window's
    // bar.
    PrintPreview *preview = PrintActions::previewCards(window, {});
    QVERIFY(!preview); // nothing shown, nothing to print
    QCOMPARE(MessageBar::forWindow(window)->currentText(), QStringLiteral("No members shown to print cards for."));

    Member member;
    member.rollNo = 7;
    member.fullName = QStringLiteral("Fatima Khan");
    preview = PrintActions::previewCard(window, member);
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    // No path stands for a dialog the user cancelled.
    m_ui->env().fileDialogs().nextSavePath.reset();
    preview->saveAsPdf();
    // Cancelling is not an error, so the preview has no message bar yet. This has to be checked
    // before the failing save below, which brings one up.
    QVERIFY(!MessageBar::forWindow(preview));

    // A path in a folder that does not exist, so this time the user did choose a file but writing
    // it fails.
    m_ui->env().fileDialogs().nextSavePath =
        QDir(m_ui->env().tempFolder()).filePath(QStringLiteral("missing/card.pdf"));
    preview->saveAsPdf();
    MessageBar *bar = MessageBar::forWindow(preview);
    QVERIFY(bar);
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Error);
    QVERIFY2(bar->currentText().startsWith(QStringLiteral("The PDF was not saved.")), qPrintable(bar->currentText()));
    preview->close();
}

QTEST_MAIN(TstPrintouts)
#include "tst_printouts.moc"
