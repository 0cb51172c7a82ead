/*
 * Four C entry points turn the host's plain arguments into calls on the module's C++ code, and the
 * results into exit codes and console lines. The import entry reads a table, maps and checks it,
 * then either reports a dry run or closes the database and runs the import on the file's path. The
 * task entry waits in a local event loop for one callback. The window entry claims the data folder
 * before it sets anything up.
 */
#include "module_entry.h"

#include "database/database_helper.h"
#include "import/member_import.h"
#include "main.h"
#include "tasks/task_executor.h"
#include "utils/database_error.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {
QStringList decodeArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    return arguments;
}
void print(std::FILE *stream, const QString &text)
{
    // The console gets the local 8-bit encoding, although the arguments come in as UTF-8.
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

void printSkipped(const QList<ImportRow> &rows)
{
    for (const ImportRow &row : rows)
        print(stdout, QStringLiteral("  row %1: %2").arg(row.line).arg(row.problems.join(QStringLiteral("; "))));
}

// Nothing imported outranks skipped rows: 0 imported with 5 skipped gives 1, 40 with 2 gives 3,
// and 40 with 0 gives 0. A dry run passes its ready count instead, so both modes follow one rule.
int importExitCode(int imported, qsizetype skipped)
{
    if (imported == 0)
        return 1;
    return skipped > 0 ? 3 : 0;
}
} // namespace

extern "C" int travikRunImport(int argc, const char *const *argv)
{
    const QStringList arguments = decodeArguments(argc, argv);
    const qsizetype at = arguments.indexOf(QStringLiteral("--import"));
    // An option after --import does not count as the file: "--import --dry-run" ends here instead
    // of looking for a file of that name.
    if (at < 0 || at + 1 >= arguments.size() || arguments.at(at + 1).startsWith(QLatin1Char('-'))) {
        std::fputs("travik_app: --import needs a file, for example --import members.xlsx\n", stderr);
        return 1;
    }
    const QString file = arguments.at(at + 1);
    const bool dryRun = arguments.contains(QStringLiteral("--dry-run"));
    try {
        const ImportTable table = ImportSource::read(file);
        const QList<ImportField> mapping = MemberImport::suggestMapping(table);
        DatabaseHelper &database = DatabaseHelper::instance();
        const ImportPreview preview = MemberImport::check(table, mapping, ImportGym::read(database.database()));
        print(stdout, QStringLiteral("Columns of %1:").arg(QFileInfo(file).fileName()));
        for (const QString &line : preview.mappingLines())
            print(stdout, line);
        if (dryRun) {
            print(stdout, QStringLiteral("Dry run: %1 members would be imported, %2 skipped.")
                              .arg(preview.readyCount())
                              .arg(preview.problemCount()));
            QList<ImportRow> skipped;
            for (const ImportRow &row : preview.rows) {
                if (!row.ok())
                    skipped.append(row);
            }
            printSkipped(skipped);
            database.closeDatabase();
            return importExitCode(preview.readyCount(), skipped.size());
        }
        const QString path = DatabaseHelper::getDbPath();
        // run() is given the path, not this connection, so the connection used for the check is
        // closed first.
        database.closeDatabase();
        const ImportOutcome outcome = MemberImport::run(path, table, mapping);
        print(stdout,
              QStringLiteral("%1 members imported, %2 skipped.").arg(outcome.imported).arg(outcome.skipped.size()));
        printSkipped(outcome.skipped);
        if (outcome.imported > 0)
            print(stdout, QStringLiteral("The data as it was before is kept at %1.").arg(outcome.backupPath));
        return importExitCode(outcome.imported, outcome.skipped.size());
    } catch (const TravikError &error) {
        // An error jumps past both closeDatabase() calls above, so the connection is closed here
        // as well.
        DatabaseHelper::instance().closeDatabase();
        print(stderr, QStringLiteral("travik_app: nothing was imported: ") + error.message());
        return 1;
    }
}

extern "C" int travikRunTask(int argc, const char *const *argv)
{
    const QStringList arguments = decodeArguments(argc, argv);
    const qsizetype at = arguments.indexOf(QStringLiteral("--task"));
    if (at < 0 || at + 1 >= arguments.size()) {
        std::fputs("travik_app: --task needs a task name, for example --task travik_auto_backup\n", stderr);
        return 1;
    }
    if (QCoreApplication::instance() == nullptr) {
        std::fputs("travik_app: the task entry needs an application object\n", stderr);
        return 1;
    }
    // The callback writes to these locals by reference, so this function must not return before it
    // has run. Until it reports success the exit code stays 1.
    int exitCode = 1;
    bool finished = false;
    QEventLoop loop;
    TaskExecutor::callbackDispatcher()(arguments.at(at + 1), {}, [&](bool ran) {
        exitCode = ran ? 0 : 1;
        finished = true;
        loop.quit();
    });
    // The callback may already have run inside the call above. quit() does nothing to a loop that
    // has not started, so exec() would then wait for good.
    if (!finished)
        loop.exec();
    return exitCode;
}

extern "C" int travikSetUp(QWidget *window, int argc, const char *const *argv, const TravikPlatform *platform)
{
    // Before the database opens: a second window on the same data would
    // only compete for it.
    switch (TravikMain::claimDataFolder(window)) {
    case TravikMain::Start::Own:
        break;
    case TravikMain::Start::HandedOver:
        return kTravikHandedOver;
    case TravikMain::Start::Failed:
        std::fputs("travik_app: another start holds this data folder and does not answer\n", stderr);
        return 1;
    }
    // A null platform becomes a TravikPlatform whose services are all null, as setUp() takes a
    // reference.
    const QString failure =
        TravikMain::setUp(window, decodeArguments(argc, argv), platform != nullptr ? *platform : TravikPlatform{});
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr, "travik_app: %s\n", failure.toLocal8Bit().constData());
    return 1;
}

extern "C" void travikTearDown()
{
    TravikMain::tearDown();
}
