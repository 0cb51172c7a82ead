/*
 * Puts a thin layer between SQLite and its default VFS. xOpen() wraps each file in a File whose
 * method table points here; reads, writes and syncs first ask fault() whether to fail, and the
 * other calls are forwarded or answered directly. The test steers this through one set of
 * process-wide atomics, so the count covers all files opened through the shim together. install()
 * has to run before the connections under test are opened, as files opened earlier keep their own
 * methods.
 */
#include "support/faulty_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace FaultyVfs {
namespace {

// -1 matches no Op, so nothing is counted or failed until arm() or count() runs.
std::atomic<int> g_op{-1};
std::atomic<int> g_nth{INT_MAX};
std::atomic<int> g_error{SQLITE_IOERR};
std::atomic<int> g_seen{0};
std::atomic<bool> g_fired{false};
std::atomic<bool> g_once{false};

sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// SQLite sees only base, which must stay the first member: real() casts the sqlite3_file pointer
// back to File. The wrapped VFS's own file object lies directly behind this struct, in the same
// block.
struct File
{
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file)->real;
}

// The error to return for this operation, or SQLITE_OK to pass it on.
int fault(Op op, int ioerrCode)
{
    // Operations of another kind return here and leave the counter alone.
    if (g_op.load() != int(op))
        return SQLITE_OK;
    // With nth = 3, operations 1 and 2 pass and 3 fails. From 4 on they fail as well, unless
    // g_once is set, in which case they pass.
    const int seen = ++g_seen;
    if (seen < g_nth.load() || (g_once.load() && seen > g_nth.load()))
        return SQLITE_OK;
    g_fired = true;
    // A full disk keeps its own code; any other error becomes the specific code of the calling
    // operation, such as SQLITE_IOERR_WRITE.
    return g_error.load() == SQLITE_FULL ? SQLITE_FULL : ioerrCode;
}

int xClose(sqlite3_file *file)
{
    const int rc = real(file)->pMethods->xClose(real(file));
    // SQLite takes a file with null pMethods as not open, so the wrapper must not look open once
    // the real file is closed.
    file->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    if (const int rc = fault(Op::Read, SQLITE_IOERR_READ))
        return rc == SQLITE_FULL ? SQLITE_IOERR_READ : rc; // a read cannot be "full"
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}
int xWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (const int rc = fault(Op::Write, SQLITE_IOERR_WRITE))
        return rc;
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}
// Truncation has no Op of its own, so it is neither counted nor failed.
int xTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}
int xSync(sqlite3_file *file, int flags)
{
    if (const int rc = fault(Op::Sync, SQLITE_IOERR_FSYNC))
        return rc;
    return real(file)->pMethods->xSync(real(file), flags);
}
int xFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}
int xLock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}
int xUnlock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}
int xCheckReservedLock(sqlite3_file *file, int *out)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}
int xFileControl(sqlite3_file *file, int op, void *arg)
{
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}
int xSectorSize(sqlite3_file *file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}
int xDeviceCharacteristics(sqlite3_file *file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}
int xShmMap(sqlite3_file *file, int page, int size, int extend, void volatile **out)
{
    return real(file)->pMethods->xShmMap(real(file), page, size, extend, out);
}
int xShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}
void xShmBarrier(sqlite3_file *file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}
int xShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}
int xFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    // No memory-mapped reads: every read goes through xRead and can fail.
    (void)file;
    (void)offset;
    (void)amount;
    *out = nullptr;
    // SQLITE_OK with a null pointer tells SQLite that no mapping is available, and it falls back
    // to xRead.
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
}

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *wrapper = reinterpret_cast<File *>(file);
    // The space behind the wrapper exists because install() adds the base's szOsFile to the size
    // SQLite allocates.
    wrapper->real = reinterpret_cast<sqlite3_file *>(wrapper + 1);
    // Zeroed so that pMethods reads as null if the base fails before setting it.
    std::memset(wrapper->real, 0, size_t(g_base->szOsFile));
    const int rc = g_base->xOpen(g_base, name, wrapper->real, flags, outFlags);
    // SQLite calls xClose after a failed open too if pMethods is set. The wrapper therefore
    // follows the real file: closable exactly when that one is.
    file->pMethods = wrapper->real->pMethods != nullptr ? &g_methods : nullptr;
    return rc;
}

} // namespace

void install()
{
    // On a second run the default VFS would be the shim itself, and xOpen would then call itself
    // without end.
    if (g_base != nullptr)
        return;
    g_base = sqlite3_vfs_find(nullptr);
    // The copy keeps the base's remaining entries, such as those for deleting files and checking
    // access, so these work unchanged.
    g_vfs = *g_base;
    g_vfs.zName = "travik_faulty";
    g_vfs.szOsFile = int(sizeof(File)) + g_base->szOsFile;
    g_vfs.xOpen = xOpen;
    g_vfs.pNext = nullptr;
    g_methods = sqlite3_io_methods{3,
                                   xClose,
                                   xRead,
                                   xWrite,
                                   xTruncate,
                                   xSync,
                                   xFileSize,
                                   xLock,
                                   xUnlock,
                                   xCheckReservedLock,
                                   xFileControl,
                                   xSectorSize,
                                   xDeviceCharacteristics,
                                   xShmMap,
                                   xShmLock,
                                   xShmBarrier,
                                   xShmUnmap,
                                   xFetch,
                                   xUnfetch};
    // The 1 makes it the default. SQLite keeps the pointer, so g_vfs must live as long as the
    // process uses it.
    sqlite3_vfs_register(&g_vfs, 1);
}

void arm(Op op, int nth, int errorCode, Lasting lasting)
{
    g_once = lasting == Lasting::Once;
    // Matching is off while the counter, position and error change; the new kind is stored last,
    // when they are all in place.
    g_op = -1;
    g_seen = 0;
    g_fired = false;
    g_nth = nth;
    g_error = errorCode;
    g_op = int(op);
}

void count(Op op)
{
    // A position of INT_MAX is out of practical reach, so operations are counted and passed on. A
    // test can read seen() after such a run and then arm each position from 1 up to it.
    arm(op, INT_MAX, SQLITE_IOERR);
}

void disarm()
{
    // The counter and the fired flag stay, so seen() and fired() can still be read afterwards.
    g_op = -1;
}

int seen()
{
    return g_seen.load();
}

bool fired()
{
    return g_fired.load();
}

} // namespace FaultyVfs
