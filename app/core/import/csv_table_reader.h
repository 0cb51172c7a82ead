#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include "import/import_table.h"

// Reads a CSV file as spreadsheets and other programs write it: fields split
// by a comma, a semicolon or a tab (whichever the first line uses most),
// quoted fields with doubled quotes and line breaks inside, CR LF, LF or CR
// line ends. UTF-8 with or without a byte-order mark; bytes that are not
// UTF-8 are read as Windows-1252, which Excel writes on Windows.
namespace CsvTableReader {

ImportTable read(const QByteArray &bytes);

// The text of bytes by the rules above.
QString decode(const QByteArray &bytes);
// ',', ';' or '\t'.
QChar detectDelimiter(const QString &text);

} // namespace CsvTableReader
