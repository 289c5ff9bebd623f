// Upkeep of an indexed file with exclusive access: building every key file
// anew from the data file (the repair of damaged or stale keys), and packing
// (giving back the space of deleted records, with the keys right).
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

#include "platform/storage/indexed_file_implementation.h"
#include "platform/storage/storage_system_calls.h"

namespace tk {

using namespace storage_detail;

FileCode IndexedFile::Implementation::buildKeys() {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (access_ != AccessMode::Exclusive) return finish(FileCode::ExclusiveAccessRequired, dataName());
  const FileCode code = rebuildKeyFiles();
  return code == FileCode::None ? finish(FileCode::None) : code;
}

// Whatever the outcome, the statements are prepared again afterwards, the
// keys' only when they are usable.
FileCode IndexedFile::Implementation::rebuildKeyFiles() {
  finalizeStatements();
  dropReadAhead();
  keysUsable_ = false;
  const FileCode code = writeNewKeyFiles();
  if (code == FileCode::None) {
    keysUsable_ = true;
    brokenKeyFile_.clear();
  } else {
    // The old key files are still there: usable again when they agree.
    keysUsable_ = true;
    for (size_t k = 0; k < keys_.size(); ++k) {
      connection_.detach(schemaOf(k));
      if (keysUsable_ && (attachKeyFile(k) != FileCode::None || keyFileAgrees(k) != FileCode::None)) {
        keysUsable_ = false;
        brokenKeyFile_ = keyName(k);
      }
    }
  }
  const FileCode prepared = prepareStatements();
  bound_ = Bound::BeforeFirst;
  if (code != FileCode::None) return code;
  if (prepared != FileCode::None) return prepared;
  return keysUsable_ ? FileCode::None : finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
}

// New key files are built under temporary names and renamed into place
// once committed, so that a rebuilding that fails (a full disk, a key file
// that cannot be replaced) leaves the files as they were.
FileCode IndexedFile::Implementation::writeNewKeyFiles() {
  const size_t keyCount = keys_.size();
  for (size_t k = 0; k < keyCount; ++k) connection_.detach(schemaOf(k));  // harmless when not attached
  if (keyCount > 0) brokenKeyFile_ = keyName(0);
  for (size_t k = 0; k < keyCount; ++k) {
    for (const std::string& path : {newPath(keyPath(k)), newPath(keyPath(k)) + "-journal"}) {
      if (unlinkFile(path.c_str()) != 0 && errno != ENOENT) return finish(codeOfSystemFailure(errno), keyName(k));
    }
  }
  FileCode code = writeKeyFilesAside();
  for (size_t k = 0; k < keyCount; ++k) connection_.detach(schemaOf(k));
  for (size_t k = 0; k < keyCount && code == FileCode::None; ++k) {
    if (renameFile(newPath(keyPath(k)).c_str(), keyPath(k).c_str()) != 0) {
      code = finish(codeOfSystemFailure(errno), keyName(k));
    }
  }
  if (code == FileCode::None && syncFolder(folder_.c_str()) != 0) {
    code = finish(codeOfSystemFailure(errno), keyName(0));
  }
  if (code != FileCode::None) {
    for (size_t k = 0; k < keyCount; ++k) removeWithJournal(newPath(keyPath(k)));
    return code;
  }
  for (size_t k = 0; k < keyCount; ++k) {
    const int rc = connection_.attach(keyPath(k), schemaOf(k));
    if (rc != SQLITE_OK) return keyFailure(k, rc);
  }
  return FileCode::None;
}

// The key files, written whole under their temporary names: one reading of
// the data file, then each key's entries sorted and laid into full blocks.
FileCode IndexedFile::Implementation::writeKeyFilesAside() {
  const size_t keyCount = keys_.size();
  // Every record number with its image, in record-number order.
  std::vector<uint8_t> all;
  {
    Statement every;
    int rc = connection_.prepare("SELECT record_number, image FROM main.records ORDER BY record_number", every);
    if (rc != SQLITE_OK) return dataFailure(rc);
    while ((rc = every.step()) == SQLITE_ROW) {
      const auto image = every.columnBlob(1);
      if (!imageMatchesDeclaration(declaration_, image)) {
        every.reset();
        return finish(FileCode::InvalidDataFile, dataName());
      }
      const auto number = static_cast<uint64_t>(every.columnInt64(0));
      for (int i = 0; i < 8; ++i) all.push_back(static_cast<uint8_t>(number >> (8 * i)));
      all.insert(all.end(), image.begin(), image.end());
    }
    every.reset();
    if (rc != SQLITE_DONE) return dataFailure(rc);
  }
  const size_t width = entryWidth();
  const size_t count = all.size() / width;

  for (size_t k = 0; k < keyCount; ++k) {
    int rc = connection_.attach(newPath(keyPath(k)), schemaOf(k));
    if (rc == SQLITE_OK) rc = connection_.shareSaltWithMain(schemaOf(k));
    if (rc == SQLITE_OK) rc = connection_.exec("PRAGMA " + schemaOf(k) + ".auto_vacuum=INCREMENTAL");
    if (rc != SQLITE_OK) return keyFailure(k, rc);
  }
  Transaction transaction(*this);
  int rc = transaction.begin();
  if (rc != SQLITE_OK) return dataFailure(rc);
  for (size_t k = 0; k < keyCount; ++k) {
    const KeyEntries& layout = keys_[k];
    std::string keys;
    std::vector<uint32_t> entered;
    const size_t keyWidth = layout.encoder().width() + (layout.encoder().unique() ? 0 : 8);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* entry = all.data() + i * width;
      if (layout.encoder().leavesOut(layout.imageOf(entry))) continue;
      entered.push_back(static_cast<uint32_t>(i));
      layout.appendEntryKey(layout.imageOf(entry), KeyEntries::recordNumberOf(entry), keys);
    }
    std::vector<uint32_t> order(entered.size());
    std::iota(order.begin(), order.end(), 0u);
    auto keyAt = [&](uint32_t i) { return std::string_view(keys).substr(size_t{i} * keyWidth, keyWidth); };
    // A ledger entered in date order is mostly in the order of its first
    // key already.
    auto below = [&](uint32_t a, uint32_t b) { return keyAt(a) < keyAt(b); };
    if (!std::is_sorted(order.begin(), order.end(), below)) std::sort(order.begin(), order.end(), below);
    for (size_t i = 1; i < order.size(); ++i) {
      if (keyAt(order[i]) == keyAt(order[i - 1])) return finish(FileCode::CreatesDuplicateKey, keyName(k));
    }
    rc = createKeySchema(k);
    if (rc != SQLITE_OK) return keyFailure(k, rc);
    // Full blocks, written as they are cut.
    Statement write;
    rc = connection_.prepare("INSERT OR REPLACE INTO " + schemaOf(k) + ".blocks(separator, entries) VALUES (?1, ?2)",
                             write);
    if (rc != SQLITE_OK) return keyFailure(k, rc);
    std::vector<uint8_t> block;
    for (size_t from = 0; from < order.size(); from += layout.largestBlock()) {
      const size_t to = std::min(order.size(), from + layout.largestBlock());
      block.clear();
      for (size_t i = from; i < to; ++i) {
        const uint8_t* entry = all.data() + size_t{entered[order[i]]} * width;
        block.insert(block.end(), entry, entry + width);
      }
      write.bindBlob(1, from == 0 ? std::string_view() : keyAt(order[from]));
      write.bindBlob(2, std::span<const uint8_t>(block));
      rc = doneOrError(write.step());
      write.reset();
      if (rc != SQLITE_OK) return keyFailure(k, rc);
    }
  }
  rc = transaction.commit();
  return rc == SQLITE_OK ? FileCode::None : keyFailure(0, rc);
}

// Packing keeps every record where it is (so the order of the records and
// every bookmark stay) and the keys as the changes kept them, right; it
// forgets the places of deleted records and gives the free pages of every
// file back to the disk. Its work grows with what was deleted, not with
// the ledger. Keys that must be rebuilt are rebuilt first.
FileCode IndexedFile::Implementation::pack() {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (access_ != AccessMode::Exclusive) return finish(FileCode::ExclusiveAccessRequired, dataName());
  if (!keysUsable_) {
    if (FileCode code = rebuildKeyFiles(); code != FileCode::None) return code;
  }
  const FileCode code = giveBackSpace();
  return code == FileCode::None ? finish(FileCode::None) : code;
}

FileCode IndexedFile::Implementation::giveBackSpace() {
  dropReadAhead();
  if (FileCode code = letDataFileGiveBackSpace(); code != FileCode::None) return code;
  Transaction transaction(*this);
  int rc = transaction.begin();
  if (rc == SQLITE_OK) rc = connection_.exec("DELETE FROM main.free_records");
  if (rc != SQLITE_OK) return dataFailure(rc);
  if (FileCode code = stampVersion(0); code != FileCode::None) return code;
  rc = connection_.exec("PRAGMA main.incremental_vacuum");
  if (rc != SQLITE_OK) return dataFailure(rc);
  for (size_t k = 0; k < keys_.size(); ++k) {
    rc = connection_.exec("PRAGMA " + schemaOf(k) + ".incremental_vacuum");
    if (rc != SQLITE_OK) return keyFailure(k, rc);
  }
  return commit(transaction);
}

// A data file made before files gave back their free pages incrementally
// is given that ability once, at its first packing, by a copy (VACUUM).
FileCode IndexedFile::Implementation::letDataFileGiveBackSpace() {
  Statement mode;
  int rc = connection_.prepare("PRAGMA main.auto_vacuum", mode);
  const bool incremental = rc == SQLITE_OK && mode.step() == SQLITE_ROW && mode.columnInt64(0) != 0;
  mode.reset();
  mode = Statement();
  if (rc != SQLITE_OK) return dataFailure(rc);
  if (incremental) return FileCode::None;
  finalizeStatements();
  rc = connection_.exec("PRAGMA main.auto_vacuum=INCREMENTAL");
  if (rc == SQLITE_OK) rc = connection_.exec("VACUUM main");
  const FileCode prepared = prepareStatements();
  if (rc != SQLITE_OK) return dataFailure(rc);
  return prepared;
}

}  // namespace tk
