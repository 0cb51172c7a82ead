#pragma once

#include <QByteArray>

#include "import/import_table.h"

// Reads the first sheet of an .xlsx workbook: shared and inline strings,
// numbers, booleans, the cached value of a formula (nothing is computed) and
// merged ranges, whose every cell takes the value of its top-left one. Dates
// stay the serial numbers the file holds; the field decides what they mean.
namespace XlsxSheetReader {

// Throws TravikError for a file that is not a zip, a zip that is not a
// workbook, or a sheet that cannot be parsed.
ImportTable read(const QByteArray &bytes);

} // namespace XlsxSheetReader
