#pragma once

#include "kit/dialog_frame.h"

#include <QDate>

#include <optional>

#include "expenses/expense.h"

class LabeledTextField;
class QComboBox;
class QPushButton;

// "📝 Log Gym Expense": title, amount, category, date and notes. Record
// hands the entry over (recordRequested) only when the title and amount are
// filled in and the amount reads as one above 0 ("2,500", "Rs. 2,500");
// otherwise the dialog stays and the field says why. The screen writes the row and closes the dialog.
class AddExpenseDialog final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddExpenseDialog)

public:
    explicit AddExpenseDialog(QWidget *anyWidgetInWindow);

    LabeledTextField *titleField() const { return m_title; }
    LabeledTextField *amountField() const { return m_amount; }
    QComboBox *categoryBox() const { return m_category; }
    QPushButton *dateButton() const { return m_dateButton; }
    LabeledTextField *notesField() const { return m_notes; }
    QPushButton *recordButton() const { return m_record; }

    QDate date() const { return m_date; }
    void setDate(const QDate &date);

    // The entry as it would be stored, or nullopt while it would be refused.
    std::optional<Expense> entry() const;

public slots:
    void record();
    // The date picker; opens on today.
    void chooseDate();

signals:
    void recordRequested(const Expense &expense);

private:
    LabeledTextField *m_title = nullptr;
    LabeledTextField *m_amount = nullptr;
    QComboBox *m_category = nullptr;
    QPushButton *m_dateButton = nullptr;
    LabeledTextField *m_notes = nullptr;
    QPushButton *m_record = nullptr;
    QDate m_date;
};
