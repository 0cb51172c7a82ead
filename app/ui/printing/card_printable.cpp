/*
 * Draws member cards and lays them out on paper, either one on a page of its own size or ten to an
 * A4 sheet. Both printables end in CardPrint::paintCard(), which works in device pixels and
 * converts its millimetre measures with the dpi it is given. The sheet does its layout in
 * millimetres and converts each rectangle just before painting. Each printable keeps its own card
 * data and paints without changing it, so pages can be painted repeatedly and in any order.
 */
#include "printing/card_printable.h"

#include <QPageSize>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "kit/avatar.h"
#include "printing/code128.h"
#include "printing/print_flow.h"
#include "printing/qr_code.h"

namespace {

const QColor kBand(0x14, 0x14, 0x1F);
const QColor kAccent(0x00, 0xB8, 0x80);
const QColor kMuted(0x5A, 0x5A, 0x68);
const QColor kCardEdge(0xC8, 0xC8, 0xD0);

// These centre the cards on the sheet and must match the page size and zero margins that
// CardSheetPrintable::pageLayout() returns.
constexpr double kA4WidthMm = 210.0;
constexpr double kA4HeightMm = 297.0;

// Whole device pixels per module keep every bar the same width on paper.
double moduleSize(double availablePx, int modules)
{
    // 248 pixels for 29 modules would be 8.55 each and become 8. With fewer pixels than modules
    // the minimum of 1 wins, and the code comes out wider than the space given.
    return std::max(1.0, std::floor(availablePx / modules));
}

void paintQr(QPainter &painter, const QRectF &box, const QrMatrix &qr)
{
    // The quiet zone counts on both sides, so the light margin a scanner needs lies inside the box
    // and not on top of whatever surrounds it.
    const int modules = qr.size() + 2 * QrMatrix::kQuietZoneModules;
    const double unit = moduleSize(std::min(box.width(), box.height()), modules);
    const double side = unit * modules;
    // Pixels lost to rounding down are split evenly: 29 modules of 8 pixels take 232 of 248,
    // leaving 8 on either side.
    const QPointF origin(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.fillRect(QRectF(origin, QSizeF(side, side)), Qt::white);
    // The dark modules are gathered into one path and filled once, so neighbours are painted as
    // one shape.
    QPainterPath dark;
    for (int y = 0; y < qr.size(); ++y) {
        for (int x = 0; x < qr.size(); ++x) {
            if (qr.isDark(x, y))
                dark.addRect(QRectF(origin.x() + (x + QrMatrix::kQuietZoneModules) * unit,
                                    origin.y() + (y + QrMatrix::kQuietZoneModules) * unit, unit, unit));
        }
    }
    dark.setFillRule(Qt::WindingFill);
    painter.fillPath(dark, Qt::black);
}

// The list has one entry per module, true for dark, and does not include the quiet zone, which is
// added here.
void paintBarcode(QPainter &painter, const QRectF &box, const QList<bool> &bars)
{
    const int modules = static_cast<int>(bars.size()) + 2 * Code128::kQuietZoneModules;
    const double unit = moduleSize(box.width(), modules);
    const double width = unit * modules;
    const double left = box.center().x() - width / 2;
    painter.fillRect(QRectF(left, box.top(), width, box.height()), Qt::white);
    double x = left + Code128::kQuietZoneModules * unit;
    for (qsizetype i = 0; i < bars.size();) {
        // Equal neighbours are merged, so a wide bar is one rectangle without seams. At 3 pixels a
        // module, dark, dark, light, dark becomes a 6-pixel bar, a 3-pixel gap and a 3-pixel bar.
        qsizetype run = 1;
        while (i + run < bars.size() && bars.at(i + run) == bars.at(i))
            ++run;
        if (bars.at(i))
            painter.fillRect(QRectF(x, box.top(), unit * static_cast<double>(run), box.height()), Qt::black);
        // Light runs move the position on as well; they need no painting because the background is
        // already white.
        x += unit * static_cast<double>(run);
        i += run;
    }
}

QString elided(const QString &text, const QFont &font, QPaintDevice *device, double width)
{
    // Measuring against the target device matters: the same point size covers far more pixels on a
    // printer than on a screen, and width is in the device's pixels.
    return QFontMetricsF(font, device).elidedText(text, Qt::ElideRight, width);
}

} // namespace

namespace CardPrint {

void paintCard(QPainter &painter, const QRectF &rect, const CardData &card, double dpi)
{
    const auto mm = [dpi](double millimetres) {
        return Printable::mm(millimetres, dpi);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The outline is 0.2 mm wide and centred on this edge, so the inset keeps it within rect and
    // off the neighbouring card on a sheet.
    const QRectF inner = rect.adjusted(mm(0.2), mm(0.2), -mm(0.2), -mm(0.2));
    QPainterPath shape;
    shape.addRoundedRect(inner, mm(3), mm(3));
    painter.fillPath(shape, Qt::white);
    // Cuts the band's square corners to the card's rounded ones.
    painter.setClipPath(shape);

    // The band: the gym's name on dark, an accent line under it.
    const QRectF band(inner.left(), inner.top(), inner.width(), mm(11));
    painter.fillRect(band, kBand);
    painter.fillRect(QRectF(band.left(), band.bottom(), band.width(), mm(0.8)), kAccent);
    const QFont gymFont = PrintFlow::font(10, QFont::Bold);
    painter.setFont(gymFont);
    painter.setPen(Qt::white);
    const QRectF gymText = band.adjusted(mm(4), 0, -mm(4), 0);
    painter.drawText(gymText, Qt::AlignLeft | Qt::AlignVCenter,
                     elided(card.gymName, gymFont, painter.device(), gymText.width()));
    const QFont tagFont = PrintFlow::font(6.5, QFont::DemiBold);
    painter.setFont(tagFont);
    painter.setPen(kAccent);
    painter.drawText(gymText, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("MEMBER"));

    // The photo or the initial, the name and the membership.
    const double top = band.bottom() + mm(3.5);
    const QRectF photo(inner.left() + mm(4), top, mm(16), mm(16));
    Avatar::paint(painter, photo, card.photoPath.value_or(QString()), card.fullName, kAccent);

    const double textLeft = photo.right() + mm(3);
    const double qrSide = mm(21);
    const QRectF qrBox(inner.right() - mm(3) - qrSide, top - mm(1.5), qrSide, qrSide);
    // The text gets what the photo and the QR code leave: from 23 mm to 60.2 mm off the inner left
    // edge, 37.2 mm in all. Longer names and values are elided to that.
    const double textWidth = qrBox.left() - mm(1) - textLeft;
    const QFont nameFont = PrintFlow::font(9.5, QFont::Bold);
    const QFont labelFont = PrintFlow::font(5.5, QFont::DemiBold);
    const QFont valueFont = PrintFlow::font(7.5, QFont::DemiBold);
    painter.setPen(Qt::black);
    painter.setFont(nameFont);
    const QRectF nameRect(textLeft, top - mm(0.5), textWidth, mm(5));
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     elided(card.fullName, nameFont, painter.device(), textWidth));
    painter.setFont(PrintFlow::font(8, QFont::Bold));
    painter.setPen(kAccent.darker(130));
    painter.drawText(QRectF(textLeft, nameRect.bottom(), textWidth, mm(4)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Roll No. ") + card.rollLabel);

    // A 2.6 mm label line with a 3.4 mm value line under it makes 6 mm; the two calls below start
    // 7 mm apart, which leaves 1 mm between the fields.
    const auto field = [&](double y, const QString &label, const QString &value) {
        painter.setFont(labelFont);
        painter.setPen(kMuted);
        painter.drawText(QRectF(textLeft, y, textWidth, mm(2.6)), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setFont(valueFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(textLeft, y + mm(2.6), textWidth, mm(3.4)), Qt::AlignLeft | Qt::AlignVCenter,
                         elided(value, valueFont, painter.device(), textWidth));
    };
    field(nameRect.bottom() + mm(4.5), QStringLiteral("PLAN"), card.plan);
    field(nameRect.bottom() + mm(11.5), QStringLiteral("VALID UNTIL"), card.validUntil);

    // The codes: what the attendance roll field takes from a scanner.
    if (!card.payload.isEmpty()) {
        // Smoothing would turn the edges of bars and modules grey and blur their widths for a
        // scanner. It is switched back on for the text and the outline.
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (const std::optional<QrMatrix> qr = QrMatrix::encode(card.payload.toUtf8()))
            paintQr(painter, qrBox, *qr);
        if (const std::optional<QList<bool>> bars = Code128::modulesFor(card.payload)) {
            // From the inner top edge the bars run from 43.1 to 50.1 mm and the printed payload
            // from 50.2 to 53; the last field above ends at 36.5. The payload is printed even when
            // an encoder returns nothing.
            const QRectF barBox(inner.left() + mm(4), inner.bottom() - mm(10.5), inner.width() - mm(8), mm(7));
            paintBarcode(painter, barBox, *bars);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(PrintFlow::font(5.5));
        painter.setPen(kMuted);
        painter.drawText(QRectF(inner.left(), inner.bottom() - mm(3.4), inner.width(), mm(2.8)), Qt::AlignCenter,
                         card.payload);
    }

    // With the clip still on, the outer half of the outline would be cut away. The final restore()
    // brings back the caller's clip.
    painter.setClipping(false);
    painter.setPen(QPen(kCardEdge, mm(0.2)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace CardPrint

CardPrintable::CardPrintable(CardData card)
    : m_card(std::move(card))
{}

QPageLayout CardPrintable::pageLayout() const
{
    // ExactMatch keeps Qt from swapping in a standard size that is close. Portrait leaves width
    // and height as given, although the card is wider than tall; Landscape would exchange them.
    return QPageLayout(QPageSize(QSizeF(CardPrint::kWidthMm, CardPrint::kHeightMm), QPageSize::Millimeter,
                                 QStringLiteral("Member card"), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF());
}

void CardPrintable::paintPage(QPainter &painter, int, const QRectF &paper, double dpi) const
{
    CardPrint::paintCard(painter, paper, m_card, dpi);
}

CardSheetPrintable::CardSheetPrintable(QList<CardData> cards)
    : m_cards(std::move(cards))
{}

QPageLayout CardSheetPrintable::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

int CardSheetPrintable::pageCount() const
{
    // Rounds up: 10 cards take one page, 11 take two. An empty list still counts as one page,
    // which then carries crop marks alone.
    return std::max<int>(1, static_cast<int>((m_cards.size() + CardPrint::kPerSheet - 1) / CardPrint::kPerSheet));
}

QRectF CardSheetPrintable::cardRectMm(int index)
{
    // The margins come to 19.4 mm at the left and 13.5 mm at the top. Index 3 is column 1, row 1,
    // so its corner lies at 105 by 67.5 mm. The index is not checked.
    const double left = (kA4WidthMm - CardPrint::kColumns * CardPrint::kWidthMm) / 2;
    const double top = (kA4HeightMm - CardPrint::kRows * CardPrint::kHeightMm) / 2;
    const int column = index % CardPrint::kColumns;
    const int row = index / CardPrint::kColumns;
    return {left + column * CardPrint::kWidthMm, top + row * CardPrint::kHeightMm, CardPrint::kWidthMm,
            CardPrint::kHeightMm};
}

void CardSheetPrintable::paintPage(QPainter &painter, int page, const QRectF &, double dpi) const
{
    const auto mm = [dpi](double millimetres) {
        return Printable::mm(millimetres, dpi);
    };
    const auto rectPx = [&](const QRectF &r) {
        return QRectF(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
    };
    // Pages count from 0, so page 1 starts with card 10. The last page stops where the list ends.
    const int first = page * CardPrint::kPerSheet;
    for (int i = 0; i < CardPrint::kPerSheet && first + i < m_cards.size(); ++i)
        CardPrint::paintCard(painter, rectPx(cardRectMm(i)), m_cards.at(first + i), dpi);

    // Crop marks on every cutting line, in the margins, clear of the cards.
    const QRectF grid = cardRectMm(0).united(cardRectMm(CardPrint::kPerSheet - 1));
    // Marks start 2 mm off the cards and are 6 mm long: at the top they run from 5.5 to 11.5 mm
    // below the paper's edge.
    constexpr double gap = 2.0;
    constexpr double length = 6.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, mm(0.2)));
    // One more line than columns, and likewise for rows below: 3 vertical and 6 horizontal cuts.
    // They are drawn for the full grid even when the page holds fewer cards.
    for (int c = 0; c <= CardPrint::kColumns; ++c) {
        const double x = grid.left() + c * CardPrint::kWidthMm;
        painter.drawLine(QPointF(mm(x), mm(grid.top() - gap - length)), QPointF(mm(x), mm(grid.top() - gap)));
        painter.drawLine(QPointF(mm(x), mm(grid.bottom() + gap)), QPointF(mm(x), mm(grid.bottom() + gap + length)));
    }
    for (int r = 0; r <= CardPrint::kRows; ++r) {
        const double y = grid.top() + r * CardPrint::kHeightMm;
        painter.drawLine(QPointF(mm(grid.left() - gap - length), mm(y)), QPointF(mm(grid.left() - gap), mm(y)));
        painter.drawLine(QPointF(mm(grid.right() + gap), mm(y)), QPointF(mm(grid.right() + gap + length), mm(y)));
    }
    painter.restore();
}
