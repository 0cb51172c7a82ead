/*
 * Lays out a payment receipt as one column of text, rows and rules, for an A5 sheet or a thermal
 * roll. A table of sizes per layout feeds a single routine, flow, that both measures and paints.
 * For a roll, the page layout first runs flow without a painter to learn the paper's length;
 * painting then runs the same steps again with one.
 */
#include "printing/receipt_printable.h"

#include <QPageSize>
#include <QPainter>

#include <cmath>

#include "printing/print_flow.h"

namespace {

// Sizes for one layout: paper in millimetres, type in points.
struct Style
{
    double paperWidthMm;
    double marginMm;
    double gymPt;    // the gym's name
    double detailPt; // address, phone, the lines
    // Also used for the "Amount Paid" label.
    double titlePt;
    double amountPt;
};

Style styleOf(ReceiptLayout layout)
{
    switch (layout) {
    case ReceiptLayout::A5:
        return {148.0, 14.0, 20.0, 10.5, 12.0, 20.0};
    case ReceiptLayout::Roll80:
        // 72 mm printed, as an 80 mm thermal head.
        return {80.0, 4.0, 13.0, 8.5, 9.5, 14.0};
    case ReceiptLayout::Roll58:
        // 48 mm printed: what a 58 mm thermal head reaches.
        return {58.0, 5.0, 11.0, 7.5, 8.5, 12.0};
    }
    // Reached only by a value outside the enum, which gets the A5 sizes. With no default case,
    // compilers can warn when a new layout is left out of the switch.
    return {148.0, 14.0, 20.0, 10.5, 12.0, 20.0};
}

constexpr double kA5HeightMm = 210.0;
const QColor kMuted(0x55, 0x55, 0x5F);

} // namespace

ReceiptPrintable::ReceiptPrintable(ReceiptData data, ReceiptLayout layout)
    : m_data(std::move(data))
    , m_layout(layout)
{}

QSizeF ReceiptPrintable::paperSizeMm() const
{
    const Style style = styleOf(m_layout);
    if (m_layout == ReceiptLayout::A5)
        return {style.paperWidthMm, kA5HeightMm};
    // Measured at the PDF's resolution, rounded up to a whole millimetre.
    constexpr double dpi = 600.0;
    // Pixels back to millimetres, plus the margin below the last line. On the 80 mm roll, 2,400
    // pixels are 101.6 mm, with the margin 105.6, so the page is 106 mm long.
    const double height = flow(nullptr, dpi) * 25.4 / dpi + style.marginMm;
    return {style.paperWidthMm, std::ceil(height)};
}

QPageLayout ReceiptPrintable::pageLayout() const
{
    if (m_layout == ReceiptLayout::A5)
        return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF());
    const QSizeF size = paperSizeMm();
    // ExactMatch keeps the measured size; a fuzzy match could swap it for a standard size close to
    // it.
    return QPageLayout(QPageSize(size, QPageSize::Millimeter, QStringLiteral("Receipt roll"), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF());
}

// The page number and paper go unused: there is one page, and flow takes its width from the
// layout's style.
void ReceiptPrintable::paintPage(QPainter &painter, int, const QRectF &, double dpi) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    flow(&painter, dpi);
}

// Measuring and painting must take the same path, or a roll's page would not fit its text.
// Anything added to the receipt belongs here, so that the measured length grows with it.
double ReceiptPrintable::flow(QPainter *painter, double dpi) const
{
    const Style style = styleOf(m_layout);
    const bool sheet = m_layout == ReceiptLayout::A5;
    // The column is the paper less a margin on both sides: on A5, 148 - 2 x 14 = 120 mm, or about
    // 2,835 pixels at 600 dpi.
    PrintFlow column(painter, dpi, Printable::mm(style.marginMm, dpi), Printable::mm(style.marginMm, dpi),
                     Printable::mm(style.paperWidthMm - 2 * style.marginMm, dpi));
    const QFont detail = PrintFlow::font(style.detailPt);
    const QFont detailBold = PrintFlow::font(style.detailPt, QFont::DemiBold);

    column.text(m_data.gym.name, PrintFlow::font(style.gymPt, QFont::Bold), Qt::AlignHCenter);
    column.space(1);
    column.text(m_data.gym.address, detail, Qt::AlignHCenter, kMuted);
    // Without this test a gym with no phone would get a bare "Phone: " line.
    if (!m_data.gym.phone.isEmpty())
        column.text(QStringLiteral("Phone: ") + m_data.gym.phone, detail, Qt::AlignHCenter, kMuted);
    column.space(sheet ? 6 : 3);
    column.rule(!sheet, sheet ? 0.5 : 0.3);
    column.space(sheet ? 4 : 2);
    column.text(QStringLiteral("PAYMENT RECEIPT"), PrintFlow::font(style.titlePt, QFont::Bold), Qt::AlignHCenter);
    column.space(sheet ? 5 : 2.5);

    const double lineGap = sheet ? 2.2 : 1.0;
    for (const ReceiptData::Line &line : m_data.lines()) {
        column.row(line.label, line.value, detail, detailBold, kMuted);
        // The gap follows the last line too, so the space before the rule adds up: 2.2 + 3 = 5.2
        // on a sheet, 1.0 + 1.5 = 2.5 on a roll.
        column.space(lineGap);
    }
    column.space(sheet ? 3 : 1.5);
    column.rule(!sheet, 0.3);
    column.space(sheet ? 4 : 2);
    const QFont amount = PrintFlow::font(style.amountPt, QFont::Bold);
    column.row(QStringLiteral("Amount Paid"), m_data.amount, PrintFlow::font(style.titlePt, QFont::DemiBold), amount);
    column.space(sheet ? 4 : 2);
    column.rule(!sheet, 0.3);
    column.space(sheet ? 6 : 3);
    column.text(QStringLiteral("Thank you!"), PrintFlow::font(style.detailPt, QFont::DemiBold), Qt::AlignHCenter);
    // One point below the detail text: 9.5 on A5, 6.5 on the 58 mm roll.
    column.text(QStringLiteral("Please keep this receipt."), PrintFlow::font(style.detailPt - 1), Qt::AlignHCenter,
                kMuted);
    // Leaves out the bottom margin, which paperSizeMm adds.
    return column.y();
}
