#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

// Lays printed text down a column, top to bottom, in device pixels. Without
// a painter it only measures, so that a roll's paper can be cut to the
// height its content takes.
class PrintFlow final
{
public:
    // top and width in pixels; painter may be null (measuring).
    PrintFlow(QPainter *painter, double dpi, double left, double top, double width);

    double mm(double millimetres) const;
    double y() const { return m_y; }
    void space(double millimetres) { m_y += mm(millimetres); }

    // A font of the app's family at a size in points.
    static QFont font(double points, QFont::Weight weight = QFont::Normal);

    // Word-wrapped across the column.
    void text(const QString &text, const QFont &font, Qt::Alignment align = Qt::AlignLeft,
              const QColor &color = Qt::black);
    // The label at the left and the value at the right on one line when
    // both fit; else the value under the label, at the right.
    void row(const QString &label, const QString &value, const QFont &labelFont, const QFont &valueFont,
             const QColor &labelColor = Qt::black);
    // A rule across the column, dashed or solid.
    void rule(bool dashed, double thicknessMm = 0.25, const QColor &color = Qt::black);

private:
    QPainter *m_painter;
    QImage m_measure; // the metrics' device when nothing paints
    double m_dpi;
    double m_left;
    double m_y;
    double m_width;
};
