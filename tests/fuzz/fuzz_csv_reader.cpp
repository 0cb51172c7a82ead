// The import's CSV reader: any bytes read as a table without a crash, and the
// delimiter is always one of the three it knows.
#include "fuzz_input.h"
#include "import/csv_table_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = CsvTableReader::decode(bytes);
    const QChar delimiter = CsvTableReader::detectDelimiter(text);
    FUZZ_CHECK(delimiter == QLatin1Char(',') || delimiter == QLatin1Char(';') || delimiter == QLatin1Char('\t'),
               QString(delimiter));
    const ImportTable table = CsvTableReader::read(bytes);
    const qsizetype columns = table.columnCount();
    for (const auto &row : table.rows)
        FUZZ_CHECK(row.size() <= columns, QString::number(columns));
    // Valid UTF-8 reads as itself.
    if (!bytes.startsWith("\xEF\xBB\xBF") && QString::fromUtf8(bytes).toUtf8() == bytes)
        FUZZ_CHECK(text == QString::fromUtf8(bytes), text);
    return 0;
}
