/*
 * Paints two progress widgets, a turning arc and a bar, from a looping animation that counts from
 * 0 to 1. Each tick stores the count in m_phase and asks for a repaint, and paintEvent works out
 * the shape from that phase or, for the bar, from a set value. Show and hide events start and stop
 * the loop, so a hidden widget costs no ticks; the bar also stops it while it has a value.
 */
#include "kit/progress.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QVariantAnimation>

#include "kit/app_theme.h"

namespace {

// The parent owns the loop and deletes it. It is returned stopped, so nothing moves until it is
// started.
QVariantAnimation *makeLoop(QObject *parent, int durationMs)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMs);
    animation->setLoopCount(-1);
    return animation;
}

} // namespace

Spinner::Spinner(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(AppColors::accent())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation = makeLoop(this, 1400);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toDouble();
        update();
    });
}

void Spinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

bool Spinner::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 32 px spinner gets a stroke of 32 / 11 = 2.9 px; below 27.5 px the floor of 2.5 holds. The
    // pen is centred on the circle, so the side gives up one stroke to stay inside the widget.
    const double stroke = std::max(2.5, m_diameter / 11.0);
    const double side = std::min(width(), height()) - stroke;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(QPen(AppColors::border(), stroke));
    painter.drawEllipse(circle);
    // The arc grows and shrinks while it turns.
    const double sweep = 40 + 220 * (0.5 - 0.5 * std::cos(m_phase * 2 * M_PI));
    // The sweep goes from 40 degrees at phase 0 to 260 at 0.5 and back. Two whole turns per loop
    // return the arc to its first angle, so the restart does not jump.
    const double start = -m_phase * 720.0;
    QPen pen(m_color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // drawArc counts sixteenths of a degree, anticlockwise; the minus signs make it turn
    // clockwise.
    painter.drawArc(circle, static_cast<int>(start * 16), static_cast<int>(-sweep * 16));
}

LinearProgress::LinearProgress(QWidget *parent)
    : QWidget(parent)
    , m_color(AppColors::accent())
    , m_track(AppColors::border())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation = makeLoop(this, 1500);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toDouble();
        update();
    });
}

void LinearProgress::setValue(std::optional<double> value)
{
    if (value.has_value()) {
        value = std::clamp(*value, 0.0, 1.0);
    }
    m_value = value;
    updateAnimation();
    update();
}

void LinearProgress::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void LinearProgress::setTrackColor(const QColor &color)
{
    m_track = color;
    update();
}

void LinearProgress::setBarSize(const QSize &size)
{
    m_size = size;
    updateGeometry();
}

bool LinearProgress::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void LinearProgress::updateAnimation()
{
    // Both setValue and showEvent come here, so the value may be set before or after the bar is
    // shown.
    if (isVisible() && !m_value.has_value()) {
        if (m_animation->state() != QAbstractAnimation::Running) {
            m_animation->start();
        }
    } else {
        m_animation->stop();
    }
}

void LinearProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateAnimation();
}

void LinearProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void LinearProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - m_size.height()) / 2.0, width(), m_size.height());
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_track);
    painter.drawRoundedRect(track, radius, radius);
    // Cuts off the part of the sweeping segment that lies beyond the ends.
    painter.setClipRect(track);
    painter.setBrush(m_color);
    if (m_value.has_value()) {
        painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * *m_value, track.height()), radius,
                                radius);
        return;
    }
    // A segment of 40 % of the track sweeping from left to right, eased.
    const double t = 0.5 - 0.5 * std::cos(m_phase * M_PI);
    const double segment = track.width() * 0.4;
    // On a 180 px track the 72 px segment goes from -72 to 180, out of sight at both ends, which
    // hides the restart.
    const double left = -segment + (track.width() + segment) * t;
    painter.drawRoundedRect(QRectF(left, track.top(), segment, track.height()), radius, radius);
}
