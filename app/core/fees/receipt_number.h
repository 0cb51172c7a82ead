#pragma once

#include <QString>

// A receipt number as printed and shown: "R-000123", six digits, wider when needed.
QString formatReceiptNo(qint64 number);
