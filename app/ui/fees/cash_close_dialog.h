#pragma once

#include <QDate>

#include "fees/cash_close.h"
#include "kit/dialog_frame.h"

class QGridLayout;
class QLabel;
class QPushButton;

// The daily cash close over Fee Collection: a day (today at first; the
// arrows and the date button move it, never past today), the takings by
// method with the day's voids and the net, and the slip saved as a PDF in
// the 80 mm roll or A5 size. Opens without blocking; deletes itself once
// closed.
class CashCloseDialog final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashCloseDialog)

public:
    explicit CashCloseDialog(QWidget *anyWidgetInWindow);

    QDate day() const { return m_day; }
    const CashClose &cashClose() const { return m_close; }
    // Shows the day (a day after today becomes today).
    void setDay(const QDate &day);

    QLabel *netLabel() const { return m_net; }
    QPushButton *dayButton() const { return m_dayButton; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    // The method's row: label, payments, received, voids, net texts.
    QStringList rowTexts(int line) const;

    // Asks where, then writes the slip; a failure shows in a red bar.
    void saveSlip(bool roll);

private:
    void load();

    QDate m_day;
    CashClose m_close;
    QPushButton *m_previous = nullptr;
    QPushButton *m_dayButton = nullptr;
    QPushButton *m_next = nullptr;
    QWidget *m_table = nullptr;
    QGridLayout *m_grid = nullptr;
    QLabel *m_net = nullptr;
    QLabel *m_error = nullptr;
    QList<QStringList> m_rows;
};
