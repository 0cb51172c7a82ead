/*
 * Edits a copy of a payment filter: search text, method, date range and amount bounds. The
 * constructor fills the fields from the current filter, and every later change runs refresh(),
 * which updates the range button and the visibility of the clear and reset buttons. The widgets
 * hold the state, except the date range, which lives in m_range. accept() lets the dialog close
 * only when both amounts can be read; the caller then takes the result from appliedFilter().
 */
#include "fees/advanced_filter_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "fees/payment.h"
#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/money.h"

namespace {

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::applyTextStyle(label, TextStyle::TitleSmall);
    return label;
}

// An unset bound leaves the field empty, so its placeholder shows. The input hint only guides
// on-screen keyboards and does not stop other text from being typed, which is why accept() checks
// the amounts.
QLineEdit *amountField(const QString &placeholder, const std::optional<double> &bound, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (bound)
        field->setText(PaymentFilter::amountText(*bound));
    return field;
}

} // namespace

AdvancedFilterDialog::AdvancedFilterDialog(const PaymentFilter &current, QWidget *anyWidgetInWindow)
    : DialogFrame(anyWidgetInWindow, QStringLiteral("⚡ Advanced Filters"))
    , m_original(current)
    , m_range(current.dateRange)
{
    setObjectName(QStringLiteral("advancedFilterDialog"));

    m_reset = new QPushButton(QStringLiteral("Reset"));
    m_reset->setObjectName(QStringLiteral("resetFiltersButton"));
    // Keeps Enter from triggering Reset when this button has the focus; pickRange's button is
    // treated the same way.
    m_reset->setAutoDefault(false);
    m_reset->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_reset, "variant", QStringLiteral("dangerText"));
    AppTheme::setStyleProperty(m_reset, "buttonSize", QStringLiteral("small"));
    connect(m_reset, &QPushButton::clicked, this, &AdvancedFilterDialog::reset);
    addTitleWidget(m_reset);

    setContent(buildContent(current));
    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_apply = addAcceptButton(QStringLiteral("Apply"));
    // Enter in any field applies, as the button says.
    m_apply->setDefault(true);
    // Needs m_reset as well as the fields, so it follows both. The fields were filled before their
    // signals were connected, which makes this the first update of the buttons.
    refresh();
    m_search->setFocus(Qt::OtherFocusReason);
}

QWidget *AdvancedFilterDialog::buildContent(const PaymentFilter &current)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceS);

    column->addWidget(sectionLabel(QStringLiteral("Search Member"), content));
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("filterSearch"));
    m_search->setPlaceholderText(QStringLiteral("Name, Phone, or Roll No..."));
    m_search->setAccessibleName(QStringLiteral("Search Member"));
    // Set before the connection below: refresh() also reads the method, range and amount widgets,
    // which do not exist yet at this point.
    m_search->setText(current.search);
    m_search->setCursorPosition(int(m_search->text().size()));
    connect(m_search, &QLineEdit::textChanged, this, &AdvancedFilterDialog::refresh);
    column->addWidget(m_search);
    column->addSpacing(AppMetrics::kSpaceS);

    column->addWidget(sectionLabel(QStringLiteral("Payment Method"), content));
    m_method = new QComboBox(content);
    m_method->setObjectName(QStringLiteral("filterMethod"));
    m_method->setAccessibleName(QStringLiteral("Payment Method"));
    // Must stay the first entry: reset() selects index 0 and refresh() treats any index above 0 as
    // a filter that is set.
    m_method->addItem(QStringLiteral("All Methods"), QLatin1String(PaymentFilter::kAll));
    for (const PaymentMethodInfo &choice : kPaymentMethods)
        m_method->addItem(QString::fromUtf8(choice.filterSymbol) + QLatin1Char(' ') + QLatin1String(choice.label),
                          paymentMethodText(choice.method));
    // A method the list does not know reads as all.
    m_method->setCurrentIndex(std::max(0, m_method->findData(current.method)));
    connect(m_method, &QComboBox::currentIndexChanged, this, &AdvancedFilterDialog::refresh);
    column->addWidget(m_method);
    column->addSpacing(AppMetrics::kSpaceS);

    column->addWidget(sectionLabel(QStringLiteral("Date Range"), content));
    auto *rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(AppMetrics::kSpaceXs);
    m_rangeButton = new QPushButton(content);
    m_rangeButton->setObjectName(QStringLiteral("filterRange"));
    m_rangeButton->setAutoDefault(false);
    m_rangeButton->setCursor(Qt::PointingHandCursor);
    m_rangeButton->setIcon(AppIcons::icon(QStringLiteral("date_range"), AppColors::accent()));
    AppTheme::setStyleProperty(m_rangeButton, "variant", QStringLiteral("tonal"));
    m_rangeButton->setStyleSheet(QStringLiteral("text-align: left;"));
    connect(m_rangeButton, &QPushButton::clicked, this, &AdvancedFilterDialog::pickRange);
    rangeRow->addWidget(m_rangeButton, 1);
    m_clearRange = new QToolButton(content);
    m_clearRange->setObjectName(QStringLiteral("clearRange"));
    m_clearRange->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::error()));
    m_clearRange->setToolTip(QStringLiteral("Clear date range"));
    m_clearRange->setAccessibleName(QStringLiteral("Clear date range"));
    m_clearRange->setCursor(Qt::PointingHandCursor);
    // Removes only the range; the other fields keep what was entered.
    connect(m_clearRange, &QToolButton::clicked, this, [this] { setRange(std::nullopt); });
    rangeRow->addWidget(m_clearRange);
    column->addLayout(rangeRow);
    column->addSpacing(AppMetrics::kSpaceS);

    column->addWidget(sectionLabel(QStringLiteral("Amount Range (Rs)"), content));
    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(AppMetrics::kSpaceM);
    m_min = amountField(QStringLiteral("Min Amount"), current.minAmount, content);
    m_min->setObjectName(QStringLiteral("filterMin"));
    m_max = amountField(QStringLiteral("Max Amount"), current.maxAmount, content);
    m_max->setObjectName(QStringLiteral("filterMax"));
    connect(m_min, &QLineEdit::textChanged, this, &AdvancedFilterDialog::refresh);
    connect(m_max, &QLineEdit::textChanged, this, &AdvancedFilterDialog::refresh);
    auto *to = new QLabel(QStringLiteral("to"), content);
    AppTheme::applyTextStyle(to, TextStyle::BodyMedium);
    AppTheme::setStyleProperty(to, "tone", QStringLiteral("muted"));
    amounts->addWidget(m_min, 1);
    amounts->addWidget(to);
    amounts->addWidget(m_max, 1);
    column->addLayout(amounts);
    m_amountError = new QLabel(content);
    m_amountError->setObjectName(QStringLiteral("amountRangeError"));
    m_amountError->setWordWrap(true);
    AppTheme::applyTextStyle(m_amountError, TextStyle::BodySmall);
    AppTheme::setStyleProperty(m_amountError, "tone", QStringLiteral("error"));
    // Hidden until accept() finds an amount it cannot read, so nobody is warned while still typing
    // the first time.
    m_amountError->hide();
    column->addWidget(m_amountError);
    return content;
}

PaymentFilter AdvancedFilterDialog::appliedFilter() const
{
    // Starts from the filter passed in, so any part of it that this dialog does not edit comes
    // back unchanged.
    PaymentFilter filter = m_original;
    filter.search = m_search->text();
    // Takes the entry's data, not its visible text, which also carries a symbol.
    filter.method = m_method->currentData().toString();
    filter.dateRange = m_range;
    filter.minAmount = Money::parseBound(m_min->text());
    filter.maxAmount = Money::parseBound(m_max->text());
    return filter;
}

void AdvancedFilterDialog::accept()
{
    // A bound that does not read would silently filter nothing.
    const QString minError = Money::boundError(m_min->text());
    const QString maxError = Money::boundError(m_max->text());
    // The base accept(), which closes the dialog, is reached only with two readable bounds;
    // otherwise the dialog stays open with everything that was typed.
    if (minError.isEmpty() && maxError.isEmpty()) {
        m_amountError->hide();
        DialogFrame::accept();
        return;
    }
    // One error is shown at a time, with Min first: if both bounds fail, the text names Min Amount
    // and the focus goes there, and Max is reported at the next attempt. The caption, the message
    // and the focus all follow the same test, so they name the same field.
    m_amountError->setText((minError.isEmpty() ? QStringLiteral("Max Amount: ") : QStringLiteral("Min Amount: ")) +
                           (minError.isEmpty() ? maxError : minError));
    m_amountError->show();
    (minError.isEmpty() ? m_max : m_min)->setFocus(Qt::OtherFocusReason);
}

void AdvancedFilterDialog::setRange(const std::optional<PaymentFilter::DateRange> &range)
{
    // Changes to the range should go through here or be followed by refresh(), because m_range is
    // a plain value and sends no signal.
    m_range = range;
    refresh();
}

void AdvancedFilterDialog::reset()
{
    // Empties the fields but neither closes the dialog nor applies anything; Cancel still leaves
    // the caller's filter as it was.
    m_search->clear();
    m_method->setCurrentIndex(0);
    m_range.reset();
    m_min->clear();
    m_max->clear();
    // Clearing fields that are already empty sends no signal, so with only a date range set this
    // call alone updates the buttons.
    refresh();
}

void AdvancedFilterDialog::pickRange()
{
    const QDate today = Clock::today();
    // Limits the choice to 1 January 2020 up to 365 days ahead: on 10 March 2025 the last day
    // offered is 10 March 2026. The current range is passed in as the starting point.
    auto *picker = new DateRangePickerDialog(this, m_range, QDate(2020, 1, 1), today.addDays(365));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The range is read while the picker still exists, since deletion on close is deferred to the
    // event loop. A cancelled picker, or one without a selection, leaves m_range as it was.
    connect(picker, &QDialog::finished, this, [this, picker](int result) {
        if (result == QDialog::Accepted) {
            if (const std::optional<DateRange> chosen = picker->selectedRange())
                setRange(*chosen);
        }
    });
    picker->open();
}

void AdvancedFilterDialog::refresh()
{
    // Each date is turned into ISO text first, because toDisplay() is given that form.
    m_rangeButton->setText(m_range ? DateHelper::toDisplay(DateHelper::toIso(m_range->first)) + QStringLiteral(" - ") +
                                         DateHelper::toDisplay(DateHelper::toIso(m_range->second))
                                   : QStringLiteral("Select Date Range"));
    m_clearRange->setVisible(m_range.has_value());
    // Looks at the raw text of the amounts, so even an entry that cannot be read offers Reset.
    // With nothing set, the button disappears.
    const bool anySet = !m_search->text().isEmpty() || m_method->currentIndex() > 0 || m_range ||
                        !m_min->text().isEmpty() || !m_max->text().isEmpty();
    m_reset->setVisible(anySet);
    // Once shown, the message follows the typing.
    if (m_amountError != nullptr && m_amountError->isVisible() && Money::boundError(m_min->text()).isEmpty() &&
        Money::boundError(m_max->text()).isEmpty())
        m_amountError->hide();
}
