// travik_app --import as a script runs it, in a process of its own: the exit
// code tells a script whether every row came in.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include "database/database_helper.h"
#include "support/process_runner.h"
#include "support/seed.h"
#include "support/test_env.h"

// The test process seeds the database and lets go of it, the child process does the import, and
// the members are counted once the child has ended. Qt calls init and cleanup around each data
// row, so no row sees the members of another.
class TestImportExitCodes final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void exitCodes_data();
    void exitCodes();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestImportExitCodes::exitCodes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("members"); // afterwards, the seeded one included
    QTest::addColumn<QString>("said");

    const QByteArray good = "Naam,Mobile\nAsad,3001111111\nBilal,03002222222\n";
    // The second person has no name. The header counts as row 1, so the message expected below
    // names row 3.
    const QByteArray mixed = "Naam,Mobile\nAsad,3001111111\n,03002222222\n";
    QTest::newRow("all imported") << good << false << "" << 0 << 3 << "2 members imported, 0 skipped.";
    // Exit code 3 means that some rows came in and some were skipped. A dry run over the same file
    // gives 3 as well, though it stores nothing.
    QTest::newRow("some skipped") << mixed << false << "" << 3 << 2 << "row 3: no name";
    QTest::newRow("dry run imports nothing")
        << good << true << "" << 0 << 1 << "Dry run: 2 members would be imported, 0 skipped.";
    QTest::newRow("dry run, some skipped") << mixed << true << "" << 3 << 1 << "\"Naam\" -> Name";
    // With both rows skipped the code is 1, not 3, and just the seeded member is left.
    QTest::newRow("every row bad") << QByteArray("Naam,Mobile\n,03001111111\nx,\n") << false << "" << 1 << 1
                                   << "0 members imported, 2 skipped.";
    // The bytes begin like a ZIP archive, as xlsx files do, while the path ends in .csv, so the
    // expected message depends on the content and not on the extension.
    QTest::newRow("not a workbook") << QByteArray("PK\x03\x04garbage") << false << "" << 1 << 1
                                    << "nothing was imported: The file is not an Excel workbook";
    QTest::newRow("file missing") << QByteArray() << false << "missing" << 1 << 1 << "could not be opened";
    // -1 skips the count, because a folder stands where the database would be and there is nothing
    // to query.
    QTest::newRow("database is a folder") << good << false << "folder" << 1 << -1 << "nothing was imported";
}

void TestImportExitCodes::exitCodes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, dryRun);
    QFETCH(QString, situation);
    QFETCH(int, exitCode);
    QFETCH(int, members);
    QFETCH(QString, said);

    Seed::member().roll(1).phone(QStringLiteral("03009999999")).add();
    DatabaseHelper::instance().closeDatabase();
    if (situation == QLatin1String("folder")) {
        QVERIFY(QFile::remove(m_env->dbPath()));
        QVERIFY(QDir().mkpath(m_env->dbPath()));
    }
    const QString path = QDir(m_env->root()).filePath(QStringLiteral("register.csv"));
    if (situation != QLatin1String("missing"))
        QVERIFY(writeFile(path, file));
    QStringList arguments{QStringLiteral("--import"), path};
    if (dryRun)
        arguments.append(QStringLiteral("--dry-run"));
    const ProcessRunner::Result result =
        ProcessRunner::run(QStringLiteral(TRAVIK_APP_PATH), arguments, ProcessRunner::withoutDisplay(), m_env->root());
    // A process that crashed or timed out has no meaningful exit code, so this comes before the
    // code is compared.
    QVERIFY2(!result.timedOut && result.status == QProcess::NormalExit, qPrintable(result.errors));
    const QString text = result.output + result.errors;
    QVERIFY2(text.contains(said), qPrintable(text));
    QCOMPARE(result.exitCode, exitCode);
    if (members >= 0) {
        // This query needs the helper to open the database again after closeDatabase above.
        QSqlQuery count = DatabaseHelper::instance().exec(QStringLiteral("SELECT COUNT(*) FROM members"));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), members);
    }
}

QTEST_GUILESS_MAIN(TestImportExitCodes)
#include "tst_import_exit_codes.moc"
