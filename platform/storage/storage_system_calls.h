// The calls through which the indexed-file service changes files on disk,
// in one place so that tests can watch them and make any of them fail.
//
// The service's own renames, removals and syncs go through the functions
// below; SQLite's writes, truncations and removals go through SQLite's unix
// layer, whose system calls are replaced while an observer is installed.
// Without an observer every call is the plain system call.
#pragma once

#include <sys/types.h>

namespace tk {

// Asked before each call that changes a file, with the call's name
// ("write", "pwrite", "pwrite64", "ftruncate", "unlink", "rename",
// "fsync"): 0 lets the call go on; an errno value (ENOSPC, EIO ...) makes it
// fail with that error without touching the disk. The observer may also
// end the process, to stop it at that point.
using FileChangeObserver = int (*)(const char* call);

// Installs the observer (nullptr removes it), for tests. Starts SQLite
// with the enciphering layer first when that has not been done; false when
// that fails or SQLite's layer cannot be watched.
bool observeFileChanges(FileChangeObserver observer);

// The service's own file changes, watched like SQLite's. Each answers as
// the system call does (0 or -1 with errno set).
int renameFile(const char* from, const char* to);
int unlinkFile(const char* path);
int syncDescriptor(int descriptor);
// Syncs the folder's entry list, so that renames and removals in it last.
int syncFolder(const char* folder);

}  // namespace tk
