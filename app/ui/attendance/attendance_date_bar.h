#pragma once

#include "kit/clickable_card.h"

class QLabel;

// The bar above the counts: a calendar icon, the day shown ("Today — 05 Mar
// 2025" for today) and "Change date" at the right. A click anywhere on it,
// or Space or Enter with the keyboard, emits clicked().
class AttendanceDateBar final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceDateBar)

public:
    explicit AttendanceDateBar(QWidget *parent = nullptr);

    // "dd MMM yyyy", after "Today — " when isToday.
    void setDay(const QString &isoDate, bool isToday);
    QString dayText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_day = nullptr;
};
