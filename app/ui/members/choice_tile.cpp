/*
 * Paints a checkable tile of two text lines and animates its highlight. One number, m_highlight,
 * runs from 0 to 1, and paintEvent blends the fill, border and text colours by it. A user's click
 * arrives in nextCheckState, which checks the tile and starts fadeTo; a change made by code goes
 * through checkStateSet, which jumps to the end value instead. Texts and styles feed both sizeHint
 * and the painting, so their setters ask for a new layout as well as a repaint.
 */
#include "members/choice_tile.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kPaddingV = 12;
constexpr int kPaddingH = 8;
constexpr int kLineGap = 4;

// Blends each channel linearly, alpha included: t = 0 gives from, t = 1 gives to, and a channel
// going from 0.2 to 0.6 is 0.4 at t = 0.5.
QColor mix(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
                            static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
} // namespace

ChoiceTile::ChoiceTile(QWidget *parent)
    : ClickableCard(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fade = AppMotion::tween(this, &m_highlight);
}

void ChoiceTile::setLines(const QString &top, const QString &bottom)
{
    m_top = top;
    m_bottom = bottom;
    updateAccessibleName();
    updateGeometry();
    update();
}

void ChoiceTile::setLineStyles(TextStyle top, TextStyle bottom)
{
    m_topStyle = top;
    m_bottomStyle = bottom;
    updateGeometry();
    update();
}

void ChoiceTile::updateAccessibleName()
{
    // The lines are painted, not set as the button's text, so a screen reader needs them here; an
    // empty bottom line drops the comma.
    setAccessibleName(m_bottom.isEmpty() ? m_top : m_top + QStringLiteral(", ") + m_bottom);
}

QSize ChoiceTile::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    const QFontMetrics top(theme.font(m_topStyle));
    const QFontMetrics bottom(theme.font(m_bottomStyle));
    const int width = std::max(top.horizontalAdvance(m_top), bottom.horizontalAdvance(m_bottom)) + 2 * kPaddingH;
    // Text 60 wide asks for 60 + 16 = 76 and gets the floor of 96; text 100 wide gets 116. The
    // height depends on the fonts, not the text, so tiles with equal styles line up.
    return QSize(std::max(width, 96), 2 * kPaddingV + top.height() + kLineGap + bottom.height());
}

QSize ChoiceTile::minimumSizeHint() const
{
    return QSize(64, sizeHint().height());
}

void ChoiceTile::checkStateSet()
{
    // Set from code: no fade, the state is simply there.
    m_fade->stop();
    m_highlight = isChecked() ? 1.0 : 0.0;
    update();
}

void ChoiceTile::nextCheckState()
{
    // A choice is made, never unmade, by clicking it (as with radio buttons).
    if (isChecked())
        return;
    const double from = m_highlight;
    setChecked(true);
    // setChecked may run checkStateSet, which would jump to 1; restoring the saved value lets the
    // fade start from what is on screen.
    m_highlight = from;
    fadeTo(1.0);
}

void ChoiceTile::fadeTo(double target)
{
    m_fade->stop();
    const int duration = AppMotion::duration(AppMotion::kShort);
    if (duration == 0) {
        m_highlight = target;
        update();
        return;
    }
    m_fade->setDuration(duration);
    m_fade->setStartValue(m_highlight);
    m_fade->setEndValue(target);
    m_fade->start();
}

void ChoiceTile::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double h = m_highlight;
    const bool hovered = underMouse();
    const QColor idleFill = hovered ? AppColors::surfaceRaised() : AppColors::sidebar();
    const QColor idleBorder = hovered ? AppColors::borderStrong() : AppColors::border();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setBrush(mix(idleFill, AppColors::tint(AppColors::accent(), 0.12), h));
    const bool ring = showsFocusRing();
    painter.setPen(ring ? QPen(Qt::NoPen) : QPen(mix(idleBorder, AppColors::accent(), h), 1));
    painter.drawRoundedRect(box, AppMetrics::kRadiusInput, AppMetrics::kRadiusInput);
    if (ring)
        paintFocusRing(painter, rect(), AppMetrics::kRadiusInput, AppColors::accent());

    const QFont topFont = theme.font(m_topStyle);
    const QFont bottomFont = theme.font(m_bottomStyle);
    const QFontMetrics topMetrics(topFont);
    const QFontMetrics bottomMetrics(bottomFont);
    const int textHeight = topMetrics.height() + kLineGap + bottomMetrics.height();
    const int top = (height() - textHeight) / 2;
    const int width = this->width() - 2 * kPaddingH;

    painter.setFont(topFont);
    painter.setPen(mix(theme.color(m_topStyle), AppColors::accent(), h));
    painter.drawText(QRect(kPaddingH, top, width, topMetrics.height()), Qt::AlignCenter,
                     topMetrics.elidedText(m_top, Qt::ElideRight, width));
    painter.setFont(bottomFont);
    painter.setPen(mix(theme.color(m_bottomStyle), AppColors::accent(), h));
    painter.drawText(QRect(kPaddingH, top + topMetrics.height() + kLineGap, width, bottomMetrics.height()),
                     Qt::AlignCenter, bottomMetrics.elidedText(m_bottom, Qt::ElideRight, width));
}
