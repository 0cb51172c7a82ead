/*
 * Sizes and paints a checkable, rounded button with an optional icon and count. sizeHint() and
 * paintEvent() walk the same row of parts (padding, icon, text, count) with the same constants, so
 * a change to one needs the matching change in the other. Setters that alter the row's width ask
 * for a new layout as well as a repaint; hover and tone only repaint.
 */
#include "kit/chip.h"

#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/badge.h"

namespace {
constexpr int kPaddingH = 14;
constexpr int kIconSize = 16;
constexpr int kGap = 6;
} // namespace

Chip::Chip(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_tone(AppColors::accent())
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // A mouse click checks the chip without giving it the focus, so the focus outline does not
    // follow clicks.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::setCount(std::optional<int> count)
{
    m_count = count;
    updateGeometry();
    update();
}

void Chip::setIconName(const QString &name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

void Chip::setTone(const QColor &tone)
{
    m_tone = tone;
    update();
}

QFont Chip::textFont() const
{
    const AppTheme &theme = AppTheme::current();
    // The checked text is heavier and so usually wider. sizeHint() repeats this size expression
    // and has to stay equal to it.
    return theme.font(theme.fontSize(TextStyle::BodyMedium) - theme.textScale(),
                      isChecked() ? QFont::DemiBold : QFont::Medium);
}

QSize Chip::sizeHint() const
{
    // Measured in the wider (checked) weight so the chip keeps its size.
    const AppTheme &theme = AppTheme::current();
    const QFontMetrics fm(theme.font(theme.fontSize(TextStyle::BodyMedium) - theme.textScale(), QFont::DemiBold));
    // With 50 px of text, an icon and a 20-px count pill the sum is 28 + 50 + 22 + 26 = 126;
    // paintEvent() then starts the pill at 92 and leaves 14 px at the right.
    int width = 2 * kPaddingH + fm.horizontalAdvance(text());
    if (!m_iconName.isEmpty()) {
        width += kIconSize + kGap;
    }
    if (m_count.has_value()) {
        width += kGap + Badge::sizeFor(QString::number(*m_count)).width();
    }
    return QSize(width, std::max(AppMetrics::kChipHeight, fm.height() + 14));
}

void Chip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Chip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool checked = isChecked();
    // The 1-px pen is centred on its path, so half a pixel inward keeps the whole line inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor fill = checked ? AppColors::tint(m_tone, 0.12) : AppColors::surface();
    if (!checked && (m_hovered || isDown())) {
        fill = AppColors::surfaceRaised();
    }
    QColor outline = checked ? AppColors::tint(m_tone, 0.55) : AppColors::border();
    if (!checked && m_hovered) {
        outline = AppColors::borderStrong();
    }
    // Tested last, so that focus wins over the checked and hover outlines.
    if (hasFocus()) {
        outline = m_tone;
    }
    QColor ink = checked ? m_tone : (m_hovered ? AppColors::textPrimary() : AppColors::textMuted());
    if (!isEnabled()) {
        ink = AppColors::textHint();
    }

    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // Capped at half the height, where each end is already a half circle.
    const double radius = std::min<double>(AppMetrics::kRadiusChip, r.height() / 2);
    painter.drawRoundedRect(r, radius, radius);

    double x = kPaddingH;
    if (!m_iconName.isEmpty()) {
        const QRectF iconRect(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
        AppIcons::paint(painter, iconRect, m_iconName, ink,
                        checked ? AppIcons::Style::Filled : AppIcons::Style::Outlined);
        x += kIconSize + kGap;
    }
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(ink);
    const QFontMetrics fm(font);
    const int textWidth = fm.horizontalAdvance(text());
    // The 2 extra pixels are room for drawing only; x moves on by the measured width.
    painter.drawText(QRectF(x, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += textWidth + kGap;
    if (m_count.has_value()) {
        const QString count = QString::number(*m_count);
        const QSize size = Badge::sizeFor(count);
        Badge::paint(painter, QRectF(x, (height() - size.height()) / 2.0, size.width(), size.height()), count,
                     checked ? m_tone : AppColors::textMuted());
    }
}
