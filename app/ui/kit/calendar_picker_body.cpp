/*
 * Builds the content shared by the date pickers and hands it to their dialog. The caller gets
 * plain pointers to the headline and the calendar, which belong to the content's widget tree and
 * must not be deleted separately.
 */
#include "kit/calendar_picker_body.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/dialog_frame.h"

CalendarPickerBody installCalendarPickerBody(DialogFrame &dialog, CalendarGrid::Mode mode, TextStyle headlineStyle,
                                             const QDate &firstDate, const QDate &lastDate)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppMetrics::kSpaceM);

    CalendarPickerBody body;
    // Left without text; the caller fills it in.
    body.headline = new QLabel(content);
    AppTheme::applyTextStyle(body.headline, headlineStyle);
    layout->addWidget(body.headline);
    auto *line = new QFrame(content);
    line->setProperty("divider", true);
    layout->addWidget(line);

    body.calendar = new CalendarGrid(mode, content);
    body.calendar->setDateRange(firstDate, lastDate);
    layout->addWidget(body.calendar, 0, Qt::AlignHCenter);
    dialog.setContent(content);
    // The calendar's width hint is 310, and a kSpaceXl is added on either side.
    dialog.setMaxDialogWidth(body.calendar->sizeHint().width() + 2 * AppMetrics::kSpaceXl);
    return body;
}
