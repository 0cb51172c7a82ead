#pragma once

#include <QList>
#include <QString>

#include "printing/printable.h"
#include "printing/receipt_data.h"

// The paper a receipt is printed on.
enum class ReceiptLayout {
    A5,     // a sheet, 148 x 210 mm
    Roll80, // a thermal printer's 80 mm roll
    Roll58, // the narrow 58 mm roll
};

struct ReceiptLayoutInfo
{
    ReceiptLayout layout;
    const char *label;    // as the preview offers it
    const char *fileName; // the suggested PDF's name ends with it
};
inline constexpr ReceiptLayoutInfo kReceiptLayouts[] = {
    {ReceiptLayout::A5, "A5 sheet", "a5"},
    {ReceiptLayout::Roll80, "80 mm roll", "80mm"},
    {ReceiptLayout::Roll58, "58 mm roll", "58mm"},
};

// One receipt on one page. A sheet keeps its size; a roll's page is as long
// as the receipt, so the printer cuts it right under the last line.
class ReceiptPrintable final : public Printable
{
public:
    ReceiptPrintable(ReceiptData data, ReceiptLayout layout);

    QPageLayout pageLayout() const override;
    int pageCount() const override { return 1; }
    void paintPage(QPainter &painter, int page, const QRectF &paper, double dpi) const override;

    const ReceiptData &data() const { return m_data; }
    ReceiptLayout layout() const { return m_layout; }
    // The paper's size in millimetres.
    QSizeF paperSizeMm() const;

private:
    // Paints when painter is set; the height in pixels either way.
    double flow(QPainter *painter, double dpi) const;

    ReceiptData m_data;
    ReceiptLayout m_layout;
};
