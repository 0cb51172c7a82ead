#pragma once

#include "kit/dialog_frame.h"

#include <QDate>

#include <optional>
#include <utility>

class CalendarGrid;
class QLabel;

using DateRange = std::pair<QDate, QDate>;

// The themed range picker: the first click picks the start, the second the
// end (an earlier day starts over). Only days from firstDate to lastDate can
// be chosen. "Save" needs a start; a range with no end ends on its start.
class DateRangePickerDialog final : public DialogFrame
{
    Q_OBJECT
public:
    DateRangePickerDialog(QWidget *anyWidgetInWindow, const std::optional<DateRange> &initial, const QDate &firstDate,
                          const QDate &lastDate, const QString &title = {});

    CalendarGrid *calendar() const { return m_calendar; }
    // The chosen range, nullopt while no start is chosen.
    std::optional<DateRange> selectedRange() const;
    bool setSelectedRange(const QDate &start, const QDate &end);
    QPushButton *saveButton() const { return m_save; }

private:
    void refresh();

    CalendarGrid *m_calendar = nullptr;
    QLabel *m_headline = nullptr;
    QPushButton *m_save = nullptr;
};

// Shows the picker and waits for it; nullopt when cancelled.
std::optional<DateRange> pickDateRange(QWidget *parent, const std::optional<DateRange> &initial, const QDate &firstDate,
                                       const QDate &lastDate, const QString &title = {});
