#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "export/export_sink.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Writes an export as an Excel workbook (.xlsx) through libxlsxwriter in its
// constant-memory mode, so a million rows take no more memory than ten: the
// rows go on one sheet (and on further sheets with the same header once a
// sheet's 1,048,576 rows are full), the header bold and frozen, codes
// (phones, CNIC, roll labels) as text so their leading zeros stay, money as
// numbers shown "Rs. #,##0", dates and times as real ones, each column as
// wide as its text. Every text goes in as a string: no cell is ever a
// formula, whatever it begins with. A value that does not read as its
// column's type is kept as the text it is.
class XlsxWriter final : public ExportSink
{
public:
    static constexpr std::uint32_t kSheetRows = 1048576;
    static constexpr qsizetype kMaxTextLength = 32767; // a cell holds no more

    struct Options
    {
        QString sheetName;
        QString title;
        QDateTime created;  // stored as the workbook's creation time
        QString workFolder; // the library's working files while it writes
        std::uint32_t sheetRows = kSheetRows;
    };

    // The file at path is written by close(), not before.
    XlsxWriter(const QString &path, const Options &options);
    // Without close(), nothing is written.
    ~XlsxWriter() override;
    Q_DISABLE_COPY_MOVE(XlsxWriter)

    void begin(const QList<ExportColumn> &columns) override;
    void addCell(const QVariant &value) override;
    // A member's cells on each of their visits are made ready once.
    void addRepeatedCells(quintptr key, std::span<const QVariant> cells) override;
    void endRow() override;

    // Completes the workbook and writes the file. Throws TravikError.
    void close();

    // Cells whose text was longer than a cell holds, so that only its first
    // kMaxTextLength characters were written.
    qint64 shortenedTexts() const { return m_shortenedTexts; }

private:
    struct WorkbookClose
    {
        void operator()(lxw_workbook *workbook) const;
    };

    // A value made ready for the sheet.
    struct Cell
    {
        enum class Kind { Empty, Text, Number };
        Kind kind = Kind::Empty;
        QByteArray utf8;
        double number = 0;
        lxw_format *format = nullptr;
        qsizetype width = 0; // in characters, as shown
        bool shortened = false;
    };

    void addSheet();
    void writeHeader();
    void startCell();
    ColumnType typeAt(qsizetype column) const;
    Cell prepare(ColumnType type, const QVariant &value) const;
    static Cell textCell(QStringView text, lxw_format *format);
    static Cell numberCell(double value, lxw_format *format, qsizetype width);
    void write(const Cell &cell);
    void fit(qsizetype width);
    lxw_format *formatFor(ColumnType type) const;
    void check(int error) const;

    std::unique_ptr<lxw_workbook, WorkbookClose> m_workbook;
    QByteArray m_path;
    QByteArray m_workFolder;
    QByteArray m_title;
    QString m_sheetName;
    std::uint32_t m_sheetRows;
    lxw_worksheet *m_sheet = nullptr;
    QList<lxw_worksheet *> m_sheets;
    lxw_format *m_plain = nullptr;
    lxw_format *m_header = nullptr;
    lxw_format *m_code = nullptr;
    lxw_format *m_money = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    lxw_format *m_time = nullptr;
    QList<ExportColumn> m_columns;
    std::vector<qsizetype> m_widths;
    std::uint32_t m_row = 0;
    std::uint16_t m_column = 0;
    qint64 m_shortenedTexts = 0;
    std::unordered_map<quintptr, std::vector<Cell>> m_repeated;
};
