/*
 * Opens the chosen file, refuses it when missing, too large or unreadable, and hands its bytes to
 * the workbook or the CSV reader, which both return an ImportTable. What is neither a workbook nor
 * an old Excel file goes to the CSV reader.
 */
#include "import/import_table.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

#include "import/csv_table_reader.h"
#include "import/xlsx_sheet_reader.h"
#include "utils/database_error.h"

namespace {
// Larger than any register; a file beyond it is refused before it is read.
constexpr qint64 kMaxFileBytes = 256ll * 1024 * 1024;
} // namespace

// Whole numbers below 1e15 are exact in a double and fit a qint64, so a phone such as 3001234567
// keeps its plain digits with no exponent. Others take the shortest form that reads back the same:
// 45292.5 gives "45292.5".
ImportCell ImportCell::ofNumber(double value)
{
    QString text;
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        text = QString::number(qint64(value));
    else
        text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    return {Kind::Number, text, value};
}

qsizetype ImportTable::columnCount() const
{
    qsizetype widest = 0;
    for (const QList<ImportCell> &row : rows)
        widest = std::max(widest, row.size());
    return widest;
}

ImportTable ImportSource::read(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw TravikError(QStringLiteral("The file %1 could not be opened.").arg(QFileInfo(path).fileName()));
    if (file.size() > kMaxFileBytes)
        throw TravikError(QStringLiteral("The file %1 is too large to import.").arg(QFileInfo(path).fileName()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TravikError(
            QStringLiteral("The file %1 could not be read: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    // A workbook is a zip; so is an .ods, which is not read here.
    if (bytes.startsWith("PK\x03\x04") || path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return XlsxSheetReader::read(bytes);
    // Comes after the zip test, so a zip named .xls is still read as a workbook.
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) || bytes.startsWith("\xD0\xCF\x11\xE0"))
        throw TravikError(QStringLiteral("Old Excel files (.xls) cannot be read; save the sheet as .xlsx or CSV."));
    return CsvTableReader::read(bytes);
}
