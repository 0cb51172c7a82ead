#pragma once

#include <QString>

class QSqlDatabase;

// How a receipt number is shown and printed: "R-000123", six digits at least,
// more once the numbers outgrow them.
QString formatReceiptNo(qint64 number);

// Hands out the next receipt number on db: one past every number handed out
// before or stored in a payment, so that none comes twice, even after rows
// were deleted. Call it inside the payment's own write transaction and before
// anything else there: its write takes the lock, so a second connection
// waits for the commit. Throws DatabaseError.
qint64 takeReceiptNo(const QSqlDatabase &db);
