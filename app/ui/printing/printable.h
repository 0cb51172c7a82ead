#pragma once

#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>

class QPainter;
class QPrinter;

// Something to print: its pages, all of one page layout, painted in device
// pixels at the device's resolution so that one painting serves the PDF
// file, the printer and the preview alike.
class Printable
{
public:
    virtual ~Printable() = default;

    // The paper, with zero margins: each printable keeps its own margins.
    virtual QPageLayout pageLayout() const = 0;
    virtual int pageCount() const = 0;
    // page from 0; dpi is the device's resolution, page its full paper in pixels.
    virtual void paintPage(QPainter &painter, int page, const QRectF &paper, double dpi) const = 0;

    // Millimetres in pixels at dpi.
    static double mm(double millimetres, double dpi) { return millimetres * dpi / 25.4; }
};

namespace PrintOutput {

// Writes every page to a PDF file, replacing it; false with a message
// fit for the user on failure (the old file is then left as it was).
bool writePdf(const Printable &printable, const QString &path, QString *error = nullptr);
// One page as an image, white behind.
QImage renderPage(const Printable &printable, int page, double dpi);
// Every page to the printer, which is given the printable's paper.
void print(const Printable &printable, QPrinter &printer);

} // namespace PrintOutput
