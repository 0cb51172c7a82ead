/*
 * Reads the payment's columns and then the member's from one shared row.
 */
#include "features/fees/models/payment_with_member.h"

#include "core/database/row_reader.h"

PaymentWithMember PaymentWithMember::read(const RowReader &row)
{
    return PaymentWithMember{Payment::read(row), row.text(FullName), row.text(Phone), row.value(RollNo).toInt()};
}
