#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do, read from its arguments (without the
// program path). The module gets the arguments as typed either way; this
// only decides the host's own path.
struct CommandLine
{
    enum class Action { Window, Task, Import, Help, Version };

    Action action = Action::Window;
    // The text after the first "--task"; empty when it is missing (the
    // module then says so).
    QString taskName;
    // The file after "--import"; empty when it is missing.
    QString importFile;
    bool dryRun = false;
    // Options that are neither ours nor taken by Qt, in the order given.
    QStringList unknownOptions;

    // --help (or -h) wins over --version, and both over --import, which
    // wins over --task, wherever they stand. Texts not starting with '-' are left to the module.
    static CommandLine parse(const QStringList &arguments);
};

namespace CommandLineText {
// "Travik 2.0.0+1"
QString version();
// Usage, the task names, where the data lives and the exit codes.
QString help();
// One line for standard error, naming an option that is ignored.
QString unknownOption(const QString &option);
} // namespace CommandLineText
