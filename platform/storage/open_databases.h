// What the enciphering layer knows of the database files this process has
// open through it, for the files that belong to a commit rather than to one
// database (super-journals). Answered by the VFS (cipher_vfs.cpp).
#pragma once

#include <string>

#include "platform/storage/cipher_vfs.h"

namespace tk {

// The salt of the open database file at `path` (SQLite's full path name):
// the one in the file, or the one a file with no page yet will be written
// with; false when no such file is open, or it is not one of ours.
bool saltOfOpenDatabase(const std::string& path, CipherSalt* salt);

// True when no commit that writes the database file at `path` can be under
// way: it is open in this process, and this process holds it with at least
// a RESERVED lock, or nobody does (a commit holds one throughout).
bool noCommitCanBeWriting(const std::string& path);

}  // namespace tk
