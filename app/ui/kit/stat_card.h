#pragma once

#include <QColor>

#include "kit/clickable_card.h"

// A flat card with a headline number: an optional icon in a tinted square,
// a small caption and a large value in the card's colour. Clickable when
// setClickable(true) (then it shows a hand cursor and a hover border, Tab
// reaches it, and it emits clicked()).
class StatCard final : public ClickableCard
{
    Q_OBJECT
public:
    // CaptionAbove: caption over the value (dashboard). ValueAbove: the value
    // over the caption (takings tiles).
    enum class Arrangement { CaptionAbove, ValueAbove };

    explicit StatCard(QWidget *parent = nullptr);
    StatCard(const QString &caption, const QString &value, const QColor &color, QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }
    void setValue(const QString &value);
    QString value() const { return m_value; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    void setArrangement(Arrangement arrangement);
    void setClickable(bool clickable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QString m_value;
    QColor m_color;
    QString m_iconName;
    Arrangement m_arrangement = Arrangement::CaptionAbove;
};
