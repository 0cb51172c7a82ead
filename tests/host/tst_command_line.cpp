// How travik_app reads its command line: which path it takes, which task it
// names and which options it reports as unknown. The module always gets the
// arguments as typed; this decides only the host's own path.

#include "command_line.h"

#include <QTest>

// Feeds argument lists to CommandLine::parse and compares the action, task name and unknown
// options it returns with a table of expected values. Qt Test calls parse_data() to build the
// table and then parse() once for each row, which fetches the columns by name. The lists start at
// the first argument, without the program's own name. The rows share no state, so a new case needs
// only a row of its own.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestCommandLine::parse_data()
{
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    // Action can be a column type because of the metatype declaration above; the type here must
    // match the one in QFETCH.
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("taskName");
    QTest::addColumn<QStringList>("unknown");

    QTest::newRow("nothing") << QStringList{} << Action::Window << QString() << QStringList{};
    // A plain word, a lone "-" and an empty argument are not options, so none of them is reported
    // as unknown.
    QTest::newRow("texts are the module's") << QStringList{QStringLiteral("two words"), QStringLiteral("-"), QString()}
                                            << Action::Window << QString() << QStringList{};
    QTest::newRow("task") << QStringList{QStringLiteral("--task"), QStringLiteral("travik_auto_backup")} << Action::Task
                          << QStringLiteral("travik_auto_backup") << QStringList{};
    QTest::newRow("task without a name") << QStringList{QStringLiteral("--task")} << Action::Task << QString()
                                         << QStringList{};
    // The word after --task becomes the name even with a leading dash, and is then not reported as
    // unknown.
    QTest::newRow("task named like an option") << QStringList{QStringLiteral("--task"), QStringLiteral("-x")}
                                               << Action::Task << QStringLiteral("-x") << QStringList{};
    QTest::newRow("first task counts") << QStringList{QStringLiteral("--task"), QStringLiteral("a"),
                                                      QStringLiteral("--task"), QStringLiteral("b")}
                                       << Action::Task << QStringLiteral("a") << QStringList{};
    // The first --task settles the name even when it is empty, so an empty taskName cannot serve
    // as a sign that no task was seen; "b" would win here otherwise.
    QTest::newRow("empty first task name counts")
        << QStringList{QStringLiteral("--task"), QString(), QStringLiteral("--task"), QStringLiteral("b")}
        << Action::Task << QString() << QStringList{};
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << Action::Help << QString() << QStringList{};
    QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << Action::Help << QString() << QStringList{};
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << Action::Version << QString()
                             << QStringList{};
    QTest::newRow("help wins over version") << QStringList{QStringLiteral("--version"), QStringLiteral("--help")}
                                            << Action::Help << QString() << QStringList{};
    // The task name is still filled in, so a caller has to look at action before taskName.
    QTest::newRow("version wins over a task")
        << QStringList{QStringLiteral("--task"), QStringLiteral("travik_auto_backup"), QStringLiteral("--version")}
        << Action::Version << QStringLiteral("travik_auto_backup") << QStringList{};
    // Unlike -x above, --help is not swallowed as a name: taskName stays empty.
    QTest::newRow("help after --task is help") << QStringList{QStringLiteral("--task"), QStringLiteral("--help")}
                                               << Action::Help << QString() << QStringList{};
    // "t" is used up as the name and "word" is plain text, which leaves -x and --later=1.
    QTest::newRow("unknown options, in order")
        << QStringList{QStringLiteral("-x"), QStringLiteral("--task"), QStringLiteral("t"), QStringLiteral("word"),
                       QStringLiteral("--later=1")}
        << Action::Task << QStringLiteral("t") << QStringList{QStringLiteral("-x"), QStringLiteral("--later=1")};
    QTest::newRow("options are case-sensitive")
        << QStringList{QStringLiteral("--Version"), QStringLiteral("--TASK"), QStringLiteral("t")} << Action::Window
        << QString() << QStringList{QStringLiteral("--Version"), QStringLiteral("--TASK")};
    // The argument is reported whole, and the part after "=" is not taken as a name.
    QTest::newRow("--task=NAME is not the task form")
        << QStringList{QStringLiteral("--task=travik_auto_backup")} << Action::Window << QString()
        << QStringList{QStringLiteral("--task=travik_auto_backup")};
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, taskName);
    QFETCH(QStringList, unknown);

    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.taskName, taskName);
    QCOMPARE(line.unknownOptions, unknown);
}

// Parsing works on a plain QStringList, so no application object is made.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
