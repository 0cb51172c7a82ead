/*
 * Runs one export on a worker thread and reports back on the thread that owns the job. start()
 * fills a Request and launches run(), which lets write() stream the rows into a working file and
 * rename it, then queues end() with the outcome. end() joins the thread and emits the closing
 * signal. The worker shares only the atomic m_cancel with the owner's side and never touches
 * m_thread; its signals travel as queued calls and so arrive in the order they were posted.
 */
#include "export/export_job.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryFile>
#include <QUuid>

#include "database/database_helper.h"
#include "export/csv_sink.h"
#include "export/xlsx_writer.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

// Progress goes to the window about thirty times a second at most.
constexpr qint64 kProgressIntervalMs = 33;

// The worker's own connection: read-only, opened and removed on the worker
// thread (a Qt SQL connection belongs to the thread that made it).
class ReadOnlyConnection final
{
public:
    explicit ReadOnlyConnection(const QString &path)
        : m_name(QStringLiteral("travik_export_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!QFileInfo(path).isFile() || !db.open()) {
            const QString reason = db.lastError().text().trimmed();
            // The destructor does not run when a constructor throws, so the registration is undone
            // here. The handle is let go first, because removeDatabase() expects no live copy of
            // the connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DatabaseError(QStringLiteral("Could not open the database %1 for the export%2")
                                    .arg(QDir::toNativeSeparators(path),
                                         reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason));
        }
    }
    // The handle is a temporary that dies with its statement, so none is left when the name is
    // removed. Queries on the connection must be gone by then too.
    ~ReadOnlyConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Q_DISABLE_COPY_MOVE(ReadOnlyConnection)

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString sheetName(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Members:
        return QStringLiteral("Members");
    case ExportKind::Fees:
        return QStringLiteral("Fees");
    case ExportKind::Attendance:
        return QStringLiteral("Attendance");
    case ExportKind::ActivityLog:
        return QStringLiteral("Activity Log");
    }
    return QStringLiteral("Export");
}

} // namespace

ExportJob::ExportJob(QObject *parent)
    : QObject(parent)
{}

// A QThread must not be destroyed while it runs, hence the wait. A queued end() that has not run
// yet is dropped with the object, so no closing signal follows.
ExportJob::~ExportJob()
{
    m_cancel = true;
    if (m_thread)
        m_thread->wait();
}

QString ExportJob::fileName(ExportKind kind, ExportFormat format, const QString &today)
{
    return ExportRows::baseName(kind, today) +
           (format == ExportFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

QString ExportJob::shareText(const QString &fileName)
{
    return QStringLiteral("Travik Export: ") + fileName;
}

bool ExportJob::start(ExportKind kind, ExportFormat format)
{
    if (m_thread)
        return false;
    // The clock and the environment are read here, on the job's thread.
    Request request;
    request.kind = kind;
    request.format = format;
    // This one date names the file and is also the last day of an attendance export, so a run past
    // midnight stays consistent.
    request.today = DateHelper::nowIso();
    request.now = Clock::now();
    request.databasePath = DatabaseHelper::getDbPath();
    request.folder = QDir::tempPath();

    // Cleared before the thread exists: a flag left from an earlier cancel() would stop the new
    // export at its first progress report.
    m_cancel = false;
    m_thread.reset(QThread::create([this, request] { run(request); }));
    m_thread->setObjectName(QStringLiteral("travik_export"));
    m_thread->start();
    emit started(kind, format);
    return true;
}

void ExportJob::cancel()
{
    m_cancel = true;
}

// On the worker thread.
void ExportJob::run(const Request &request)
{
    const QString path = request.folder + QLatin1Char('/') + fileName(request.kind, request.format, request.today);
    bool cancelled = false;
    qint64 shortened = 0;
    QString error;
    const bool ok = Guard::guarded(
        QStringLiteral("Export failed: "), [&] { write(request, path, cancelled, shortened); },
        [&](const QString &message) { error = message; });
    // A failure outranks a cancel. write() returns normally when cancelled, so ok is true there
    // and the flag decides between the other two.
    const Outcome outcome = !ok ? Outcome::Failed : cancelled ? Outcome::Cancelled : Outcome::Finished;
    QMetaObject::invokeMethod(
        this, [this, outcome, result = ok ? path : error, shortened] { end(outcome, result, shortened); },
        Qt::QueuedConnection);
}

// On the worker thread.
void ExportJob::write(const Request &request, const QString &path, bool &cancelled, qint64 &shortenedTexts)
{
    // Qt answers an empty path for a temporary folder that is not there;
    // the file would land in the current folder.
    if (request.folder.isEmpty() || !QFileInfo(request.folder).isDir())
        throw TravikError(QStringLiteral("The temporary folder could not be found, so the export was not written."));
    const QString shownPath = QDir::toNativeSeparators(path);
    // The working file sits in the same folder as the final one, so the rename stays within one
    // file system. The X's become a unique suffix, and part deletes the file on every exit before
    // setAutoRemove(false).
    QTemporaryFile part(path + QStringLiteral(".XXXXXX.part"));
    if (!part.open())
        throw TravikError(QStringLiteral("Could not write %1: %2").arg(shownPath, part.errorString()));

    QElapsedTimer sinceReport;
    sinceReport.start();
    // Runs on the worker at each report. The first report and those that reach the total pass
    // regardless of time; others need 33 ms since the last one sent. With 5000 rows, 0 and 5000 go
    // out, 2048 and 4096 only if enough time has passed.
    const ExportRows::Progress onRows = [&](qint64 written, qint64 total) {
        if (m_cancel)
            return false;
        if (written == 0 || written >= total || sinceReport.elapsed() >= kProgressIntervalMs) {
            sinceReport.restart();
            QMetaObject::invokeMethod(
                this, [this, written, total] { emit this->progress(written, total); }, Qt::QueuedConnection);
        }
        return true;
    };
    const auto reportFinishing = [this] {
        QMetaObject::invokeMethod(
            this, [this] { emit this->finishing(); }, Qt::QueuedConnection);
    };

    const ReadOnlyConnection connection(request.databasePath);
    std::optional<qint64> rows;
    if (request.format == ExportFormat::Csv) {
        CsvSink sink(&part, shownPath);
        rows = ExportRows::write(request.kind, connection.database(), request.today, sink, onRows);
        if (rows) {
            reportFinishing();
            sink.flush();
            // Checked here because close() returns nothing, so a full disk could otherwise go
            // unnoticed.
            if (!part.flush())
                throw TravikError(QStringLiteral("Could not write %1: %2").arg(shownPath, part.errorString()));
        }
        part.close();
    } else {
        part.close(); // the library opens the file itself
        XlsxWriter::Options options;
        options.sheetName = sheetName(request.kind);
        options.title = QFileInfo(path).completeBaseName();
        options.created = request.now;
        options.workFolder = request.folder;
        XlsxWriter workbook(part.fileName(), options);
        rows = ExportRows::write(request.kind, connection.database(), request.today, workbook, onRows);
        if (rows) {
            reportFinishing();
            workbook.close();
            shortenedTexts = workbook.shortenedTexts();
        }
    }
    // The last point where a cancel counts: one that arrives after the final row still discards
    // the file, one after this test no longer does.
    if (!rows || m_cancel) {
        cancelled = true;
        return; // the working file goes with part
    }

    // Replaces an earlier file of the same name in one step.
    std::error_code error;
    // Unlike QFile::rename(), this call replaces an existing target. On an error the throw leaves
    // automatic removal on, so the working file is deleted.
    std::filesystem::rename(fsPath(part.fileName()), fsPath(path), error);
    if (error)
        throw TravikError(
            QStringLiteral("Could not write %1: %2").arg(shownPath, QString::fromStdString(error.message())));
    part.setAutoRemove(false);
}

void ExportJob::end(Outcome outcome, const QString &pathOrError, qint64 shortenedTexts)
{
    // The worker has queued this call but may not have returned yet. m_thread is cleared before
    // any signal goes out, so a slot may call start() again at once.
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    switch (outcome) {
    case Outcome::Finished:
        emit finished(pathOrError, shortenedTexts);
        break;
    case Outcome::Failed:
        emit failed(pathOrError);
        break;
    case Outcome::Cancelled:
        emit cancelled();
        break;
    }
}
