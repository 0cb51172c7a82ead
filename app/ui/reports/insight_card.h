#pragma once

#include <QColor>
#include <QString>

#include "kit/clickable_card.h"

// One of the reports' key figures: an icon and a title on the first line
// (with a small open-in-new mark when it leads somewhere), the value in the
// card's colour, and a subtitle; value and subtitle are cut to one line
// with an ellipsis. A card that leads somewhere takes the focus and a
// click, Space or Enter emits clicked().
class InsightCard final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InsightCard)

public:
    InsightCard(const QString &iconName, const QString &title, const QColor &color, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const { return m_value; }
    void setSubtitle(const QString &subtitle);
    QString subtitle() const { return m_subtitle; }
    QString title() const { return text(); }
    void setLeadsSomewhere(bool leads);
    bool leadsSomewhere() const { return isClickable(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    QColor m_color;
    QString m_value;
    QString m_subtitle;
};
