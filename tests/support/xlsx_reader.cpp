/*
 * Unpacks a workbook into memory and turns its XML parts into sheets of cells with text, type,
 * number format and boldness. The constructor runs unzip(), readStyles() and readSheets() in that
 * order, because readSheet() resolves each cell through the style and shared string tables filled
 * before it. The first failure is kept in m_error, which is what isValid() looks at.
 */
#include "support/xlsx_reader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A spreadsheet reads "_xHHHH_" in a cell's text as that character.
QString decodedCellText(const QString &text)
{
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is seven characters long, so the last one is at i + 6. In "a_x000A_b" the
        // match at i = 1 adds a line feed and moves i to 7; the loop's own step then lands on "b".
        // "_x41_" has too few digits and stays as written.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_' &&
            isHex(text[i + 2]) && isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5])) {
            decoded += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Zip stores its numbers low byte first, whatever the machine. The caller makes sure that four
// bytes can be read at this offset.
quint32 u32(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

quint16 u16(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// Unpacks one zip entry in a single call; expected is the unpacked size given by the directory.
bool inflateRaw(const QByteArray &in, qsizetype expected, QByteArray &out)
{
    out.resize(expected);
    z_stream stream{};
    // Negative window bits mean raw deflate: a zip entry has no zlib header or checksum around its
    // data, and inflate would refuse it otherwise.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    // next_in may be declared without const, but inflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // Content longer than expected does not fit the buffer and never reaches Z_STREAM_END; shorter
    // content ends with a smaller total. Both fail.
    return result == Z_STREAM_END && qsizetype(stream.total_out) == expected;
}

// Excel's built-in number formats that the writer may refer to by id.
QString builtinFormat(int id)
{
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 3:
        return QStringLiteral("#,##0");
    case 14:
        return QStringLiteral("mm-dd-yy");
    case 49:
        return QStringLiteral("@");
    default:
        // An id not listed here stays visible, as in "builtin 22", so a comparison in a test shows
        // which one turned up.
        return QStringLiteral("builtin %1").arg(id);
    }
}

} // namespace

XlsxReader::XlsxReader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return;
    }
    if (!unzip(file.readAll()))
        return;
    readStyles();
    readSheets();
}

bool XlsxReader::unzip(const QByteArray &zip)
{
    // The end-of-central-directory record is within the last 64 KiB + 22 bytes.
    qsizetype end = -1;
    // The record is 22 bytes plus a comment of at most 65535, hence 65557. The search runs
    // backwards from the last place it fits; a file under 22 bytes starts below zero and finds
    // nothing.
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 65557; --at) {
        if (u32(zip, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        m_error = QStringLiteral("not a zip file");
        return false;
    }
    // The end record holds the entry count at offset 10 and the start of the central directory at
    // offset 16.
    const int entries = u16(zip, end + 10);
    qsizetype at = u32(zip, end + 16);
    for (int i = 0; i < entries; ++i) {
        // 46 bytes is the fixed part of a directory record, which must fit before its fields are
        // read.
        if (at + 46 > zip.size() || u32(zip, at) != 0x02014b50) {
            m_error = QStringLiteral("bad central directory");
            return false;
        }
        const int method = u16(zip, at + 10);
        // Sizes come from the directory, since a writer that streams its output may leave them
        // zero in the local header.
        const qsizetype packed = u32(zip, at + 20);
        const qsizetype size = u32(zip, at + 24);
        const int nameLength = u16(zip, at + 28);
        const int extraLength = u16(zip, at + 30);
        const int commentLength = u16(zip, at + 32);
        const qsizetype local = u32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // On to the next record: "[Content_Types].xml" has 19 characters, so with no extra field
        // or comment the step is 65 bytes.
        at += 46 + nameLength + extraLength + commentLength;

        // The local header is 30 bytes and has name and extra lengths of its own. Its extra field
        // can differ in length from the directory's, so those lengths are read again here.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray stored = zip.mid(data, packed);
        QByteArray content;
        // 0 is stored as is and 8 is deflate; another method ends the reading with an error.
        if (method == 0) {
            content = stored;
        } else if (method != 8 || !inflateRaw(stored, size, content)) {
            m_error = QStringLiteral("cannot unpack %1").arg(name);
            return false;
        }
        m_files.insert(name, content);
    }
    return true;
}

// One pass is enough because number formats and fonts stand before cellXfs in the styles part, so
// an xf finds what it refers to already collected.
void XlsxReader::readStyles()
{
    QMap<int, QString> formats;
    QList<bool> fontBold;
    QXmlStreamReader xml(m_files.value(QStringLiteral("xl/styles.xml")));
    QString section;
    while (!xml.atEnd()) {
        // False also means that an end tag was reached, not just the end of the document, so the
        // loop goes on until atEnd().
        if (!xml.readNextStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"numFmt") {
            formats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                           xml.attributes().value(QLatin1String("formatCode")).toString());
        } else if (name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs") {
            // cellStyleXfs holds xf elements too; counting those would shift the indexes that
            // cells use. A font in the later dxfs is passed over as well, because section is still
            // "cellXfs" there.
            section = name.toString();
        } else if (name == u"font" && section == u"fonts") {
            fontBold.append(false);
        } else if (name == u"b" && section == u"fonts" && !fontBold.isEmpty()) {
            fontBold.last() = true;
        } else if (name == u"xf" && section == u"cellXfs") {
            const int format = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            const int font = xml.attributes().value(QLatin1String("fontId")).toInt();
            // A format the workbook defines itself wins over the built-in name for the same id.
            m_styleFormats.append(formats.contains(format) ? formats.value(format) : builtinFormat(format));
            m_styleBold.append(font < fontBold.size() && fontBold.at(font));
        }
    }

    // Without this part the data is empty and the list stays so. Child elements are included
    // because a string may be split into runs: "Ab" and "cd" become one entry "Abcd", and the
    // index still counts whole strings.
    QXmlStreamReader strings(m_files.value(QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        if (strings.readNextStartElement() && strings.name() == u"si")
            m_sharedStrings.append(strings.readElementText(QXmlStreamReader::IncludeChildElements));
    }
}

void XlsxReader::readSheets()
{
    // Sheet names in workbook order, found through the workbook's relations.
    QMap<QString, QString> targets;
    QXmlStreamReader relations(m_files.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!relations.atEnd()) {
        if (relations.readNextStartElement() && relations.name() == u"Relationship")
            targets.insert(relations.attributes().value(QLatin1String("Id")).toString(),
                           relations.attributes().value(QLatin1String("Target")).toString());
    }
    QXmlStreamReader workbook(m_files.value(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        if (!workbook.readNextStartElement() || workbook.name() != u"sheet")
            continue;
        const QString name = workbook.attributes().value(QLatin1String("name")).toString();
        QString target;
        for (const QXmlStreamAttribute &attribute : workbook.attributes()) {
            // name() leaves out the prefix, so this matches r:id and not sheetId.
            if (attribute.name() == u"id")
                target = targets.value(attribute.value().toString());
        }
        // Targets are taken relative to xl/: "rId1" may lead to "worksheets/sheet1.xml" and so to
        // "xl/worksheets/sheet1.xml". If that part is not there, the sheet is still listed,
        // without cells.
        m_sheets.append(readSheet(name, m_files.value(QStringLiteral("xl/") + target)));
    }
    if (m_sheets.isEmpty() && m_error.isEmpty())
        m_error = QStringLiteral("no sheets");
}

// ref and cell carry the current cell from its start tag to its end tag, while the elements
// between them fill it in.
XlsxReader::Sheet XlsxReader::readSheet(const QString &name, const QByteArray &data) const
{
    Sheet sheet;
    sheet.name = name;
    QXmlStreamReader xml(data);
    QString ref;
    Cell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        // The cell is stored only here, once its value is complete. For type "s" the text so far
        // is an index, so "3" is replaced by the fourth shared string.
        if (xml.isEndElement() && xml.name() == u"c") {
            if (cell.type == u"s")
                cell.text = m_sharedStrings.value(cell.text.toInt());
            sheet.cells.insert(ref, cell);
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto element = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (element == u"row") {
            ++sheet.rowCount;
        } else if (element == u"c") {
            ref = attributes.value(QLatin1String("r")).toString();
            cell = Cell{};
            // A cell without a t attribute is a number, the format's default.
            cell.type = attributes.hasAttribute(QLatin1String("t")) ? attributes.value(QLatin1String("t")).toString()
                                                                    : QStringLiteral("n");
            // A missing s attribute reads as 0, the first cell style.
            const int style = attributes.value(QLatin1String("s")).toInt();
            cell.numberFormat = m_styleFormats.value(style, QStringLiteral("General"));
            cell.bold = m_styleBold.value(style, false);
        } else if (element == u"v") {
            cell.text += xml.readElementText();
        } else if (element == u"t") {
            // Appended, since an inline string may hold several runs. readElementText() stops at
            // the end of this element, so the cell's own end tag still reaches the loop.
            cell.text += decodedCellText(xml.readElementText());
        } else if (element == u"f") {
            cell.formula = true;
        } else if (element == u"pane" && attributes.value(QLatin1String("state")) == u"frozen") {
            sheet.frozenRows = attributes.value(QLatin1String("ySplit")).toInt();
        } else if (element == u"col") {
            // One col element can cover several columns: min 2 and max 4 give entries for 2, 3 and
            // 4 with the same width.
            for (int column = attributes.value(QLatin1String("min")).toInt();
                 column <= attributes.value(QLatin1String("max")).toInt(); ++column)
                sheet.widths.insert(column, attributes.value(QLatin1String("width")).toDouble());
        }
    }
    return sheet;
}
