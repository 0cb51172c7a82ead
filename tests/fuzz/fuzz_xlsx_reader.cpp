// The import's workbook reader: any bytes give a table or a TravikError with
// a message, never a crash.
#include "fuzz_input.h"
#include "import/xlsx_sheet_reader.h"
#include "utils/database_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const ImportTable table = XlsxSheetReader::read(bytes);
        const qsizetype columns = table.columnCount();
        for (const auto &row : table.rows)
            FUZZ_CHECK(row.size() <= columns, QString::number(columns));
    } catch (const TravikError &error) {
        FUZZ_CHECK(!QString::fromUtf8(error.what()).trimmed().isEmpty(), QString());
    }
    return 0;
}
