#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "export/csv_writer.h"
#include "export/export_sink.h"

class QIODevice;

// Writes an export in the CSV files' dialect (CsvWriter): each value in its
// plain text form, money always as a real ("1500.0"). Given a device, the
// text goes out in chunks as it grows; without one it stays for take().
class CsvSink final : public ExportSink
{
public:
    static constexpr qsizetype kChunkBytes = 1 << 20;

    CsvSink() = default;
    // name: how failures name the file.
    CsvSink(QIODevice *device, const QString &name, qsizetype chunkBytes = kChunkBytes);

    void begin(const QList<ExportColumn> &columns) override;
    void addCell(const QVariant &value) override;
    void addRepeatedCells(quintptr key, std::span<const QVariant> cells) override;
    void endRow() override;

    // Writes out what the device has not had yet.
    void flush();
    // The whole text, when there is no device.
    QByteArray take() { return m_writer.take(); }

private:
    static void addTo(CsvWriter &writer, ColumnType type, const QVariant &value);

    CsvWriter m_writer{1 << 16};
    QHash<quintptr, QByteArray> m_repeated;
    QIODevice *m_device = nullptr;
    QString m_name;
    qsizetype m_chunkBytes = kChunkBytes;
    QList<ColumnType> m_types;
    qsizetype m_column = 0;
    bool m_sentChunk = false;
};
