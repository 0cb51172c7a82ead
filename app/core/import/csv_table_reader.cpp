/*
 * Turns the raw bytes of a CSV file into table rows of text cells. The bytes are decoded first,
 * the delimiter is then chosen from the first line of that text, and a single pass over the
 * characters splits fields and rows while tracking whether it is inside quotes. No cell is
 * interpreted as a number or date here.
 */
#include "import/csv_table_reader.h"

#include <QStringDecoder>

namespace {

// Windows-1252's 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

QString fromCp1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // miss the table range.
        const auto value = static_cast<unsigned char>(byte);
        text.append(value >= 0x80 && value < 0xA0 ? QChar(kCp1252High[value - 0x80]) : QChar(char16_t(value)));
    }
    return text;
}

} // namespace

QString CsvTableReader::decode(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // waiting for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily, so the result must become a QString here, before hasError() is
    // asked.
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return fromCp1252(view.toByteArray());
}

QChar CsvTableReader::detectDelimiter(const QString &text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice, so it leaves the count outside quotes correct.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        else if (c == QLatin1Char(','))
            ++comma;
        else if (c == QLatin1Char(';'))
            ++semicolon;
        else if (c == QLatin1Char('\t'))
            ++tab;
    }
    // A tab wins a tie with the semicolon but not with the comma. A first line with no separator
    // at all falls through to the comma.
    if (tab > comma && tab >= semicolon)
        return QLatin1Char('\t');
    if (semicolon > comma)
        return QLatin1Char(';');
    return QLatin1Char(',');
}

ImportTable CsvTableReader::read(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    const QChar delimiter = detectDelimiter(text);
    ImportTable table;
    QList<ImportCell> row;
    QString field;
    bool quoted = false;
    bool rowHasText = false; // a line with nothing on it is no row
    const auto endField = [&] {
        row.append(ImportCell::ofText(field));
        rowHasText = rowHasText || !field.isEmpty();
        field.clear();
    };
    const auto endRow = [&] {
        endField();
        // A blank line is one empty, unquoted field and is dropped; a line of only ",," is kept as
        // three empty cells.
        if (rowHasText || row.size() > 1)
            table.rows.append(row);
        row.clear();
        rowHasText = false;
    };
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        const QChar c = text.at(at);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, two quotes stand for one: "a ""b""" reads as a "b".
                if (at + 1 < size && text.at(at + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++at;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            rowHasText = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && at + 1 < size && text.at(at + 1) == QLatin1Char('\n'))
                ++at;
            endRow();
        } else {
            field.append(c);
        }
    }
    // The last line may have no line end, or may stop inside an open quote; what was gathered so
    // far still becomes a row.
    if (!field.isEmpty() || !row.isEmpty() || quoted)
        endRow();
    return table;
}
