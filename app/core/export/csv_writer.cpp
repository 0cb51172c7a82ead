/*
 * Encodes values as CSV fields straight into one byte buffer. m_buffer.size() is the room at hand
 * and m_size the part in use: a field method calls grow for its worst case, writes through the raw
 * pointer, then sets m_size to where it stopped. beginField must come before grow, since it may
 * itself append a comma or line break and so move both m_size and the buffer. take cuts off the
 * unused room and resets the row state.
 */
#include "export/csv_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr bool needsQuotes(char16_t c)
{
    return c == u',' || c == u'"' || c == u'\r' || c == u'\n';
}

// Encloses the len bytes at start in quotes, doubling the quotes inside, and
// returns the new end. The caller has room for len + quotes + 2 bytes.
char *quoteInPlace(char *start, qsizetype len)
{
    // For a"b, len is 3 and quotes is 1, so the result "a""b" ends 6 bytes after start.
    const qsizetype quotes = std::count(start, start + len, '"');
    char *src = start + len;
    char *dst = start + len + quotes + 2;
    char *const end = dst;
    *--dst = '"';
    // Copying from the back keeps dst above src, so no byte is overwritten before it has been
    // read.
    while (src != start) {
        const char c = *--src;
        *--dst = c;
        if (c == '"')
            *--dst = '"';
    }
    *--dst = '"';
    return end;
}

// Wholly a number or a phone: digits with at most one leading sign, and
// blanks, dashes, dots and parentheses. A spreadsheet reads such a cell as a
// value, never as a formula, so it is written as it is ("-5", "+92 300
// 1234567", "(042) 111-222").
bool isNumberOrPhone(QStringView text)
{
    // front() needs a non-empty text; startsLikeFormula returns early on an empty one.
    qsizetype i = 0;
    if (text.front() == u'+' || text.front() == u'-')
        ++i;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u' ' && c != u'-' && c != u'.' && c != u'(' && c != u')')
            return false;
    }
    // Signs and punctuation alone, such as "-", are not a number.
    return digit;
}

// A spreadsheet may run a cell that starts like this as a formula: with a
// sign first, "-2+3+cmd|' /C calc'!A0" is one.
bool startsLikeFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // These starts count whatever follows: "=5" is marked although the rest is a number.
    if (first == u'=' || first == u'@' || first == u'\t' || first == u'\r')
        return true;
    if (first == u'+' || first == u'-')
        return !isNumberOrPhone(text);
    return false;
}

} // namespace

CsvWriter::CsvWriter(qsizetype reserveBytes)
{
    reserve(reserveBytes);
}

void CsvWriter::reserve(qsizetype bytes)
{
    if (bytes > m_buffer.size())
        m_buffer.resize(bytes);
}

char *CsvWriter::grow(qsizetype extra)
{
    // The returned pointer holds only until the next call, because resizing may move the buffer.
    // Doubling keeps many small appends cheap: with 4096 bytes of room and 4090 in use, asking for
    // 10 makes the room 8192.
    const qsizetype needed = m_size + extra;
    if (needed > m_buffer.size())
        m_buffer.resize(std::max({needed, m_buffer.size() * 2, qsizetype(4096)}));
    return m_buffer.data() + m_size;
}

void CsvWriter::appendRaw(const char *data, qsizetype length)
{
    if (length == 0)
        return;
    char *out = grow(length);
    std::memcpy(out, data, size_t(length));
    m_size += length;
}

void CsvWriter::appendChar(char c)
{
    *grow(1) = c;
    ++m_size;
}

void CsvWriter::beginField()
{
    // The line break is written when the next row opens, not when a row closes, which is why none
    // follows the last row.
    if (!m_rowOpen) {
        if (m_rows > 0)
            appendRaw("\r\n", 2);
        m_rowOpen = true;
        m_rowHasField = false;
    }
    if (m_rowHasField)
        appendChar(',');
    m_rowHasField = true;
}

void CsvWriter::endRow()
{
    // A row without fields never reached beginField, so its line break is still owed. Rows "a",
    // empty and "b" come out as a, CR LF, CR LF, b.
    if (!m_rowOpen) {
        if (m_rows > 0)
            appendRaw("\r\n", 2);
    }
    m_rowOpen = false;
    m_rowHasField = false;
    ++m_rows;
}

void CsvWriter::addEmpty()
{
    beginField();
}

void CsvWriter::addEncoded(QByteArrayView fields)
{
    // Called once however many fields the text holds: it sets the comma before the first, and
    // those between them are already in the text.
    beginField();
    appendRaw(fields.data(), fields.size());
}

void CsvWriter::addText(QStringView text)
{
    beginField();
    const qsizetype units = text.size();
    // Three bytes per UTF-16 unit at most; a doubled quote takes two.
    char *const start = grow(units * 3 + 2);
    char *out = start;
    bool special = false;
    const char16_t *p = text.utf16();
    const char16_t *const end = p + units;
    while (p != end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            special |= needsQuotes(c);
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p)) {
            // Two units become four bytes here, within the six reserved for them.
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            // A lone surrogate cannot be encoded; write U+FFFD as QString::toUtf8 does.
            const char16_t u = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    // Quoting waits until the text is encoded, as only then are its length and the need for quotes
    // known.
    if (special)
        out = quoteInPlace(start, out - start);
    m_size = out - m_buffer.constData();
}

void CsvWriter::addText(QLatin1StringView text)
{
    beginField();
    // A Latin-1 character takes at most two bytes in UTF-8, as does a doubled quote; the last two
    // bytes are for the enclosing quotes.
    char *const start = grow(text.size() * 2 + 2);
    char *out = start;
    bool special = false;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            special |= needsQuotes(c);
            *out++ = char(c);
        } else {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    if (special)
        out = quoteInPlace(start, out - start);
    m_size = out - m_buffer.constData();
}

void CsvWriter::addUtf8(QByteArrayView text)
{
    beginField();
    // Bytes of multi-byte UTF-8 sequences are 0x80 or above and so never match one of the four
    // ASCII characters.
    const bool special = std::any_of(text.begin(), text.end(), [](char c) { return needsQuotes(char16_t(c)); });
    const qsizetype len = text.size();
    char *const start = grow(len * 2 + 2);
    if (len > 0)
        std::memcpy(start, text.data(), size_t(len));
    char *const out = special ? quoteInPlace(start, len) : start + len;
    m_size = out - m_buffer.constData();
}

void CsvWriter::addInteger(qint64 value)
{
    beginField();
    // The longest value, -9223372036854775808, takes 20 characters.
    char *const out = grow(24);
    m_size = std::to_chars(out, out + 24, value).ptr - m_buffer.constData();
}

void CsvWriter::addReal(double value)
{
    beginField();
    char *const out = grow(kMaxRealLength);
    m_size = writeReal(out, value) - m_buffer.constData();
}

void CsvWriter::addValue(const QVariant &value, QByteArrayView nullText)
{
    if (value.isNull()) {
        addUtf8(nullText);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        // "=1+2" is written as '=1+2, while "-5" passes unchanged. The mark is added before
        // addText, so it ends up inside any quotes.
        if (startsLikeFormula(text))
            addText(QLatin1Char('\'') + text);
        else
            addText(text);
        return;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
        addInteger(value.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar: {
        // Not passed to addInteger, whose signed parameter would turn values above
        // 9223372036854775807 negative.
        beginField();
        char *const out = grow(24);
        m_size = std::to_chars(out, out + 24, value.toULongLong()).ptr - m_buffer.constData();
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        addReal(value.toDouble());
        return;
    case QMetaType::Bool:
        addUtf8(value.toBool() ? QByteArrayView("true") : QByteArrayView("false"));
        return;
    case QMetaType::QByteArray:
        // Raw bytes could break the file's UTF-8: a BLOB is written as its hex text.
        addUtf8(static_cast<const QByteArray *>(value.constData())->toHex().toUpper());
        return;
    default:
        addText(value.toString());
        return;
    }
}

void CsvWriter::addRow(const QVariantList &values, QByteArrayView nullText)
{
    for (const QVariant &value : values)
        addValue(value, nullText);
    endRow();
}

QByteArray CsvWriter::take()
{
    // The room goes with the text, so a caller that wants it again must call reserve. With m_rows
    // back at 0, the next text starts without a line break.
    m_buffer.resize(m_size);
    QByteArray text = std::move(m_buffer);
    m_buffer = QByteArray();
    m_size = 0;
    m_rows = 0;
    m_rowOpen = false;
    m_rowHasField = false;
    return text;
}

QByteArray CsvWriter::toCsv(const QList<QVariantList> &rows, QByteArrayView nullText)
{
    CsvWriter writer;
    for (const QVariantList &row : rows)
        writer.addRow(row, nullText);
    return writer.take();
}

QByteArray CsvWriter::formatReal(double value)
{
    char text[kMaxRealLength];
    return QByteArray(text, writeReal(text, value) - text);
}

char *CsvWriter::writeReal(char *out, double value)
{
    const auto put = [&out](const char *text) {
        const size_t len = std::strlen(text);
        std::memcpy(out, text, len);
        out += len;
    };
    if (std::isnan(value)) {
        put("NaN");
        return out;
    }
    if (std::isinf(value)) {
        put(value < 0 ? "-Infinity" : "Infinity");
        return out;
    }
    // Whole amounts (the usual money value) need no digit search.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        // The sign is taken from the sign bit because the integer cast would lose it for negative
        // zero, which is written "-0.0".
        if (std::signbit(value))
            *out++ = '-';
        out = std::to_chars(out, out + 20, static_cast<long long>(std::fabs(value))).ptr;
        put(".0");
        return out;
    }

    // Shortest round-trip digits d1.d2d3...e±x; lay them out ourselves.
    char sci[32];
    // 1234.5 gives "1.2345e+03": digits becomes "12345", count 5 and exponent 3.
    const char *const sciEnd = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char *p = sci;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    // The shortest text that reads back to the same double has at most 17 digits.
    char digits[20];
    int count = 0;
    for (; p != sciEnd && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), sciEnd, exponent);

    if (exponent >= -6 && exponent < 21) {
        if (exponent < 0) {
            put("0.");
            // 0.00025 has the digits "25" and exponent -4, so three zeros go between the point and
            // the digits.
            for (int i = -1; i > exponent; --i)
                *out++ = '0';
            std::memcpy(out, digits, size_t(count));
            out += count;
        } else {
            // 1234.5 has 4 whole digits, leaving "5" for after the point. When digits run out,
            // zeros fill up: 1e20 is a 1, 20 zeros and ".0".
            const int whole = exponent + 1;
            for (int i = 0; i < whole; ++i)
                *out++ = i < count ? digits[i] : '0';
            *out++ = '.';
            if (count > whole) {
                std::memcpy(out, digits + whole, size_t(count - whole));
                out += count - whole;
            } else {
                *out++ = '0';
            }
        }
        return out;
    }
    *out++ = digits[0];
    *out++ = '.';
    // A single digit still gets a 0 after the point, as in "1.0e+21".
    if (count > 1) {
        std::memcpy(out, digits + 1, size_t(count - 1));
        out += count - 1;
    } else {
        *out++ = '0';
    }
    *out++ = 'e';
    if (exponent > 0)
        *out++ = '+';
    // Writing the exponent afresh drops the padding zero of the scientific form: "e-07" becomes
    // "e-7". to_chars sets the minus itself, so only the plus is added by hand.
    return std::to_chars(out, out + 8, exponent).ptr;
}
