#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end for a test, with its own environment and folder,
// and keeps what it said. A program that outlives the timeout is killed and
// reported as timed out, so a hung child fails the test instead of hanging it.
namespace ProcessRunner {

struct Result
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    bool timedOut = false;
    QString output;
    // Standard error, or "timed out".
    QString errors;

    bool succeeded() const { return !timedOut && status == QProcess::NormalExit && exitCode == 0; }
};

enum class Channels { Separate, Merged };

// Merged puts standard error into the output, in the order written.
Result run(const QString &program, const QStringList &arguments,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
           const QString &folder = {}, int timeoutMs = 60'000, Channels channels = Channels::Separate);

// Starts the program and kills it with SIGKILL after killAfterMs, as a power
// cut or a crash would end it, unless it ends on its own first. Killed:
// status CrashExit and exitCode -1; otherwise what run() reports.
Result runAndKill(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                  int killAfterMs, const QString &folder = {});

// The lines of text that start with "program: ", as the program's own
// messages do, without what Qt or the system added.
QStringList linesOf(const QString &text, const QString &program);

// The system environment without a display: the program must not need one.
QProcessEnvironment withoutDisplay();

} // namespace ProcessRunner
