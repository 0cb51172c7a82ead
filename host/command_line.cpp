/*
 * Turns the argument list into one decision for the host, and supplies the texts it prints.
 * parse() walks the arguments once, only noting what it meets, and chooses the action at the end
 * by a fixed precedence, so the order of the options does not decide it. Nothing is printed here:
 * unknown options are collected for the caller to report, and the text functions return strings.
 */
#include "command_line.h"

#include "travik_version.h"

namespace {
// Options that --task never takes as its name. Another argument after --task is taken even if it
// starts with a dash, so "--task --dry-run" names a task "--dry-run" and leaves dryRun false.
bool isHostOption(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
           argument == QLatin1String("--version");
}
} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    bool help = false;
    bool version = false;
    bool task = false;
    bool import = false;
    // An index rather than a range loop, because --task and --import also consume the argument
    // after them.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Must be tested before isHostOption(), which accepts --version too and would turn it into
        // a request for help.
        if (argument == QLatin1String("--version")) {
            version = true;
        } else if (isHostOption(argument)) {
            help = true;
        } else if (argument == QLatin1String("--task")) {
            // "--task --help" asks for help rather than running a task of that name.
            if (i + 1 >= arguments.size() || isHostOption(arguments.at(i + 1))) {
                // The task is noted without a name and the next argument is left for the next
                // round. With "--task --help" that round sets help, which wins below.
                task = true;
                continue;
            }
            // The first pair names the task, as in the module; later ones are ignored.
            if (!task)
                line.taskName = arguments.at(i + 1);
            task = true;
            // Steps over the name, so that it is not read again as an option.
            ++i;
        } else if (argument == QLatin1String("--import")) {
            import = true;
            // Unlike a task name, a file may not start with a dash: "--import --dry-run" leaves
            // importFile empty and still sets dryRun in the next round.
            if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1Char('-'))) {
                // The first file is kept. With "--import a.csv --import b.csv" the second is
                // stepped over but not stored.
                if (line.importFile.isEmpty())
                    line.importFile = arguments.at(i + 1);
                ++i;
            }
        } else if (argument == QLatin1String("--dry-run")) {
            // Only noted here; it does not choose an action, so without --import the window still
            // opens.
            line.dryRun = true;
        } else if (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            // A lone "-" is too short to count as an option, so it is passed over like plain text.
            line.unknownOptions.append(argument);
        }
    }
    // The order of these tests is the precedence: "--task x --import f" gives Import, and adding
    // --version gives Version. With no flag set the action keeps its default, Window.
    if (help)
        line.action = Action::Help;
    else if (version)
        line.action = Action::Version;
    else if (import)
        line.action = Action::Import;
    else if (task)
        line.action = Action::Task;
    return line;
}

QString CommandLineText::version()
{
    // The literals are joined by the compiler, so TRAVIK_VERSION_TEXT has to be a string literal.
    return QStringLiteral("Travik " TRAVIK_VERSION_TEXT);
}

// The text ends in a newline, which main() chops off because its printLine() adds one; keep
// exactly one at the end.
QString CommandLineText::help()
{
#ifdef Q_OS_WIN
    // The only passage that differs by platform; it is placed under "The database:" below.
    const QString data = QStringLiteral("  Travik\\travik.db under %LOCALAPPDATA% (else %APPDATA%, else the current\n"
                                        "  folder).\n");
#else
    const QString data = QStringLiteral("  Travik/travik.db under $LOCALAPPDATA or $APPDATA when set, else under\n"
                                        "  $XDG_DATA_HOME (else ~/.local/share).\n");
#endif
    return QStringLiteral("Usage: travik_app [--task NAME | --import FILE [--dry-run]]\n"
                          "\n"
                          "Starts Travik, the gym's desktop program. With --task it runs a background task\n"
                          "with no window and no display, for a scheduler such as cron or the Windows Task\n"
                          "Scheduler.\n"
                          "\n"
                          "Options:\n"
                          "  --task NAME   run a background task and exit:\n"
                          "                  travik_auto_backup (or autoBackupTask): the automatic backup\n"
                          "                    check;\n"
                          "                  any other name, such as travik_expiry_check: the membership\n"
                          "                    status sweep, then the backup check.\n"
                          "  --import FILE bring members in from an .xlsx or .csv register and exit:\n"
                          "                  prints the field each column was given and the rows it\n"
                          "                  created or skipped, with why; a copy of the data is kept\n"
                          "                  beside the database first.\n"
                          "  --dry-run     with --import: check and print, import nothing\n"
                          "  -h, --help    print this help and exit\n"
                          "  --version     print the version and exit\n"
                          "Other options are named on standard error and ignored.\n"
                          "\n"
                          "The database:\n") +
           data +
           QStringLiteral("\n"
                          "Exit codes:\n"
                          "  0  the window was closed normally (or the one already open on the same data was\n"
                          "     brought to the front), the task ran, or help or version was printed\n"
                          "  1  the module or the window could not be set up, the task failed, or the\n"
                          "     import brought in nothing (a bad file, a database that does not open)\n"
                          "  3  the import brought in some rows and skipped others\n");
}

QString CommandLineText::unknownOption(const QString &option)
{
    // No newline at the end, since the caller's printLine() adds it.
    return QStringLiteral("travik_app: ignoring unknown option %1").arg(option);
}
