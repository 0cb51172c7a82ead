/*
 * Draws a short text in a pill, tinted or solid, as a widget or through the static paint().
 * Measuring and drawing are separate steps that must use the same font, or the text will not fit
 * the pill sized for it.
 */
#include "kit/badge.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "kit/app_theme.h"

namespace {
constexpr int kPaddingH = 9;
constexpr int kPaddingV = 3;
constexpr double kTintOpacity = 0.10;
} // namespace

Badge::Badge(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color.isValid() ? color : AppColors::accent())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Badge::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void Badge::setColor(const QColor &color)
{
    // Stored as given; the constructor alone replaces an invalid colour with the accent.
    m_color = color;
    update();
}

void Badge::setFill(Fill fill)
{
    m_fill = fill;
    update();
}

QSize Badge::sizeHint() const
{
    return sizeFor(m_text);
}

QFont Badge::badgeFont()
{
    const AppTheme &theme = AppTheme::current();
    return theme.font(theme.fontSize(TextStyle::LabelSmall), QFont::Bold);
}

QSize Badge::sizeFor(const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    const int height = fm.height() + 2 * kPaddingV;
    // Never narrower than high, so a very short text sits in a circle: with a font height of 16
    // the badge is 22 high, and an advance of 3 gives 21, raised to 22.
    const int width = std::max(height, fm.horizontalAdvance(text) + 2 * kPaddingH);
    return QSize(width, height);
}

void Badge::paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color, const QFont &font,
                  Fill fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool solid = fill == Fill::Solid;
    painter.setBrush(solid ? color : AppColors::tint(color, kTintOpacity));
    const double radius = rect.height() / 2.0;
    painter.drawRoundedRect(rect, radius, radius);
    QColor textColor = color;
    if (solid) {
        // Any solid colour other than the accent takes the onError text colour.
        textColor = color == AppColors::accent() ? AppColors::onAccent() : AppColors::onError();
    }
    painter.setPen(textColor);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void Badge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSize size = sizeFor(m_text);
    // Placed at the left edge and centred vertically; a narrower widget narrows the pill, not the
    // text.
    const QRectF r(0, (height() - size.height()) / 2.0, std::min(width(), size.width()), size.height());
    paint(painter, r, m_text, m_color, badgeFont(), m_fill);
}
