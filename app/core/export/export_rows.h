#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

#include "export/export_sink.h"

enum class ExportKind { Members, Fees, Attendance, ActivityLog };

// The rows of the three spreadsheet exports (members, fees, attendance),
// read through whichever connection is given: the application's own or an
// export worker's read-only one. Each statement holds SQLite's read lock only
// for its own rows (the attendance goes one day at a time), so the
// application can write between them.
class ExportRows final
{
public:
    ExportRows() = delete;

    // Called every few thousand rows with the rows written and the rows
    // expected (an upper bound; 0 until known). Returning false stops the
    // export.
    using Progress = std::function<bool(qint64 written, qint64 total)>;

    static QList<ExportColumn> columns(ExportKind kind);
    // The file name without its extension: "members_2025-03-05",
    // "fees_all_2025-03-05", "attendance_2025-03-05".
    static QString baseName(ExportKind kind, const QString &today);

    // Hands the header and every row to sink. The attendance covers
    // 2020-01-01 to today. Returns the rows written, or nullopt when progress
    // stopped it. Throws DatabaseError when a statement fails.
    static std::optional<qint64> write(ExportKind kind, const QSqlDatabase &db, const QString &today, ExportSink &sink,
                                       const Progress &progress = {});
};
