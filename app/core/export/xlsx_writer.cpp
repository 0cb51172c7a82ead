/*
 * Turns each cell of an export into a ready Cell (text, number or nothing, with its format and
 * shown width) and passes it to libxlsxwriter. begin() stores the columns and opens the first
 * sheet; cells and endRow() then move one shared position, m_row and m_column, forward through the
 * sheet. The helpers above the class decide whether a value reads as its column's type and make
 * text fit for XML. Widths are gathered while cells are written and applied in close(), which must
 * come last because it gives up the workbook and with it all sheets and formats.
 */
#include "export/xlsx_writer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QDate>
#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include "utils/database_error.h"

namespace {

// Column widths in characters: begin() starts each column at the lower bound, and fit() stops
// widening at the upper one.
constexpr qsizetype kMinWidth = 6;
constexpr qsizetype kMaxWidth = 60;
// Excel's day 0, so that 1900-03-01 is day 61 (Excel counts a 29 February 1900).
constexpr qint64 kExcelEpochJulianDay = 2415019;
// Earlier dates stay text because the subtraction in dateSerial would be one too high for them:
// 1900-02-28 would give 60, which Excel shows as 29 February.
const QDate kFirstSerialDate(1900, 3, 1);

// Digits at text[from, from + count), or nullopt.
std::optional<int> digits(QStringView text, qsizetype from, qsizetype count)
{
    // Only ASCII digits count, so a sign, a space or another script's digit fails the whole field.
    // Callers check the text's length first, as the index is not checked here.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd" as Excel's day number.
std::optional<double> dateSerial(QStringView text)
{
    // Looks at the first ten characters only; serialFor insists on the exact length. The length
    // test must come first, since the separators are read by index.
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    if (!year || !month || !day)
        return std::nullopt;
    // QDate rejects days that do not exist, such as 2023-02-30. For 2024-01-01 the Julian day is
    // 2460311, and less 2415019 that gives serial 45292.
    const QDate date(*year, *month, *day);
    if (!date.isValid() || date < kFirstSerialDate)
        return std::nullopt;
    return double(date.toJulianDay() - kExcelEpochJulianDay);
}

// "HH:mm" or "HH:mm:ss" as a fraction of a day.
std::optional<double> timeFraction(QStringView text)
{
    if ((text.size() != 5 && text.size() != 8) || text[2] != u':' || (text.size() == 8 && text[5] != u':'))
        return std::nullopt;
    const auto hours = digits(text, 0, 2);
    const auto minutes = digits(text, 3, 2);
    // Without a seconds part the value counts as zero seconds, so "18:00" gives 64800 / 86400 =
    // 0.75.
    const auto seconds = text.size() == 8 ? digits(text, 6, 2) : std::optional<int>(0);
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    return (*hours * 3600 + *minutes * 60 + *seconds) / 86400.0;
}

// Excel keeps a moment as one number, whole days plus a fraction of a day: "2024-01-01 18:00"
// becomes 45292 + 0.75 = 45292.75. An empty result tells prepare() to keep the text as it stands.
std::optional<double> serialFor(ColumnType type, QStringView text)
{
    switch (type) {
    case ColumnType::Date:
        return text.size() == 10 ? dateSerial(text) : std::nullopt;
    case ColumnType::DateTime: {
        // 16 is a date, a separator and "HH:mm"; 19 adds the seconds. The check also makes the
        // index and slices below valid.
        if (text.size() != 16 && text.size() != 19)
            return std::nullopt;
        if (text[10] != u' ' && text[10] != u'T')
            return std::nullopt;
        const auto day = dateSerial(text.first(10));
        const auto time = timeFraction(text.sliced(11));
        if (!day || !time)
            return std::nullopt;
        return *day + *time;
    }
    case ColumnType::Time:
        return timeFraction(text);
    default:
        return std::nullopt;
    }
}

std::optional<double> number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return value.toDouble();
    default: {
        bool ok = false;
        const double real = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(real) ? std::optional<double>(real) : std::nullopt;
    }
    }
}

// XML 1.0 allows of the C0 controls only tab, line feed and carriage
// return, and neither U+FFFE, U+FFFF nor a lone surrogate. The library takes
// C strings, so a NUL would also end the cell there.
bool allowedInXml(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    if (c == 0xFFFE || c == 0xFFFF)
        return false;
    // A surrogate is valid only beside its partner, so each half looks at its neighbour; the
    // bounds tests cover a half at either end of the text.
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i > 0 && text[i - 1].isHighSurrogate();
    return true;
}

// The text with every character a cell cannot hold as U+FFFD, so that what
// follows it stays in the cell; nullopt when there is none.
std::optional<QString> replacingDisallowed(QStringView text)
{
    std::optional<QString> replaced;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (allowedInXml(text, i))
            continue;
        // The copy is made at the first bad character, so ordinary text costs no allocation. One
        // UTF-16 unit replaces one unit, which keeps the indices of the copy and the view in step.
        if (!replaced)
            replaced = text.toString();
        (*replaced)[i] = QChar::ReplacementCharacter;
    }
    return replaced;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A spreadsheet reads "_xHHHH_" in a cell as the character HHHH, so a note
// holding that text literally would change; its "_" goes in as "_x005F_".
std::optional<QString> escapingLiteralEscapes(QStringView text)
{
    if (!text.contains(QLatin1StringView("_x")))
        return std::nullopt;
    QString escaped;
    escaped.reserve(text.size() + 14);
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_' &&
            isHexDigit(text[i + 2]) && isHexDigit(text[i + 3]) && isHexDigit(text[i + 4]) && isHexDigit(text[i + 5])) {
            // Only the six added characters go in here; the original "_" follows below, so
            // "_x000D_" becomes "_x005F_x000D_". The scan moves on by one character, so an
            // underscore that ends one sequence can still begin the next.
            escaped += QLatin1StringView("_x005F");
            changed = true;
        }
        escaped += text[i];
    }
    return changed ? std::optional<QString>(std::move(escaped)) : std::nullopt;
}

// The width of the longest line, in characters.
qsizetype longestLine(QStringView text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    // The test is <= so that empty text and text ending in a line feed still get their last, empty
    // line. "ab\nabcd" measures 2, then 4, and gives 4.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

// "Rs. 1,234,567": the digits, a comma per three, the prefix.
qsizetype moneyWidth(double value)
{
    // Rounded because the money format shows no decimals. For 1234567 the sum is 4 + 7 + 2 = 13,
    // and a minus sign adds one.
    const qsizetype digitCount = QString::number(std::llround(std::fabs(value))).size();
    return 4 + digitCount + (digitCount - 1) / 3 + (value < 0 ? 1 : 0);
}

// Binary data becomes uppercase hexadecimal, so the bytes 0A FF read "0AFF" instead of being
// decoded as characters.
QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    return value.toString();
}

} // namespace

// Frees the workbook without writing a file. This runs when a writer is destroyed before close(),
// or when the constructor throws after the workbook was made.
void XlsxWriter::WorkbookClose::operator()(lxw_workbook *workbook) const
{
    lxw_workbook_free(workbook);
}

// A sheet takes at least two rows: with one, the header alone would fill it and each new sheet
// would be full before its first data row.
XlsxWriter::XlsxWriter(const QString &path, const Options &options)
    : m_path(QFile::encodeName(path))
    , m_workFolder(QFile::encodeName(QDir::toNativeSeparators(options.workFolder)))
    , m_title(options.title.toUtf8())
    , m_sheetName(options.sheetName)
    , m_sheetRows(std::clamp<std::uint32_t>(options.sheetRows, 2, kSheetRows))
{
    lxw_workbook_options workbookOptions{};
    workbookOptions.constant_memory = LXW_TRUE;
    // With no folder given, a null pointer leaves the choice of temporary folder to the library.
    workbookOptions.tmpdir = m_workFolder.isEmpty() ? nullptr : m_workFolder.data();
    m_workbook.reset(workbook_new_opt(m_path.constData(), &workbookOptions));
    if (!m_workbook)
        throw TravikError(QStringLiteral("Could not start the workbook %1.").arg(QDir::toNativeSeparators(path)));

    lxw_doc_properties properties{};
    properties.title = m_title.data();
    // An invalid time becomes 1, not 0, because the library takes zero as unset and puts in the
    // current time.
    properties.created = options.created.isValid() ? time_t(options.created.toSecsSinceEpoch()) : time_t(1);
    check(workbook_set_properties(m_workbook.get(), &properties));

    // The formats made below belong to the workbook and go with it, so the members holding them
    // are plain pointers that are not freed here.
    lxw_workbook *const workbook = m_workbook.get();
    // Stated on a cell, so that a column's format does not reach it.
    m_plain = workbook_add_format(workbook);
    m_header = workbook_add_format(workbook);
    format_set_bold(m_header);
    m_code = workbook_add_format(workbook);
    // "@" is Excel's text format: a code typed over later in the spreadsheet is still taken as
    // text and keeps its leading zeros.
    format_set_num_format(m_code, "@");
    m_money = workbook_add_format(workbook);
    format_set_num_format(m_money, "\"Rs. \"#,##0");
    m_date = workbook_add_format(workbook);
    format_set_num_format(m_date, "dd mmm yyyy");
    m_dateTime = workbook_add_format(workbook);
    format_set_num_format(m_dateTime, "dd mmm yyyy hh:mm");
    m_time = workbook_add_format(workbook);
    format_set_num_format(m_time, "hh:mm");
}

XlsxWriter::~XlsxWriter() = default;

// Columns and widths must be set before addSheet(), which writes the header at once and needs
// both. The widths are shared by all sheets of the export.
void XlsxWriter::begin(const QList<ExportColumn> &columns)
{
    m_columns = columns;
    m_widths.assign(size_t(columns.size()), kMinWidth);
    addSheet();
}

// The first sheet has the bare name and later ones a number: with one sheet present and the name
// "Fees", the next is "Fees (2)". The suffix counts towards Excel's limit of 31 characters for a
// sheet name.
void XlsxWriter::addSheet()
{
    const QString name =
        m_sheets.isEmpty() ? m_sheetName : QStringLiteral("%1 (%2)").arg(m_sheetName).arg(m_sheets.size() + 1);
    m_sheet = workbook_add_worksheet(m_workbook.get(), name.toUtf8().constData());
    if (m_sheet == nullptr)
        throw TravikError(QStringLiteral("Could not add the sheet %1 to the workbook.").arg(name));
    m_sheets.append(m_sheet);
    worksheet_freeze_panes(m_sheet, 1, 0);
    m_row = 0;
    writeHeader();
}

// Header cells go straight to write(), not through addCell(), which would convert them by column
// type. The closing endRow() leaves the position at row 1, column 0, ready for data.
void XlsxWriter::writeHeader()
{
    m_column = 0;
    for (const ExportColumn &column : std::as_const(m_columns)) {
        // Bold text runs wider than plain.
        fit(column.header.size() + column.header.size() / 8 + 1);
        write(textCell(column.header, m_header));
        ++m_column;
    }
    endRow();
}

// A null value writes nothing but still moves the column on, so the cells after it stay under
// their own headers.
void XlsxWriter::addCell(const QVariant &value)
{
    startCell();
    write(prepare(typeAt(m_column), value));
    ++m_column;
}

// The cells are converted by the column they fall in, so one key must always start at the same
// column. Once a key is stored, the values passed with it are no longer read.
void XlsxWriter::addRepeatedCells(quintptr key, std::span<const QVariant> cells)
{
    startCell();
    auto it = m_repeated.find(key);
    if (it == m_repeated.end()) {
        std::vector<Cell> prepared;
        prepared.reserve(cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            prepared.push_back(prepare(typeAt(m_column + qsizetype(i)), cells[i]));
        it = m_repeated.emplace(key, std::move(prepared)).first;
    }
    for (const Cell &cell : it->second) {
        write(cell);
        ++m_column;
    }
}

void XlsxWriter::endRow()
{
    m_column = 0;
    ++m_row;
}

// Looks for a full sheet only at column 0, so a row is never split between sheets. The header
// counts as a row: a limit of 3 holds the header and two data rows.
void XlsxWriter::startCell()
{
    // A full sheet goes on in the next one, made only once a row needs it.
    if (m_column == 0 && m_row >= m_sheetRows)
        addSheet();
}

// Cells beyond the declared columns are treated as free text, and fit() ignores their width.
ColumnType XlsxWriter::typeAt(qsizetype column) const
{
    return column < m_columns.size() ? m_columns.at(column).type : ColumnType::Text;
}

// Picks the cell's form from the column type and, where the value does not read as that type,
// falls back to text in the plain format. An amount of "waived" thus stays readable in a money
// column.
XlsxWriter::Cell XlsxWriter::prepare(ColumnType type, const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case ColumnType::Money:
        if (const auto amount = number(value))
            return numberCell(*amount, m_money, moneyWidth(*amount));
        return textCell(textOf(value), m_plain);
    case ColumnType::Integer:
        if (const auto count = number(value))
            return numberCell(*count, nullptr, QString::number(*count, 'g', 15).size());
        return textCell(textOf(value), m_plain);
    case ColumnType::Date:
    case ColumnType::DateTime:
    case ColumnType::Time: {
        const QString text = textOf(value);
        if (const auto serial = serialFor(type, text)) {
            // The shown length depends on the format alone: "01 Jan 2024" has 11 characters, "01
            // Jan 2024 18:30" 17 and "18:30" 5.
            const qsizetype shown = type == ColumnType::Date ? 11 : type == ColumnType::Time ? 5 : 17;
            return numberCell(*serial, formatFor(type), shown);
        }
        return textCell(text, m_plain);
    }
    case ColumnType::Code:
        return textCell(textOf(value), m_code);
    case ColumnType::Text:
        break;
    }
    return textCell(textOf(value), nullptr);
}

// The order matters: the text is cut first, then bad characters are replaced, then escapes added,
// so the length limit applies to the text before escaping.
XlsxWriter::Cell XlsxWriter::textCell(QStringView text, lxw_format *format)
{
    if (text.isEmpty())
        return {};
    const bool shortened = text.size() > kMaxTextLength;
    if (shortened) {
        text.truncate(kMaxTextLength);
        // The cut may fall inside a surrogate pair; dropping the stranded first half keeps it from
        // turning into a replacement character.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    const std::optional<QString> replaced = replacingDisallowed(text);
    // The view now points into replaced, which must therefore live until the cell is built.
    if (replaced)
        text = *replaced;
    const std::optional<QString> escaped = escapingLiteralEscapes(text);
    Cell cell;
    cell.kind = Cell::Kind::Text;
    cell.utf8 = escaped ? escaped->toUtf8() : text.toUtf8();
    cell.format = format;
    // Measured before escaping, since the added "_x005F" is not shown in the cell.
    cell.width = longestLine(text);
    cell.shortened = shortened;
    return cell;
}

XlsxWriter::Cell XlsxWriter::numberCell(double value, lxw_format *format, qsizetype width)
{
    Cell cell;
    cell.kind = Cell::Kind::Number;
    cell.number = value;
    cell.format = format;
    cell.width = width;
    return cell;
}

// In constant-memory mode the library lets go of a row once a later one is begun, so cells must
// arrive row by row; m_row only grows within a sheet.
void XlsxWriter::write(const Cell &cell)
{
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return;
    case Cell::Kind::Text:
        fit(cell.width);
        check(worksheet_write_string(m_sheet, m_row, m_column, cell.utf8.constData(), cell.format));
        // Counted at writing, not at preparing, so a shortened repeated cell counts once for each
        // row it appears on.
        if (cell.shortened)
            ++m_shortenedTexts;
        return;
    case Cell::Kind::Number:
        fit(cell.width);
        check(worksheet_write_number(m_sheet, m_row, m_column, cell.number, cell.format));
        return;
    }
}

// Adds two characters of margin and only ever widens: a width of 11 gives 13, 80 is capped at 60,
// and 3 leaves the minimum of 6.
void XlsxWriter::fit(qsizetype width)
{
    if (m_column < m_widths.size())
        m_widths[m_column] = std::max(m_widths[m_column], std::min(width + 2, kMaxWidth));
}

// Serves single date and time cells as well as whole columns in close(). Null means the default
// look, which free text and counts use.
lxw_format *XlsxWriter::formatFor(ColumnType type) const
{
    switch (type) {
    case ColumnType::Code:
        return m_code;
    case ColumnType::Money:
        return m_money;
    case ColumnType::Date:
        return m_date;
    case ColumnType::DateTime:
        return m_dateTime;
    case ColumnType::Time:
        return m_time;
    case ColumnType::Text:
    case ColumnType::Integer:
        break;
    }
    return nullptr;
}

void XlsxWriter::check(int error) const
{
    if (error != LXW_NO_ERROR)
        throw TravikError(QStringLiteral("Could not write the workbook: %1")
                              .arg(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)))));
}

// A second call does nothing, as the first has given the workbook up. No cell may be added
// afterwards, because the sheet pointers are then dead.
void XlsxWriter::close()
{
    if (!m_workbook)
        return;
    // Widths are final only once the last row is in, so they are set here, on each sheet alike. If
    // this throws, m_workbook still owns the workbook and its deleter frees it.
    for (lxw_worksheet *sheet : std::as_const(m_sheets)) {
        for (size_t column = 0; column < m_widths.size(); ++column) {
            check(worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), double(m_widths[column]),
                                       formatFor(m_columns.at(qsizetype(column)).type)));
        }
    }
    // workbook_close frees the workbook whatever it returns.
    const lxw_error error = workbook_close(m_workbook.release());
    if (error != LXW_NO_ERROR)
        throw TravikError(
            QStringLiteral("Could not write %1: %2")
                .arg(QDir::toNativeSeparators(QFile::decodeName(m_path)), QString::fromUtf8(lxw_strerror(error))));
}
