#pragma once

// A SQLite VFS for tests that wraps the default one and fails the Nth read,
// write or sync with the error asked for, as a failing drive or a full one
// would. install() makes it the process's default, so every connection
// opened afterwards (Qt's, through the same libsqlite3, and the data
// library's own) goes through it. Counting starts again at each arm().
namespace FaultyVfs {

enum class Op { Read, Write, Sync };

// Registers the shim as the default VFS; safe to call more than once.
void install();

// From now on the nth operation of op (1 = the next one) fails with
// errorCode (SQLITE_IOERR or SQLITE_FULL), and so does every later one of
// that kind until disarm(): a drive that failed stays failed.
void arm(Op op, int nth, int errorCode);
// Counts without failing.
void count(Op op);
void disarm();

// Operations of the armed kind seen since arm() or count().
int seen();
// Whether the armed fault has been returned at least once.
bool fired();

} // namespace FaultyVfs
