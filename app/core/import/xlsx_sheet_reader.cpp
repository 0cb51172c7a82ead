/*
 * Reads the first sheet of an .xlsx workbook into an ImportTable. The bytes are opened as a zip
 * archive, the workbook part tells which entry is the first sheet and which date system it uses,
 * and the shared strings are loaded before the sheet because its cells refer to them by index. The
 * sheet is then read as a stream, cell by cell, and merged ranges are filled in at the end. Damage
 * that is noticed on the way ends the reading with a TravikError.
 */
#include "import/xlsx_sheet_reader.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <optional>

#include "utils/database_error.h"

namespace {

// A sheet bigger than this unpacked is not a gym's register; refusing it
// keeps a crafted file from filling the memory.
constexpr zip_uint64_t kMaxEntryBytes = 512ull * 1024 * 1024;
// Merged ranges are filled cell by cell; one covering a whole sheet is not.
constexpr qint64 kMaxMergedCells = 1'000'000;

[[noreturn]] void notAWorkbook()
{
    throw TravikError(QStringLiteral("The file is not an Excel workbook (.xlsx)."));
}

// Owns a read-only libzip handle over bytes held in memory. libzip reads from that buffer for as
// long as the handle is open, so m_bytes must live as long as m_zip; the destructor closes the
// handle before the members go.
class Archive final
{
public:
    explicit Archive(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer, which belongs to m_bytes.
        zip_source_t *source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
        if (source != nullptr) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            // An opened archive takes over the source; after a failed open it is still ours to
            // free.
            if (m_zip == nullptr)
                zip_source_free(source);
        }
        zip_error_fini(&error);
        // A constructor that throws gets no destructor call, so the source and the error must be
        // released by this point.
        if (m_zip == nullptr)
            throw TravikError(QStringLiteral("The file is not an Excel workbook: it is damaged or not a zip file."));
    }
    ~Archive()
    {
        // Closes the archive without writing anything back, which suits a read-only one.
        if (m_zip != nullptr)
            zip_discard(m_zip);
    }
    Q_DISABLE_COPY_MOVE(Archive)

    // Absent when the archive has no such entry.
    std::optional<QByteArray> entry(const QString &name) const
    {
        const QByteArray utf8 = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_zip, utf8.constData(), 0, &stat) != 0)
            return std::nullopt;
        // Tested on the size the archive states, before the memory is taken: a small zip may
        // unpack to a huge entry. An entry that states no size is refused too, since the buffer
        // below is made from it.
        if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > kMaxEntryBytes)
            throw TravikError(QStringLiteral("The workbook is too large to import."));
        zip_file_t *file = zip_fopen_index(m_zip, stat.index, 0);
        if (file == nullptr)
            throw TravikError(QStringLiteral("The workbook is damaged: %1 cannot be read.").arg(name));
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        // The buffer starts uninitialised, so a short read has to fail here or the parser would be
        // given stray bytes. The entry is closed first, so the throw leaks nothing.
        if (read < 0 || zip_uint64_t(read) != stat.size)
            throw TravikError(QStringLiteral("The workbook is damaged: %1 cannot be read.").arg(name));
        return data;
    }

private:
    QByteArray m_bytes; // the buffer source reads from it
    zip_t *m_zip = nullptr;
};

// Call it after each reading loop: atEnd() is also true once the parser has met an error, so the
// end of a loop does not show that the document was complete.
void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw TravikError(
            QStringLiteral("The workbook is damaged: %1 is not readable (%2).").arg(part, xml.errorString()));
    if (xml.hasError())
        throw TravikError(QStringLiteral("The workbook is damaged: %1 ends too early.").arg(part));
}

// The text of a string item (<si> or <is>): its <t> and those of its runs,
// leaving out the phonetic guides.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    // Taken before reading on, as name() changes with each token; it lets one function stop at
    // both </si> and </is>.
    const QString endName = xml.name().toString();
    // Counts the open <rPh> elements; a <t> is taken only at 0. Two runs "Ali " and "Khan" are
    // joined to "Ali Khan", spaces kept.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(const QByteArray &bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // An item without text is added as well: cells refer to the strings by position, and a gap
        // would shift the ones after it.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(readStringItem(xml));
    }
    checkXml(xml, QStringLiteral("the shared strings"));
    return strings;
}

struct FirstSheet
{
    QString path;
    bool date1904 = false;
};

// Takes the first <sheet> in the order of the workbook part, then looks up its relation id in the
// relationships to find the entry that holds it. The order of the sheets need not match the
// numbers in their file names, so the name alone would not do.
FirstSheet findFirstSheet(const Archive &archive)
{
    const std::optional<QByteArray> workbook = archive.entry(QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        notAWorkbook();
    FirstSheet sheet;
    QString relation;
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringView value = xml.attributes().value(QLatin1String("date1904"));
            sheet.date1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet") && relation.isEmpty()) {
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                // Compares the name without its prefix, so "r:id" is found whatever prefix the
                // file uses; "sheetId" is another name and does not match.
                if (attribute.name() == QLatin1String("id"))
                    relation = attribute.value().toString();
            }
        }
    }
    checkXml(xml, QStringLiteral("the workbook"));
    if (relation.isEmpty())
        throw TravikError(QStringLiteral("The workbook has no sheet."));

    if (const auto rels = archive.entry(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader links(*rels);
        while (!links.atEnd()) {
            links.readNext();
            if (links.isStartElement() && links.name() == QLatin1String("Relationship") &&
                links.attributes().value(QLatin1String("Id")) == relation) {
                QString target = links.attributes().value(QLatin1String("Target")).toString();
                // A target with a leading slash counts from the root of the archive, others from
                // xl/. Both "/xl/worksheets/sheet2.xml" and "worksheets/sheet2.xml" give
                // "xl/worksheets/sheet2.xml".
                sheet.path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            }
        }
    }
    // Without a matching relationship the usual name is tried; if that entry is absent too, read
    // reports the sheet as missing.
    if (sheet.path.isEmpty())
        sheet.path = QStringLiteral("xl/worksheets/sheet1.xml");
    return sheet;
}

// "BC12" -> column 54 (0-based) and row 11 (0-based); false when it is not
// a cell reference.
bool parseReference(QStringView reference, int &column, int &row)
{
    qsizetype at = 0;
    // Letters count from A = 1, so that "AA" differs from "A". For "BC": B gives 2, then 2 * 26 +
    // 3 = 55, and less one the column is 54.
    qint64 letters = 0;
    while (at < reference.size() && reference.at(at).isLetter()) {
        const char16_t c = reference.at(at).toUpper().unicode();
        // At most three letters are taken, which also bounds how wide put can make a row.
        if (c < u'A' || c > u'Z' || at >= 3)
            return false;
        letters = letters * 26 + (c - u'A' + 1);
        ++at;
    }
    bool ok = false;
    const int number = reference.mid(at).toInt(&ok);
    if (letters == 0 || !ok || number < 1 || number > 1'048'576)
        return false;
    // Written only on success, so a caller's own values survive a false.
    column = int(letters - 1);
    row = number - 1;
    return true;
}

// Grows the table just far enough for the cell. Rows passed over stay empty and rows are not
// padded to one width, which ImportTable::cell allows for.
void put(ImportTable &table, int row, int column, const ImportCell &cell)
{
    if (table.rows.size() <= row)
        table.rows.resize(row + 1);
    QList<ImportCell> &cells = table.rows[row];
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = cell;
}

// The type attribute decides how the value is read; a cell without one is a number. The text types
// are handled first, as an inline string has no value of its own.
ImportCell makeCell(const QString &type, const QString &value, const QString &inlineText, const QStringList &shared)
{
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= shared.size())
            throw TravikError(QStringLiteral("The workbook is damaged: a cell names a text that is not there."));
        return ImportCell::ofText(shared.at(index));
    }
    if (type == QLatin1String("inlineStr"))
        return ImportCell::ofText(inlineText);
    // Formula results that are text, and error values, are kept as the text in the file.
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return ImportCell::ofText(value);
    if (type == QLatin1String("d")) // an ISO date; the date part is enough
        return ImportCell::ofText(
            value.left(value.indexOf(QLatin1Char('T')) < 0 ? value.size() : value.indexOf(QLatin1Char('T'))));
    // Must stand before the boolean case, or a boolean cell without a value would be read as
    // FALSE.
    if (value.isEmpty())
        return {};
    if (type == QLatin1String("b")) {
        const bool yes = value.trimmed() == QLatin1String("1");
        return {ImportCell::Kind::Boolean, yes ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), yes ? 1.0 : 0.0};
    }
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    // A value that is no number is kept as text, so it can still be shown to the user.
    if (!ok)
        return ImportCell::ofText(value);
    return ImportCell::ofNumber(number);
}

// In a merged range the file keeps the value in the top left cell. It is copied to the others, so
// a plan merged over A2:A4 reaches all three rows.
void fillMerged(ImportTable &table, const QList<std::pair<QString, QString>> &ranges)
{
    qint64 filled = 0;
    for (const auto &[from, to] : ranges) {
        int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        // A range that cannot be read or runs backwards is passed over; the rest of the sheet is
        // still usable.
        if (!parseReference(from, c0, r0) || !parseReference(to, c1, r1) || c1 < c0 || r1 < r0)
            continue;
        // Adds up over all ranges and is tested before the cells are filled, so many middling
        // ranges are stopped as well as one huge one. The cast makes the product 64-bit: a full
        // column range across thousands of columns would overflow an int.
        filled += qint64(c1 - c0 + 1) * (r1 - r0 + 1);
        if (filled > kMaxMergedCells)
            throw TravikError(QStringLiteral("The workbook merges more cells than a register holds."));
        // A copy, not a reference, because put may resize the lists while it fills the range.
        const ImportCell first = table.cell(r0, c0);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                if (r != r0 || c != c0)
                    put(table, r, c, first);
            }
        }
    }
}

void readSheet(const QByteArray &bytes, const QStringList &shared, ImportTable &table)
{
    QXmlStreamReader xml(bytes);
    QList<std::pair<QString, QString>> merged;
    // The place of the last cell read, from which a row or cell without a reference is counted.
    // After C5 such a cell lands in D5; the first of a new row lands in column A.
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("row")) {
            bool ok = false;
            const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && number >= 1 ? number - 1 : row + 1;
            column = -1;
        } else if (name == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            int cellRow = row < 0 ? 0 : row;
            int cellColumn = column + 1;
            const QStringView reference = attributes.value(QLatin1String("r"));
            // Overrides the counted place when the cell names its own. A bad reference is an
            // error, since a guess could put a value under the wrong header.
            if (!reference.isEmpty() && !parseReference(reference, cellColumn, cellRow))
                throw TravikError(QStringLiteral("The workbook is damaged: a cell has the reference \"%1\".")
                                      .arg(reference.toString()));
            row = cellRow;
            column = cellColumn;
            const QString type = attributes.value(QLatin1String("t")).toString();
            QString value;
            QString inlineText;
            // Reads up to </c>, so the outer loop meets only whole cells.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.name() == QLatin1String("is"))
                    inlineText = readStringItem(xml);
                else if (xml.name() == QLatin1String("f"))
                    xml.skipCurrentElement(); // the cached <v> is what counts
            }
            const ImportCell cell = makeCell(type, value, inlineText, shared);
            // Cells that hold only formatting are not stored and do not widen the table, but the
            // position has already moved past them.
            if (cell.kind != ImportCell::Kind::Empty)
                put(table, cellRow, cellColumn, cell);
        } else if (name == QLatin1String("mergeCell")) {
            const QString ref = xml.attributes().value(QLatin1String("ref")).toString();
            const qsizetype colon = ref.indexOf(QLatin1Char(':'));
            // A reference to a single cell has no colon and nothing to fill.
            if (colon > 0)
                merged.append({ref.left(colon), ref.mid(colon + 1)});
        }
    }
    checkXml(xml, QStringLiteral("the sheet"));
    // Waits for the end of the sheet, since each range needs its top left cell to be in the table
    // already.
    fillMerged(table, merged);
}

} // namespace

ImportTable XlsxSheetReader::read(const QByteArray &bytes)
{
    const Archive archive(bytes);
    const FirstSheet first = findFirstSheet(archive);
    QStringList shared;
    // A workbook may come without this part, for instance when it holds only numbers or inline
    // text. The list then stays empty, and a cell that refers to it is reported as damage by
    // makeCell.
    if (const auto strings = archive.entry(QStringLiteral("xl/sharedStrings.xml")))
        shared = readSharedStrings(*strings);
    const std::optional<QByteArray> sheet = archive.entry(first.path);
    if (!sheet)
        throw TravikError(QStringLiteral("The workbook is damaged: its first sheet is missing."));
    ImportTable table;
    table.date1904 = first.date1904;
    readSheet(*sheet, shared, table);
    return table;
}
