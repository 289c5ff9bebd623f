// A backup of a ledger: its three files as they are at one moment, copied
// into another folder while programs go on working on the ledger, and the
// copying of a moment's files that restoring and rekeying use too.
//
// The moment (ledger_moment.h) holds every file of the ledger with a shared
// lock, under which no commit can change any of them: a copy taken within
// it is of that moment. The source is read with a reader's access (0x40),
// so a program that holds the ledger and writes it goes on meanwhile; what
// it commits after the moment is not in the copy. Never is a byte copied
// from a file that may be changing.
//
// Two ways of copying:
//  - copyLedgerFiles: each file as it lies on the disk, its sealed pages
//    read and written in large pieces, every page opened on the way and
//    checked against the version page 1 vouches for (page_scan.h), so that
//    a damaged ledger is never copied. The copy opens under the same owner
//    identifier without a key derivation, each file keeping its identity
//    (the enciphering layer lets a file be copied whole: cipher_vfs.h).
//  - copyLedgerFilesUnder: SQLite's online backup of each file
//    (sqlite3_backup), page by page through the enciphering layer, every
//    page sealed anew in new files under another salt: the change of
//    identifier (ledger_rekey.h).
// Either copy is the same ledger (its identity and version, its record
// numbers and free places), so it can be restored in the ledger's place.
//
//   Result<BackupOutcome> made = backupLedger(declaration, ledgerFolder, "/backups/tally", options);
//
// The destination folder is made (0700) when it is not there, but not its
// parent. The ledger's own folder (the same device and inode) is refused,
// and so is a folder that holds a ledger already unless `replace`; the new
// copy is then written beside the old one ("TALLYS.DAT-in" ...) and swapped
// in all or nothing (ledger_swap.h) once its check passed, so that a crash
// or a failure at any moment leaves the old backup or the new one. With
// `check` (always with `replace`) the copy is checked (ledger_check.h)
// before it takes its place: one that fails is not put there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"
#include "platform/storage/cipher_vfs.h"
#include "platform/storage/ledger_check.h"
#include "platform/storage/ledger_paths.h"
#include "platform/storage/record_layout.h"

namespace tk {

class LedgerMoment;

// Copies the files of an open, readable moment whose key files agree to
// the files of `to`, which are made anew (leftovers there are removed
// first), as they lie. The moment stays open. Answers 39 a full disk, 36 a
// page that does not open or is not its file's version (nothing is
// copied then), 46 key files that do not agree, and others as the files
// answer; the copy's files are removed when it fails.
FileCode copyLedgerFiles(LedgerMoment& from, const LedgerPaths& to);

// The same through SQLite's online backup, every file sealed anew under
// `salt`, so that the copy opens under the key of that salt. Answers as
// copyLedgerFiles, 36 when a page of the source does not read.
FileCode copyLedgerFilesUnder(LedgerMoment& from, const LedgerPaths& to, const CipherSalt& salt);

struct BackupOptions {
  bool replace = false;  // a ledger in the destination is replaced
  bool check = false;    // the copy is checked before it is put in place
};

struct BackupOutcome {
  int32_t records = 0;  // the records of the moment copied
  int64_t version = 0;  // the data file's version at that moment
  // The check of the copy, when one was made; a copy that did not pass it
  // is not in place (`placed` false), and the destination is as it was.
  std::optional<LedgerCheck> check;
  bool placed = false;
  bool replaced = false;  // an older backup was replaced
};

// Errors carry a file code and a text naming what failed: 2 no ledger in
// `folder`, 47 another owner identifier's, 46 key files to be rebuilt
// first, 36 damage met while copying, 64 the ledger or the destination
// held in a conflicting mode, 39 a full disk; 5 the destination is the
// ledger's own folder, 52 it holds a ledger and `replace` was not given, 3
// its parent folder is missing.
Result<BackupOutcome> backupLedger(const FileDeclaration& declaration, const std::string& folder,
                                   const std::string& destination, const BackupOptions& options);

// True when the two paths are one folder (device and inode).
bool sameFolder(const std::string& a, const std::string& b);

}  // namespace tk
