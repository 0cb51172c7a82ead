/*
 * Keeps a vertical cursor in a column of fixed width and moves it down by the height of whatever
 * is laid out. Text, label-value rows and rules advance it equally whether a painter draws or none
 * is given, so a measuring run can be read off the cursor and repeated as a drawing run. Both runs
 * must make the same calls in the same order with the same resolution and width.
 */
#include "printing/print_flow.h"

#include <QFontMetricsF>
#include <QPainter>

#include "kit/app_theme.h"

PrintFlow::PrintFlow(QPainter *painter, double dpi, double left, double top, double width)
    : m_painter(painter)
    , m_measure(1, 1, QImage::Format_RGB32)
    , m_dpi(dpi)
    , m_left(left)
    , m_y(top)
    , m_width(width)
{
    // Point sizes turn into pixels through the device's resolution, so the measuring image takes
    // on dpi, rounded to whole dots: 300 dpi gives 11811 per metre.
    const int dotsPerMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    m_measure.setDotsPerMeterX(dotsPerMeter);
    m_measure.setDotsPerMeterY(dotsPerMeter);
}

double PrintFlow::mm(double millimetres) const
{
    return millimetres * m_dpi / 25.4;
}

QFont PrintFlow::font(double points, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(AppTheme::fontFamilies(weight));
    font.setPointSizeF(points);
    font.setWeight(weight);
    // The same letter widths on paper as measured.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void PrintFlow::text(const QString &text, const QFont &font, Qt::Alignment align, const QColor &color)
{
    // Empty text takes no line at all, so the cursor stays put.
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(font, m_painter != nullptr ? m_painter->device() : &m_measure);
    const int flags = static_cast<int>(align) | Qt::TextWordWrap | Qt::AlignTop;
    // The height is practically unlimited, so only the width makes the text wrap and the bounding
    // height is that of every line.
    const QRectF area(m_left, m_y, m_width, 1e6);
    const QRectF used = metrics.boundingRect(area, flags, text);
    if (m_painter != nullptr) {
        m_painter->setFont(font);
        m_painter->setPen(color);
        m_painter->drawText(QRectF(m_left, m_y, m_width, used.height()), flags, text);
    }
    m_y += used.height();
}

void PrintFlow::row(const QString &label, const QString &value, const QFont &labelFont, const QFont &valueFont,
                    const QColor &labelColor)
{
    QPaintDevice *device = m_painter != nullptr ? m_painter->device() : &m_measure;
    const QFontMetricsF labelMetrics(labelFont, device);
    const QFontMetricsF valueMetrics(valueFont, device);
    const double gap = mm(3);
    const double labelWidth = labelMetrics.horizontalAdvance(label);
    const double valueWidth = valueMetrics.horizontalAdvance(value);
    // In a 600-pixel column with a 35-pixel gap, label and value may take 565 together. Anything
    // longer goes through text(), which wraps each and advances the cursor itself.
    if (labelWidth + gap + valueWidth <= m_width) {
        const double height = std::max(labelMetrics.height(), valueMetrics.height());
        if (m_painter != nullptr) {
            m_painter->setFont(labelFont);
            m_painter->setPen(labelColor);
            m_painter->drawText(QRectF(m_left, m_y, m_width, height), Qt::AlignLeft | Qt::AlignVCenter, label);
            m_painter->setFont(valueFont);
            m_painter->setPen(Qt::black);
            m_painter->drawText(QRectF(m_left, m_y, m_width, height), Qt::AlignRight | Qt::AlignVCenter, value);
        }
        m_y += height;
        return;
    }
    text(label, labelFont, Qt::AlignLeft, labelColor);
    text(value, valueFont, Qt::AlignRight);
}

void PrintFlow::rule(bool dashed, double thicknessMm, const QColor &color)
{
    const double thickness = mm(thicknessMm);
    if (m_painter != nullptr) {
        QPen pen(color, thickness);
        if (dashed)
            pen.setDashPattern({4, 3});
        // Dash lengths count in pen widths, so a 0.25 mm rule has 1 mm dashes and 0.75 mm gaps.
        // Qt's default square cap would lengthen each dash and push the rule past the column's
        // edges.
        pen.setCapStyle(Qt::FlatCap);
        m_painter->setPen(pen);
        // A stroke is centred on its line; half a thickness down, it fills exactly the height
        // added to the cursor.
        m_painter->drawLine(QPointF(m_left, m_y + thickness / 2), QPointF(m_left + m_width, m_y + thickness / 2));
    }
    m_y += thickness;
}
