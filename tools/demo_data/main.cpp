// travik_demo_data: fills a Travik database with a plausible gym.
//
// Without --out the database is the one the application itself would open
// (LOCALAPPDATA, then APPDATA, then the per-user data folder, + Travik/travik.db).
// With --out PATH the data is generated in a scratch data folder beside PATH
// and the finished file is moved to PATH.

#include "demo_data.h"

#include "database/database_helper.h"
#include "utils/database_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

namespace {

// Created on first use and shared by all messages. Callers end lines with Qt::endl, which flushes,
// so progress shows at once.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// An absent option gives nullopt, so the caller's default applies. A bad value ends the program
// with code 2, while later failures return 1. std::exit does not destroy main's locals, so call
// this before the scratch folder is created.
std::optional<qint64> numberOption(const QCommandLineParser &parser, const QString &name, qint64 minimum)
{
    if (!parser.isSet(name))
        return std::nullopt;
    bool ok = false;
    const qint64 value = parser.value(name).toLongLong(&ok);
    if (!ok || value < minimum) {
        err() << "--" << name << " needs a whole number of at least " << minimum << Qt::endl;
        std::exit(2);
    }
    return value;
}

int memberCount()
{
    const Rows rows = readMaps(DatabaseHelper::instance().exec(QStringLiteral("SELECT COUNT(*) AS n FROM members")));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toInt();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("travik_demo_data"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a Travik database with demo members, payments, "
                                                    "attendance and expenses, relative to today."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("members"), QStringLiteral("Number of members (default 10000)."), QStringLiteral("N")},
        {QStringLiteral("days"), QStringLiteral("Days of history before today (default 365)."), QStringLiteral("N")},
        {QStringLiteral("attendance-rows"), QStringLiteral("Exact number of attendance rows (default: by visit rate)."),
         QStringLiteral("N")},
        {QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."), QStringLiteral("S")},
        {QStringLiteral("out"),
         QStringLiteral("Database file to write. Without it the application's own database is filled."),
         QStringLiteral("PATH")},
        {QStringLiteral("force"),
         QStringLiteral("Replace an existing --out file, or add to a database that already has members.")},
    });
    // Ends the program itself for --help and for unknown options.
    parser.process(app);

    DemoOptions options;
    options.members = static_cast<int>(numberOption(parser, QStringLiteral("members"), 0).value_or(options.members));
    options.days = static_cast<int>(numberOption(parser, QStringLiteral("days"), 1).value_or(options.days));
    // Left optional on purpose: absent means visits follow the members' rates, while 0 means no
    // visits at all.
    options.attendanceRows = numberOption(parser, QStringLiteral("attendance-rows"), 0);
    // Only the low 32 bits are kept, so 4294967297 gives the same data as 1.
    options.seed = static_cast<quint32>(numberOption(parser, QStringLiteral("seed"), 0).value_or(options.seed));
    options.progress = [](const QString &line) {
        err() << line << Qt::endl;
    };
    const bool force = parser.isSet(QStringLiteral("force"));

    // An empty string from here on means that the application's own database is the target.
    const QString out = parser.isSet(QStringLiteral("out"))
                            ? QFileInfo(parser.value(QStringLiteral("out"))).absoluteFilePath()
                            : QString();
    // Declared outside the try block so the folder outlives the work on the database. It is
    // deleted when main returns, on the error paths too.
    std::optional<QTemporaryDir> scratch;
    if (!out.isEmpty()) {
        // Refuses before any work is done. With --force the old file is still left alone until the
        // new one is complete.
        if (QFileInfo::exists(out) && !force) {
            err() << out << " exists; pass --force to replace it" << Qt::endl;
            return 1;
        }
        const QString folder = QFileInfo(out).absolutePath();
        if (!QDir().mkpath(folder)) {
            err() << "cannot create " << folder << Qt::endl;
            return 1;
        }
        // Beside the target, so the final move is a rename on one file system.
        scratch.emplace(folder + QStringLiteral("/.travik_demo_XXXXXX"));
        if (!scratch->isValid()) {
            err() << "cannot create a scratch folder in " << folder << Qt::endl;
            return 1;
        }
        // Has to happen before DatabaseHelper is first used, so that the path it works out lies in
        // the scratch folder. The change reaches only this process, not the user's settings.
        qputenv("LOCALAPPDATA", QDir::toNativeSeparators(scratch->path()).toUtf8());
        qunsetenv("APPDATA");
    }

    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        const QString path = DatabaseHelper::getDbPath();
        err() << "database: " << (out.isEmpty() ? path : out) << Qt::endl;
        db.database();
        // Not needed with --out, where the database starts out in a new, empty folder.
        if (out.isEmpty() && memberCount() > 0 && !force) {
            err() << path << " already has members; pass --force to add demo members to it" << Qt::endl;
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        DemoData::generate(options);
        // Close before moving the file: Windows normally refuses to rename or delete one that is
        // still open.
        db.closeDatabase();
        if (!out.isEmpty()) {
            // QFile::rename() does not overwrite, so an existing target must go first. Doing this
            // last means a failed generation leaves the old file in place.
            if (QFileInfo::exists(out) && !QFile::remove(out))
                throw DatabaseError(QStringLiteral("cannot replace ") + out);
            if (!QFile::rename(path, out))
                throw DatabaseError(QStringLiteral("cannot move the database to ") + out);
        }
        err() << "written in " << timer.elapsed() << " ms" << Qt::endl;
    } catch (const DatabaseError &error) {
        // Returning normally, rather than exiting here, lets the scratch folder and its
        // half-written database be removed.
        err() << "travik_demo_data: " << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
