/*
 * Turns a Printable into a PDF file, an image of one page, or sheets from a printer. The PDF and
 * printer paths open a painter on their device and share one loop that walks the pages; the image
 * path paints a single page on a bitmap. The paper's size and the resolution go along with the
 * painter, so the printable does its own scaling.
 */
#include "printing/printable.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace {

constexpr int kPdfResolution = 600;

void paintAll(const Printable &printable, QPainter &painter, QPagedPaintDevice &device, double dpi)
{
    // The full paper from its corner, margins included: A5, 148 mm wide, is about 3,500 pixels at
    // 600 dpi.
    const QRectF paper(QPointF(0, 0), printable.pageLayout().fullRectPixels(static_cast<int>(dpi)).size());
    for (int page = 0; page < printable.pageCount(); ++page) {
        // A paged device opens on its first page, so a call before page 0 would leave a blank
        // sheet in front.
        if (page > 0)
            device.newPage();
        // Keeps one page's pen, font and render hints from carrying over to the next.
        painter.save();
        printable.paintPage(painter, page, paper, dpi);
        painter.restore();
    }
}

} // namespace

namespace PrintOutput {

bool writePdf(const Printable &printable, const QString &path, QString *error)
{
    // Written whole or not at all: a failed save keeps the file that was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error != nullptr)
            *error = QStringLiteral("Could not write %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    {
        // The inner block destroys the writer before the file it writes to is committed.
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("Travik"));
        writer.setPageLayout(printable.pageLayout());
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            if (error != nullptr)
                *error = QStringLiteral("Could not start the PDF file.");
            return false;
        }
        paintAll(printable, painter, writer, kPdfResolution);
        // Ending the painter writes out the rest of the PDF, so it must come before commit().
        painter.end();
    }
    if (!file.commit()) {
        if (error != nullptr)
            *error = QStringLiteral("Could not write %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    return true;
}

QImage renderPage(const Printable &printable, int page, double dpi)
{
    const QSize size = printable.pageLayout().fullRectPixels(static_cast<int>(dpi)).size();
    QImage image(size, QImage::Format_RGB32);
    // An inch is 0.0254 m, and adding 0.5 rounds to nearest: 96 dpi gives 3,780.
    const int dotsPerMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    printable.paintPage(painter, page, QRectF(QPointF(0, 0), size), dpi);
    return image;
}

void print(const Printable &printable, QPrinter &printer)
{
    // Puts the painter's origin at the paper's corner instead of the printer's printable area, as
    // paintAll expects.
    printer.setFullPage(true);
    printer.setPageLayout(printable.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    paintAll(printable, painter, printer, printer.resolution());
    painter.end();
}

} // namespace PrintOutput
