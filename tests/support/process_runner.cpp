/*
 * Runs a child process through QProcess, blocks until it ends or is killed, and packs its exit
 * code, status and output into a Result. For run() the kill at the timeout is a failure; for
 * runAndKill() it is the wanted outcome, and an early end is what gets reported differently. The
 * two remaining functions prepare the child's environment and filter its output.
 */
#include "support/process_runner.h"

namespace ProcessRunner {

Result run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
           const QString &folder, int timeoutMs, Channels channels)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // With an empty folder the child inherits the test's current directory.
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    if (channels == Channels::Merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // kill() only sends the request. Waiting for the end lets the output written so far be
        // read and keeps the QProcess from being destroyed while its child runs.
        process.waitForFinished();
        result.timedOut = true;
        result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.errors = QStringLiteral("timed out");
        return result;
    }
    result.exitCode = process.exitCode();
    result.status = process.exitStatus();
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

Result runAndKill(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                  int killAfterMs, const QString &folder)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Result result;
    if (!process.waitForStarted() || process.waitForFinished(killAfterMs)) {
        // Ended before the kill (or never started): a failure of its own.
        result.exitCode = process.exitCode();
        result.status = process.exitStatus();
        result.output = QString::fromLocal8Bit(process.readAll());
        result.errors = process.errorString();
        return result;
    }
    process.kill(); // SIGKILL on Unix
    process.waitForFinished();
    // exitCode keeps its initial -1 and timedOut stays false, which tells this outcome from a
    // timeout in run().
    result.status = QProcess::CrashExit;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

QStringList linesOf(const QString &text, const QString &program)
{
    // The space is part of the prefix: for "tool", the line "tool: done" is kept and "tool:done"
    // is not.
    const QString prefix = program + QStringLiteral(": ");
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(prefix))
            lines.append(line);
    }
    return lines;
}

QProcessEnvironment withoutDisplay()
{
    // A copy, so the removals below leave the test process's own environment as it is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well, or a platform chosen for the test run would be passed on to
    // the child.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace ProcessRunner
