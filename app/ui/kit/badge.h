#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

// A small status pill: the text in its colour on a pale (10 %) background
// of the same colour, e.g. "Active" green, "Expired" red, "Inactive" grey.
// The static helpers paint the same pill in item delegates.
class Badge final : public QWidget
{
    Q_OBJECT
public:
    // Tinted: coloured text on the pale colour. Solid: white (or dark on
    // the accent) text on the full colour, for counts.
    enum class Fill { Tinted, Solid };

    explicit Badge(const QString &text = {}, const QColor &color = QColor(), QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setFill(Fill fill);
    Fill fill() const { return m_fill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QFont badgeFont();
    static QSize sizeFor(const QString &text, const QFont &font = badgeFont());
    static void paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                      const QFont &font = badgeFont(), Fill fill = Fill::Tinted);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    Fill m_fill = Fill::Tinted;
};
