/*
 * Feeds bytes built in memory to the Excel and CSV readers and checks the table, the decoded text
 * or the error that comes back. For Excel, workbookOf() wraps a piece of sheet XML in the parts a
 * workbook needs and zipOf() packs them, with checksums from crc32Of(), so no sample files are
 * needed. Most tests take their input and expected result from a data table. Serial dates go one
 * step further, through ImportFields::parseDate, because the reader leaves them as numbers.
 */
#include <QTest>

#include <array>

#include "import/csv_table_reader.h"
#include "import/import_fields.h"
#include "import/xlsx_sheet_reader.h"
#include "utils/database_error.h"

// Lets the enum travel in a QVariant as a test data column. The macro has to stand at global
// scope, outside the namespace below.
Q_DECLARE_METATYPE(ImportCell::Kind)

namespace {

// The CRC-32 that zip headers carry: start with all bits set, fold in one byte at a time, invert
// at the end. Empty data gives 0, since the start value is inverted straight back.
quint32 crc32Of(const QByteArray &data)
{
    // Built once, on the first call. Each entry holds the effect of eight single-bit steps on one
    // byte value, which spares the inner loop for each data byte.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Appends the lowest byte first, as zip fields require: 20 in 2 bytes becomes 14 00 in hex. At
// most 4 bytes may be asked for, because shifting a 32-bit value by 32 or more is undefined.
void le(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A zip of stored (uncompressed) entries, enough for the reader.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>> &entries)
{
    QByteArray out;
    // Collected alongside the entries and appended after them, since each of its records repeats
    // an entry's header and adds where that entry starts.
    QByteArray directory;
    for (const auto &[name, data] : entries) {
        const QByteArray file = name.toUtf8();
        // Must be taken before the header is written. The first entry is at 0; the next starts
        // after 30 header bytes plus the first one's name and data.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32Of(data);
        le(out, 0x04034b50, 4);
        le(out, 20, 2);
        le(out, 0, 2);
        le(out, 0, 2); // stored
        le(out, 0, 4); // time, date
        le(out, crc, 4);
        // Compressed and plain size are the same number because the data is stored as it is.
        le(out, quint32(data.size()), 4);
        le(out, quint32(data.size()), 4);
        le(out, quint32(file.size()), 2);
        le(out, 0, 2);
        out += file + data;
        // The directory record for the same entry: checksum, sizes and name length have to agree
        // with the local header above.
        le(directory, 0x02014b50, 4);
        le(directory, 20, 2);
        le(directory, 20, 2);
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0, 4);
        le(directory, crc, 4);
        le(directory, quint32(data.size()), 4);
        le(directory, quint32(data.size()), 4);
        le(directory, quint32(file.size()), 2);
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0, 4);
        // Leads a reader from the directory back to the local header.
        le(directory, offset, 4);
        directory += file;
    }
    // The end record needs the directory's position, so it is noted before the directory is
    // appended.
    const quint32 start = quint32(out.size());
    out += directory;
    le(out, 0x06054b50, 4);
    // Two 2-byte disk numbers written as one 4-byte zero.
    le(out, 0, 4);
    le(out, quint32(entries.size()), 2);
    le(out, quint32(entries.size()), 2);
    le(out, quint32(directory.size()), 4);
    le(out, start, 4);
    le(out, 0, 2);
    return out;
}

// sheetData takes the row elements, shared the si items of the shared string table, and afterData
// whatever follows the sheetData element, such as merged ranges.
QByteArray workbookOf(const QByteArray &sheetData, const QByteArray &shared = {}, const QByteArray &afterData = {},
                      bool date1904 = false)
{
    const QByteArray workbook =
        QByteArray("<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                   "main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">") +
        (date1904 ? "<workbookPr date1904=\"1\"/>" : "") +
        "<sheets><sheet name=\"Register\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>";
    // The sheet is reached from the workbook through rId7 to worksheets/register.xml, relative to
    // xl/. Neither name is the usual first one, so a reader that assumed sheet1.xml would find
    // nothing.
    const QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                            "2006/relationships\"><Relationship Id=\"rId7\" Type=\"x\" "
                            "Target=\"worksheets/register.xml\"/></Relationships>";
    const QByteArray sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                             "spreadsheetml/2006/main\"><sheetData>" +
                             sheetData + "</sheetData>" + afterData + "</worksheet>";
    QList<std::pair<QString, QByteArray>> entries = {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                                     {QStringLiteral("xl/workbook.xml"), workbook},
                                                     {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                                                     {QStringLiteral("xl/worksheets/register.xml"), sheet}};
    // Left out when unused, so the tests without shared strings also show that a workbook may lack
    // this part.
    if (!shared.isEmpty())
        entries.append({QStringLiteral("xl/sharedStrings.xml"), "<sst>" + shared + "</sst>"});
    return zipOf(entries);
}

// Turns the outcome into text. If nothing is thrown, the marker matches none of the expected
// messages and the calling test fails.
QString errorOf(const QByteArray &bytes)
{
    try {
        XlsxSheetReader::read(bytes);
    } catch (const TravikError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Keeps no members and has no init(): each test builds its own bytes, so the order of the tests
// does not matter.
class TestImportReaders final : public QObject
{
    Q_OBJECT

private slots:
    void xlsxCellTypes_data();
    void xlsxCellTypes();
    void xlsxPlacesCellsByReference();
    void xlsxFillsMergedRanges();
    void xlsxReadsALargeRegister();
    void xlsxRefusesWhatIsNoWorkbook_data();
    void xlsxRefusesWhatIsNoWorkbook();
    void xlsxSerialsBecomeDates_data();
    void xlsxSerialsBecomeDates();

    void csvDelimitersAndQuotes_data();
    void csvDelimitersAndQuotes();
    void csvEncodings_data();
    void csvEncodings();
};

void TestImportReaders::xlsxCellTypes_data()
{
    // A complete c element, which the test places as the sheet's single cell.
    QTest::addColumn<QByteArray>("cellXml");
    QTest::addColumn<ImportCell::Kind>("kind");
    QTest::addColumn<QString>("text");
    using K = ImportCell::Kind;
    // The index counts from 0, so 1 means the second item. Being off by one would give "Header" or
    // "Ali Raza".
    QTest::newRow("shared string") << QByteArray("<c r=\"A1\" t=\"s\"><v>1</v></c>") << K::Text << "Bilal";
    // The two runs are joined as "Ali " + "Raza", with the space kept; the phonetic hint "ari" is
    // not part of the text.
    QTest::newRow("shared rich text, phonetic left out")
        << QByteArray("<c r=\"A1\" t=\"s\"><v>2</v></c>") << K::Text << "Ali Raza";
    QTest::newRow("inline string") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t>Sana</t></is></c>") << K::Text
                                   << "Sana";
    // Larger than a signed 32-bit integer holds, and default six-digit formatting would give
    // 3.00123e+09, which is useless as a phone number.
    QTest::newRow("integer keeps all digits")
        << QByteArray("<c r=\"A1\"><v>3001234567</v></c>") << K::Number << "3001234567";
    QTest::newRow("decimal") << QByteArray("<c r=\"A1\" t=\"n\"><v>2500.5</v></c>") << K::Number << "2500.5";
    QTest::newRow("boolean") << QByteArray("<c r=\"A1\" t=\"b\"><v>1</v></c>") << K::Boolean << "TRUE";
    // The result saved beside the formula is used; nothing is calculated. The formula is also not
    // mistaken for the value.
    QTest::newRow("formula number gives its cached value")
        << QByteArray("<c r=\"A1\"><f>B1*2</f><v>5000</v></c>") << K::Number << "5000";
    QTest::newRow("formula text gives its cached value")
        << QByteArray("<c r=\"A1\" t=\"str\"><f>UPPER(B1)</f><v>ALI</v></c>") << K::Text << "ALI";
    // With no saved result the cell counts as empty, not as 0.
    QTest::newRow("formula without a cached value is empty")
        << QByteArray("<c r=\"A1\"><f>B1*2</f></c>") << K::Empty << "";
    QTest::newRow("styled empty cell") << QByteArray("<c r=\"A1\" s=\"3\"/>") << K::Empty << "";
    // Arrives as text rather than a number, with the midnight time cut off.
    QTest::newRow("ISO date cell") << QByteArray("<c r=\"A1\" t=\"d\"><v>2025-01-15T00:00:00</v></c>") << K::Text
                                   << "2025-01-15";
}

void TestImportReaders::xlsxCellTypes()
{
    QFETCH(QByteArray, cellXml);
    QFETCH(ImportCell::Kind, kind);
    QFETCH(QString, text);
    const QByteArray shared = "<si><t>Header</t></si><si><t>Bilal</t></si>"
                              "<si><r><t>Ali </t></r><r><t>Raza</t></r><rPh><t>ari</t></rPh></si>";
    const ImportTable table = XlsxSheetReader::read(workbookOf("<row r=\"1\">" + cellXml + "</row>", shared));
    const ImportCell cell = table.cell(0, 0);
    QCOMPARE(cell.kind, kind);
    QCOMPARE(cell.text, text);
}

void TestImportReaders::xlsxPlacesCellsByReference()
{
    // Empty cells are left out of the file: C2 must land in the third column
    // of the second row, and the gap row 3 stays empty.
    const ImportTable table = XlsxSheetReader::read(
        workbookOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c>"
                   "<c r=\"D1\" t=\"inlineStr\"><is><t>Phone</t></is></c></row>"
                   "<row r=\"2\"><c r=\"C2\"><v>7</v></c></row>"
                   "<row r=\"4\"><c t=\"inlineStr\"><is><t>no ref</t></is></c><c><v>9</v></c></row>"));
    // Only rows 1, 2 and 4 are in the file; the gap still takes its place, so row indexes match
    // the sheet's row numbers less one.
    QCOMPARE(table.rows.size(), 4);
    QCOMPARE(table.cell(0, 3).text, QStringLiteral("Phone"));
    QVERIFY(table.cell(1, 0).isEmpty());
    QCOMPARE(table.cell(1, 2).text, QStringLiteral("7"));
    QVERIFY(table.rows.at(2).isEmpty());
    // Cells without a reference go side by side from the first column.
    QCOMPARE(table.cell(3, 0).text, QStringLiteral("no ref"));
    QCOMPARE(table.cell(3, 1).text, QStringLiteral("9"));
    // The widest row decides: D1 makes it 4, although the last row has two cells.
    QCOMPARE(table.columnCount(), 4);
}

// A merged range stores its value in the first cell alone. The reader copies it down, so each
// member's row carries it, even row 3, which has no cells of its own.
void TestImportReaders::xlsxFillsMergedRanges()
{
    const ImportTable table =
        XlsxSheetReader::read(workbookOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Gold</t></is></c></row>"
                                         "<row r=\"2\"><c r=\"B2\"><v>1</v></c></row><row r=\"3\"/>",
                                         {}, "<mergeCells count=\"1\"><mergeCell ref=\"A1:A3\"/></mergeCells>"));
    QCOMPARE(table.cell(1, 0).text, QStringLiteral("Gold"));
    QCOMPARE(table.cell(2, 0).text, QStringLiteral("Gold"));
    // B2 lies beside the range and keeps its own value.
    QCOMPARE(table.cell(1, 1).text, QStringLiteral("1"));
}

void TestImportReaders::xlsxReadsALargeRegister()
{
    // A whole city's register: every row arrives, in order, none cut short.
    constexpr int kRows = 100000;
    QByteArray rows;
    // An estimate that saves most of the copying while the text grows; the array still expands if
    // rows are longer.
    rows.reserve(kRows * 96);
    for (int row = 1; row <= kRows; ++row) {
        const QByteArray n = QByteArray::number(row);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Member " + n + "</t></is></c><c r=\"B" +
                n + "\"><v>" + QByteArray::number(3000000000LL + row) + "</v></c></row>";
    }
    const ImportTable table = XlsxSheetReader::read(workbookOf(rows));
    QCOMPARE(table.rows.size(), kRows);
    QCOMPARE(table.cell(0, 0).text, QStringLiteral("Member 1"));
    QCOMPARE(table.cell(kRows - 1, 0).text, QStringLiteral("Member 100000"));
    // 3,000,000,000 + 100,000 with no digit lost, at index 99,999 because indexes start at 0.
    QCOMPARE(table.cell(kRows - 1, 1).text, QStringLiteral("3000100000"));
    QCOMPARE(table.columnCount(), 2);
}

void TestImportReaders::xlsxRefusesWhatIsNoWorkbook_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("not a zip") << QByteArray("Name,Phone\r\nAli,0300\r\n") << "damaged or not a zip";
    // Cutting 30 bytes takes away the 22-byte end record and the last 8 bytes of the directory, so
    // the list of entries cannot be located.
    QByteArray truncated = workbookOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    truncated.chop(30);
    QTest::newRow("truncated zip") << truncated << "damaged or not a zip";
    // The archive itself is sound here; what it lacks is the workbook part, so the message differs
    // from the damaged ones.
    QTest::newRow("a zip that is no workbook")
        << zipOf({{QStringLiteral("readme.txt"), "hello"}}) << "not an Excel workbook";
    // The c element is not closed before the row ends, so the XML is not well formed.
    QTest::newRow("broken sheet xml") << workbookOf("<row r=\"1\"><c r=\"A1\"><v>1</v></row>") << "not readable";
    // Asks for index 5 where the shared table has one item.
    QTest::newRow("shared string out of range")
        << workbookOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<si><t>x</t></si>")
        << "names a text that is not there";
    // Row digit before column letter, the reverse of a valid reference such as A1.
    QTest::newRow("bad reference") << workbookOf("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>") << "reference";
}

// Compares a part of the message and prints the whole of it on failure.
void TestImportReaders::xlsxRefusesWhatIsNoWorkbook()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString message = errorOf(bytes);
    QVERIFY2(message.contains(error), qPrintable(message));
}

// An invalid QDate() stands for "no date expected".
void TestImportReaders::xlsxSerialsBecomeDates_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QDate>("date");
    QTest::newRow("1") << 1.0 << false << QDate(1900, 1, 1);
    QTest::newRow("59 is 28 Feb 1900") << 59.0 << false << QDate(1900, 2, 28);
    // Excel's calendar has a 29 February 1900 that did not exist. Serial 60 therefore has no date,
    // and from 61 on the count from the start of 1900 is one day too high.
    QTest::newRow("60 never was") << 60.0 << false << QDate();
    QTest::newRow("61 is 1 March 1900") << 61.0 << false << QDate(1900, 3, 1);
    QTest::newRow("45658 is 2025-01-01") << 45658.0 << false << QDate(2025, 1, 1);
    // The fraction is the time of day, .75 being 18:00; it must not round up to the next day.
    QTest::newRow("time of day dropped") << 45658.75 << false << QDate(2025, 1, 1);
    // The 1904 count starts 1,462 days later: 45,658 - 1,462 = 44,196 for the same date.
    QTest::newRow("1904 system") << 44196.0 << true << QDate(2025, 1, 1);
    QTest::newRow("zero") << 0.0 << false << QDate();
    QTest::newRow("negative") << -5.0 << false << QDate();
}

void TestImportReaders::xlsxSerialsBecomeDates()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QDate, date);
    // 17 digits carry the double over exactly; the default six would write 45658.75 as 45658.8.
    const ImportTable table = XlsxSheetReader::read(workbookOf(
        "<row r=\"1\"><c r=\"A1\"><v>" + QByteArray::number(serial, 'g', 17) + "</v></c></row>", {}, {}, date1904));
    // The flag comes from the workbook part, not the sheet, and has to reach the table because
    // parseDate needs it to choose the day count.
    QCOMPARE(table.date1904, date1904);
    // A refused serial gives no value, which value_or turns into the invalid date the data table
    // expects.
    QCOMPARE(ImportFields::parseDate(table.cell(0, 0), table.date1904).value_or(QDate()), date);
}

void TestImportReaders::csvDelimitersAndQuotes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("comma, CRLF") << QByteArray("Name,Phone\r\nAli,0300\r\n")
                                 << QList<QStringList>{{"Name", "Phone"}, {"Ali", "0300"}};
    // The comma in 2500,50 is a decimal comma and must stay within its field.
    QTest::newRow("semicolon, as European Excel writes")
        << QByteArray("Name;Fee\nAli;2500,50\n") << QList<QStringList>{{"Name", "Fee"}, {"Ali", "2500,50"}};
    QTest::newRow("tab") << QByteArray("Name\tNotes\nAli\tsays hi, often\n")
                         << QList<QStringList>{{"Name", "Notes"}, {"Ali", "says hi, often"}};
    // Inside quotes, the comma and the line break are data, and two quotes stand for one. The CRLF
    // is kept as written.
    QTest::newRow("quoted delimiter, doubled quote, line break")
        << QByteArray("Name,Notes\r\n\"Raza, Ali\",\"he said \"\"hi\"\"\r\nnext line\"\r\n")
        << QList<QStringList>{{"Name", "Notes"}, {"Raza, Ali", "he said \"hi\"\r\nnext line"}};
    QTest::newRow("no line end after the last row, blank lines dropped")
        << QByteArray("Name\n\n\nAli") << QList<QStringList>{{"Name"}, {"Ali"}};
    // A lone CR ends a row here. The row ",," is not blank: it has three empty fields and is kept.
    QTest::newRow("empty fields kept") << QByteArray("a,,c\r,,\r") << QList<QStringList>{{"a", "", "c"}, {"", "", ""}};
    // Counting inside the quotes would find two semicolons against one comma and split at the
    // wrong character.
    QTest::newRow("delimiter inside quotes in the header does not count")
        << QByteArray("\"a;b;c\",d\n1,2\n") << QList<QStringList>{{"a;b;c", "d"}, {"1", "2"}};
}

// Compares the texts alone, whatever kind the cells were given.
void TestImportReaders::csvDelimitersAndQuotes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, rows);
    const ImportTable table = CsvTableReader::read(bytes);
    QList<QStringList> texts;
    for (const QList<ImportCell> &row : table.rows) {
        QStringList cells;
        for (const ImportCell &cell : row)
            cells.append(cell.text);
        texts.append(cells);
    }
    QCOMPARE(texts, rows);
}

void TestImportReaders::csvEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("Zoë,علی") << QStringLiteral("Zoë,علی");
    // The three mark bytes are removed. A hex escape takes in any hex digits that follow it, so
    // the text after \xBF has to begin with another character, as N does.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFName") << QStringLiteral("Name");
    // Bytes 80, 93 and 94 are the euro sign and curly quotes in Windows-1252 but control
    // characters in Latin-1, so this row tells the two apart.
    QTest::newRow("Windows-1252") << QByteArray("Zo\xEB \x80 \x93hi\x94") << QStringLiteral("Zoë € “hi”");
    // C3 A9 alone would be a valid é, but the later EF is not followed by the bytes UTF-8 needs.
    // The whole text is then read as Windows-1252, which turns C3 A9 into Ã©, rather than mixing
    // two encodings.
    QTest::newRow("broken UTF-8 falls back whole")
        << QByteArray("caf\xC3\xA9 na\xEFve") << QStringLiteral("cafÃ© naïve");
}

// Calls decode() directly, so no splitting takes place and the comma in the first row stays in the
// text.
void TestImportReaders::csvEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(CsvTableReader::decode(bytes), text);
}

QTEST_GUILESS_MAIN(TestImportReaders)
#include "tst_import_readers.moc"
