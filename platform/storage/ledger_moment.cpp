// A ledger's files at one moment: the access, the connection with the key
// files attached, and the read transaction taken across the three.
#include "platform/storage/ledger_moment.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>
#include <utility>

#include "platform/storage/indexed_file_implementation.h"
#include "platform/storage/ledger_swap.h"

namespace tk {

using namespace storage_detail;

namespace {

// How long one statement of the moment waits for a lock before every lock
// is let go and the moment begun again.
constexpr int kStepMilliseconds = 20;
// The sleep between two rounds of beginMoment(), spent with no lock held. A round that finds the
// data file locked costs about 20 ms of waiting plus these 5.
constexpr auto kPause = std::chrono::milliseconds(5);

bool isBusy(int rc) { return primaryCode(rc) == SQLITE_BUSY || primaryCode(rc) == SQLITE_LOCKED; }

// Both a file that SQLite does not take for a database and a statement that does not compile, such
// as one naming a table the file lacks, come out as 47. readDataFacts() answers SQLITE_NOTADB for
// its own mismatches to arrive here too.
FileCode dataFileCode(int rc, int systemError) {
  switch (primaryCode(rc)) {
    case SQLITE_NOTADB:
    case SQLITE_ERROR: return FileCode::InvalidRecordDeclaration;
    default: return codeOfFailure(rc, systemError, FileCode::InvalidDataFile);
  }
}

}  // namespace

LedgerMoment::LedgerMoment(FileDeclaration declaration, LedgerPaths paths)
    : declaration_(std::move(declaration)), paths_(std::move(paths)) {}

LedgerMoment::~LedgerMoment() { close(); }

std::string LedgerMoment::schemaOf(size_t k) { return "k" + std::to_string(k + 1); }

// readable_ has to be part of the answer: open() marks each attached key file Agrees before
// anything in it is read, so the states alone prove nothing until beginMoment() has succeeded.
bool LedgerMoment::keysAgree() const {
  for (const KeyFileFacts& key : keys_) {
    if (key.state != KeyFileState::Agrees) return false;
  }
  return readable_;
}

FileCode LedgerMoment::open(std::optional<AccessMode> access) {
  close();
  if (access) {
    const FileCode code = takeLedger(lock_, declaration_, paths_.folder, paths_.data, *access, false);
    if (code != FileCode::None) return code;
  }
  struct stat status {};
  // An empty file counts as no ledger, since SQLite would open zero bytes as a valid, empty
  // database.
  if (::stat(paths_.data.c_str(), &status) != 0 || status.st_size == 0) {
    close();
    return FileCode::FileNotFound;
  }
  int rc = connection_.open(paths_.data, ConnectionUse::OnlyReads, declaration_.attributes.enciphered);
  if (rc != SQLITE_OK) {
    const FileCode code = dataFileCode(rc, connection_.lastSystemError());
    close();
    return code;
  }
  keys_.assign(paths_.keys.size(), KeyFileFacts{});
  attached_.assign(paths_.keys.size(), false);
  for (size_t k = 0; k < paths_.keys.size(); ++k) {
    if (::stat(paths_.keys[k].c_str(), &status) != 0) continue;  // Missing
    rc = connection_.attach(paths_.keys[k], schemaOf(k));
    if (isBusy(rc)) {
      close();
      return FileCode::SharingViolation;
    }
    attached_[k] = rc == SQLITE_OK;
    // Agrees is provisional here and makes beginMoment() read the file; readKeyFacts() then sets
    // the real state.
    keys_[k].state = attached_[k] ? KeyFileState::Agrees : KeyFileState::Unreadable;
  }
  const FileCode code = beginMoment();
  // After 36 the connection stays open while readable_ stays false, so callers must ask
  // readable(), not isOpen(), before using facts().
  if (code != FileCode::None && code != FileCode::InvalidDataFile) close();
  return code;
}

// The transaction that holds the three files, begun again from nothing
// whenever a lock is found taken.
FileCode LedgerMoment::beginMoment() {
  sqlite3_busy_timeout(connection_.handle(), kStepMilliseconds);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
  FileCode code = FileCode::SharingViolation;
  while (std::chrono::steady_clock::now() < deadline) {
    // A plain BEGIN takes no lock in SQLite. The first SELECT on each file takes its shared lock,
    // so the order of the reads below is the order of locking: data file, then k1, k2 and so on.
    int rc = connection_.exec("BEGIN");
    if (rc == SQLITE_OK) rc = readDataFacts();
    for (size_t k = 0; rc == SQLITE_OK && k < keys_.size(); ++k) {
      if (attached_[k] && keys_[k].state != KeyFileState::Unreadable) rc = readKeyFacts(k);
    }
    // SQLite can roll a transaction back by itself after some errors. The shared locks are gone
    // then, and facts read so far may no longer belong to one moment.
    if (rc == SQLITE_OK && !connection_.inTransaction()) rc = SQLITE_BUSY;  // a failure ended it: again
    if (rc == SQLITE_OK) {
      readable_ = true;
      code = FileCode::None;
      break;
    }
    endTransaction();
    // This comes after endTransaction() because SQLite refuses to detach within a transaction. If
    // a detach fails, attached_ stays true and the next round tries again, while the Unreadable
    // state already keeps the file from being read.
    for (size_t k = 0; k < keys_.size(); ++k) {
      // A key file found damaged stays out of the moment.
      if (attached_[k] && keys_[k].state == KeyFileState::Unreadable && connection_.detach(schemaOf(k)) == SQLITE_OK) {
        attached_[k] = false;
      }
    }
    if (!isBusy(rc)) {
      code = dataFileCode(rc, connection_.lastSystemError());
      break;
    }
    std::this_thread::sleep_for(kPause);
  }
  // Later statements on this connection get the long wait back, whichever way the loop ended.
  sqlite3_busy_timeout(connection_.handle(), kBusyMilliseconds);
  return code;
}

int LedgerMoment::readDataFacts() {
  Statement statement;
  int rc = connection_.prepare(
      "SELECT format, declaration, identity, generation, record_count FROM main.file_info WHERE id = 1", statement);
  if (rc != SQLITE_OK) return rc;
  rc = statement.step();
  if (rc == SQLITE_DONE) return SQLITE_NOTADB;  // no facts: not a data file of the service
  if (rc != SQLITE_ROW) return rc;
  if (statement.columnText(0) != kDataFormat || statement.columnText(1) != describeDeclaration(declaration_)) {
    return SQLITE_NOTADB;
  }
  const auto identity = statement.columnBlob(2);
  facts_.identity.assign(reinterpret_cast<const char*>(identity.data()), identity.size());
  facts_.version = statement.columnInt64(3);
  facts_.recordCount = statement.columnInt64(4);
  statement.reset();
  return SQLITE_OK;
}

// Compares the key file with facts_, so readDataFacts() must have succeeded earlier in the same
// transaction.
int LedgerMoment::readKeyFacts(size_t k) {
  KeyFileFacts& key = keys_[k];
  Statement statement;
  int rc = connection_.prepare(
      "SELECT format, declaration, data_identity, generation FROM " + schemaOf(k) + ".key_info WHERE id = 1",
      statement);
  if (rc == SQLITE_OK) rc = statement.step();
  if (isBusy(rc)) return rc;
  if (rc != SQLITE_ROW) {
    // Damage in the key file: the moment is begun again without it.
    key.state = KeyFileState::Unreadable;
    // Not a real lock: the answer makes beginMoment() roll back, detach this file and start
    // another round, in which the file is skipped.
    return SQLITE_BUSY;
  }
  const auto identity = statement.columnBlob(2);
  key.version = statement.columnInt64(3);
  // The first mismatch decides. With the same identity but version 6 here against 7 in the data
  // file, the state is OfAnotherMoment; with another identity the versions are not compared.
  if (statement.columnText(0) != kKeyFormat || statement.columnText(1) != keyDescription(declaration_, k)) {
    key.state = KeyFileState::OfAnotherDeclaration;
  } else if (std::string(reinterpret_cast<const char*>(identity.data()), identity.size()) != facts_.identity) {
    key.state = KeyFileState::OfAnotherLedger;
  } else if (key.version != facts_.version) {
    key.state = KeyFileState::OfAnotherMoment;
  } else {
    key.state = KeyFileState::Agrees;
  }
  statement.reset();
  return SQLITE_OK;
}

void LedgerMoment::endTransaction() {
  // Nothing was written in the transaction, so rolling back only gives up its locks.
  if (connection_.inTransaction()) connection_.exec("ROLLBACK");
}

// May run repeatedly or before any open(), as open() itself starts with it. The facts and key
// states last read remain in place; only readable_ tells that they no longer describe a held
// moment.
void LedgerMoment::close() {
  readable_ = false;
  if (connection_.isOpen()) {
    endTransaction();
    connection_.close();
  }
  lock_.release();  // after SQLite has closed the files
}

}  // namespace tk
