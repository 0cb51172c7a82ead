#pragma once

#include <QDate>

class DatePickerDialog;

// Answers the date picker a screen opened, as a user does: picks a day and
// presses OK, or cancels.
namespace DatePickerDriver {

// The picker on screen now, or nullptr.
DatePickerDialog *openPicker();

// Selects date and presses OK; false when the date cannot be selected.
[[nodiscard]] bool pick(DatePickerDialog *picker, const QDate &date);
// An invalid date cancels instead.
[[nodiscard]] bool pickOrCancel(DatePickerDialog *picker, const QDate &date);
// Waits until no picker is on screen; false when one stays.
[[nodiscard]] bool waitClosed();

} // namespace DatePickerDriver
