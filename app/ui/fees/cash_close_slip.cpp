/*
 * Draws the cash close as a single page and writes it to a PDF. writePdf takes the page from
 * pageSizeMm, converts millimetres to dots and calls paint, which moves a running y down the page
 * as it draws. The roll's length comes from a count of lines, not from what was painted, so
 * pageSizeMm and paint must change together: a new line in paint needs its room in kFixedLines.
 */
#include "fees/cash_close_slip.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "utils/database_error.h"
#include "utils/formatters.h"

namespace CashCloseSlip {

namespace {

// The sizes ending in Mm are millimetres and are multiplied by dotsPerMm before drawing.
constexpr double kRollWidthMm = 80.0;
constexpr double kRollMarginMm = 4.0;
constexpr double kA5MarginMm = 12.0;
constexpr double kLineMm = 5.0;
// Heading, day, rule, column heads, totals, footer: the lines besides the methods.
constexpr int kFixedLines = 11;
// Dots per inch, used both for the writer and for dotsPerMm; if the two differed, the drawing
// would not fit the page.
constexpr int kPdfResolution = 300;

// Sets the size in pixels so that it follows dotsPerMm. At 300 dpi, 7.5 points are 7.5 / 72 * 300
// = 31.25 dots, cut to 31. The lower bound of 1 is there because Qt refuses a pixel size of 0.
QFont slipFont(double pointSize, double dotsPerMm, bool bold = false)
{
    QFont font(QStringLiteral("DM Sans"));
    // Points are 1/72 inch; the painter's unit is a dot.
    font.setPixelSize(std::max(1, int(pointSize / 72.0 * 25.4 * dotsPerMm)));
    font.setBold(bold);
    return font;
}

} // namespace

// A5 is fixed however many methods there are. A roll with three methods is 2 * 4 + 5 * (11 + 2 *
// 3) = 93 mm long. paint uses 10.5 fixed lines and 1.6 a method, so a little paper is left over.
QSizeF pageSizeMm(const CashClose &close, Size size)
{
    if (size == Size::A5)
        return QPageSize(QPageSize::A5).size(QPageSize::Millimeter);
    return {kRollWidthMm, 2 * kRollMarginMm + kLineMm * (kFixedLines + 2 * close.lines.size())};
}

void paint(QPainter &painter, const QRectF &page, double dotsPerMm, const CashClose &close, const QString &gymName,
           const QString &printedAt)
{
    // The paper is told from the page's width, with 1 mm of slack for rounding: 80 mm takes the
    // roll's margin, the 148 mm of A5 the wider one.
    const double margin = (page.width() / dotsPerMm > kRollWidthMm + 1 ? kA5MarginMm : kRollMarginMm) * dotsPerMm;
    const QRectF area = page.adjusted(margin, margin, -margin, -margin);
    // An A5 page has room for larger type; the roll's lines keep to its width.
    const double scale = area.width() / dotsPerMm > 100 ? 1.4 : 1.0;
    // 5 mm on the roll, whose area is 72 mm wide; 7 mm on A5, whose 124 mm pass the limit of 100.
    const double line = kLineMm * dotsPerMm * scale;
    double y = area.top();
    painter.setPen(Qt::black);

    const auto centred = [&](const QString &text, const QFont &font) {
        painter.setFont(font);
        painter.drawText(QRectF(area.left(), y, area.width(), line), Qt::AlignCenter, text);
        y += line;
    };
    // Takes a full line of height, with the stroke through its middle.
    const auto rule = [&] {
        painter.drawLine(QPointF(area.left(), y + line / 2), QPointF(area.right(), y + line / 2));
        y += line;
    };
    // Label at the left, amounts in right-aligned columns.
    const double amountWidth = area.width() * 0.27;
    const auto row = [&](const QString &label, const QString &received, const QString &voided, const QString &net,
                         const QFont &font) {
        painter.setFont(font);
        // Three amounts at 27% leave 19% for the label, about 13.7 mm on the roll, so a longer
        // label is cut with an ellipsis instead of running into the amounts.
        const double labelWidth = area.width() - 3 * amountWidth;
        const QFontMetricsF metrics(font);
        painter.drawText(QRectF(area.left(), y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(label, Qt::ElideRight, labelWidth));
        const QStringList amounts{received, voided, net};
        for (int i = 0; i < amounts.size(); ++i)
            painter.drawText(QRectF(area.left() + labelWidth + i * amountWidth, y, amountWidth, line),
                             Qt::AlignRight | Qt::AlignVCenter, amounts.at(i));
        y += line;
    };
    const QFont body = slipFont(7.5 * scale, dotsPerMm);
    const QFont bold = slipFont(7.5 * scale, dotsPerMm, true);
    // Drops the currency mark to save width in the narrow columns: "Rs. 2,500" becomes "2,500".
    // The net line below keeps it.
    const auto money = [](double amount) {
        return CurrencyFormatter::format(amount).remove(QStringLiteral("Rs. "));
    };

    centred(gymName.isEmpty() ? QStringLiteral("Travik") : gymName, slipFont(10 * scale, dotsPerMm, true));
    centred(QStringLiteral("Daily Cash Close"), bold);
    centred(DateHelper::toDisplay(close.date), body);
    rule();
    row(QStringLiteral("Method"), QStringLiteral("Received"), QStringLiteral("Voids"), QStringLiteral("Net"), bold);
    for (const CashCloseLine &entry : close.lines) {
        row(entry.label, money(entry.received), money(entry.voided), money(entry.net()), body);
        painter.setFont(slipFont(6 * scale, dotsPerMm));
        // Starts 0.2 of a line above y, close under the label, and is 0.8 high, so it ends at 0.6,
        // just where y moves next.
        painter.drawText(QRectF(area.left(), y - line * 0.2, area.width(), line * 0.8), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("  %1, %2")
                             .arg(TextFormat::plural(entry.payments, QStringLiteral("payment")),
                                  TextFormat::plural(entry.voids, QStringLiteral("void"))));
        y += line * 0.6;
    }
    rule();
    row(QStringLiteral("Total"), money(close.received()), money(close.voided()), money(close.net()), bold);
    y += line / 2;
    centred(QStringLiteral("Net takings: ") + CurrencyFormatter::format(close.net()),
            slipFont(9 * scale, dotsPerMm, true));
    rule();
    centred(QStringLiteral("Printed ") + printedAt, slipFont(6 * scale, dotsPerMm));
}

// Path, figures and texts come from the caller; nothing is read here. No new page is ever started,
// so the content has to fit the one page.
void writePdf(const QString &path, const CashClose &close, Size size, const QString &gymName, const QString &printedAt)
{
    QPdfWriter writer(path);
    writer.setResolution(kPdfResolution);
    writer.setTitle(QStringLiteral("Cash close ") + close.date);
    writer.setCreator(QStringLiteral("Travik"));
    const QSizeF mm = pageSizeMm(close, size);
    writer.setPageSize(size == Size::A5 ? QPageSize(QPageSize::A5)
                                        : QPageSize(mm, QPageSize::Millimeter, QStringLiteral("80 mm roll")));
    // paint keeps its own margins; margins of the writer would shift the origin and push the
    // drawing off the page.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer, so that on a throw the painter is destroyed first, while its
    // device still exists.
    QPainter painter;
    if (!painter.begin(&writer))
        throw TravikError(QStringLiteral("The slip could not be written to %1. Choose another folder.").arg(path));
    const double dotsPerMm = kPdfResolution / 25.4;
    paint(painter, QRectF(0, 0, mm.width() * dotsPerMm, mm.height() * dotsPerMm), dotsPerMm, close, gymName, printedAt);
    // Ended by hand because the destructor would drop the result, and a failure at this point
    // would pass for a saved slip.
    if (!painter.end())
        throw TravikError(QStringLiteral("The slip could not be written to %1. Choose another folder.").arg(path));
}

} // namespace CashCloseSlip
