/*
 * Writes workbooks and reads them back with XlsxReader, so the checks are on what the finished
 * file holds and not on calls made to the writer. Some tests seed a small gym and go through
 * ExportJob; the others drive XlsxWriter by hand to reach its limits. The writer is used in a
 * fixed order: begin() with the columns, one addCell() for each column, endRow(), and at last
 * close(), without which no file appears. Where a workbook is read back, the writer's block ends
 * first.
 */
#include "export/xlsx_writer.h"

#include <memory>

#include <QDir>
#include <QTest>

#include "export/export_job.h"
#include "support/export_test_data.h"
#include "support/test_env.h"
#include "support/xlsx_reader.h"

using namespace ExportTestData;

// Lets an ExportKind be stored in the test data tables and fetched from them.
Q_DECLARE_METATYPE(ExportKind)

namespace {

// Cell types as they stand in the sheet XML: n for a number, inlineStr for text kept in the cell
// itself.
const QString kNumber = QStringLiteral("n");
const QString kString = QStringLiteral("inlineStr");
// Not a type found in a workbook. It marks table rows that expect no cell at all.
const QString kAbsent = QStringLiteral("absent");
const QString kHyperlink = QStringLiteral("=HYPERLINK(\"http://example.com\",\"Click\")");
const QString kUrduName = QStringLiteral("سارہ خان 💪");
// The quoted part is printed as it is, then come thousands separators and no decimals, so 2500
// shows as Rs. 2,500.
const QString kMoneyFormat = QStringLiteral("\"Rs. \"#,##0");

// Two members, two payments and two visits, so each kind of export has a header and two data rows.
// Ali is in row 2 of the members sheet and Sara in row 3. Fees and visits are listed newest first,
// which puts the February payment and the visit of 5 March in row 2.
void addGym()
{
    const qint64 ali = addMember(7, QStringLiteral("Ali Raza"),
                                 {{QStringLiteral("cnic"), QStringLiteral("35202-1234567-1")},
                                  {QStringLiteral("joining_fee"), 1000.0},
                                  {QStringLiteral("notes"), kHyperlink}});
    // The fee and the join date are deliberately unreadable as a number and as an ISO date, to see
    // that such values survive as text.
    const qint64 sara = addMember(12, kUrduName,
                                  {{QStringLiteral("phone"), QStringLiteral("+92 300 1234567")},
                                   {QStringLiteral("monthly_fee"), QStringLiteral("n/a")},
                                   {QStringLiteral("join_date"), QStringLiteral("10/01/2025")}});
    addPayment(ali, QStringLiteral("2025-01-10"), QStringLiteral("joining"), 1000.0, 0, {});
    addPayment(ali, QStringLiteral("2025-02-10"), QStringLiteral("monthly"), 2500.0, 1, QStringLiteral("@SUM(A1)"));
    addVisit(ali, QStringLiteral("2025-03-05"), QStringLiteral("07:30"), QStringLiteral("09:00"));
    addVisit(sara, QStringLiteral("2025-03-04"), QStringLiteral("18:00"), {});
}

} // namespace

class TestXlsxWriter final : public QObject
{
    Q_OBJECT

private slots:
    // A new environment for each test and each data row, so addGym() can add the same roll numbers
    // every time.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void cellsKeepTheirTypes_data();
    void cellsKeepTheirTypes();
    void everySheetLooksTheSame_data();
    void everySheetLooksTheSame();
    void fullSheetsGoOnInTheNext_data();
    void fullSheetsGoOnInTheNext();
    void overlongTextIsCutToWhatACellHolds();
    void shortenedTextsAreCounted_data();
    void shortenedTextsAreCounted();
    void charactersACellCannotHoldBecomeReplacements_data();
    void charactersACellCannotHoldBecomeReplacements();
    void withoutCloseNothingIsWritten();

private:
    // Seeds the gym, runs one export and returns its only sheet. QVERIFY cannot be used in a
    // function that returns a value, so a failure is logged and an empty sheet returned; callers
    // have to notice that themselves.
    XlsxReader::Sheet exported(ExportKind kind)
    {
        addGym();
        ExportJob job;
        QString error;
        const QString path = runJob(job, kind, ExportFormat::Xlsx, &error);
        if (path.isEmpty())
            qWarning("export failed: %s", qPrintable(error));
        const XlsxReader workbook(path);
        // The seeded rows fit one sheet, so a second one counts as a failure as well.
        if (!workbook.isValid() || workbook.sheets().size() != 1) {
            qWarning("unreadable workbook %s: %s", qPrintable(path), qPrintable(workbook.error()));
            return {};
        }
        return workbook.sheets().first();
    }
    QString tempPath(const QString &name) const { return QDir(m_env->tempFolder()).filePath(name); }

    std::unique_ptr<TestEnv> m_env;
};

// Each row names one cell and what it must be. Codes such as roll labels and phones carry the text
// format @, free text has General, and values that cannot be read as an amount or a date fall back
// to General text.
void TestXlsxWriter::cellsKeepTheirTypes_data()
{
    QTest::addColumn<ExportKind>("kind");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("numberFormat");

    const auto members = ExportKind::Members;
    const auto fees = ExportKind::Fees;
    const auto attendance = ExportKind::Attendance;
    const QString text = QStringLiteral("@");
    const QString general = QStringLiteral("General");
    const QString date = QStringLiteral("dd mmm yyyy");
    QTest::newRow("roll label is text") << members << "A2" << kString << "#0007" << text;
    QTest::newRow("phone keeps its leading zero") << members << "C2" << kString << "03001234567" << text;
    QTest::newRow("international phone stays text") << members << "C3" << kString << "+92 300 1234567" << text;
    QTest::newRow("CNIC is text") << members << "D2" << kString << "35202-1234567-1" << text;
    // A missing value leaves the cell out of the sheet altogether, rather than writing an empty
    // one.
    QTest::newRow("no CNIC, no cell") << members << "D3" << kAbsent << ""
                                      << "";
    QTest::newRow("Urdu and emoji intact") << members << "B3" << kString << kUrduName << general;
    QTest::newRow("joining fee is money") << members << "F2" << kNumber << "1000" << kMoneyFormat;
    // Ali is seeded without a monthly fee, so 2500 is the default of the shared test data.
    QTest::newRow("monthly fee is money") << members << "G2" << kNumber << "2500" << kMoneyFormat;
    QTest::newRow("unreadable amount kept as text") << members << "G3" << kString << "n/a" << general;
    // Dates are stored as spreadsheet day numbers: 2025-01-10 is 45667, and 31 days later,
    // 2025-02-10, is 45698.
    QTest::newRow("join date is a date") << members << "H2" << kNumber << "45667" << date;
    QTest::newRow("unreadable date kept as text") << members << "H3" << kString << "10/01/2025" << general;
    // The text is expected exactly as stored, without the apostrophe that the CSV export puts in
    // front. A string cell is not evaluated, so it needs no mark.
    QTest::newRow("formula text stays text") << members << "K2" << kString << kHyperlink << general;
    // The time is the fraction of the day: 09:15 is 9.25 / 24 = 0.385416..., added to day 45667.
    QTest::newRow("registered on is date and time") << members << "L2" << kNumber << "45667.385416666667"
                                                    << "dd mmm yyyy hh:mm";
    QTest::newRow("payment date") << fees << "D2" << kNumber << "45698" << date;
    QTest::newRow("payment type") << fees << "E3" << kString << "Joining Fee" << general;
    QTest::newRow("amount") << fees << "F2" << kNumber << "2500" << kMoneyFormat;
    QTest::newRow("months paid is a count") << fees << "H2" << kNumber << "1" << general;
    QTest::newRow("notes starting with @ stay text") << fees << "I2" << kString << "@SUM(A1)" << general;
    QTest::newRow("visit date") << attendance << "E2" << kNumber << "45721" << date;
    // A time alone has no day part: 07:30 is 7.5 / 24 = 0.3125, and 09:00 is 9 / 24 = 0.375.
    QTest::newRow("check-in is a time") << attendance << "F2" << kNumber << "0.3125"
                                        << "hh:mm";
    QTest::newRow("check-out is a time") << attendance << "G2" << kNumber << "0.375"
                                         << "hh:mm";
    QTest::newRow("no check-out, no cell") << attendance << "G3" << kAbsent << ""
                                           << "";
}

void TestXlsxWriter::cellsKeepTheirTypes()
{
    QFETCH(ExportKind, kind);
    QFETCH(QString, ref);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, numberFormat);

    const XlsxReader::Sheet sheet = exported(kind);
    // An export that failed gives an empty sheet, in which the rows expecting an absent cell would
    // otherwise pass.
    QVERIFY(!sheet.cells.isEmpty());
    if (type == kAbsent) {
        QVERIFY2(!sheet.cells.contains(ref), qPrintable(sheet.cells.value(ref).text));
        return;
    }
    QVERIFY2(sheet.cells.contains(ref), qPrintable(ref));
    const XlsxReader::Cell cell = sheet.cells.value(ref);
    QCOMPARE(cell.type, type);
    // Holds for text beginning with = or @ too: it has to be a string and not a formula.
    QVERIFY(!cell.formula);
    // Numbers are compared by value, since a day fraction may be written with more or fewer
    // digits. One second is about 0.0000116 of a day, far above the tolerance.
    if (type == kNumber)
        QVERIFY2(qAbs(cell.text.toDouble() - text.toDouble()) < 1e-9, qPrintable(cell.text));
    else
        QCOMPARE(cell.text, text);
    QCOMPARE(cell.numberFormat, numberFormat);
}

// The order of the headers fixes the column letters used in the cell table above, for example K
// for Notes and L for Registered On among the members.
void TestXlsxWriter::everySheetLooksTheSame_data()
{
    QTest::addColumn<ExportKind>("kind");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("members") << ExportKind::Members << "Members"
                             << QStringList{"Roll No",     "Full Name",   "Phone",       "CNIC",
                                            "Plan",        "Joining Fee", "Monthly Fee", "Join Date",
                                            "Expiry Date", "Status",      "Notes",       "Registered On"};
    QTest::newRow("fees") << ExportKind::Fees << "Fees"
                          << QStringList{"Roll No",      "Member Name", "Phone",       "Date", "Type",
                                         "Amount (PKR)", "Method",      "Months Paid", "Notes"};
    QTest::newRow("attendance") << ExportKind::Attendance << "Attendance"
                                << QStringList{"Roll No", "Member Name", "Phone",    "Plan",
                                               "Date",    "Check In",    "Check Out"};
}

// The header bold and frozen, every column given a width that fits its
// longest text, and no formula anywhere.
void TestXlsxWriter::everySheetLooksTheSame()
{
    QFETCH(ExportKind, kind);
    QFETCH(QString, sheetName);
    QFETCH(QStringList, headers);

    const XlsxReader::Sheet sheet = exported(kind);
    QCOMPARE(sheet.name, sheetName);
    QCOMPARE(sheet.frozenRows, 1);
    // The header and the two rows that addGym() gives each kind of export.
    QCOMPARE(sheet.rowCount, 3);
    for (int column = 0; column < headers.size(); ++column) {
        // Gives A1, B1 and so on. One letter is enough, as the longest list has 12 columns and
        // ends at L.
        const QString ref = QChar(u'A' + column) + QStringLiteral("1");
        QCOMPARE(sheet.cells.value(ref).text, headers.at(column));
        QVERIFY(sheet.cells.value(ref).bold);
        // Widths are numbered from 1 while the header list starts at 0. A column without a width
        // reads as 0 and fails here.
        QVERIFY2(sheet.widths.value(column + 1) >= headers.at(column).size(), qPrintable(ref));
    }
    // The cell just right of the last header must be missing, M1 for the members, so an extra
    // column does not go unnoticed.
    QVERIFY(!sheet.cells.contains(QChar(char16_t(u'A' + headers.size())) + QStringLiteral("1")));
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        QVERIFY2(!it->formula, qPrintable(it.key()));
        QVERIFY2(it->type == kNumber || it->type == kString, qPrintable(it.key()));
        // The widest text fits its column.
        if (it->type == kString && !it->bold) {
            // Turns the letter back into a column number, K2 giving 11. This works as long as a
            // reference has a single letter.
            const int column = it.key().at(0).unicode() - u'A' + 1;
            // The longest note is the HYPERLINK text with 40 characters, so column K has to be at
            // least 40 wide.
            QVERIFY2(sheet.widths.value(column) >= it->text.size(), qPrintable(it.key()));
        }
    }
}

// With three rows to a sheet, one of them the header, each sheet takes two data rows: 4 rows fill
// two sheets without an empty third, and 5 need a third for the last row.
void TestXlsxWriter::fullSheetsGoOnInTheNext_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("sheets");
    QTest::newRow("fits one sheet") << 2 << QStringList{"Attendance"};
    QTest::newRow("fills it exactly") << 4 << QStringList{"Attendance", "Attendance (2)"};
    QTest::newRow("one more") << 5 << QStringList{"Attendance", "Attendance (2)", "Attendance (3)"};
}

void TestXlsxWriter::fullSheetsGoOnInTheNext()
{
    QFETCH(int, rows);
    QFETCH(QStringList, sheets);

    const QString path = tempPath(QStringLiteral("split.xlsx"));
    {
        XlsxWriter::Options options;
        options.sheetName = QStringLiteral("Attendance");
        options.workFolder = m_env->tempFolder();
        options.sheetRows = 3; // the header and two rows
        XlsxWriter writer(path, options);
        // The header is given once, yet each sheet is expected to begin with it.
        writer.begin({{QStringLiteral("Roll No"), ColumnType::Code}, {QStringLiteral("Visits"), ColumnType::Integer}});
        for (int row = 1; row <= rows; ++row) {
            writer.addCell(QStringLiteral("#%1").arg(row, 4, 10, QLatin1Char('0')));
            writer.addCell(row);
            writer.endRow();
        }
        writer.close();
    }
    const XlsxReader workbook(path);
    QVERIFY2(workbook.isValid(), qPrintable(workbook.error()));
    QStringList names;
    // Counts on across the sheets and is not reset for each one.
    int row = 0;
    for (const XlsxReader::Sheet &sheet : workbook.sheets()) {
        names.append(sheet.name);
        QCOMPARE(sheet.cells.value(QStringLiteral("A1")).text, QStringLiteral("Roll No"));
        QCOMPARE(sheet.frozenRows, 1);
        // Every data cell must hold the next number. With 5 rows the sheets hold 1 and 2, then 3
        // and 4, then 5, so a row lost or repeated at a sheet change shows up.
        for (int line = 2; line <= sheet.rowCount; ++line)
            QCOMPARE(sheet.cells.value(QStringLiteral("B%1").arg(line)).text.toInt(), ++row);
    }
    QCOMPARE(names, sheets);
    // Catches rows missing at the end, which the running comparison alone would not see.
    QCOMPARE(row, rows);
}

void TestXlsxWriter::overlongTextIsCutToWhatACellHolds()
{
    const QString path = tempPath(QStringLiteral("long.xlsx"));
    // A surrogate pair straddles the limit: it goes whole.
    const QString note = QString(XlsxWriter::kMaxTextLength - 1, u'x') + QStringLiteral("💪 and more");
    {
        XlsxWriter::Options options;
        options.sheetName = QStringLiteral("Members");
        XlsxWriter writer(path, options);
        writer.begin({{QStringLiteral("Notes"), ColumnType::Text}});
        writer.addCell(note);
        writer.endRow();
        writer.close();
        QCOMPARE(writer.shortenedTexts(), 1);
    }
    const XlsxReader workbook(path);
    QVERIFY2(workbook.isValid(), qPrintable(workbook.error()));
    QCOMPARE(workbook.sheets().first().cells.value(QStringLiteral("A2")).text,
             note.first(XlsxWriter::kMaxTextLength - 1));
}

// One length for each of the two columns of the test, and the number of cuts expected. The counts
// are wrapped in qint64 because Qt Test wants the value to have the type of its column.
void TestXlsxWriter::shortenedTextsAreCounted_data()
{
    QTest::addColumn<QList<qsizetype>>("lengths");
    QTest::addColumn<qint64>("shortened");

    constexpr qsizetype most = XlsxWriter::kMaxTextLength;
    QTest::newRow("short") << QList<qsizetype>{10, 0} << qint64(0);
    // The limit itself still fits and is not counted as a cut.
    QTest::newRow("exactly what a cell holds") << QList<qsizetype>{most, most} << qint64(0);
    QTest::newRow("one character over") << QList<qsizetype>{most + 1, 5} << qint64(1);
    // Cells are counted and not lost characters, so the text of 100000 adds one like the text that
    // is one over.
    QTest::newRow("two cells over") << QList<qsizetype>{most + 1, 100000} << qint64(2);
}

// Every cut is told: the export says how many texts were shortened.
void TestXlsxWriter::shortenedTextsAreCounted()
{
    QFETCH(QList<qsizetype>, lengths);
    QFETCH(qint64, shortened);

    XlsxWriter::Options options;
    options.sheetName = QStringLiteral("Members");
    XlsxWriter writer(tempPath(QStringLiteral("count.xlsx")), options);
    writer.begin({{QStringLiteral("Name"), ColumnType::Text}, {QStringLiteral("Notes"), ColumnType::Text}});
    for (const qsizetype length : lengths)
        writer.addCell(QString(length, u'n'));
    writer.endRow();
    writer.close();
    QCOMPARE(writer.shortenedTexts(), shortened);
}

void TestXlsxWriter::charactersACellCannotHoldBecomeReplacements_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    const QChar nul(u'\0');
    const QChar bad(QChar::ReplacementCharacter);
    QTest::newRow("NUL in a note") << QStringLiteral("Ali") + nul + QStringLiteral("Khan")
                                   << QStringLiteral("Ali") + bad + QStringLiteral("Khan");
    QTest::newRow("NUL first") << nul + QStringLiteral("x") << bad + QStringLiteral("x");
    // An "a" goes before each control, so a character that is dropped, or text cut off after it,
    // changes the result. The picks lie around the three controls XML allows: 08 is just below
    // tab, 0B just above line feed, and 1F is the last one before the space.
    QString controls;
    QString replaced;
    for (const char16_t c : {u'\x01', u'\x08', u'\x0B', u'\x0C', u'\x1B', u'\x1F'}) {
        controls += QStringLiteral("a") + QChar(c);
        replaced += QStringLiteral("a") + bad;
    }
    QTest::newRow("other C0 controls") << controls << replaced;
    // By the rules of XML a raw carriage return is read back as a line feed, so this row tells
    // whether the return got through as itself.
    QTest::newRow("tab, line feed and return kept") << QStringLiteral("a\tb\nc\r\nd") << QStringLiteral("a\tb\nc\r\nd");
    QTest::newRow("DEL and C1 are allowed") << QStringLiteral("a\x7F\u0085b") << QStringLiteral("a\x7F\u0085b");
    // U+FFFE and U+FFFF are not XML characters. Each gets a replacement of its own; a run is not
    // merged into one.
    QTest::newRow("noncharacters") << QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("b")
                                   << QStringLiteral("a") + bad + bad + QStringLiteral("b");
    // A half pair in the middle and one at the end, since the second has no following character to
    // look at.
    QTest::newRow("lone surrogates") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00)
                                     << QStringLiteral("a") + bad + QStringLiteral("b") + bad;
    // The NUL stands right between two valid pairs, which must be neither split nor replaced.
    QTest::newRow("a pair stays") << QStringLiteral("💪\0💪") << QStringLiteral("💪") + bad + QStringLiteral("💪");
    // A spreadsheet would read these as escapes ("A", a line feed).
    QTest::newRow("escape-like text kept") << QStringLiteral("_x0041_ _x000a_ _X0041_ _x41_ __x0041__")
                                           << QStringLiteral("_x0041_ _x000a_ _X0041_ _x41_ __x0041__");
    QTest::newRow("escape-like text after a control")
        << QStringLiteral("a\x01_x0041_") << QStringLiteral("a") + bad + QStringLiteral("_x0041_");
    QTest::newRow("only controls") << QStringLiteral("\x01\x02") << QString(2, bad);
}

// The text after such a character stays in the cell, and the sheet stays
// XML that a spreadsheet opens.
void TestXlsxWriter::charactersACellCannotHoldBecomeReplacements()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    const QString path = tempPath(QStringLiteral("controls.xlsx"));
    {
        XlsxWriter::Options options;
        options.sheetName = QStringLiteral("Members");
        options.workFolder = m_env->tempFolder();
        XlsxWriter writer(path, options);
        writer.begin({{QStringLiteral("Notes"), ColumnType::Text}, {QStringLiteral("Phone"), ColumnType::Code}});
        // The same text goes in as a string under a Text column and as a variant under a Code
        // column, and both cells must show the same replacements.
        writer.addCell(stored);
        writer.addCell(QVariant(stored));
        writer.endRow();
        writer.close();
    }
    const XlsxReader workbook(path);
    QVERIFY2(workbook.isValid(), qPrintable(workbook.error()));
    const XlsxReader::Sheet sheet = workbook.sheets().first();
    QCOMPARE(sheet.cells.value(QStringLiteral("A2")).text, shown);
    QCOMPARE(sheet.cells.value(QStringLiteral("B2")).text, shown);
    // A Code column keeps its text format even when characters had to be replaced.
    QCOMPARE(sheet.cells.value(QStringLiteral("B2")).numberFormat, QStringLiteral("@"));
    // Looks at the raw bytes of the sheets as well, because the comparisons above see only what
    // the reader made of them.
    for (const QString &name : workbook.files()) {
        if (!name.startsWith(QStringLiteral("xl/worksheets/")))
            continue;
        for (const char byte : workbook.file(name)) {
            // A char may be signed, and then the bytes of UTF-8 text from 0x80 up would be
            // negative and fail the comparison with 0x20.
            const auto code = static_cast<unsigned char>(byte);
            QVERIFY2(code >= 0x20 || code == '\t' || code == '\n' || code == '\r',
                     qPrintable(QStringLiteral("byte %1 in %2").arg(code).arg(name)));
        }
    }
}

// The writer is destroyed with a row begun but neither endRow() nor close() called, as when an
// export stops halfway. Then neither the target file nor a work file may remain.
void TestXlsxWriter::withoutCloseNothingIsWritten()
{
    const QString path = tempPath(QStringLiteral("abandoned.xlsx"));
    {
        XlsxWriter::Options options;
        options.sheetName = QStringLiteral("Members");
        options.workFolder = m_env->tempFolder();
        XlsxWriter writer(path, options);
        writer.begin({{QStringLiteral("Notes"), ColumnType::Text}});
        writer.addCell(QStringLiteral("half"));
    }
    QVERIFY(!QFileInfo::exists(path));
    // The work folder is the same temporary folder, so one listing covers both. Hidden files are
    // included, in case a work file has a hidden name.
    QCOMPARE(QDir(m_env->tempFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Runs without a display. The moc output is included below because the Q_OBJECT class is declared
// in this source file.
QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_xlsx_writer.moc"
