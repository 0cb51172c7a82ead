#pragma once

#include "kit/dialog_frame.h"

#include <QDate>

#include <optional>

class CalendarGrid;
class QLabel;

// The themed date picker: the chosen day in large type above a month
// calendar; only days from firstDate to lastDate can be chosen (an initial
// day outside is moved into the range). "OK" accepts, "Cancel", Esc or a
// click outside rejects.
class DatePickerDialog final : public DialogFrame
{
    Q_OBJECT
public:
    DatePickerDialog(QWidget *anyWidgetInWindow, const QDate &initial, const QDate &firstDate, const QDate &lastDate,
                     const QString &title = {});

    CalendarGrid *calendar() const { return m_calendar; }
    QDate selectedDate() const;
    bool setSelectedDate(const QDate &date);
    QPushButton *okButton() const { return m_ok; }

private:
    void refresh();

    CalendarGrid *m_calendar = nullptr;
    QLabel *m_headline = nullptr;
    QPushButton *m_ok = nullptr;
};

// Shows the picker and waits for it; nullopt when cancelled.
std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QDate &firstDate, const QDate &lastDate,
                              const QString &title = {});
