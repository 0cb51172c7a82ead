/*
 * Pads receipt numbers with zeros; a seventh digit widens the text.
 */
#include "fees/receipt_number.h"

QString formatReceiptNo(qint64 number) { return QStringLiteral("R-%1").arg(number, 6, 10, QLatin1Char('0')); }
