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

// How long the drive stays failed.
enum class Lasting { UntilDisarmed, Once };

// From now on the nth operation of op (1 = the next one) fails with
// errorCode (SQLITE_IOERR or SQLITE_FULL), and by default so does every
// later one of that kind until disarm(): a drive that failed stays failed.
// Once: only the nth fails, as a glitch does; the rollback then works.
void arm(Op op, int nth, int errorCode, Lasting lasting = Lasting::UntilDisarmed);
// Counts without failing.
void count(Op op);
void disarm();

// Operations of the armed kind seen since arm() or count().
int seen();
// Whether the armed fault has been returned at least once.
bool fired();

} // namespace FaultyVfs
