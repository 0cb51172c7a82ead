/*
 * Turns one result row of the history query into a PaymentHistoryRow, reading each value by its
 * Column position, so the enum and kColumns must keep the same order.
 */
#include "fees/payment_history_row.h"

#include "database/row_reader.h"
#include "fees/payment.h"

PaymentHistoryRow PaymentHistoryRow::read(const RowReader &row)
{
    PaymentHistoryRow line;
    line.id = row.value(Id).toLongLong();
    line.memberId = row.value(MemberId).toLongLong();
    line.amount = row.value(Amount).toDouble();
    // The leading :: below is needed because the enumerator PaymentType hides the global enum
    // inside this struct.
    const QVariant type = row.value(PaymentType);
    line.paymentType = type.isNull() ? paymentTypeText(::PaymentType::Monthly) : type.toString();
    line.paymentMethod = row.text(PaymentMethod);
    line.paymentDate = row.text(PaymentDate);
    line.fullName = row.text(FullName);
    line.phone = row.text(Phone);
    line.rollNo = row.value(RollNo).toInt();
    if (const QVariant number = row.value(ReceiptNo); !number.isNull())
        line.receiptNo = number.toLongLong();
    line.voidsReceiptNo = row.value(VoidsReceiptNo).toLongLong();
    // An empty reason still marks the payment as voided; only NULL leaves it unvoided.
    if (const QVariant reason = row.value(VoidedFor); !reason.isNull())
        line.voidedFor = reason.toString();
    return line;
}
