/*
 * Adds to a button the Enter key, a switch that turns clicking off, and a record of whether the
 * focus came from the keyboard. Painting is left to derived classes, which can ask
 * showsFocusRing() and underMouse() what to draw; the hover and focus handlers here request the
 * repaint.
 */
#include "kit/clickable_card.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr double kRingWidth = 2.0;

// The keypad's Enter arrives with KeypadModifier set, so that bit is masked out; Ctrl+Enter still
// fails the test.
bool isEnterKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
} // namespace

ClickableCard::ClickableCard(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ClickableCard::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    // Ends a press still under way, which would otherwise leave the card down.
    if (!clickable)
        setDown(false);
    update();
}

bool ClickableCard::showsFocusRing() const
{
    return hasFocus() && m_keyboardFocus;
}

void ClickableCard::paintFocusRing(QPainter &painter, const QRectF &bounds, double radius, const QColor &color)
{
    // The pen straddles its path: an inset of 1 puts the 2-px line from 0 to 2 px inside bounds.
    const double inset = kRingWidth / 2.0;
    painter.save();
    painter.setPen(QPen(color, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

bool ClickableCard::hitButton(const QPoint &pos) const
{
    // QAbstractButton ignores a press when this is false, and an ignored press goes on to the
    // parent.
    return m_clickable && QAbstractButton::hitButton(pos);
}

void ClickableCard::keyPressEvent(QKeyEvent *event)
{
    if (!m_clickable) {
        event->ignore();
        return;
    }
    if (isEnterKey(event)) {
        // A repeat is accepted without a click, so a held key does not reach the parent either.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ClickableCard::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_clickable) {
        event->ignore();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void ClickableCard::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void ClickableCard::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void ClickableCard::focusInEvent(QFocusEvent *event)
{
    // Also when the window comes back (Qt::ActiveWindowFocusReason) the ring
    // goes: a dialog that puts the keyboard on a card opens without one.
    const Qt::FocusReason reason = event->reason();
    m_keyboardFocus =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void ClickableCard::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
    update();
}
