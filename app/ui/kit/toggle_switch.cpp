/*
 * Draws the whole switch from one number, m_position, which runs from 0 (off) to 1 (on). A click
 * goes through nextCheckState, which changes the state and then slides the number to its new end,
 * while setChecked() from code goes through checkStateSet and jumps there. Hover, keyboard focus
 * and the enabled state change only the colours and the ring, not the geometry.
 */
#include "kit/toggle_switch.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "kit/app_theme.h"

namespace {
constexpr int kTrackWidth = 46;
constexpr int kTrackHeight = 26;
constexpr int kKnobMargin = 4;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The tween is handed the address of m_position, the value paintEvent draws from.
    m_animation = AppMotion::tween(this, &m_position);
}

QSize ToggleSwitch::sizeHint() const
{
    // Gives 50x30: 2 px on each side of the track, where the focus ring runs.
    return QSize(kTrackWidth + 4, kTrackHeight + 4);
}

void ToggleSwitch::checkStateSet()
{
    // setChecked() from code: no animation, the state is simply there.
    m_animation->stop();
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

void ToggleSwitch::nextCheckState()
{
    // A click: slide from where the knob is (checkStateSet jumps it).
    const double from = m_position;
    // The base class toggles with setChecked(), which calls checkStateSet and moves m_position to
    // the end. The saved value is put back afterwards so the slide has a distance to cover.
    QAbstractButton::nextCheckState();
    m_position = from;
    animateTo(isChecked() ? 1.0 : 0.0);
}

void ToggleSwitch::animateTo(double target)
{
    m_animation->stop();
    const int duration = AppMotion::duration(AppMotion::kShort);
    // A duration of zero means no animation, so the knob goes straight to its end.
    if (duration == 0) {
        m_position = target;
        update();
        return;
    }
    m_animation->setDuration(duration);
    // Starts from the present position, so a second click at 0.4 turns the knob round from 0.4
    // without a jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(target);
    m_animation->start();
}

void ToggleSwitch::focusInEvent(QFocusEvent *event)
{
    // The ring is for keyboard users: focus gained by a mouse click leaves this false.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ToggleSwitch::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleSwitch::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

namespace {
// Blends each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
} // namespace

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const double t = m_position;

    QColor trackColor = mix(AppColors::border(), AppColors::accent(), t);
    QColor outline = mix(m_hovered ? AppColors::textMuted() : AppColors::textHint(), AppColors::accent(), t);
    QColor knobColor = mix(AppColors::textMuted(), AppColors::onAccent(), t);
    if (!isEnabled()) {
        trackColor.setAlphaF(0.4f);
        outline.setAlphaF(0.4f);
        knobColor.setAlphaF(0.5f);
    }
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(trackColor);
    // The inset is half the 1.5 pen, which keeps the outline inside the track.
    painter.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), kTrackHeight / 2.0, kTrackHeight / 2.0);

    // The knob grows from 26 - 8 - 4 = 14 px when off to 26 - 8 = 18 px when on.
    const double knobOff = kTrackHeight - 2 * kKnobMargin - 4;
    const double knobOn = kTrackHeight - 2 * kKnobMargin;
    const double knob = knobOff + (knobOn - knobOff) * t;
    // The extra 2 px at the off end centres the smaller knob in the same round end. Measured from
    // the track's left edge, the centre goes from 4 + 2 + 7 = 13 to 4 + 9 + 20 = 33, which is 13
    // from either end of the 46 px track.
    const double left = track.left() + kKnobMargin + 2 * (1 - t);
    const double travel = track.width() - 2 * kKnobMargin - knobOn;
    const QPointF centre(left + knob / 2 + travel * t, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColor);
    painter.drawEllipse(centre, knob / 2, knob / 2);

    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(AppColors::tint(AppColors::accent(), 0.5), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), kTrackHeight / 2.0 + 2, kTrackHeight / 2.0 + 2);
    }
}
