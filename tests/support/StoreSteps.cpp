/*
 * Installs, as SQLite's default VFS, a copy of the old default whose xOpen gives each opened file
 * a copy of its I/O method table in which write, truncate, sync and, with shared memory, lock and
 * barrier first count a step, then call the real method. Files that use the same real table share
 * one counted copy. Steps count only after StartCountingStoreSteps, and the step equal to stopAt
 * runs the stop callback before its real call.
 */
#include "tests/support/StoreSteps.h"

#include <sqlite3.h>

#include <iterator>

namespace {

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs countingVfs;
bool counting = false;
long steps = 0;
long stopAt = 0;
std::function<void()> stop;

// The database and its journal files have methods of their own; each gets a
// copy whose changing calls count.
struct CCountedMethods {
    const sqlite3_io_methods* real;
    sqlite3_io_methods counted;
};
// At most four distinct real tables get counted copies; Open leaves a file with a fifth table
// uncounted.
CCountedMethods methods[4];
int methodCount = 0;

const sqlite3_io_methods* Real(sqlite3_file* file)
{
    // A file holds the counted copy, so the real method is found by matching that pointer back to
    // its entry.
    for (int i = 0; i < methodCount; ++i)
        if (file->pMethods == &methods[i].counted)
            return methods[i].real;
    return nullptr;
}

void Step()
{
    // Pre-increment numbers steps from 1: a stopAt of 3 stops at the third changing call after
    // counting starts, and a stopAt of 0 never matches.
    if (counting && ++steps == stopAt)
        stop();
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    Step();
    return Real(file)->xWrite(file, data, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    Step();
    return Real(file)->xTruncate(file, size);
}

int Sync(sqlite3_file* file, int flags)
{
    Step();
    return Real(file)->xSync(file, flags);
}

int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    Step();
    return Real(file)->xShmLock(file, offset, n, flags);
}

void ShmBarrier(sqlite3_file* file)
{
    Step();
    Real(file)->xShmBarrier(file);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    int result = realVfs->xOpen(realVfs, name, file, flags, outFlags);
    // A failed open, or a file left without methods, is passed through untouched.
    if (result != SQLITE_OK || !file->pMethods)
        return result;
    int i = 0;
    while (i < methodCount && methods[i].real != file->pMethods)
        ++i;
    if (i == methodCount) {
        if (methodCount == int(std::size(methods)))
            return result;
        methods[i].real = file->pMethods;
        methods[i].counted = *file->pMethods;
        methods[i].counted.xWrite = Write;
        methods[i].counted.xTruncate = Truncate;
        methods[i].counted.xSync = Sync;
        // The shared-memory methods exist only from version 2 of the method table, so older tables
        // keep theirs as copied.
        if (file->pMethods->iVersion >= 2 && file->pMethods->xShmLock) {
            methods[i].counted.xShmLock = ShmLock;
            methods[i].counted.xShmBarrier = ShmBarrier;
        }
        ++methodCount;
    }
    file->pMethods = &methods[i].counted;
    return result;
}

} // namespace

void StopAtStoreStep(long step, std::function<void()> atStop)
{
    stopAt = step;
    stop = std::move(atStop);
    realVfs = sqlite3_vfs_find(nullptr);
    // Copying the whole default VFS sends every call except xOpen straight to the real one;
    // registering with makeDefault 1 makes connections opened afterwards use it.
    countingVfs = *realVfs;
    countingVfs.zName = "counting";
    countingVfs.pNext = nullptr;
    countingVfs.xOpen = Open;
    sqlite3_vfs_register(&countingVfs, 1);
}

void StartCountingStoreSteps()
{
    counting = true;
}

long StoreStepsCounted()
{
    return steps;
}
