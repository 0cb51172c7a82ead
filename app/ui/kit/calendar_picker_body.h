#pragma once

#include <QDate>

#include "kit/app_theme.h"
#include "kit/calendar_grid.h"

class DialogFrame;
class QLabel;

// What both date pickers show inside their dialog frame: a headline, a
// divider and the calendar, the frame sized to the calendar.
struct CalendarPickerBody
{
    QLabel *headline = nullptr;
    CalendarGrid *calendar = nullptr;
};

CalendarPickerBody installCalendarPickerBody(DialogFrame &dialog, CalendarGrid::Mode mode, TextStyle headlineStyle,
                                             const QDate &firstDate, const QDate &lastDate);
