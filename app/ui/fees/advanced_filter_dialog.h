#pragma once

#include <optional>

#include "fees/payment_filter.h"
#include "kit/date_range_picker.h"
#include "kit/dialog_frame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "⚡ Advanced Filters": the history's search text, payment method, date
// range and amount bounds, edited on copies. "Apply" accepts (read them with
// appliedFilter()) unless an amount does not read as one ("2,500" and
// "Rs. 2,500" do): then a message under the amounts says so and the dialog
// stays. "Cancel" or Esc rejects and nothing changes; "Reset", shown while
// any copy is set, empties the copies and stays open.
class AdvancedFilterDialog final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdvancedFilterDialog)

public:
    AdvancedFilterDialog(const PaymentFilter &current, QWidget *anyWidgetInWindow);

    // The filter the screen had with the copies put in: the amount fields
    // read by Money::parseBound, an empty one removing its bound. The type is
    // kept.
    PaymentFilter appliedFilter() const;

    std::optional<PaymentFilter::DateRange> range() const { return m_range; }
    void setRange(const std::optional<PaymentFilter::DateRange> &range);
    // Empties every copy; the dialog stays open.
    void reset();
    // The date range picker over the dialog; a chosen range replaces the copy.
    void pickRange();

    QLineEdit *searchField() const { return m_search; }
    QComboBox *methodBox() const { return m_method; }
    QPushButton *rangeButton() const { return m_rangeButton; }
    QToolButton *clearRangeButton() const { return m_clearRange; }
    QLineEdit *minField() const { return m_min; }
    QLineEdit *maxField() const { return m_max; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Under the amounts; hidden while both read.
    QLabel *amountError() const { return m_amountError; }

public slots:
    void accept() override;

private:
    QWidget *buildContent(const PaymentFilter &current);
    void refresh();

    PaymentFilter m_original;
    std::optional<PaymentFilter::DateRange> m_range;
    QLineEdit *m_search = nullptr;
    QComboBox *m_method = nullptr;
    QPushButton *m_rangeButton = nullptr;
    QToolButton *m_clearRange = nullptr;
    QLineEdit *m_min = nullptr;
    QLineEdit *m_max = nullptr;
    QLabel *m_amountError = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};
