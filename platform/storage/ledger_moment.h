// A ledger's files read as they are at one moment, beside the indexed-file
// service's file objects: one connection on the data file with its key
// files attached, inside one read transaction across the three, for the
// modules that take the ledger whole: copying it (ledger_backup.h),
// checking it (ledger_check.h), putting one in its place (ledger_restore.h,
// ledger_rekey.h).
//
//   LedgerMoment moment(declaration, ledgerPaths(declaration, folder));
//   moment.open(AccessMode::Reader);  // beside a program that writes
//   ... moment.connection(), moment.facts(), moment.keyFile(k) ...
//   moment.close();                   // (also when it goes)
//
// One moment: a commit of the service writes the data file first, under an
// exclusive lock taken before it writes any page of it, and keeps every
// file it writes locked until it is done; the moment's shared locks are
// taken on the data file, then on each key file, in one transaction. So no
// commit completes between them, and none that had begun is seen in part.
// A lock found taken (a commit under way) is waited for a little at a time,
// every lock let go in between, up to 10 s in all (then 64): a writer
// waiting for the data file's lock while it holds a key file's, as a large
// commit may, is never kept waiting by a moment that waits for it.
//
// Access: one of the sharing modes (AccessMode::Reader and
// ReaderDenyingWriters, Exclusive), taken on the data file after a swap
// that a crash interrupted is finished (ledger_swap.h); or
// kAccessHeldByCaller, for files the caller holds already (the new files of
// a swap). Nothing is written through a moment, but for the one write every
// reader makes: the rollback of a journal that a crash left.
//
// open() answers 2 (no data file, or one that never committed), 47 (page 1
// of the data file does not open under the owner identifier, or the file is
// not of the declaration), 36 (the data file cannot be read: the moment is
// then open nevertheless, without a transaction, its files' pages to be
// looked at by a check), 64, and what taking the access answers. Key files
// that are missing, damaged or of another moment do not fail it: each
// key file's state says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/database_connection.h"
#include "platform/storage/ledger_paths.h"
#include "platform/storage/record_layout.h"
#include "platform/storage/sharing_lock.h"
#include "platform/values/file_code.h"

namespace tk {

// No access to take: the files are held already by whoever opens the
// moment.
inline constexpr std::optional<AccessMode> kAccessHeldByCaller = std::nullopt;

// What the data file says of itself.
struct DataFileFacts {
  std::string identity;     // random, drawn when the ledger was created
  int64_t version = 0;      // drawn at random at every commit
  int64_t recordCount = 0;  // the count it keeps
};

enum class KeyFileState {
  Agrees,               // of this key, stamped with the data file's identity and version
  Missing,              // no such file
  Unreadable,           // attaching or reading it fails (damage, another owner identifier)
  OfAnotherDeclaration, // another format, or a key other than this one
  OfAnotherLedger,      // stamped with another data file's identity
  OfAnotherMoment,      // this ledger's, but of another version of its data file
};

struct KeyFileFacts {
  KeyFileState state = KeyFileState::Missing;
  int64_t version = 0;  // the version of the data file it agrees with
};

class LedgerMoment {
 public:
  LedgerMoment(FileDeclaration declaration, LedgerPaths paths);
  ~LedgerMoment();
  LedgerMoment(const LedgerMoment&) = delete;
  LedgerMoment& operator=(const LedgerMoment&) = delete;

  FileCode open(std::optional<AccessMode> access);
  // Ends the moment: the transaction, the connection, then the access.
  void close();

  bool isOpen() const { return connection_.isOpen(); }
  // True once open() answered 0: the data file's facts are read and the
  // transaction holds the three files.
  bool readable() const { return readable_; }
  bool keysAgree() const;

  const FileDeclaration& declaration() const { return declaration_; }
  const LedgerPaths& paths() const { return paths_; }
  DatabaseConnection& connection() { return connection_; }
  const DataFileFacts& facts() const { return facts_; }
  // Key index k (0-based), its schema name in the connection ("k1" ...).
  const KeyFileFacts& keyFile(size_t k) const { return keys_[k]; }
  static std::string schemaOf(size_t k);

 private:
  FileCode beginMoment();
  // 0, SQLITE_BUSY, or the failure reading the data file's facts.
  int readDataFacts();
  // 0 or SQLITE_BUSY; other failures mark the key file unreadable.
  int readKeyFacts(size_t k);
  void endTransaction();

  FileDeclaration declaration_;
  LedgerPaths paths_;
  SharingLock lock_;
  DatabaseConnection connection_;
  std::vector<KeyFileFacts> keys_;
  std::vector<bool> attached_;
  DataFileFacts facts_;
  bool readable_ = false;
};

}  // namespace tk
