#include "export/csv_sink.h"

#include <QIODevice>

#include "utils/database_error.h"

CsvSink::CsvSink(QIODevice *device, const QString &name, qsizetype chunkBytes)
    : m_writer(chunkBytes + (1 << 16))
    , m_device(device)
    , m_name(name)
    , m_chunkBytes(chunkBytes)
{}

void CsvSink::begin(const QList<ExportColumn> &columns)
{
    m_types.clear();
    for (const ExportColumn &column : columns) {
        m_writer.addText(column.header);
        m_types.append(column.type);
    }
    endRow();
}

void CsvSink::addTo(CsvWriter &writer, ColumnType type, const QVariant &value)
{
    // Money columns are REAL; a value stored in another form is still written as a real.
    if (type == ColumnType::Money && !value.isNull() && value.typeId() != QMetaType::Double) {
        bool ok = false;
        const double real = value.toDouble(&ok);
        if (ok) {
            writer.addReal(real);
            return;
        }
    }
    writer.addValue(value);
}

void CsvSink::addCell(const QVariant &value)
{
    addTo(m_writer, m_column < m_types.size() ? m_types.at(m_column) : ColumnType::Text, value);
    ++m_column;
}

void CsvSink::addRepeatedCells(quintptr key, std::span<const QVariant> cells)
{
    auto it = m_repeated.find(key);
    if (it == m_repeated.end()) {
        CsvWriter fields;
        for (size_t i = 0; i < cells.size(); ++i) {
            const qsizetype column = m_column + qsizetype(i);
            addTo(fields, column < m_types.size() ? m_types.at(column) : ColumnType::Text, cells[i]);
        }
        it = m_repeated.insert(key, fields.take());
    }
    m_writer.addEncoded(*it);
    m_column += qsizetype(cells.size());
}

void CsvSink::endRow()
{
    m_writer.endRow();
    m_column = 0;
    if (m_device != nullptr && m_writer.size() >= m_chunkBytes)
        flush();
}

void CsvSink::flush()
{
    if (m_device == nullptr || m_writer.size() == 0)
        return;
    // take() starts the writer afresh, without the line end that joins this
    // chunk's last row to the next chunk's first: it goes in front of the next.
    const QByteArray chunk = m_writer.take();
    m_writer.reserve(m_chunkBytes + (1 << 16));
    const bool written = (!m_sentChunk || m_device->write("\r\n", 2) == 2) && m_device->write(chunk) == chunk.size();
    if (!written)
        throw TravikError(QStringLiteral("Could not write %1: %2").arg(m_name, m_device->errorString()));
    m_sentChunk = true;
}
