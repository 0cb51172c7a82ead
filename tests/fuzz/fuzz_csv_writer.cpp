// The CSV writer: whatever the fields hold, reading the text back as CSV gives
// the same rows. The program's own texts come back exactly; a value from the
// database comes back as it was or with the leading "'" of the formula guard;
// a real comes back as the same double.
#include "export/csv_writer.h"
#include "fuzz_input.h"

#include <QVariant>

#include <cmath>
#include <cstring>

namespace {

// RFC 4180 as the writer produces it: fields split by commas, rows by CR LF,
// a quoted field with doubled quotes. Returns nothing for text that is not
// well-formed.
std::optional<QList<QList<QByteArray>>> parseCsv(const QByteArray &text)
{
    // One row is open from the start and each CR LF opens another, so CR LF separates rows. Text
    // ending in CR LF would yield one more row, holding a single empty field.
    QList<QList<QByteArray>> rows(1);
    QByteArray field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool fieldStart = true;
    // The loop takes one extra pass at i == n to store the last field, which no comma or line end
    // follows. Empty text therefore gives one row with one empty field.
    while (i <= n) {
        if (i == n) {
            rows.last().append(field);
            break;
        }
        const char c = text.at(i);
        if (fieldStart && c == '"') {
            ++i;
            while (true) {
                if (i >= n)
                    return std::nullopt; // unterminated quote
                if (text.at(i) == '"') {
                    // A doubled quote is one literal quote and the field goes on; a single one
                    // closes it. For example, "a""b" reads as a"b.
                    if (i + 1 < n && text.at(i + 1) == '"') {
                        field.append('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.append(text.at(i++));
            }
            // Only a comma, a row end or the end of the text may follow the closing quote. The
            // outer loop handles these and stores the field.
            if (i < n && text.at(i) != ',' && text.at(i) != '\r')
                return std::nullopt; // text after a closing quote
            fieldStart = false;
            continue;
        }
        if (c == ',') {
            rows.last().append(field);
            field.clear();
            fieldStart = true;
            ++i;
        } else if (c == '\r') {
            if (i + 1 >= n || text.at(i + 1) != '\n')
                return std::nullopt; // a bare CR is always quoted
            rows.last().append(field);
            field.clear();
            rows.append(QList<QByteArray>());
            fieldStart = true;
            i += 2;
        } else if (c == '\n' || c == '"') {
            return std::nullopt; // unquoted LF or quote
        } else {
            field.append(c);
            fieldStart = false;
            ++i;
        }
    }
    return rows;
}

// Any NaN equals any other NaN. All other values must match bit for bit, so 0.0 and -0.0 count as
// different.
bool sameReal(double a, double b)
{
    if (std::isnan(a))
        return std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Picks the writer call for a field and the check on its cell. The input selects a kind by number,
// modulo 5, so adding one means changing that divisor, and reordering them changes what saved
// inputs mean.
enum class Kind { Own, Value, Integer, Real, Null };

struct Field
{
    Kind kind;
    QString text;
    qint64 integer = 0;
    double real = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    QList<QList<Field>> rows;
    while (!input.atEnd() && rows.size() < 64) {
        QList<Field> row;
        // One to six fields: a byte of 7 gives 1 + 7 % 6 = 2. The row is shorter when the input
        // runs out first.
        const int fields = 1 + input.byte() % 6;
        for (int f = 0; f < fields && !input.atEnd(); ++f) {
            Field field{static_cast<Kind>(input.byte() % 5), {}};
            switch (field.kind) {
            case Kind::Own:
            case Kind::Value:
                field.text = input.text();
                break;
            case Kind::Integer:
                // The low half is made unsigned before the OR; a negative int32 would otherwise be
                // sign-extended and fill the upper 32 bits with ones.
                field.integer = (static_cast<qint64>(input.int32()) << 32) | static_cast<std::uint32_t>(input.int32());
                break;
            case Kind::Real:
                field.real = input.real();
                break;
            case Kind::Null:
                break;
            }
            row.append(field);
        }
        // The input can end right after the field count. A Null field keeps the row from being
        // empty, since parseCsv returns at least one field for every row.
        if (row.isEmpty())
            row.append(Field{Kind::Null, {}});
        rows.append(row);
    }
    // Without rows there is nothing to compare: parseCsv would still report one row for empty
    // text.
    if (rows.isEmpty())
        return 0;

    CsvWriter writer;
    for (const QList<Field> &row : rows) {
        for (const Field &field : row) {
            switch (field.kind) {
            case Kind::Own:
                writer.addText(QStringView(field.text));
                break;
            case Kind::Value:
                writer.addValue(QVariant(field.text));
                break;
            case Kind::Integer:
                writer.addValue(QVariant(field.integer));
                break;
            case Kind::Real:
                writer.addReal(field.real);
                break;
            case Kind::Null:
                // The second argument is the text expected back for a null, checked below as a
                // bare NULL.
                writer.addValue(QVariant(), "NULL");
                break;
            }
        }
        writer.endRow();
    }
    const QByteArray csv = writer.take();
    const auto parsed = parseCsv(csv);
    // The checks abort on failure, so parsed is dereferenced only when it holds a value, and the
    // size checks that follow keep the at() calls in range.
    FUZZ_CHECK(parsed.has_value(), QString::fromUtf8(csv));
    FUZZ_CHECK(parsed->size() == rows.size(), QString::fromUtf8(csv));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QList<Field> &row = rows.at(r);
        const QList<QByteArray> &back = parsed->at(r);
        FUZZ_CHECK(back.size() == row.size(), QString::fromUtf8(csv));
        for (qsizetype f = 0; f < row.size(); ++f) {
            const Field &field = row.at(f);
            const QByteArray &cell = back.at(f);
            // What the writer was handed, as UTF-8 (lone surrogates become U+FFFD).
            const QByteArray utf8 = field.text.toUtf8();
            switch (field.kind) {
            case Kind::Own:
                // No guard is accepted here: a text of =1 must come back as =1, without a leading
                // apostrophe.
                FUZZ_CHECK(cell == utf8, QString::fromUtf8(csv));
                break;
            case Kind::Value:
                // Either form passes, so this does not test which values get the guard, only that
                // nothing else changes.
                FUZZ_CHECK(cell == utf8 || cell == "'" + utf8, QString::fromUtf8(csv));
                break;
            case Kind::Integer:
                FUZZ_CHECK(cell == QByteArray::number(field.integer), QString::fromUtf8(csv));
                break;
            case Kind::Real: {
                // Comparing with formatReal shows that the cell holds the formatted text
                // unchanged, but not that the text is right. Finite values are therefore also
                // parsed back and compared bit by bit; NaN and the infinities get only the text
                // comparison.
                const QByteArray expected = CsvWriter::formatReal(field.real);
                FUZZ_CHECK(cell == expected, QString::fromUtf8(csv));
                if (std::isfinite(field.real)) {
                    bool ok = false;
                    const double again = cell.toDouble(&ok);
                    FUZZ_CHECK(ok && sameReal(again, field.real), QString::fromLatin1(cell));
                }
                break;
            }
            case Kind::Null:
                FUZZ_CHECK(cell == "NULL", QString::fromUtf8(csv));
                break;
            }
        }
    }
    return 0;
}
