#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <functional>
#include <optional>

#include "export/export_rows.h"

// Turns the database into files for the gym owner (three CSV exports, the
// CSV bundle, a snapshot of the SQLite database), each written to the
// temporary folder and handed to the share facility, and restores a chosen
// Travik database over the live data. Failures throw TravikError
// (DatabaseError from the data store) with a message fit to show as it is.
class ExportService final
{
public:
    static ExportService &instance();
    Q_DISABLE_COPY_MOVE(ExportService)

    // Each returns the path of the file written and shared.
    QString exportMembersCSV();
    QString exportFeesCSV();
    QString exportAttendanceCSV();
    QString createBackup();
    // Empty when there is no database file to copy; nothing is shared then.
    QString backupDatabase();
    // The two halves of backupDatabase, for a screen that copies a large
    // database on a worker thread: the first touches no shared connection and
    // may run on any thread (empty without a database file); the second
    // shares the copy, on the GUI thread.
    static QString writeDatabaseBackup(const std::function<void(qint64 done, qint64 total)> &progress = {});
    void shareDatabaseBackup(const QString &path);

    // False when the user cancelled the file dialog, true once the chosen
    // database's data is live (see DatabaseRestore).
    bool importDatabase();

private:
    ExportService() = default;

    QString exportCSV(ExportKind kind);
    QString writeAndShare(const QByteArray &csv, const QString &fileName, const QString &text);
    static std::optional<QString> getDbPath();
    static QString tempFilePath(const QString &fileName);
};
