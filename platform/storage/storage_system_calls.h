// The operating-system calls under the ledger's files, in one table. SQLite's
// own file layer (data files, key files, journals, the option file), the
// enciphering layer's own files (super-journals) and the indexed-file
// service's renames, removals and syncs reach the disk only through it, so
// that:
//  - every file any of them creates is made 0600 (owner read and write,
//    nobody else) whatever the umask, and is never widened afterwards;
//  - a test can stand in for a call, most often `pwrite` or `write`, to
//    make the disk fill up or fail (see tests/platform/storage/full_disk.h),
//    or watch every change to stop the process at it
//    (tests/platform/storage/watched_file_changes.h).
// The table starts out holding the real calls; initialiseCipherStorage()
// (cipher_vfs.h) routes SQLite's file layer through it. Replace entries only
// while no SQLite statement runs, and put the saved table back afterwards.
#pragma once

#include <sys/types.h>

struct sqlite3_vfs;

namespace tk {

inline constexpr mode_t kPrivateFileMode = 0600;

struct StorageSystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t offset);
  int (*ftruncate)(int fd, off_t size);
  int (*fsync)(int fd);
  int (*unlink)(const char* path);
  int (*rename)(const char* from, const char* to);
};

// The table in use; tests assign entries.
StorageSystemCalls& storageSystemCalls();

// The real calls, as the table holds them at the start.
StorageSystemCalls realStorageSystemCalls();

// Opens as open(2) does, through the table, except that a file the call
// creates gets mode kPrivateFileMode exactly.
int openPrivately(const char* path, int flags);

// The indexed-file service's own changes, through the table. Each answers
// as the system call does (0 or -1 with errno set).
int renameFile(const char* from, const char* to);
int unlinkFile(const char* path);
int syncDescriptor(int descriptor);
// Syncs the folder's entry list, so that renames and removals in it last.
int syncFolder(const char* folder);

// True for the errors of a disk that is full: ENOSPC, and EDQUOT (the
// owner's quota is used up).
bool isDiskFullError(int error);

// Puts the table under SQLite's unix file layer (`unixVfs`: SQLite's
// default VFS). Returns false when SQLite refuses a replacement.
bool routeSqliteThroughStorageSystemCalls(sqlite3_vfs* unixVfs);

}  // namespace tk
