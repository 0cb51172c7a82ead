/*
 * Collects an expense in a form and emits it as a signal, without storing it or closing itself.
 * Record, or Return in a text field, runs the validators, which show their messages; then entry()
 * builds the expense from the fields. The date lives in a member rather than in a field, and
 * setDate() keeps it in step with the button's text.
 */
#include "expenses/add_expense_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/date_picker.h"
#include "kit/text_field.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/money.h"

namespace {

// 365 * 86,400 seconds. Across a leap day this ends one calendar day short: from 1 March 2027 it
// reaches 29 February 2028.
constexpr qint64 kLatestDateSecs = 31'536'000; // a year ahead
const QDate kEarliestDate(2020, 1, 1);

LabeledTextField *field(const QString &label, QWidget *parent)
{
    auto *f = new LabeledTextField(label, parent);
    f->lineEdit()->setAccessibleName(label);
    return f;
}

} // namespace

AddExpenseDialog::AddExpenseDialog(QWidget *anyWidgetInWindow)
    : DialogFrame(anyWidgetInWindow, QStringLiteral("\U0001F4DD Log Gym Expense"))
{
    setObjectName(QStringLiteral("addExpenseDialog"));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceM);

    m_title = field(QStringLiteral("Title / Description"), form);
    // A validator answers with the message to show, and an empty string means the text is
    // accepted.
    m_title->setValidator(
        [](const QString &text) { return text.isEmpty() ? QStringLiteral("Enter a title") : QString(); });
    column->addWidget(m_title);
    m_amount = field(QStringLiteral("Amount (Rs.)"), form);
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setValidator([](const QString &text) { return Money::amountError(text); });
    column->addWidget(m_amount);

    auto *categoryLabel = new QLabel(QStringLiteral("Category"), form);
    AppTheme::applyTextStyle(categoryLabel, TextStyle::TitleSmall);
    column->addWidget(categoryLabel);
    m_category = new QComboBox(form);
    m_category->setAccessibleName(QStringLiteral("Category"));
    // Each item shows a label and carries the category's key as its data; entry() stores the key,
    // so labels can be reworded without touching stored values.
    for (const ExpenseCategory category : ExpenseCategories::kAll)
        m_category->addItem(ExpenseCategories::dialogLabel(category), ExpenseCategories::key(category));
    m_category->setCurrentIndex(0);
    categoryLabel->setBuddy(m_category);
    column->addWidget(m_category);

    m_dateButton = new QPushButton(form);
    m_dateButton->setObjectName(QStringLiteral("expenseDate"));
    AppTheme::setStyleProperty(m_dateButton, "variant", QStringLiteral("tonal"));
    m_dateButton->setIcon(AppIcons::icon(QStringLiteral("calendar_today"), AppColors::textMuted()));
    m_dateButton->setToolTip(QStringLiteral("Choose the expense's date"));
    m_dateButton->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_dateButton);
    connect(m_dateButton, &QPushButton::clicked, this, &AddExpenseDialog::chooseDate);

    m_notes = field(QStringLiteral("Optional Notes"), form);
    column->addWidget(m_notes);
    setContent(form);

    addRejectButton(QStringLiteral("Cancel"));
    m_record = addButton(QStringLiteral("Record"), QStringLiteral("filled"));
    m_record->setObjectName(QStringLiteral("recordExpense"));
    connect(m_record, &QPushButton::clicked, this, &AddExpenseDialog::record);
    for (LabeledTextField *f : {m_title, m_amount, m_notes})
        connect(f, &LabeledTextField::returnPressed, this, &AddExpenseDialog::record);

    // Goes through setDate() so that the button has its text from the start; the button must exist
    // by now.
    setDate(Clock::today());
    m_title->setFocus(Qt::OtherFocusReason);
}

void AddExpenseDialog::setDate(const QDate &date)
{
    m_date = date;
    // The display helper takes an ISO string, so the date is converted to that form first.
    m_dateButton->setText(QStringLiteral("Date: ") + DateHelper::toDisplay(DateHelper::toIso(date)));
}

// Reads the fields without showing messages or moving the focus, so it can be called at any time.
std::optional<Expense> AddExpenseDialog::entry() const
{
    // Emptiness is judged on the text as typed: a title of blanks passes.
    if (m_title->text().isEmpty() || m_amount->text().isEmpty())
        return std::nullopt;
    // The parser has the last word on the amount: text it cannot read gives nullopt here, whatever
    // the validator said.
    const std::optional<double> amount = Money::parseAmount(m_amount->text());
    if (!amount)
        return std::nullopt;
    Expense expense;
    expense.title = m_title->text().trimmed();
    expense.amount = *amount;
    expense.category = m_category->currentData().toString();
    expense.date = DateHelper::toIso(m_date);
    expense.notes = m_notes->text().trimmed();
    return expense;
}

void AddExpenseDialog::record()
{
    // Each field refused says why beside it; the first one takes the focus.
    const bool titleOk = m_title->validate();
    // Both validators run before the test, so both messages can appear at once. Joined by &&
    // inside the condition, the amount would go unchecked whenever the title was refused.
    const bool amountOk = m_amount->validate();
    // If both are refused the title gets the focus; the amount gets it only when the title passed.
    if (!titleOk || !amountOk) {
        (titleOk ? m_amount : m_title)->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // entry() applies its own checks, so nothing is emitted unless it also accepts the fields.
    if (const std::optional<Expense> expense = entry())
        emit recordRequested(*expense);
}

// Returns while the picker is still open; the chosen date arrives later through the accepted
// signal, and cancelling leaves the old date in place.
void AddExpenseDialog::chooseDate()
{
    const QDate today = Clock::today();
    auto *picker = new DatePickerDialog(this, today, kEarliestDate, Clock::now().addSecs(kLatestDateSecs).date());
    // The picker is created anew for each click, so it has to delete itself once closed.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog may be gone by the time the picker is accepted, and the guarded pointer is then
    // null. The picker needs no guard, being the sender of the signal.
    const QPointer<AddExpenseDialog> self(this);
    connect(picker, &QDialog::accepted, this, [self, picker] {
        if (self)
            self->setDate(picker->selectedDate());
    });
    picker->open();
}
