#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

// Builds CSV text in one growing buffer: comma-separated fields, quoted only
// when they hold a comma, a double quote, CR or LF (quotes doubled), rows
// joined by CR LF with no line end after the last row, UTF-8 without BOM.
//
// Fields go into the open row; endRow() closes it (a row with no fields is an
// empty line). Nothing is allocated per field: text is encoded straight into
// the buffer.
class CsvWriter final
{
public:
    explicit CsvWriter(qsizetype reserveBytes = 0);

    void reserve(qsizetype bytes);

    // A value as QSqlQuery hands it over: integers in decimal, reals by
    // formatReal, text unchanged but for a leading "'" on text a spreadsheet
    // would run as a formula (starting with "=", "+", "-", "@", tab or CR,
    // unless it is wholly a number or a phone), BLOBs as upper-case
    // hex; NULL (or an invalid variant) as nullText. addText writes the
    // program's own texts, which are never changed.
    void addValue(const QVariant &value, QByteArrayView nullText = {});
    void addText(QStringView text);
    void addText(QLatin1StringView text);
    // Text that is already UTF-8.
    void addUtf8(QByteArrayView text);
    void addInteger(qint64 value);
    void addReal(double value);
    void addEmpty();
    // One or more fields already in CSV form (such as another writer's
    // text), appended without further quoting.
    void addEncoded(QByteArrayView fields);
    void endRow();

    void addRow(const QVariantList &values, QByteArrayView nullText = {});

    qsizetype size() const { return m_size; }
    QByteArrayView view() const { return QByteArrayView(m_buffer.constData(), m_size); }
    // Hands the text over and leaves the writer empty.
    QByteArray take();

    static QByteArray toCsv(const QList<QVariantList> &rows, QByteArrayView nullText = {});

    // The shortest text that reads back to the same double, always with a
    // digit after the point: 1500 -> "1500.0", 0.1 -> "0.1". Plain notation
    // from 1e-6 up to below 1e21, scientific outside it ("2.5e-7",
    // "1.0e+21"); "NaN", "Infinity" and "-Infinity" for the special values.
    static QByteArray formatReal(double value);

private:
    void beginField();
    char *grow(qsizetype extra);
    void appendRaw(const char *data, qsizetype length);
    void appendChar(char c);
    // Writes a real's text at out (room for kMaxRealLength) and returns its end.
    static char *writeReal(char *out, double value);

    static constexpr qsizetype kMaxRealLength = 40;

    QByteArray m_buffer;
    qsizetype m_size = 0;
    qsizetype m_rows = 0;
    bool m_rowOpen = false;
    bool m_rowHasField = false;
};
