/*
 * Paints a tinted square, or a circle, with an icon or, once setEmoji() was given a text, that
 * emoji in its middle. The setters store a value and ask for a repaint; the size is fixed at
 * construction.
 */
#include "settings/icon_tile.h"

#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"

IconTile::IconTile(const QString &icon, const QColor &color, int size, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_size(size)
{
    setFixedSize(size, size);
    // Lets clicks pass to the widget beneath, which would otherwise have a dead spot under the
    // icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconTile::setEmoji(const QString &emoji)
{
    m_emoji = emoji;
    update();
}

void IconTile::setRound(bool round)
{
    m_round = round;
    update();
}

void IconTile::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::tint(m_color, 0.12));
    const QRectF box = rect();
    // For a size of 44 the corner radius is 12.32, or 22 when round, which makes a circle.
    const double radius = m_round ? m_size / 2.0 : m_size * 0.28;
    painter.drawRoundedRect(box, radius, radius);
    if (!m_emoji.isEmpty()) {
        painter.setFont(AppTheme::current().font(m_size * 0.45));
        painter.setPen(AppColors::textPrimary());
        painter.drawText(box, Qt::AlignCenter, m_emoji);
        return;
    }
    const double inset = m_size * 0.25;
    AppIcons::paint(painter, box.adjusted(inset, inset, -inset, -inset), m_icon, m_color);
}
