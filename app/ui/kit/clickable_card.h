#pragma once

#include <QAbstractButton>
#include <QColor>

class QPainter;

// The base of the painted cards that act as buttons. A left click, Space or
// Enter/Return (no modifier but the keypad's) clicks it, as a button does;
// Space presses on key down and clicks on release, Enter clicks at once and
// not again while the key repeats. The card repaints when the mouse comes
// and goes (hover is underMouse()) and when the focus moves. It takes Tab
// and click focus and shows a hand cursor; a card that is not clickable
// (setClickable(false)) lets mouse presses and keys pass to its parent.
class ClickableCard : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickableCard)

public:
    explicit ClickableCard(QWidget *parent = nullptr);

    // Off: an arrow cursor, no focus, no click.
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

    // Focused by the keyboard (Tab, Shift+Tab, a shortcut): the only time the
    // focus ring shows. Not after a click, nor where a screen puts the focus
    // as it opens (Qt::OtherFocusReason); code that moves the keyboard's
    // focus on purpose passes Qt::TabFocusReason.
    bool showsFocusRing() const;

    // The focus ring of every card: a 2-px line just inside bounds.
    static void paintFocusRing(QPainter &painter, const QRectF &bounds, double radius, const QColor &color);

protected:
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_clickable = true;
    bool m_keyboardFocus = false;
};
