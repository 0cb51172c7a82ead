#pragma once

#include <QAbstractButton>
#include <QDate>

// The member form's start date box: a calendar icon, the date in display
// form ("05 Mar 2025") and "Change" at the right. A click, Space or Enter
// emits clicked(); the form opens the date picker.
class StartDateField final : public QAbstractButton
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
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QDate m_date;
    bool m_hovered = false;
};
