// The indexed-file service over SQLite: its interface, the codes of
// failures, opening and checking the files, creating and removing them.
#include "platform/storage/indexed_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/storage/indexed_file_implementation.h"
#include "platform/storage/ledger_swap.h"
#include "platform/storage/storage_system_calls.h"

namespace tk {

using namespace storage_detail;

namespace {

constexpr size_t kIdentityBytes = 16;

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// True for a data file that never committed anything: empty, with no
// journal that could give it back pages (a journal whose header says the
// file had no page when its transaction began gives back none).
bool neverCommitted(int descriptor, const std::string& path) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || status.st_size != 0) return false;
  const int journal = ::open((path + "-journal").c_str(), O_RDONLY | O_CLOEXEC);
  if (journal < 0) return errno == ENOENT;
  unsigned char header[20] = {};
  const ssize_t got = ::pread(journal, header, sizeof header, 0);
  ::close(journal);
  if (got == 0) return true;
  if (got != static_cast<ssize_t>(sizeof header)) return false;
  const uint32_t originalPages = uint32_t{header[16]} << 24 | uint32_t{header[17]} << 16 |
                                 uint32_t{header[18]} << 8 | uint32_t{header[19]};
  return originalPages == 0;
}

// A code of SQLite while opening the data file, as the service's code.
FileCode openFailureCode(int sqliteCode, int systemError) {
  switch (primaryCode(sqliteCode)) {
    case SQLITE_NOTADB:
    case SQLITE_ERROR: return FileCode::InvalidRecordDeclaration;
    default: return codeOfFailure(sqliteCode, systemError, FileCode::InvalidDataFile);
  }
}

// The failure of a key file's attaching or reading: 64 when another
// connection kept it locked for longer than a connection waits (a commit,
// or a rollback after a crash, under way), since the key file may well be
// sound; else 46.
FileCode keyFileFailure(int sqliteCode) {
  const int primary = primaryCode(sqliteCode);
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? FileCode::SharingViolation
                                                             : FileCode::KeyFileMustBeRebuilt;
}

std::string dataSchemaSql() {
  return "CREATE TABLE main.file_info(id INTEGER PRIMARY KEY CHECK (id = 1), format TEXT NOT NULL,"
         " declaration TEXT NOT NULL, identity BLOB NOT NULL, generation INTEGER NOT NULL,"
         " record_count INTEGER NOT NULL);"
         "CREATE TABLE main.records(record_number INTEGER PRIMARY KEY, image BLOB NOT NULL);"
         "CREATE TABLE main.free_records(record_number INTEGER PRIMARY KEY);";
}

}  // namespace

// ------------------------------------------------------- shared helpers

namespace storage_detail {

int doneOrError(int stepResult) { return stepResult == SQLITE_DONE ? SQLITE_OK : stepResult; }

FileCode codeOfFailure(int sqliteCode, int systemError, FileCode otherwise) {
  const bool noSpace = systemError == ENOSPC || systemError == EDQUOT;
  switch (primaryCode(sqliteCode)) {
    case SQLITE_FULL: return FileCode::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return FileCode::SharingViolation;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return FileCode::AccessDenied;
    case SQLITE_CANTOPEN: return systemError != 0 ? fileCodeOfErrno(systemError) : FileCode::AccessDenied;
    case SQLITE_IOERR: return noSpace ? FileCode::DiskFull : otherwise;
    default: return otherwise;
  }
}

FileCode codeOfSystemFailure(int error) { return fileCodeOfErrno(error); }

int64_t freshVersion(int64_t current) {
  int64_t version = current;
  while (version == current || version <= 0) {
    sqlite3_randomness(sizeof version, &version);
    version &= std::numeric_limits<int64_t>::max();
  }
  return version;
}

std::string newPath(const std::string& path) { return path + "-new"; }

void removeWithJournal(const std::string& path) {
  unlinkFile(path.c_str());
  unlinkFile((path + "-journal").c_str());
}

std::string keySchemaSql(const std::string& schema) {
  return "CREATE TABLE " + schema +
         ".key_info(id INTEGER PRIMARY KEY CHECK (id = 1), format TEXT NOT NULL,"
         " declaration TEXT NOT NULL, data_identity BLOB NOT NULL, generation INTEGER NOT NULL);"
         "CREATE TABLE " +
         schema + ".blocks(separator BLOB PRIMARY KEY, entries BLOB NOT NULL) WITHOUT ROWID;" + "INSERT INTO " +
         schema + ".blocks(separator, entries) VALUES (x'', x'');";
}

std::string keyDescription(const FileDeclaration& declaration, size_t keyIndex) {
  return "label=" + declaration.label + "\nlength=" + std::to_string(declaration.recordLength) +
         "\nkey=" + describeKey(declaration, keyIndex);
}

}  // namespace storage_detail

IndexedFile::Implementation::Implementation(FileDeclaration declaration, std::string folder)
    : declaration_(std::move(declaration)),
      buffer_(declaration_.recordLength, 0),
      folder_(std::move(folder)),
      declarationUsable_(checkDeclaration(declaration_).ok()),
      atImage_(declaration_.recordLength, 0) {
  if (!declarationUsable_) {
    declaration_.keys.clear();
    return;
  }
  for (size_t k = 0; k < declaration_.keys.size(); ++k) {
    keys_.emplace_back(KeyEncoder(declaration_, k), declaration_.recordLength);
  }
}

IndexedFile::Implementation::~Implementation() { closeFiles(); }

std::string IndexedFile::Implementation::dataPath() const { return folder_ + "/" + dataName(); }

std::string IndexedFile::Implementation::keyPath(size_t keyIndex) const { return folder_ + "/" + keyName(keyIndex); }

std::string IndexedFile::Implementation::schemaOf(size_t keyIndex) {
  return std::string("k").append(std::to_string(keyIndex + 1));
}

std::string IndexedFile::Implementation::name() const { return isOpen() ? dataName() : declaration_.label; }

// ---------------------------------------------------------------- failures

FileCode IndexedFile::Implementation::finish(FileCode code, std::string file) {
  errorCode_ = code;
  failedFile_ = code == FileCode::None ? std::string() : std::move(file);
  return code;
}

FileCode IndexedFile::Implementation::dataFailure(int sqliteCode) {
  return finish(codeOfFailure(sqliteCode, connection_.lastSystemError(), FileCode::InvalidDataFile), dataName());
}

// A key file's failure: damage (46, remembered) unless it is one of the
// named conditions, which leave the keys as they are.
FileCode IndexedFile::Implementation::keyFailure(size_t keyIndex, int sqliteCode) {
  const FileCode code = codeOfFailure(sqliteCode, connection_.lastSystemError(), FileCode::KeyFileMustBeRebuilt);
  if (code != FileCode::KeyFileMustBeRebuilt) return finish(code, keyName(keyIndex));
  keysUsable_ = false;
  brokenKeyFile_ = keyName(keyIndex);
  keyDamageToRecord_ = true;
  if (!connection_.inTransaction()) recordKeyDamage();
  return finish(FileCode::KeyFileMustBeRebuilt, keyName(keyIndex));
}

// A key file whose entries do not agree with the data file.
FileCode IndexedFile::Implementation::keyDisagrees(size_t keyIndex) { return keyFailure(keyIndex, SQLITE_CORRUPT); }

// A key file found damaged while the file is open is made out of date on
// disk, so that the next opening answers 46 and the program rebuilds it.
void IndexedFile::Implementation::recordKeyDamage() {
  if (!keyDamageToRecord_) return;
  keyDamageToRecord_ = false;
  if (!accessWrites(access_)) return;
  const int64_t version = freshVersion(generation_);
  if (connection_.exec("UPDATE main.file_info SET generation = " + std::to_string(version) + " WHERE id = 1") ==
      SQLITE_OK) {
    generation_ = version;
  }
}

// ---------------------------------------------------------------- opening

FileCode IndexedFile::Implementation::open(AccessMode access) {
  if (!declarationUsable_) return finish(FileCode::InvalidRecordDeclaration, dataName());
  if (isOpen()) {
    if (keysUsable_) return finish(FileCode::FileAlreadyOpen, dataName());
    closeFiles();
  }
  return openFiles(access);
}

FileCode IndexedFile::Implementation::openFiles(AccessMode access) {
  if (!validAccess(access)) return finish(FileCode::AccessDenied, dataName());
  // A swap of the files that a crash interrupted is finished first.
  FileCode code = takeLedger(lock_, declaration_, folder_, dataPath(), access, false);
  if (code != FileCode::None) return finish(code, dataName());
  if (neverCommitted(lock_.descriptor(), dataPath())) {
    lock_.release();
    return finish(FileCode::FileNotFound, dataName());
  }
  access_ = access;
  int rc = connection_.open(dataPath(), accessWrites(access) ? ConnectionUse::Writes : ConnectionUse::OnlyReads,
                            declaration_.attributes.enciphered);
  if (rc != SQLITE_OK) {
    closeFiles();
    return finish(openFailureCode(rc, connection_.lastSystemError()), dataName());
  }
  code = checkDataFile();
  if (code != FileCode::None) {
    closeFiles();
    return finish(code, dataName());
  }
  code = checkKeyFiles();
  if (code != FileCode::None) {
    closeFiles();
    return code;
  }
  code = prepareStatements();
  if (code != FileCode::None) {
    closeFiles();
    return code;
  }
  order_ = 0;
  bound_ = Bound::BeforeFirst;
  current_ = 0;
  dropReadAhead();
  return keysUsable_ ? finish(FileCode::None) : finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
}

FileCode IndexedFile::Implementation::checkDataFile() {
  Statement statement;
  int rc = connection_.prepare("SELECT format, declaration, identity, generation FROM main.file_info WHERE id = 1",
                               statement);
  if (rc != SQLITE_OK) return openFailureCode(rc, connection_.lastSystemError());
  rc = statement.step();
  FileCode code = FileCode::None;
  if (rc == SQLITE_ROW) {
    if (statement.columnText(0) != kDataFormat || statement.columnText(1) != describeDeclaration(declaration_)) {
      code = FileCode::InvalidRecordDeclaration;
    } else {
      const auto identity = statement.columnBlob(2);
      identity_.assign(identity.begin(), identity.end());
      generation_ = statement.columnInt64(3);
    }
  } else {
    code = rc == SQLITE_DONE ? FileCode::InvalidRecordDeclaration : openFailureCode(rc, connection_.lastSystemError());
  }
  statement.reset();
  return code;
}

// Attaches the key files and makes the keys usable when every one agrees
// with the data file. The data file's version is read before its key
// files', each in a transaction of its own, so that a reader may see a
// writer's commit come between them: a key file found disagreeing with a
// version that has moved on since is judged again against the new one.
// Answers the failure that leaves the file unopened (64 after the wait);
// keys to rebuild leave it open.
FileCode IndexedFile::Implementation::checkKeyFiles() {
  constexpr int kJudgements = 8;
  keysUsable_ = true;
  brokenKeyFile_.clear();
  for (size_t k = 0; k < keys_.size() && keysUsable_; ++k) {
    const FileCode code = attachKeyFile(k);
    if (code == FileCode::SharingViolation) return finish(code, keyName(k));
    if (code != FileCode::None) {
      keysUsable_ = false;
      brokenKeyFile_ = keyName(k);
    }
  }
  for (int judgement = 1; keysUsable_; ++judgement) {
    size_t k = 0;
    FileCode code = FileCode::None;
    while (k < keys_.size() && (code = keyFileAgrees(k)) == FileCode::None) ++k;
    if (code == FileCode::SharingViolation) return finish(code, keyName(k));
    if (code == FileCode::None) break;
    const int64_t judgedAgainst = generation_;
    if (FileCode data = checkDataFile(); data != FileCode::None) return finish(data, dataName());
    if (generation_ == judgedAgainst || judgement == kJudgements) {
      keysUsable_ = false;
      brokenKeyFile_ = keyName(k);
    }
  }
  return FileCode::None;
}

FileCode IndexedFile::Implementation::attachKeyFile(size_t keyIndex) {
  const std::string path = keyPath(keyIndex);
  if (!fileExists(path)) return FileCode::KeyFileMustBeRebuilt;
  const int rc = connection_.attach(path, schemaOf(keyIndex));
  return rc == SQLITE_OK ? FileCode::None : keyFileFailure(rc);
}

// An attached key file agrees when it is of this format and key and
// carries the data file's identity and version.
FileCode IndexedFile::Implementation::keyFileAgrees(size_t keyIndex) {
  Statement statement;
  int rc = connection_.prepare("SELECT format, declaration, data_identity, generation FROM " + schemaOf(keyIndex) +
                                   ".key_info WHERE id = 1",
                               statement);
  if (rc != SQLITE_OK) return keyFileFailure(rc);
  rc = statement.step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    statement.reset();
    return keyFileFailure(rc);
  }
  const bool agrees = rc == SQLITE_ROW && statement.columnText(0) == kKeyFormat &&
                      statement.columnText(1) == keyDescription(declaration_, keyIndex) &&
                      std::string(reinterpret_cast<const char*>(statement.columnBlob(2).data()),
                                  statement.columnBlob(2).size()) == identity_ &&
                      statement.columnInt64(3) == generation_;
  statement.reset();
  return agrees ? FileCode::None : FileCode::KeyFileMustBeRebuilt;
}

// The data file's statements, and the keys' while they are usable; a key
// whose statements cannot be prepared makes the keys unusable (46) but
// leaves the data file open. Keys are never left usable without their
// statements.
FileCode IndexedFile::Implementation::prepareStatements() {
  struct Plan {
    Statement* statement;
    std::string sql;
  };
  const Plan data[] = {
      {&readImage_, "SELECT image FROM main.records WHERE record_number = ?1"},
      {&insertRecord_, "INSERT INTO main.records(record_number, image) VALUES (?1, ?2)"},
      {&updateRecord_, "UPDATE main.records SET image = ?2 WHERE record_number = ?1"},
      {&eraseRecord_, "DELETE FROM main.records WHERE record_number = ?1"},
      {&freeNumbers_, "SELECT record_number FROM main.free_records ORDER BY record_number LIMIT ?1"},
      {&dropFreeNumbers_, "DELETE FROM main.free_records WHERE record_number <= ?1"},
      {&addFree_, "INSERT INTO main.free_records(record_number) VALUES (?1)"},
      {&nextNumber_, "SELECT coalesce(max(record_number), 0) + 1 FROM main.records"},
      {&count_, "SELECT record_count FROM main.file_info WHERE id = 1"},
      {&stampData_, "UPDATE main.file_info SET generation = ?1, record_count = record_count + ?2 WHERE id = 1"},
      {&physicalForward_,
       "SELECT record_number, image FROM main.records WHERE record_number > ?1 ORDER BY record_number LIMIT ?2"},
      {&physicalBackward_,
       "SELECT record_number, image FROM main.records WHERE record_number < ?1 ORDER BY record_number DESC"
       " LIMIT ?2"},
  };
  for (const auto& plan : data) {
    const int rc = connection_.prepare(plan.sql, *plan.statement);
    if (rc != SQLITE_OK) return dataFailure(rc);
  }
  keyStatements_.clear();
  if (!keysUsable_) return FileCode::None;
  if (prepareKeyStatements() == FileCode::None) return FileCode::None;
  keyStatements_.clear();
  // Damage made the keys unusable already (46, and the data file stays
  // open); any other failure (64 after the wait, 39 ...) is the operation's.
  if (!keysUsable_) return FileCode::None;
  keysUsable_ = false;
  brokenKeyFile_ = failedFile_;
  return errorCode_;
}

FileCode IndexedFile::Implementation::prepareKeyStatements() {
  struct Plan {
    Statement* statement;
    std::string sql;
  };
  keyStatements_.resize(keys_.size());
  for (size_t k = 0; k < keys_.size(); ++k) {
    const std::string blocks = schemaOf(k) + ".blocks";
    const std::string blockOf = "(SELECT max(separator) FROM " + blocks + " WHERE separator <= ?1)";
    KeyStatements& s = keyStatements_[k];
    const Plan plans[] = {
        {&s.findBlock, "SELECT separator, entries FROM " + blocks + " WHERE separator <= ?1 ORDER BY separator DESC"
                       " LIMIT 1"},
        {&s.nextSeparator, "SELECT min(separator) FROM " + blocks + " WHERE separator > ?1"},
        {&s.fromBlock, "SELECT separator, entries FROM " + blocks + " WHERE separator >= coalesce(" + blockOf +
                       ", x'') ORDER BY separator LIMIT ?2"},
        {&s.backFromBlock, "SELECT separator, entries FROM " + blocks + " WHERE separator <= coalesce(" + blockOf +
                           ", x'') ORDER BY separator DESC LIMIT ?2"},
        {&s.afterBlock, "SELECT separator, entries FROM " + blocks + " WHERE separator > ?1 ORDER BY separator"
                        " LIMIT ?2"},
        {&s.beforeBlock, "SELECT separator, entries FROM " + blocks + " WHERE separator < ?1 ORDER BY separator"
                         " DESC LIMIT ?2"},
        {&s.writeBlock, "INSERT OR REPLACE INTO " + blocks + "(separator, entries) VALUES (?1, ?2)"},
        {&s.eraseBlock, "DELETE FROM " + blocks + " WHERE separator = ?1"},
        {&s.stamp, "UPDATE " + schemaOf(k) + ".key_info SET generation = ?1 WHERE id = 1"},
    };
    for (const auto& plan : plans) {
      const int rc = connection_.prepare(plan.sql, *plan.statement);
      if (rc != SQLITE_OK) return keyFailure(k, rc);
    }
  }
  return FileCode::None;
}

void IndexedFile::Implementation::finalizeStatements() {
  for (Statement* s : {&readImage_, &insertRecord_, &updateRecord_, &eraseRecord_, &freeNumbers_, &dropFreeNumbers_,
                       &addFree_, &nextNumber_, &count_, &stampData_, &physicalForward_, &physicalBackward_}) {
    *s = Statement();
  }
  keyStatements_.clear();
}

void IndexedFile::Implementation::close() {
  closeFiles();
  finish(FileCode::None);
}

void IndexedFile::Implementation::closeFiles() {
  // Statements first: SQLite closes the files only when none is left, and
  // the sharing lock's descriptor must outlive SQLite's.
  finalizeStatements();
  connection_.close();
  lock_.release();
  keysUsable_ = false;
  dropReadAhead();
  std::vector<uint8_t>().swap(readAhead_);
  current_ = 0;
  bound_ = Bound::BeforeFirst;
}

// --------------------------------------------------------- create, remove

// A new ledger, with its first records when there are any, is built whole
// under temporary names beside the files it replaces, committed, and then
// renamed into place: the key files first, the data file last. Until the
// data file's rename nothing of the old files has changed but their
// journals; a crash leaves either the old data file (with key files that
// are rebuilt, 46) or, for a first creation, the empty placeholder that the
// lock made, which opening takes as no file (2). The records are never
// added to a ledger already in place, so no crash leaves the ledger empty
// or with a journal of theirs.
FileCode IndexedFile::Implementation::create(std::span<const uint8_t> images) {
  if (!declarationUsable_) return finish(FileCode::InvalidRecordDeclaration, dataName());
  if (isOpen()) return finish(FileCode::FileAlreadyOpen, dataName());
  if (!declaration_.attributes.mayCreate) return finish(FileCode::NoCreateAttribute, dataName());
  if (FileCode code = imagesCheck(images); code != FileCode::None) return code;
  const FileCode locked = takeLedger(lock_, declaration_, folder_, dataPath(), AccessMode::Exclusive, true);
  if (locked != FileCode::None) return finish(locked, dataName());
  access_ = AccessMode::Reader;  // nothing is open: found damage is not recorded in any file
  FileCode code = removeLeftovers(true);
  if (code == FileCode::None) code = writeNewLedger(images);
  finalizeStatements();
  keysUsable_ = false;
  connection_.close();
  if (code == FileCode::None) code = moveNewLedgerIntoPlace();
  if (code != FileCode::None) removeLeftovers(false);
  lock_.release();
  return finish(code, code == FileCode::None ? std::string() : failedFile_);
}

// Removes what a creation builds under temporary names, and with
// `journalsToo` the journals of the files it replaces (a journal left
// beside a new file would be played back into it). Answers the first
// failure other than a file that is not there.
FileCode IndexedFile::Implementation::removeLeftovers(bool journalsToo) {
  std::vector<std::string> paths = {newPath(dataPath()), newPath(dataPath()) + "-journal"};
  for (size_t k = 0; k < keys_.size(); ++k) {
    paths.push_back(newPath(keyPath(k)));
    paths.push_back(newPath(keyPath(k)) + "-journal");
    if (journalsToo) paths.push_back(keyPath(k) + "-journal");
  }
  if (journalsToo) paths.push_back(dataPath() + "-journal");
  FileCode code = FileCode::None;
  for (const auto& path : paths) {
    if (unlinkFile(path.c_str()) != 0 && errno != ENOENT && code == FileCode::None) {
      code = codeOfSystemFailure(errno);
      failedFile_ = dataName();
    }
  }
  return code;
}

FileCode IndexedFile::Implementation::writeNewLedger(std::span<const uint8_t> images) {
  generation_ = 0;
  int rc = connection_.open(newPath(dataPath()), ConnectionUse::Writes, declaration_.attributes.enciphered);
  if (rc == SQLITE_OK) rc = connection_.exec("PRAGMA main.auto_vacuum=INCREMENTAL");
  if (rc != SQLITE_OK) return dataFailure(rc);
  identity_.assign(kIdentityBytes, '\0');
  sqlite3_randomness(static_cast<int>(identity_.size()), identity_.data());
  for (size_t k = 0; k < keys_.size(); ++k) {
    rc = connection_.attach(newPath(keyPath(k)), schemaOf(k));
    if (rc == SQLITE_OK) rc = connection_.shareSaltWithMain(schemaOf(k));
    if (rc == SQLITE_OK) rc = connection_.exec("PRAGMA " + schemaOf(k) + ".auto_vacuum=INCREMENTAL");
    if (rc != SQLITE_OK) return keyFailure(k, rc);
  }
  Transaction transaction(*this);
  rc = transaction.begin();
  if (rc == SQLITE_OK) rc = connection_.exec(dataSchemaSql());
  if (rc != SQLITE_OK) return dataFailure(rc);
  Statement info;
  rc = connection_.prepare(
      "INSERT INTO main.file_info(id, format, declaration, identity, generation, record_count)"
      " VALUES (1, ?1, ?2, ?3, 0, 0)",
      info);
  if (rc == SQLITE_OK) {
    info.bindText(1, kDataFormat);
    info.bindText(2, describeDeclaration(declaration_));
    info.bindBlob(3, identity_);
    rc = doneOrError(info.step());
    info.reset();
  }
  if (rc != SQLITE_OK) return dataFailure(rc);
  for (size_t k = 0; k < keys_.size(); ++k) {
    rc = createKeySchema(k);
    if (rc != SQLITE_OK) return keyFailure(k, rc);
  }
  if (!images.empty()) {
    // The records go in as an addition to the new files would put them.
    keysUsable_ = true;
    if (FileCode code = prepareStatements(); code != FileCode::None) return code;
    if (keyStatements_.size() != keys_.size()) return errorCode_;  // as a key's failure set it
    std::vector<NewRecord> added;
    if (FileCode code = enterRecords(images, added); code != FileCode::None) return code;
  }
  rc = transaction.commit();
  return rc == SQLITE_OK ? FileCode::None : dataFailure(rc);
}

// The committed new files take the places of the old ones; the folder is
// synced so that the renames last.
FileCode IndexedFile::Implementation::moveNewLedgerIntoPlace() {
  auto moved = [&](const std::string& path, const std::string& name) {
    if (renameFile(newPath(path).c_str(), path.c_str()) == 0) return true;
    finish(codeOfSystemFailure(errno), name);
    return false;
  };
  for (size_t k = 0; k < keys_.size(); ++k) {
    if (!moved(keyPath(k), keyName(k))) return errorCode_;
  }
  if (!moved(dataPath(), dataName())) return errorCode_;
  if (syncFolder(folder_.c_str()) != 0) return finish(codeOfSystemFailure(errno), dataName());
  return FileCode::None;
}

// Creates the tables of a key file attached as a new file, with its first
// (empty) block, stamped as agreeing with the data file's present version.
int IndexedFile::Implementation::createKeySchema(size_t keyIndex) {
  int rc = connection_.exec(keySchemaSql(schemaOf(keyIndex)));
  if (rc != SQLITE_OK) return rc;
  Statement info;
  rc = connection_.prepare("INSERT INTO " + schemaOf(keyIndex) +
                               ".key_info(id, format, declaration, data_identity, generation)"
                               " VALUES (1, ?1, ?2, ?3, ?4)",
                           info);
  if (rc != SQLITE_OK) return rc;
  info.bindText(1, kKeyFormat);
  info.bindText(2, keyDescription(declaration_, keyIndex));
  info.bindBlob(3, identity_);
  info.bindInt64(4, generation_);
  rc = doneOrError(info.step());
  info.reset();
  return rc;
}

FileCode IndexedFile::Implementation::remove() {
  if (isOpen()) return finish(FileCode::FileAlreadyOpen, dataName());
  const FileCode code = takeLedger(lock_, declaration_, folder_, dataPath(), AccessMode::Exclusive, false);
  if (code != FileCode::None) return finish(code, dataName());
  removeWithJournal(dataPath());
  for (size_t k = 0; k < keys_.size(); ++k) removeWithJournal(keyPath(k));
  lock_.release();
  return finish(FileCode::None);
}

// ------------------------------------------------------------ the interface

IndexedFile::IndexedFile(FileDeclaration declaration, std::string folder)
    : implementation_(std::make_unique<Implementation>(std::move(declaration), std::move(folder))) {}
IndexedFile::~IndexedFile() = default;

const FileDeclaration& IndexedFile::declaration() const { return implementation_->declaration_; }
std::span<uint8_t> IndexedFile::record() { return implementation_->buffer_; }
std::span<const uint8_t> IndexedFile::record() const { return implementation_->buffer_; }
FileCode IndexedFile::open(AccessMode access) { return implementation_->open(access); }
FileCode IndexedFile::create() { return implementation_->create({}); }
FileCode IndexedFile::create(std::span<const uint8_t> images) { return implementation_->create(images); }
void IndexedFile::close() { implementation_->close(); }
FileCode IndexedFile::remove() { return implementation_->remove(); }
FileCode IndexedFile::buildKeys() { return implementation_->buildKeys(); }
FileCode IndexedFile::pack() { return implementation_->pack(); }
FileCode IndexedFile::add() { return implementation_->addRecords(implementation_->buffer_); }
FileCode IndexedFile::addRecords(std::span<const uint8_t> images) { return implementation_->addRecords(images); }
FileCode IndexedFile::settleClashes(std::span<uint8_t> images, const ClashHandler& moveOn) {
  return implementation_->settleClashes(images, moveOn);
}
FileCode IndexedFile::put() { return implementation_->put(); }
FileCode IndexedFile::deleteRecord() { return implementation_->deleteRecord(); }
int32_t IndexedFile::records() { return implementation_->records(); }
FileCode IndexedFile::setToKeyStart(size_t keyNumber) { return implementation_->setToKeyStart(keyNumber); }
FileCode IndexedFile::setToKeyEnd(size_t keyNumber) { return implementation_->setToKeyEnd(keyNumber); }
FileCode IndexedFile::setToPhysicalStart() { return implementation_->setToPhysicalStart(); }
FileCode IndexedFile::setToPhysicalEnd() { return implementation_->setToPhysicalEnd(); }
FileCode IndexedFile::next() { return implementation_->next(); }
FileCode IndexedFile::previous() { return implementation_->previous(); }
bool IndexedFile::endOfFile() { return implementation_->endOfFile(); }
Bookmark IndexedFile::position() const { return implementation_->current_; }
FileCode IndexedFile::readAt(Bookmark bookmark) { return implementation_->readAt(bookmark); }
bool IndexedFile::isOpen() const { return implementation_->isOpen(); }
const std::string& IndexedFile::folder() const { return implementation_->folder(); }
std::string IndexedFile::name() const { return implementation_->name(); }
FileCode IndexedFile::errorCode() const { return implementation_->errorCode_; }
const std::string& IndexedFile::failedFileName() const { return implementation_->failedFile_; }

}  // namespace tk
