#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>

// A Qt application object for the fuzzers that need one (the SQLite driver is
// a plugin), kept for the life of the process. Qt's list of connections is
// made here too, before any fixture the fuzzer builds next, so that it is
// taken down after that fixture at exit.
inline void fuzzStartQt(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    Q_UNUSED(app);
    Q_UNUSED(QSqlDatabase::connectionNames());
}
