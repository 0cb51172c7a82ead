#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

#include "export/export_rows.h"

enum class ExportFormat { Csv, Xlsx };

// Writes one export (members, fees or attendance, as CSV or as an Excel
// workbook) into the temporary folder without holding up the window: the
// rows are read and written on a worker thread through a read-only
// connection of its own, and progress comes back as signals. The file is
// written under a working name and takes its final name only when complete,
// so a failed or cancelled export leaves nothing half-written under that
// name (nor harms an earlier file of the same name). One export at a time.
//
// Every signal is emitted on the thread the job lives on.
class ExportJob final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportJob)

public:
    explicit ExportJob(QObject *parent = nullptr);
    // Stops a running export and waits for its thread.
    ~ExportJob() override;

    // "members_2025-03-05.csv", "attendance_2025-03-05.xlsx".
    static QString fileName(ExportKind kind, ExportFormat format, const QString &today);
    // The text handed to the share facility with the file.
    static QString shareText(const QString &fileName);

    bool isRunning() const { return m_thread != nullptr; }

    // Starts the export for today's date. False, and nothing starts, while
    // an export runs.
    bool start(ExportKind kind, ExportFormat format);
    // Asks a running export to stop; cancelled() follows.
    void cancel();

signals:
    void started(ExportKind kind, ExportFormat format);
    // Rows written so far and rows expected (0 until known).
    void progress(qint64 written, qint64 total);
    // Every row is written; the file is being completed.
    void finishing();
    // The file is complete under its final name. shortenedTexts: cells of an
    // Excel workbook cut to the most a cell holds (a CSV keeps every text whole).
    void finished(const QString &path, qint64 shortenedTexts);
    void failed(const QString &message);
    void cancelled();

private:
    struct Request
    {
        ExportKind kind = ExportKind::Members;
        ExportFormat format = ExportFormat::Csv;
        QString today;
        QDateTime now;
        QString databasePath;
        QString folder;
    };
    enum class Outcome { Finished, Failed, Cancelled };

    void run(const Request &request);
    void write(const Request &request, const QString &path, bool &cancelled, qint64 &shortenedTexts);
    void end(Outcome outcome, const QString &pathOrError, qint64 shortenedTexts);

    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_cancel = false;
};
