#pragma once

#include <QSizeF>
#include <QString>

#include "fees/cash_close.h"

class QPainter;
class QRectF;

// The day's cash close on paper: the gym's name, the day, one line a method
// (received, voids, net), the totals and when it was printed. Two sizes: an
// 80 mm roll for a receipt printer, and A5.
namespace CashCloseSlip {

enum class Size { Roll80mm, A5 };

// The page in millimetres: a roll slip is as long as its lines need.
QSizeF pageSizeMm(const CashClose &close, Size size);

// Paints the slip into page (in the painter's units, at dotsPerMm).
void paint(QPainter &painter, const QRectF &page, double dotsPerMm, const CashClose &close, const QString &gymName,
           const QString &printedAt);

// Writes the slip as a one-page PDF; throws TravikError with a message for
// the desk when the file cannot be written.
void writePdf(const QString &path, const CashClose &close, Size size, const QString &gymName, const QString &printedAt);

} // namespace CashCloseSlip
