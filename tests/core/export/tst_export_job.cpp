/*
 * Runs ExportJob against a temporary folder and a database and checks what it leaves on disk and
 * which signals it sends. Tests either let runJob() carry an export to its end, taking the path
 * and the error from it, or call start() themselves and wait on signal spies when they need to
 * step in midway. ExportService supplies the reference: the job's CSV must match its file byte for
 * byte. After success, failure, cancelling or destruction, the folder listing shows whether a
 * working file was left behind.
 */
#include "export/export_job.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "database/database_helper.h"
#include "export/export_service.h"
#include "support/export_test_data.h"
#include "support/test_env.h"
#include "support/xlsx_reader.h"

using namespace ExportTestData;

// Both enums are used as column types in the test tables, which requires them to be known to the
// meta-type system.
Q_DECLARE_METATYPE(ExportKind)
Q_DECLARE_METATYPE(ExportFormat)

class TestExportJob final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void writesTheServiceFileInBothFormats_data();
    void writesTheServiceFileInBothFormats();
    void failureLeavesNothingHalfWritten_data();
    void failureLeavesNothingHalfWritten();
    void largeExportReportsProgressWhileTheLoopTurns();
    void oneExportAtATime();
    void cancelRemovesTheWorkingFile();
    void closingMidwayWaitsAndCleansUp();

private:
    QString tempPath(const QString &name) const { return QDir(m_env->tempFolder()).filePath(name); }
    // Lists hidden entries and folders too, so a leftover working file shows up whatever its name
    // is.
    QStringList tempFiles() const
    {
        return QDir(m_env->tempFolder()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<TestEnv> m_env;
};

void TestExportJob::writesTheServiceFileInBothFormats_data()
{
    QTest::addColumn<ExportKind>("kind");
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("members csv") << ExportKind::Members << ExportFormat::Csv << "members_2025-03-05.csv";
    QTest::newRow("fees csv") << ExportKind::Fees << ExportFormat::Csv << "fees_all_2025-03-05.csv";
    QTest::newRow("attendance csv") << ExportKind::Attendance << ExportFormat::Csv << "attendance_2025-03-05.csv";
    QTest::newRow("members xlsx") << ExportKind::Members << ExportFormat::Xlsx << "members_2025-03-05.xlsx";
    QTest::newRow("fees xlsx") << ExportKind::Fees << ExportFormat::Xlsx << "fees_all_2025-03-05.xlsx";
    QTest::newRow("attendance xlsx") << ExportKind::Attendance << ExportFormat::Xlsx << "attendance_2025-03-05.xlsx";
}

// The same rows as the service's CSV, under the same name (".xlsx" for a
// workbook), and nothing else left in the temporary folder.
void TestExportJob::writesTheServiceFileInBothFormats()
{
    QFETCH(ExportKind, kind);
    QFETCH(ExportFormat, format);
    QFETCH(QString, fileName);

    // The name holds a comma, quotes and a line feed and the notes start with an equals sign, so
    // quoting and formula marking are both at work in the compared files.
    const qint64 id = addMember(3, QStringLiteral("Zainab, \"Zee\"\nBibi"),
                                {{QStringLiteral("notes"), QStringLiteral("=1+2, said \"she\"")}});
    addPayment(id, QStringLiteral("2025-02-01"), QStringLiteral("monthly"), 2500, 1, QStringLiteral("-cash"));
    addVisit(id, QStringLiteral("2025-03-05"), QStringLiteral("07:00"), {});

    // The service writes the reference file itself and returns its path; the kind selects the
    // matching export.
    const QString service = kind == ExportKind::Members ? ExportService::instance().exportMembersCSV()
                            : kind == ExportKind::Fees  ? ExportService::instance().exportFeesCSV()
                                                        : ExportService::instance().exportAttendanceCSV();
    const QByteArray expected = readFile(service);
    // The reference must go before the job runs: a CSV job uses the same name, so the old file
    // could pass for its result, and beside a workbook it would be a second entry in the folder.
    QVERIFY(QFile::remove(service));

    ExportJob job;
    QString error;
    const QString path = runJob(job, kind, format, &error);
    QCOMPARE(error, QString());
    QCOMPARE(QFileInfo(path).fileName(), fileName);
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_env->tempFolder()).absoluteFilePath());
    QCOMPARE(tempFiles(), QStringList{fileName});
    QCOMPARE(ExportJob::shareText(fileName), QStringLiteral("Travik Export: ") + fileName);
    if (format == ExportFormat::Csv) {
        QCOMPARE(readFile(path), expected);
        // The byte comparison settles the CSV. A workbook has no such reference and is read back
        // cell by cell instead.
        return;
    }
    const XlsxReader workbook(path);
    QVERIFY2(workbook.isValid(), qPrintable(workbook.error()));
    const XlsxReader::Sheet &sheet = workbook.sheets().first();
    // The heading plus one record, since exactly one member, one payment and one visit were added.
    QCOMPARE(sheet.rowCount, 2);
    // In each of the three kinds the name stands in the second column. A cell holds the plain
    // text, without the doubled quotes of the CSV.
    QCOMPARE(sheet.cells.value(QStringLiteral("B2")).text, QStringLiteral("Zainab, \"Zee\"\nBibi"));
}

// Four kinds of breakage in two formats give eight rows. The message column holds only the
// beginning of the expected error.
void TestExportJob::failureLeavesNothingHalfWritten_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("message");
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx}) {
        const char *suffix = format == ExportFormat::Csv ? " (csv)" : " (xlsx)";
        QTest::addRow("temporary folder is a file%s", suffix)
            << "folder is a file" << format << "The temporary folder could not be found";
        QTest::addRow("temporary folder is read-only%s", suffix) << "read-only folder" << format << "Could not write";
        QTest::addRow("final name taken by a folder%s", suffix) << "name taken" << format << "Could not write";
        QTest::addRow("database unreadable%s", suffix) << "database" << format << "Could not open the database";
    }
}

// A failure is reported, nothing appears under the final name, and an
// earlier file of that name is left as it was.
void TestExportJob::failureLeavesNothingHalfWritten()
{
    QFETCH(QString, breakage);
    QFETCH(ExportFormat, format);
    QFETCH(QString, message);

    addManyVisits(20, 30);
    // The job is asked for its own file name, so that the breakages below can occupy exactly the
    // path it will want.
    const QString fileName = ExportJob::fileName(ExportKind::Attendance, format, QStringLiteral("2025-03-05"));
    const QString finalPath = tempPath(fileName);
    const QByteArray earlier("an earlier export");
    if (breakage == u"folder is a file") {
        const QString notAFolder = QDir(m_env->root()).filePath(QStringLiteral("not_a_folder"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Qt takes the temporary folder from TMPDIR on Unix, and this now names a plain file. The
        // environment's own folder stays untouched and must be empty at the end.
        qputenv("TMPDIR", QFile::encodeName(notAFolder));
    } else if (breakage == u"read-only folder") {
        QFile file(finalPath);
        // The earlier file has to be written before the folder loses its write permission.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
        file.close();
        QVERIFY(QFile::setPermissions(m_env->tempFolder(), QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(tempPath(QStringLiteral("probe")));
        // Root can write despite the permission bits, and then the export would not fail. The
        // rights are given back before QSKIP, which leaves the slot at once.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(m_env->tempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("Running with rights that write into a read-only folder (root)");
        }
    } else if (breakage == u"name taken") {
        // A file cannot be moved over a folder, so the export fails only when it claims its final
        // name, after the rows could be written.
        QVERIFY(QDir(m_env->tempFolder()).mkdir(fileName));
    } else if (breakage == u"database") {
        // Closed first, because on Unix an open connection would still reach the file after its
        // removal.
        DatabaseHelper::instance().closeDatabase();
        QVERIFY(QFile::remove(m_env->dbPath()));
    }

    ExportJob job;
    QSignalSpy finished(&job, &ExportJob::finished);
    QString error;
    QCOMPARE(runJob(job, ExportKind::Attendance, format, &error), QString());
    // Given back before the checks below, which leave the slot on failure; cleanup could not empty
    // a folder that is still read-only.
    QFile::setPermissions(m_env->tempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QCOMPARE(finished.count(), 0);
    QVERIFY(!job.isRunning());

    // Stays empty for the two breakages that put nothing into the folder; the other two leave just
    // what the test placed there.
    QStringList expected;
    if (breakage == u"read-only folder") {
        QCOMPARE(readFile(finalPath), earlier);
        expected = QStringList{fileName};
    } else if (breakage == u"name taken") {
        QVERIFY(QFileInfo(finalPath).isDir());
        expected = QStringList{fileName};
    }
    QCOMPARE(tempFiles(), expected);
    // With no usable temporary folder, a bare file name would end up in the current directory.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(fileName)));
}

// The rows arrive in reports while the window's event loop keeps turning, the
// application can write meanwhile, and the file is the service's, byte for
// byte, although it was written in chunks.
void TestExportJob::largeExportReportsProgressWhileTheLoopTurns()
{
    addManyVisits(400, 500); // 200,000 visits, about 14 MB of CSV
    const QString service = ExportService::instance().exportAttendanceCSV();
    const QByteArray expected = readFile(service);
    QVERIFY(QFile::remove(service));

    ExportJob job;
    qint64 turns = 0;
    QTimer ticker;
    // A timer with interval 0 fires whenever the event loop comes round, so turns counts how often
    // the loop was free during the export.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] { ++turns; });
    QList<qint64> written;
    QList<qint64> turnsAtReport;
    qint64 total = 0;
    bool wroteMeanwhile = false;
    connect(&job, &ExportJob::progress, this, [&](qint64 rows, qint64 expectedRows) {
        written.append(rows);
        turnsAtReport.append(turns);
        total = expectedRows;
        // The first report is 0, so this waits for one that follows written rows, and the flag
        // keeps the update to a single time.
        if (!wroteMeanwhile && rows > 0) {
            // A check-in while the export runs: the worker holds no lock for long.
            DatabaseHelper::instance().exec(QStringLiteral("UPDATE attendance SET checked_out_at = '10:00' "
                                                           "WHERE date = '2025-03-05' AND member_id = 3"));
            wroteMeanwhile = true;
        }
    });
    QSignalSpy finishing(&job, &ExportJob::finishing);
    ticker.start();
    QString error;
    const QString path = runJob(job, ExportKind::Attendance, ExportFormat::Csv, &error);
    ticker.stop();
    QCOMPARE(error, QString());

    QVERIFY(wroteMeanwhile);
    QCOMPARE(total, 200'000);
    // At least the opening 0, one report on the way and the final total.
    QVERIFY2(written.size() >= 3, qPrintable(QString::number(written.size())));
    QCOMPARE(written.first(), 0);
    QCOMPARE(written.last(), total);
    // Progress must not go backwards; equal neighbours are accepted.
    QVERIFY(std::is_sorted(written.cbegin(), written.cend()));
    // The loop turned between the reports, not only once at the end.
    QVERIFY2(turnsAtReport.last() > turnsAtReport.first(), qPrintable(QString::number(turns)));
    QCOMPARE(finishing.count(), 1);
    // Today's visits were written before the first report.
    QCOMPARE(readFile(path), expected);
}

void TestExportJob::oneExportAtATime()
{
    addManyVisits(100, 100);
    ExportJob job;
    QSignalSpy started(&job, &ExportJob::started);
    QVERIFY(job.start(ExportKind::Attendance, ExportFormat::Csv));
    QVERIFY(job.isRunning());
    // Refused while the first export runs: start() returns false and, as the spy shows, sends no
    // second started signal.
    QVERIFY(!job.start(ExportKind::Members, ExportFormat::Csv));
    QCOMPARE(started.count(), 1);
    // Created after start(), so the test relies on finished arriving only once wait() turns the
    // event loop.
    QSignalSpy finished(&job, &ExportJob::finished);
    QVERIFY(finished.wait(30'000));
    QVERIFY(!job.isRunning());
    QCOMPARE(tempFiles(), QStringList{QStringLiteral("attendance_2025-03-05.csv")});
    // The same job object can be started again once it has finished.
    QVERIFY(job.start(ExportKind::Members, ExportFormat::Csv));
    QVERIFY(finished.wait(30'000));
}

void TestExportJob::cancelRemovesTheWorkingFile()
{
    addManyVisits(400, 500);
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx}) {
        ExportJob job;
        // Cancels from within the progress handler, at a report above 0, so the export is stopped
        // after rows have been written and not before it began. The 200,000 visits leave plenty of
        // work at that point.
        connect(&job, &ExportJob::progress, &job, [&job](qint64 rows) {
            if (rows > 0)
                job.cancel();
        });
        QSignalSpy cancelled(&job, &ExportJob::cancelled);
        QSignalSpy finished(&job, &ExportJob::finished);
        QVERIFY(job.start(ExportKind::Attendance, format));
        QVERIFY(cancelled.wait(30'000));
        // A cancelled export reports cancelled and not finished as well, so a listener gets one
        // outcome.
        QCOMPARE(finished.count(), 0);
        QVERIFY(!job.isRunning());
        QCOMPARE(tempFiles(), QStringList());
    }
}

void TestExportJob::closingMidwayWaitsAndCleansUp()
{
    addManyVisits(400, 500);
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx}) {
        // Held by pointer so that the test can destroy the job at a chosen moment, in the middle
        // of its work.
        auto job = std::make_unique<ExportJob>();
        QSignalSpy progress(job.get(), &ExportJob::progress);
        QVERIFY(job->start(ExportKind::Attendance, format));
        QVERIFY(progress.wait(30'000));
        // The destructor has to stop the work and remove the working file before it returns: the
        // folder is listed right after it, with no turn of the event loop in between.
        job.reset();
        QCOMPARE(tempFiles(), QStringList());
    }
}

QTEST_GUILESS_MAIN(TestExportJob)
#include "tst_export_job.moc"
