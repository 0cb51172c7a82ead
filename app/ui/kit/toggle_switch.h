#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch: a 46x26 track, accent green when on, with a knob that
// slides between the ends. Checkable; toggled(bool) reports changes.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the knob is: 0 off, 1 on (in between while it moves).
    double knobPosition() const { return m_position; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void animateTo(double target);

    QVariantAnimation *m_animation = nullptr;
    double m_position = 0.0;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};
