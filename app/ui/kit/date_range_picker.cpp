/*
 * Puts a range calendar and a "start – end" headline into a dialog frame. The calendar holds both
 * ends; its change signal leads to refresh(), which rewrites the headline and enables Save once
 * there is a start. selectedRange() turns the calendar's state into a complete range, and
 * pickDateRange() wraps the dialog in a blocking call.
 */
#include "kit/date_range_picker.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "kit/app_theme.h"
#include "kit/calendar_grid.h"
#include "kit/calendar_picker_body.h"

namespace {
QString shortDate(const QDate &date, const QString &placeholder)
{
    if (!date.isValid()) {
        return placeholder;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("dd MMM yyyy"));
}
} // namespace

DateRangePickerDialog::DateRangePickerDialog(QWidget *anyWidgetInWindow, const std::optional<DateRange> &initial,
                                             const QDate &firstDate, const QDate &lastDate, const QString &title)
    : DialogFrame(anyWidgetInWindow, title.isEmpty() ? tr("Select range") : title)
{
    setObjectName(QStringLiteral("dateRangePicker"));
    AppTheme::applyTextStyle(titleLabel(), TextStyle::TitleSmall);

    const CalendarPickerBody body =
        installCalendarPickerBody(*this, CalendarGrid::Mode::Range, TextStyle::HeadlineSmall, firstDate, lastDate);
    m_headline = body.headline;
    m_calendar = body.calendar;
    // Done before the connect below, so no signal from it can reach refresh() while m_save is
    // still null.
    if (initial.has_value()) {
        m_calendar->setSelectedRange(initial->first, initial->second);
    }

    addRejectButton(tr("Cancel"));
    m_save = addAcceptButton(tr("Save"));

    connect(m_calendar, &CalendarGrid::rangeChanged, this, &DateRangePickerDialog::refresh);
    refresh();
}

std::optional<DateRange> DateRangePickerDialog::selectedRange() const
{
    const QDate start = m_calendar->rangeStart();
    if (!start.isValid()) {
        return std::nullopt;
    }
    const QDate end = m_calendar->rangeEnd();
    // With only a start chosen the range is one day long: 10 March alone gives 10 March to 10
    // March.
    return DateRange{start, end.isValid() ? end : start};
}

bool DateRangePickerDialog::setSelectedRange(const QDate &start, const QDate &end)
{
    return m_calendar->setSelectedRange(start, end);
}

void DateRangePickerDialog::refresh()
{
    // Each missing end shows its placeholder, so a lone start reads "10 Mar 2024 – End date"
    // although Save would already return a one-day range.
    m_headline->setText(shortDate(m_calendar->rangeStart(), tr("Start date")) + QStringLiteral(" – ") +
                        shortDate(m_calendar->rangeEnd(), tr("End date")));
    m_save->setEnabled(m_calendar->rangeStart().isValid());
}

std::optional<DateRange> pickDateRange(QWidget *parent, const std::optional<DateRange> &initial, const QDate &firstDate,
                                       const QDate &lastDate, const QString &title)
{
    DateRangePickerDialog dialog(parent, initial, firstDate, lastDate, title);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Read while the dialog still exists, since it is a local and goes when this returns.
    return dialog.selectedRange();
}
