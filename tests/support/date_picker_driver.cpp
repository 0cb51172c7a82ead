/*
 * Finds a visible date picker among the application's top-level widgets and answers it with a
 * click on OK or a reject, so a test can drive a dialog that a screen created.
 */
#include "support/date_picker_driver.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "kit/date_picker.h"

namespace DatePickerDriver {

DatePickerDialog *openPicker()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *picker = qobject_cast<DatePickerDialog *>(top); picker != nullptr && picker->isVisible())
            return picker;
    }
    return nullptr;
}

bool pick(DatePickerDialog *picker, const QDate &date)
{
    if (picker == nullptr || !picker->setSelectedDate(date))
        return false;
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    return true;
}

bool pickOrCancel(DatePickerDialog *picker, const QDate &date)
{
    if (date.isValid())
        return pick(picker, date);
    if (picker == nullptr)
        return false;
    picker->reject();
    return true;
}

bool waitClosed()
{
    // qWaitFor keeps processing events while it polls, so a close still in the queue can take
    // effect.
    return QTest::qWaitFor([] { return openPicker() == nullptr; });
}

} // namespace DatePickerDriver
