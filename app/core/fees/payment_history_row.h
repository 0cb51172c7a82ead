#pragma once

#include <QString>

#include <array>
#include <optional>

#include "fees/payment.h"

class RowReader;

// One line of the payment history: the payment's columns the history shows
// and filters by, and its member's name, phone and roll number.
struct PaymentHistoryRow
{
    qint64 id = 0;
    qint64 memberId = 0;
    double amount = 0.0;
    QString paymentType; // "monthly" when the row has none
    QString paymentMethod;
    QString paymentDate; // "yyyy-MM-dd" as stored
    QString fullName;
    QString phone;
    int rollNo = 0;                  // 0 when the row has none
    std::optional<qint64> receiptNo; // none on an expiry adjustment
    qint64 voidsReceiptNo = 0;       // on a void: the receipt it reverses; else 0
    // On a payment that was voided: the void's reason (empty when it gave none).
    std::optional<QString> voidedFor;

    bool isVoid() const { return voidsReceiptNo != 0; }
    bool isVoided() const { return voidedFor.has_value(); }
    // Took money (has a receipt, not an expiry adjustment), is not a void
    // and was not voided yet.
    bool canBeVoided() const
    {
        return receiptNo.has_value() && !isVoid() && !isVoided() && type() != ::PaymentType::Adjustment;
    }

    enum Column {
        Id,
        MemberId,
        Amount,
        PaymentType,
        PaymentMethod,
        PaymentDate,
        FullName,
        Phone,
        RollNo,
        ReceiptNo,
        VoidsReceiptNo,
        VoidedFor,
        ColumnCount
    };
    static constexpr std::array<const char *, ColumnCount> kColumns{
        "id",        "member_id", "amount",  "payment_type", "payment_method",   "payment_date",
        "full_name", "phone",     "roll_no", "receipt_no",   "voids_receipt_no", "voided_for",
    };

    static PaymentHistoryRow read(const RowReader &row);

    // nullopt for a stored text this build does not know.
    std::optional<::PaymentType> type() const { return paymentTypeFromText(paymentType); }
    std::optional<::PaymentMethod> method() const { return paymentMethodFromText(paymentMethod); }

    friend bool operator==(const PaymentHistoryRow &, const PaymentHistoryRow &) = default;
};
