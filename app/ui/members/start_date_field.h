#pragma once

#include <QDate>

#include "kit/clickable_card.h"

// The member form's start date box: a calendar icon, the date in display
// form ("05 Mar 2025") and "Change" at the right. A click, Space or Enter
// emits clicked(); the form opens the date picker.
class StartDateField final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartDateField)

public:
    explicit StartDateField(QWidget *parent = nullptr);

    void setDate(const QDate &date);
    QDate date() const { return m_date; }
    QString displayText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDate m_date;
};
