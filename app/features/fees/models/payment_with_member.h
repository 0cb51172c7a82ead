#pragma once

#include <QString>

#include <array>

#include "features/fees/models/payment.h"

class RowReader;

// A payment with the member fields the history shows and searches.
struct PaymentWithMember
{
    Payment payment;
    QString fullName;
    QString phone;
    int rollNo = 0; // 0 when the row has none

    // The payment's columns first, then the member's.
    enum Column { FullName = Payment::ColumnCount, Phone, RollNo, ColumnCount };
    static constexpr std::array<const char *, ColumnCount> kColumns{
        "id",    "member_id",    "amount",     "payment_type", "payment_method", "payment_date", "months_paid",
        "notes", "receipt_sent", "created_at", "full_name",    "phone",          "roll_no",
    };

    static PaymentWithMember read(const RowReader &row);

    friend bool operator==(const PaymentWithMember &, const PaymentWithMember &) = default;
};
