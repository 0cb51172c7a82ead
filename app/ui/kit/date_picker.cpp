/*
 * Puts a single-day calendar and a headline into a dialog frame and keeps the headline and the OK
 * button in step with the selection. The calendar holds the chosen day; its change signal leads to
 * refresh(), which reads the day back. pickDate() wraps the dialog in a blocking call.
 */
#include "kit/date_picker.h"

#include <algorithm>

#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "kit/app_theme.h"
#include "kit/calendar_grid.h"
#include "kit/calendar_picker_body.h"
#include "utils/clock.h"

namespace {
QString headlineText(const QDate &date)
{
    if (!date.isValid()) {
        return QObject::tr("No date");
    }
    // Fixed to US English whatever the system locale: 5 March 2024 reads "Tue, 05 Mar 2024".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("ddd, dd MMM yyyy"));
}
} // namespace

DatePickerDialog::DatePickerDialog(QWidget *anyWidgetInWindow, const QDate &initial, const QDate &firstDate,
                                   const QDate &lastDate, const QString &title)
    : DialogFrame(anyWidgetInWindow, title.isEmpty() ? tr("Select date") : title)
{
    setObjectName(QStringLiteral("datePicker"));
    AppTheme::applyTextStyle(titleLabel(), TextStyle::TitleSmall);

    const CalendarPickerBody body =
        installCalendarPickerBody(*this, CalendarGrid::Mode::Single, TextStyle::HeadlineMedium, firstDate, lastDate);
    m_headline = body.headline;
    m_calendar = body.calendar;
    const QDate start = initial.isValid() ? initial : Clock::today();
    // std::clamp needs a first date that is not after the last. With 1 to 20 March allowed, 25
    // March becomes 20 March.
    m_calendar->setSelectedDate(std::clamp(start, m_calendar->firstDate(), m_calendar->lastDate()));

    addRejectButton(tr("Cancel"));
    m_ok = addAcceptButton(tr("OK"));

    connect(m_calendar, &CalendarGrid::selectedDateChanged, this, &DatePickerDialog::refresh);
    connect(m_calendar, &CalendarGrid::dateActivated, this, &QDialog::accept);
    // Called by hand, as the start day was set before the signal was connected.
    refresh();
}

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}

bool DatePickerDialog::setSelectedDate(const QDate &date)
{
    return m_calendar->setSelectedDate(date);
}

void DatePickerDialog::refresh()
{
    m_headline->setText(headlineText(selectedDate()));
    m_ok->setEnabled(selectedDate().isValid());
}

std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QDate &firstDate, const QDate &lastDate,
                              const QString &title)
{
    DatePickerDialog dialog(parent, initial, firstDate, lastDate, title);
    // A day activated in the calendar accepts without going through the OK button, so validity is
    // tested here too.
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedDate().isValid()) {
        return std::nullopt;
    }
    return dialog.selectedDate();
}
