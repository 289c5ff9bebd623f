// The indexed-file service over SQLite: opening and checking the files,
// the changes in one transaction across data and key files, and reading in
// key or physical order from a position kept as (key value, record number).
#include "platform/storage/indexed_file.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "platform/storage/database_connection.h"
#include "platform/storage/key_encoding.h"
#include "platform/storage/storage_system_calls.h"

namespace tk {

namespace {

constexpr std::string_view kDataFormat = "tallykeeper indexed data file 1";
constexpr std::string_view kKeyFormat = "tallykeeper indexed key file 1";
constexpr size_t kIdentityBytes = 16;
constexpr size_t kFirstBatch = 4;
constexpr size_t kLargestBatch = 1024;

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void removeFile(const std::string& path) { unlinkFile(path.c_str()); }

// A random version other than `current`, positive.
int64_t freshVersion(int64_t current) {
  int64_t version = current;
  while (version == current || version <= 0) {
    sqlite3_randomness(sizeof version, &version);
    version &= std::numeric_limits<int64_t>::max();
  }
  return version;
}

// The temporary name under which a creation builds a file.
std::string newPath(const std::string& path) { return path + "-new"; }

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

void removeWithJournal(const std::string& path) {
  removeFile(path);
  removeFile(path + "-journal");
}

int primaryCode(int sqliteCode) { return sqliteCode & 0xFF; }

// The result of a statement stepped to its end: SQLITE_OK or the error
// (an extended code: the connections ask for them).
int doneOrError(int stepResult) { return stepResult == SQLITE_DONE ? SQLITE_OK : stepResult; }

// The code of a failed SQLite call: the named conditions (no space, another
// process in the way, no permission, a file that cannot be opened), or what
// the failure means where it happened (`otherwise`).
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

// A code of SQLite while opening the data file, as the service's code.
FileCode openFailureCode(int sqliteCode, int systemError) {
  switch (primaryCode(sqliteCode)) {
    case SQLITE_NOTADB:
    case SQLITE_ERROR: return FileCode::InvalidRecordDeclaration;
    default: return codeOfFailure(sqliteCode, systemError, FileCode::InvalidDataFile);
  }
}

// The code of a failed call of the service's own (rename, remove, sync).
FileCode codeOfSystemFailure(int error) { return fileCodeOfErrno(error); }

std::string dataSchemaSql() {
  return "CREATE TABLE main.file_info(id INTEGER PRIMARY KEY CHECK (id = 1), format TEXT NOT NULL,"
         " declaration TEXT NOT NULL, identity BLOB NOT NULL, generation INTEGER NOT NULL,"
         " record_count INTEGER NOT NULL);"
         "CREATE TABLE main.records(record_number INTEGER PRIMARY KEY, image BLOB NOT NULL);"
         "CREATE TABLE main.free_records(record_number INTEGER PRIMARY KEY);";
}

std::string keySchemaSql(const std::string& schema, bool unique) {
  return "CREATE TABLE " + schema +
         ".key_info(id INTEGER PRIMARY KEY CHECK (id = 1), format TEXT NOT NULL,"
         " declaration TEXT NOT NULL, data_identity BLOB NOT NULL, generation INTEGER NOT NULL);"
         "CREATE TABLE " +
         schema + ".entries(value BLOB NOT NULL, record_number INTEGER NOT NULL, PRIMARY KEY (" +
         (unique ? "value" : "value, record_number") + ")) WITHOUT ROWID;";
}

std::string keyDescription(const FileDeclaration& declaration, size_t keyIndex) {
  return "label=" + declaration.label + "\nlength=" + std::to_string(declaration.recordLength) +
         "\nkey=" + describeKey(declaration, keyIndex);
}

}  // namespace

class IndexedFile::Implementation {
 public:
  Implementation(FileDeclaration declaration, std::string folder);
  ~Implementation();

  FileCode open(uint8_t access);
  FileCode create();
  void close();
  FileCode remove();
  FileCode buildKeys();
  FileCode pack();
  FileCode addRecords(std::span<const uint8_t> images);
  FileCode put();
  FileCode deleteRecord();
  int32_t records();
  FileCode setToKeyStart(size_t keyNumber);
  FileCode setToKeyEnd(size_t keyNumber);
  FileCode setToPhysicalStart();
  FileCode setToPhysicalEnd();
  FileCode next();
  FileCode previous();
  bool endOfFile();
  FileCode readAt(Bookmark bookmark);
  std::string name() const;
  bool isOpen() const { return connection_.isOpen(); }

  FileDeclaration declaration_;
  std::vector<uint8_t> buffer_;
  int64_t current_ = 0;
  FileCode errorCode_ = FileCode::None;
  std::string failedFile_;

 private:
  struct Entry {
    std::string value;  // key value; empty in physical order
    int64_t recordNumber = 0;
    std::string image;  // read with the entry, in the same transaction
    bool found = false;  // false: the key names a record that is not there
  };
  enum class Bound { BeforeFirst, At, AfterLast };
  struct KeyStatements {
    Statement forward, backward;          // entries with their records
    Statement forwardKeys, backwardKeys;  // the same ranges, entries only
    Statement lookup, insert, erase, stamp;
  };
  class Transaction;

  FileCode finish(FileCode code, std::string file = "");
  FileCode dataFailure(int sqliteCode);
  FileCode keyFailure(size_t keyIndex, int sqliteCode);
  void recordKeyDamage();

  FileCode openFiles(uint8_t access);
  void closeFiles();
  FileCode checkDataFile();
  FileCode attachKeyFile(size_t keyIndex);
  int createKeySchema(size_t keyIndex);
  FileCode prepareStatements();
  FileCode prepareKeyStatements();
  void finalizeStatements();
  FileCode rebuildKeyFiles();
  FileCode removeLeftovers(bool journalsToo);
  FileCode writeNewLedger();
  FileCode moveNewLedgerIntoPlace();
  FileCode writeNewKeyFiles();
  FileCode writeKeyFilesAside();

  FileCode writableCheck();
  FileCode loadImage(int64_t recordNumber, bool& found);
  FileCode isInKeyTwice(size_t keyIndex, const std::string& value, int64_t except, bool& taken);
  FileCode checkUnique(std::span<const uint8_t> image, int64_t recordNumber);
  FileCode insertNewRecord(std::span<const uint8_t> image, int64_t& number);
  FileCode writeKeyEntries(std::span<const uint8_t> oldImage, std::span<const uint8_t> newImage, int64_t recordNumber);
  FileCode stampGeneration(int64_t countChange);
  FileCode commit(Transaction& transaction);

  FileCode setOrder(size_t order, Bound bound);
  FileCode step(bool forward);
  FileCode fillReadAhead(bool forward);
  void bindPosition(Statement& statement, bool forward);
  FileCode blameForFailedRead(bool forward, int sqliteCode);
  void placeAt(int64_t recordNumber, std::span<const uint8_t> image);
  // The read-ahead: entries [readAheadNext_, readAheadEnd_) of readAhead_,
  // whose strings keep their room from one filling to the next.
  void dropReadAhead() { readAheadNext_ = readAheadEnd_ = 0; }
  bool readAheadEmpty() const { return readAheadNext_ == readAheadEnd_; }
  Entry& appendReadAhead();
  bool loadImageTable();
  void dropImageTable();

  std::string dataPath() const;
  std::string keyPath(size_t keyIndex) const;
  static std::string schemaOf(size_t keyIndex);

  std::string folder_;
  std::vector<KeyEncoder> encoders_;
  bool declarationUsable_;  // a declaration that fails checkDeclaration opens nothing (47)

  SharingLock lock_;
  DatabaseConnection connection_;
  uint8_t access_ = 0;
  bool keysUsable_ = false;
  std::string brokenKeyFile_;  // the key file that made the keys unusable
  bool keyDamageToRecord_ = false;
  std::string identity_;
  // The version of the data file's contents, which its key files carry
  // too: drawn at random at every commit, so that files of two histories
  // that part from one copy never agree by chance.
  int64_t generation_ = 0;
  int64_t pendingVersion_ = 0;  // the version the transaction under way stamps

  Statement readImage_, insertRecord_, updateRecord_, eraseRecord_, takeFree_, addFree_, nextNumber_, count_,
      stampData_, physicalForward_, physicalBackward_;
  std::vector<uint8_t> image_;  // the image that loadImage read
  std::vector<KeyStatements> keyStatements_;

  size_t order_ = 0;  // 0 physical order, n key number n
  Bound bound_ = Bound::BeforeFirst;
  Entry at_;
  std::vector<Entry> readAhead_;
  size_t readAheadNext_ = 0;
  size_t readAheadEnd_ = 0;
  // For long readings in key order: every record's image by record number,
  // read in one pass of the data file, so that a key's order does not cost
  // a search of the data file per record. Dropped at every change.
  std::vector<uint8_t> imageTable_;
  std::vector<bool> imagePresent_;
  bool imageTableLoaded_ = false;
  bool readAheadForward_ = true;
  size_t batch_ = 0;
};

// One write transaction over every attached file, rolled back unless
// committed. Damage found in a key file meanwhile is recorded after it.
class IndexedFile::Implementation::Transaction {
 public:
  explicit Transaction(Implementation& file) : file_(file), connection_(file.connection_) {}
  ~Transaction() {
    if (active_) connection_.exec("ROLLBACK");
    file_.recordKeyDamage();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  int begin() {
    const int rc = connection_.exec("BEGIN IMMEDIATE");
    active_ = rc == SQLITE_OK;
    return rc;
  }
  int commit() {
    const int rc = connection_.exec("COMMIT");
    if (rc == SQLITE_OK) active_ = false;
    return rc;
  }

 private:
  Implementation& file_;
  DatabaseConnection& connection_;
  bool active_ = false;
};

IndexedFile::Implementation::Implementation(FileDeclaration declaration, std::string folder)
    : declaration_(std::move(declaration)),
      buffer_(declaration_.recordLength, 0),
      folder_(std::move(folder)),
      declarationUsable_(checkDeclaration(declaration_).ok()) {
  if (!declarationUsable_) {
    declaration_.keys.clear();
    return;
  }
  for (size_t k = 0; k < declaration_.keys.size(); ++k) encoders_.emplace_back(declaration_, k);
}

IndexedFile::Implementation::~Implementation() { closeFiles(); }

std::string IndexedFile::Implementation::dataPath() const { return folder_ + "/" + dataFileName(declaration_.label); }

std::string IndexedFile::Implementation::keyPath(size_t keyIndex) const {
  return folder_ + "/" + keyFileName(declaration_.label, keyIndex + 1);
}

std::string IndexedFile::Implementation::schemaOf(size_t keyIndex) { return std::string("k").append(std::to_string(keyIndex + 1)); }

std::string IndexedFile::Implementation::name() const { return isOpen() ? dataFileName(declaration_.label) : declaration_.label; }

FileCode IndexedFile::Implementation::finish(FileCode code, std::string file) {
  errorCode_ = code;
  failedFile_ = code == FileCode::None ? std::string() : std::move(file);
  return code;
}

FileCode IndexedFile::Implementation::dataFailure(int sqliteCode) {
  const FileCode code = codeOfFailure(sqliteCode, connection_.lastSystemError(), FileCode::InvalidDataFile);
  return finish(code, dataFileName(declaration_.label));
}

// A key file's failure: damage (46, remembered) unless it is one of the
// named conditions, which leave the keys as they are.
FileCode IndexedFile::Implementation::keyFailure(size_t keyIndex, int sqliteCode) {
  const std::string file = keyFileName(declaration_.label, keyIndex + 1);
  const FileCode code = codeOfFailure(sqliteCode, connection_.lastSystemError(), FileCode::KeyFileMustBeRebuilt);
  if (code != FileCode::KeyFileMustBeRebuilt) return finish(code, file);
  keysUsable_ = false;
  brokenKeyFile_ = file;
  keyDamageToRecord_ = true;
  if (!connection_.inTransaction()) recordKeyDamage();
  return finish(FileCode::KeyFileMustBeRebuilt, file);
}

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

FileCode IndexedFile::Implementation::open(uint8_t access) {
  if (!declarationUsable_) return finish(FileCode::InvalidRecordDeclaration, dataFileName(declaration_.label));
  if (isOpen()) {
    if (keysUsable_) return finish(FileCode::FileAlreadyOpen, dataFileName(declaration_.label));
    closeFiles();
  }
  return openFiles(access);
}

FileCode IndexedFile::Implementation::openFiles(uint8_t access) {
  const std::string dataName = dataFileName(declaration_.label);
  if (!validAccess(access)) return finish(FileCode::AccessDenied, dataName);
  FileCode code = lock_.acquire(dataPath(), access, false);
  if (code != FileCode::None) return finish(code, dataName);
  if (neverCommitted(lock_.descriptor(), dataPath())) {
    lock_.release();
    return finish(FileCode::FileNotFound, dataName);
  }
  access_ = access;
  int rc = connection_.open(dataPath(), !accessWrites(access), declaration_.attributes.enciphered);
  if (rc != SQLITE_OK) {
    closeFiles();
    return finish(openFailureCode(rc, connection_.lastSystemError()), dataName);
  }
  code = checkDataFile();
  if (code != FileCode::None) {
    closeFiles();
    return finish(code, dataName);
  }
  keysUsable_ = true;
  brokenKeyFile_.clear();
  for (size_t k = 0; k < declaration_.keys.size() && keysUsable_; ++k) {
    if (attachKeyFile(k) != FileCode::None) {
      keysUsable_ = false;
      brokenKeyFile_ = keyFileName(declaration_.label, k + 1);
    }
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

FileCode IndexedFile::Implementation::attachKeyFile(size_t keyIndex) {
  const std::string path = keyPath(keyIndex);
  if (!fileExists(path)) return FileCode::KeyFileMustBeRebuilt;
  const std::string schema = schemaOf(keyIndex);
  if (connection_.attach(path, schema) != SQLITE_OK) return FileCode::KeyFileMustBeRebuilt;
  Statement statement;
  if (connection_.prepare("SELECT format, declaration, data_identity, generation FROM " + schema +
                              ".key_info WHERE id = 1",
                          statement) != SQLITE_OK) {
    return FileCode::KeyFileMustBeRebuilt;
  }
  const bool agrees = statement.step() == SQLITE_ROW && statement.columnText(0) == kKeyFormat &&
                      statement.columnText(1) == keyDescription(declaration_, keyIndex) &&
                      std::string(reinterpret_cast<const char*>(statement.columnBlob(2).data()),
                                  statement.columnBlob(2).size()) == identity_ &&
                      statement.columnInt64(3) == generation_;
  statement.reset();
  return agrees ? FileCode::None : FileCode::KeyFileMustBeRebuilt;
}

// The data file's statements, and the keys' while they are usable; a key
// whose statements cannot be prepared makes the keys unusable (46) but
// leaves the data file open.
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
      {&takeFree_,
       "DELETE FROM main.free_records WHERE record_number = (SELECT min(record_number) FROM main.free_records)"
       " RETURNING record_number"},
      {&addFree_, "INSERT INTO main.free_records(record_number) VALUES (?1)"},
      {&nextNumber_, "SELECT coalesce(max(record_number), 0) + 1 FROM main.records"},
      {&count_, "SELECT record_count FROM main.file_info WHERE id = 1"},
      {&stampData_, "UPDATE main.file_info SET generation = ?1, record_count = record_count + ?2 WHERE id = 1"},
      {&physicalForward_,
       "SELECT NULL, record_number, image FROM main.records WHERE record_number > ?2 ORDER BY record_number"
       " LIMIT ?3"},
      {&physicalBackward_,
       "SELECT NULL, record_number, image FROM main.records WHERE record_number < ?2"
       " ORDER BY record_number DESC LIMIT ?3"},
  };
  for (const auto& plan : data) {
    const int rc = connection_.prepare(plan.sql, *plan.statement);
    if (rc != SQLITE_OK) return dataFailure(rc);
  }
  keyStatements_.clear();
  if (!keysUsable_) return FileCode::None;
  if (prepareKeyStatements() != FileCode::None) keyStatements_.clear();
  return FileCode::None;
}

FileCode IndexedFile::Implementation::prepareKeyStatements() {
  struct Plan {
    Statement* statement;
    std::string sql;
  };
  keyStatements_.resize(declaration_.keys.size());
  for (size_t k = 0; k < declaration_.keys.size(); ++k) {
    const std::string table = schemaOf(k) + ".entries";
    const bool unique = encoders_[k].unique();
    const std::string after = unique ? "e.value > ?1" : "(e.value, e.record_number) > (?1, ?2)";
    const std::string before = unique ? "e.value < ?1" : "(e.value, e.record_number) < (?1, ?2)";
    const std::string ascending = unique ? "e.value" : "e.value, e.record_number";
    const std::string descending = unique ? "e.value DESC" : "e.value DESC, e.record_number DESC";
    // Entries with their records, in one statement and so one transaction.
    const std::string joined = "SELECT e.value, e.record_number, r.image FROM " + table +
                               " AS e LEFT JOIN main.records AS r ON r.record_number = e.record_number WHERE ";
    const std::string keysOnly = "SELECT e.value, e.record_number FROM " + table + " AS e WHERE ";
    KeyStatements& s = keyStatements_[k];
    const Plan plans[] = {
        {&s.forward, joined + after + " ORDER BY " + ascending + " LIMIT ?3"},
        {&s.backward, joined + before + " ORDER BY " + descending + " LIMIT ?3"},
        {&s.forwardKeys, keysOnly + after + " ORDER BY " + ascending + " LIMIT ?3"},
        {&s.backwardKeys, keysOnly + before + " ORDER BY " + descending + " LIMIT ?3"},
        {&s.lookup, "SELECT record_number FROM " + table + " WHERE value = ?1"},
        {&s.insert, "INSERT INTO " + table + "(value, record_number) VALUES (?1, ?2)"},
        {&s.erase, "DELETE FROM " + table + " WHERE value = ?1 AND record_number = ?2"},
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
  for (Statement* s : {&readImage_, &insertRecord_, &updateRecord_, &eraseRecord_, &takeFree_, &addFree_,
                       &nextNumber_, &count_, &stampData_, &physicalForward_, &physicalBackward_}) {
    *s = Statement();
  }
  keyStatements_.clear();
}

void IndexedFile::Implementation::close() {
  closeFiles();
  finish(FileCode::None);
}

void IndexedFile::Implementation::closeFiles() {
  dropImageTable();
  // Statements first: SQLite closes the files only when none is left, and
  // the sharing lock's descriptor must outlive SQLite's.
  finalizeStatements();
  connection_.close();
  lock_.release();
  keysUsable_ = false;
  dropReadAhead();
  current_ = 0;
  bound_ = Bound::BeforeFirst;
}

// --------------------------------------------------------- create, remove

// A new ledger is built whole under temporary names beside the files it
// replaces, committed, and then renamed into place: the key files first,
// the data file last. Until the data file's rename nothing of the old files
// has changed but their journals; a crash leaves either the old data file
// (with key files that are rebuilt, 46) or, for a first creation, the empty
// placeholder that the lock made, which opening takes as no file (2).
FileCode IndexedFile::Implementation::create() {
  const std::string dataName = dataFileName(declaration_.label);
  if (!declarationUsable_) return finish(FileCode::InvalidRecordDeclaration, dataName);
  if (isOpen()) return finish(FileCode::FileAlreadyOpen, dataName);
  if (!declaration_.attributes.mayCreate) return finish(FileCode::NoCreateAttribute, dataName);
  const FileCode locked = lock_.acquire(dataPath(), kAccessExclusive, true);
  if (locked != FileCode::None) return finish(locked, dataName);
  access_ = 0;  // nothing is open: found damage is not recorded in any file
  FileCode code = removeLeftovers(true);
  if (code == FileCode::None) code = writeNewLedger();
  finalizeStatements();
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
  for (size_t k = 0; k < declaration_.keys.size(); ++k) {
    paths.push_back(newPath(keyPath(k)));
    paths.push_back(newPath(keyPath(k)) + "-journal");
    if (journalsToo) paths.push_back(keyPath(k) + "-journal");
  }
  if (journalsToo) paths.push_back(dataPath() + "-journal");
  FileCode code = FileCode::None;
  for (const auto& path : paths) {
    if (unlinkFile(path.c_str()) != 0 && errno != ENOENT && code == FileCode::None) {
      code = codeOfSystemFailure(errno);
      failedFile_ = dataFileName(declaration_.label);
    }
  }
  return code;
}

FileCode IndexedFile::Implementation::writeNewLedger() {
  generation_ = 0;
  int rc = connection_.open(newPath(dataPath()), false, declaration_.attributes.enciphered);
  if (rc == SQLITE_OK) rc = connection_.exec("PRAGMA main.auto_vacuum=INCREMENTAL");
  if (rc != SQLITE_OK) return dataFailure(rc);
  identity_.assign(kIdentityBytes, '\0');
  sqlite3_randomness(static_cast<int>(identity_.size()), identity_.data());
  for (size_t k = 0; k < declaration_.keys.size(); ++k) {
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
  for (size_t k = 0; k < declaration_.keys.size(); ++k) {
    rc = createKeySchema(k);
    if (rc != SQLITE_OK) return keyFailure(k, rc);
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
  for (size_t k = 0; k < declaration_.keys.size(); ++k) {
    if (!moved(keyPath(k), keyFileName(declaration_.label, k + 1))) return errorCode_;
  }
  if (!moved(dataPath(), dataFileName(declaration_.label))) return errorCode_;
  if (syncFolder(folder_.c_str()) != 0) return finish(codeOfSystemFailure(errno), dataFileName(declaration_.label));
  return FileCode::None;
}

// Creates the tables of a key file attached as a new file, stamped as
// agreeing with the data file at its present generation.
int IndexedFile::Implementation::createKeySchema(size_t keyIndex) {
  int rc = connection_.exec(keySchemaSql(schemaOf(keyIndex), encoders_[keyIndex].unique()));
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
  const std::string dataName = dataFileName(declaration_.label);
  if (isOpen()) return finish(FileCode::FileAlreadyOpen, dataName);
  const FileCode code = lock_.acquire(dataPath(), kAccessExclusive, false);
  if (code != FileCode::None) return finish(code, dataName);
  removeWithJournal(dataPath());
  for (size_t k = 0; k < declaration_.keys.size(); ++k) removeWithJournal(keyPath(k));
  lock_.release();
  return finish(FileCode::None);
}

// ------------------------------------------------------------ rebuilding

FileCode IndexedFile::Implementation::buildKeys() {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (!accessIsExclusive(access_)) return finish(FileCode::ExclusiveAccessRequired, dataFileName(declaration_.label));
  const FileCode code = rebuildKeyFiles();
  return code == FileCode::None ? finish(FileCode::None) : code;
}

// Whatever the outcome, the statements are prepared again afterwards, the
// keys' only when they were rebuilt.
FileCode IndexedFile::Implementation::rebuildKeyFiles() {
  dropImageTable();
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
    for (size_t k = 0; k < declaration_.keys.size(); ++k) {
      connection_.detach(schemaOf(k));
      if (keysUsable_ && attachKeyFile(k) != FileCode::None) keysUsable_ = false;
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
  const size_t keyCount = declaration_.keys.size();
  for (size_t k = 0; k < keyCount; ++k) connection_.detach(schemaOf(k));  // harmless when not attached
  if (keyCount > 0) brokenKeyFile_ = keyFileName(declaration_.label, 1);
  for (size_t k = 0; k < keyCount; ++k) {
    for (const std::string& path : {newPath(keyPath(k)), newPath(keyPath(k)) + "-journal"}) {
      if (unlinkFile(path.c_str()) != 0 && errno != ENOENT) {
        return finish(codeOfSystemFailure(errno), keyFileName(declaration_.label, k + 1));
      }
    }
  }
  FileCode code = writeKeyFilesAside();
  for (size_t k = 0; k < keyCount; ++k) connection_.detach(schemaOf(k));
  for (size_t k = 0; k < keyCount && code == FileCode::None; ++k) {
    if (renameFile(newPath(keyPath(k)).c_str(), keyPath(k).c_str()) != 0) {
      code = finish(codeOfSystemFailure(errno), keyFileName(declaration_.label, k + 1));
    }
  }
  if (code == FileCode::None && syncFolder(folder_.c_str()) != 0) {
    code = finish(codeOfSystemFailure(errno), keyFileName(declaration_.label, 1));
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

// The key files, written whole under their temporary names.
FileCode IndexedFile::Implementation::writeKeyFilesAside() {
  const size_t keyCount = declaration_.keys.size();

  // Every key's values, laid end to end, with their record numbers.
  struct Collected {
    std::string values;
    std::vector<int64_t> numbers;
  };
  std::vector<Collected> collected(keyCount);
  {
    Statement all;
    int rc = connection_.prepare("SELECT record_number, image FROM main.records ORDER BY record_number", all);
    if (rc != SQLITE_OK) return dataFailure(rc);
    while ((rc = all.step()) == SQLITE_ROW) {
      const auto image = all.columnBlob(1);
      if (!imageMatchesDeclaration(declaration_, image)) {
        all.reset();
        return finish(FileCode::InvalidDataFile, dataFileName(declaration_.label));
      }
      for (size_t k = 0; k < keyCount; ++k) {
        if (encoders_[k].leavesOut(image)) continue;
        encoders_[k].appendValueOf(image, collected[k].values);
        collected[k].numbers.push_back(all.columnInt64(0));
      }
    }
    const int failure = doneOrError(rc);
    all.reset();
    if (failure != SQLITE_OK) return dataFailure(failure);
  }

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
    const size_t width = encoders_[k].width();
    const Collected& c = collected[k];
    std::vector<uint32_t> order(c.numbers.size());
    std::iota(order.begin(), order.end(), 0u);
    auto valueAt = [&](uint32_t i) { return std::string_view(c.values).substr(size_t{i} * width, width); };
    // Record numbers ascend in the input, so a stable sort keeps equal
    // values in record-number order. A ledger entered in date order is
    // mostly in the order of its first key already.
    auto byValue = [&](uint32_t a, uint32_t b) { return valueAt(a) < valueAt(b); };
    if (!std::is_sorted(order.begin(), order.end(), byValue)) std::stable_sort(order.begin(), order.end(), byValue);
    if (encoders_[k].unique()) {
      for (size_t i = 1; i < order.size(); ++i) {
        if (valueAt(order[i]) == valueAt(order[i - 1])) {
          return finish(FileCode::CreatesDuplicateKey, keyFileName(declaration_.label, k + 1));
        }
      }
    }
    rc = createKeySchema(k);
    Statement insert;
    if (rc == SQLITE_OK) {
      rc = connection_.prepare("INSERT INTO " + schemaOf(k) + ".entries(value, record_number) VALUES (?1, ?2)",
                               insert);
    }
    for (size_t i = 0; rc == SQLITE_OK && i < order.size(); ++i) {
      insert.bindBlob(1, valueAt(order[i]));
      insert.bindInt64(2, c.numbers[order[i]]);
      rc = doneOrError(insert.step());
      insert.reset();
    }
    if (rc != SQLITE_OK) return keyFailure(k, rc);
  }
  rc = transaction.commit();
  return rc == SQLITE_OK ? FileCode::None : keyFailure(0, rc);
}

FileCode IndexedFile::Implementation::pack() {
  const std::string dataName = dataFileName(declaration_.label);
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (!accessIsExclusive(access_)) return finish(FileCode::ExclusiveAccessRequired, dataName);
  dropImageTable();
  {
    Transaction transaction(*this);
    int rc = transaction.begin();
    std::vector<int64_t> numbers;
    Statement list;
    if (rc == SQLITE_OK) rc = connection_.prepare("SELECT record_number FROM main.records ORDER BY record_number", list);
    while (rc == SQLITE_OK) {
      const int step = list.step();
      if (step == SQLITE_ROW) {
        numbers.push_back(list.columnInt64(0));
      } else {
        rc = doneOrError(step);
        break;
      }
    }
    list.reset();
    Statement move;
    if (rc == SQLITE_OK) {
      rc = connection_.prepare("UPDATE main.records SET record_number = ?1 WHERE record_number = ?2", move);
    }
    // In ascending order every new number is free when it is taken.
    for (size_t i = 0; rc == SQLITE_OK && i < numbers.size(); ++i) {
      const int64_t wanted = static_cast<int64_t>(i) + 1;
      if (numbers[i] == wanted) continue;
      move.bindInt64(1, wanted);
      move.bindInt64(2, numbers[i]);
      rc = doneOrError(move.step());
      move.reset();
    }
    if (rc == SQLITE_OK) rc = connection_.exec("DELETE FROM main.free_records");
    // The key files no longer agree until they are rebuilt below.
    if (rc == SQLITE_OK) {
      pendingVersion_ = freshVersion(generation_);
      rc = connection_.exec("UPDATE main.file_info SET generation = " + std::to_string(pendingVersion_) +
                            " WHERE id = 1");
    }
    if (rc == SQLITE_OK) rc = transaction.commit();
    if (rc != SQLITE_OK) return dataFailure(rc);
    generation_ = pendingVersion_;
  }
  finalizeStatements();
  const int rc = connection_.exec("VACUUM main");
  if (rc != SQLITE_OK) {
    prepareStatements();
    return dataFailure(rc);
  }
  current_ = 0;
  const FileCode code = rebuildKeyFiles();
  return code == FileCode::None ? finish(FileCode::None) : code;
}

// --------------------------------------------------------------- changes

FileCode IndexedFile::Implementation::writableCheck() {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (!accessWrites(access_)) return finish(FileCode::AccessDenied, dataFileName(declaration_.label));
  if (!keysUsable_) return finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
  return FileCode::None;
}

FileCode IndexedFile::Implementation::loadImage(int64_t recordNumber, bool& found) {
  readImage_.bindInt64(1, recordNumber);
  const int rc = readImage_.step();
  found = rc == SQLITE_ROW;
  FileCode code = FileCode::None;
  if (found) {
    const auto image = readImage_.columnBlob(0);
    if (imageMatchesDeclaration(declaration_, image)) {
      image_.assign(image.begin(), image.end());
    } else {
      code = finish(FileCode::InvalidDataFile, dataFileName(declaration_.label));
    }
  } else if (rc != SQLITE_DONE) {
    code = dataFailure(rc);
  }
  readImage_.reset();
  return code;
}

FileCode IndexedFile::Implementation::isInKeyTwice(size_t keyIndex, const std::string& value, int64_t except, bool& taken) {
  Statement& lookup = keyStatements_[keyIndex].lookup;
  lookup.bindBlob(1, value);
  int rc = lookup.step();
  taken = false;
  while (rc == SQLITE_ROW) {
    if (lookup.columnInt64(0) != except) taken = true;
    rc = lookup.step();
  }
  const int failure = doneOrError(rc);
  lookup.reset();
  return failure == SQLITE_OK ? FileCode::None : keyFailure(keyIndex, failure);
}

FileCode IndexedFile::Implementation::writeKeyEntries(std::span<const uint8_t> oldImage, std::span<const uint8_t> newImage,
                                 int64_t recordNumber) {
  for (size_t k = 0; k < encoders_.size(); ++k) {
    const KeyEncoder& encoder = encoders_[k];
    std::optional<std::string> before, after;
    if (!oldImage.empty() && !encoder.leavesOut(oldImage)) before = encoder.valueOf(oldImage);
    if (!newImage.empty() && !encoder.leavesOut(newImage)) after = encoder.valueOf(newImage);
    if (before == after) continue;
    KeyStatements& s = keyStatements_[k];
    if (before) {
      s.erase.bindBlob(1, *before);
      s.erase.bindInt64(2, recordNumber);
      const int rc = s.erase.step();
      s.erase.reset();
      if (rc != SQLITE_DONE) return keyFailure(k, rc);
    }
    if (after) {
      s.insert.bindBlob(1, *after);
      s.insert.bindInt64(2, recordNumber);
      const int rc = s.insert.step();
      const int extended = rc;
      s.insert.reset();
      if (rc != SQLITE_DONE) {
        if (primaryCode(extended) == SQLITE_CONSTRAINT) {
          return finish(FileCode::CreatesDuplicateKey, keyFileName(declaration_.label, k + 1));
        }
        return keyFailure(k, extended);
      }
    }
  }
  return FileCode::None;
}

// Refuses with 40 a change that would give a unique key one value twice.
FileCode IndexedFile::Implementation::checkUnique(std::span<const uint8_t> image, int64_t recordNumber) {
  for (size_t k = 0; k < encoders_.size(); ++k) {
    if (!encoders_[k].unique() || encoders_[k].leavesOut(image)) continue;
    bool taken = false;
    const FileCode code = isInKeyTwice(k, encoders_[k].valueOf(image), recordNumber, taken);
    if (code != FileCode::None) return code;
    if (taken) return finish(FileCode::CreatesDuplicateKey, keyFileName(declaration_.label, k + 1));
  }
  return FileCode::None;
}

FileCode IndexedFile::Implementation::stampGeneration(int64_t countChange) {
  const int64_t next = pendingVersion_ = freshVersion(generation_);
  stampData_.bindInt64(1, next);
  stampData_.bindInt64(2, countChange);
  int rc = stampData_.step();
  stampData_.reset();
  if (rc != SQLITE_DONE) return dataFailure(rc);
  for (size_t k = 0; k < keyStatements_.size(); ++k) {
    Statement& stamp = keyStatements_[k].stamp;
    stamp.bindInt64(1, next);
    rc = stamp.step();
    stamp.reset();
    if (rc != SQLITE_DONE) return keyFailure(k, rc);
  }
  return FileCode::None;
}

FileCode IndexedFile::Implementation::commit(Transaction& transaction) {
  dropImageTable();
  const int rc = transaction.commit();
  if (rc != SQLITE_OK) return dataFailure(rc);
  generation_ = pendingVersion_;
  return FileCode::None;
}

FileCode IndexedFile::Implementation::addRecords(std::span<const uint8_t> images) {
  if (FileCode code = writableCheck(); code != FileCode::None) return code;
  const size_t length = declaration_.recordLength;
  if (images.empty() || images.size() % length != 0) {
    return finish(FileCode::InvalidRecordDeclaration, dataFileName(declaration_.label));
  }
  const std::vector<uint8_t> all(images.begin(), images.end());  // `images` may be the record buffer
  Transaction transaction(*this);
  int rc = transaction.begin();
  if (rc != SQLITE_OK) return dataFailure(rc);
  int64_t number = 0;
  for (size_t at = 0; at < all.size(); at += length) {
    const std::span<const uint8_t> image(all.data() + at, length);
    if (FileCode code = insertNewRecord(image, number); code != FileCode::None) return code;
  }
  if (FileCode code = stampGeneration(static_cast<int64_t>(all.size() / length)); code != FileCode::None) return code;
  if (FileCode code = commit(transaction); code != FileCode::None) return code;
  placeAt(number, std::span<const uint8_t>(all).last(length));
  return finish(FileCode::None);
}

// Within a transaction: the record in the place of a deleted one or after
// the last, entered in its keys.
FileCode IndexedFile::Implementation::insertNewRecord(std::span<const uint8_t> image, int64_t& number) {
  if (FileCode code = checkUnique(image, 0); code != FileCode::None) return code;
  number = 0;
  int rc;
  if (declaration_.attributes.reuseDeletedSpace) {
    rc = takeFree_.step();
    if (rc == SQLITE_ROW) number = takeFree_.columnInt64(0);
    // A DELETE ... RETURNING finishes its work only when stepped to the end.
    while (rc == SQLITE_ROW) rc = takeFree_.step();
    const int failure = doneOrError(rc);
    takeFree_.reset();
    if (failure != SQLITE_OK) return dataFailure(failure);
  }
  if (number == 0) {
    rc = nextNumber_.step();
    if (rc == SQLITE_ROW) number = nextNumber_.columnInt64(0);
    const int failure = rc == SQLITE_ROW ? SQLITE_OK : rc;
    nextNumber_.reset();
    if (failure != SQLITE_OK) return dataFailure(failure);
  }
  insertRecord_.bindInt64(1, number);
  insertRecord_.bindBlob(2, image);
  rc = insertRecord_.step();
  insertRecord_.reset();
  if (rc != SQLITE_DONE) return dataFailure(rc);
  return writeKeyEntries({}, image, number);
}

FileCode IndexedFile::Implementation::put() {
  if (FileCode code = writableCheck(); code != FileCode::None) return code;
  if (current_ == 0) return finish(FileCode::RecordNotAvailable, dataFileName(declaration_.label));
  const std::vector<uint8_t> image = buffer_;
  Transaction transaction(*this);
  int rc = transaction.begin();
  if (rc != SQLITE_OK) return dataFailure(rc);
  bool found = false;
  if (FileCode code = loadImage(current_, found); code != FileCode::None) return code;
  if (!found) return finish(FileCode::RecordNotFound, dataFileName(declaration_.label));
  const std::vector<uint8_t> old = image_;
  if (FileCode code = checkUnique(image, current_); code != FileCode::None) return code;
  updateRecord_.bindInt64(1, current_);
  updateRecord_.bindBlob(2, image);
  rc = updateRecord_.step();
  updateRecord_.reset();
  if (rc != SQLITE_DONE) return dataFailure(rc);
  if (FileCode code = writeKeyEntries(old, image, current_); code != FileCode::None) return code;
  if (FileCode code = stampGeneration(0); code != FileCode::None) return code;
  if (FileCode code = commit(transaction); code != FileCode::None) return code;
  placeAt(current_, image);
  return finish(FileCode::None);
}

FileCode IndexedFile::Implementation::deleteRecord() {
  if (FileCode code = writableCheck(); code != FileCode::None) return code;
  if (current_ == 0) return finish(FileCode::RecordNotAvailable, dataFileName(declaration_.label));
  Transaction transaction(*this);
  int rc = transaction.begin();
  if (rc != SQLITE_OK) return dataFailure(rc);
  bool found = false;
  if (FileCode code = loadImage(current_, found); code != FileCode::None) return code;
  if (!found) return finish(FileCode::RecordNotFound, dataFileName(declaration_.label));
  const std::vector<uint8_t> old = image_;
  eraseRecord_.bindInt64(1, current_);
  rc = eraseRecord_.step();
  eraseRecord_.reset();
  if (rc != SQLITE_DONE) return dataFailure(rc);
  if (declaration_.attributes.reuseDeletedSpace) {
    addFree_.bindInt64(1, current_);
    rc = addFree_.step();
    addFree_.reset();
    if (rc != SQLITE_DONE) return dataFailure(rc);
  }
  if (FileCode code = writeKeyEntries(old, {}, current_); code != FileCode::None) return code;
  if (FileCode code = stampGeneration(-1); code != FileCode::None) return code;
  if (FileCode code = commit(transaction); code != FileCode::None) return code;
  current_ = 0;
  dropReadAhead();
  return finish(FileCode::None);
}

// --------------------------------------------------------------- reading

int32_t IndexedFile::Implementation::records() {
  if (!isOpen()) {
    finish(FileCode::FileNotOpen, declaration_.label);
    return 0;
  }
  const int rc = count_.step();
  const int64_t count = rc == SQLITE_ROW ? count_.columnInt64(0) : 0;
  const int failure = rc == SQLITE_ROW ? SQLITE_OK : rc;
  count_.reset();
  if (failure != SQLITE_OK) {
    dataFailure(failure);
    return 0;
  }
  finish(FileCode::None);
  return static_cast<int32_t>(count);
}

FileCode IndexedFile::Implementation::setOrder(size_t order, Bound bound) {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (order > declaration_.keys.size()) return finish(FileCode::InvalidKeyFile, dataFileName(declaration_.label));
  if (order > 0 && !keysUsable_) return finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
  order_ = order;
  bound_ = bound;
  batch_ = 0;
  dropReadAhead();
  return finish(FileCode::None);
}

FileCode IndexedFile::Implementation::setToKeyStart(size_t keyNumber) {
  return setOrder(keyNumber == 0 ? declaration_.keys.size() + 1 : keyNumber, Bound::BeforeFirst);
}

FileCode IndexedFile::Implementation::setToKeyEnd(size_t keyNumber) {
  return setOrder(keyNumber == 0 ? declaration_.keys.size() + 1 : keyNumber, Bound::AfterLast);
}

FileCode IndexedFile::Implementation::setToPhysicalStart() { return setOrder(0, Bound::BeforeFirst); }

FileCode IndexedFile::Implementation::setToPhysicalEnd() { return setOrder(0, Bound::AfterLast); }

IndexedFile::Implementation::Entry& IndexedFile::Implementation::appendReadAhead() {
  if (readAheadEnd_ == readAhead_.size()) readAhead_.emplace_back();
  return readAhead_[readAheadEnd_++];
}

void IndexedFile::Implementation::bindPosition(Statement& statement, bool forward) {
  static const char kEmpty = 0;
  if (bound_ == Bound::At) {
    statement.bindBlob(1, at_.value);
    statement.bindInt64(2, at_.recordNumber);
  } else if (forward) {
    statement.bindBlob(1, std::string_view(&kEmpty, 0));  // below every value
    statement.bindInt64(2, 0);
  } else {
    const size_t width = order_ == 0 ? 0 : encoders_[order_ - 1].width();
    statement.bindBlob(1, std::string(width + 1, '\xFF'));  // above every value
    statement.bindInt64(2, std::numeric_limits<int64_t>::max());
  }
  statement.bindInt64(3, static_cast<int64_t>(batch_));
}

FileCode IndexedFile::Implementation::fillReadAhead(bool forward) {
  dropReadAhead();
  readAheadForward_ = forward;
  if ((forward && bound_ == Bound::AfterLast) || (!forward && bound_ == Bound::BeforeFirst)) return FileCode::None;
  // Read ahead more and more while the reading goes on in one direction;
  // one at a time while other processes may change the file.
  batch_ = accessLetsOthersWrite(access_) ? 1 : std::clamp(batch_ * 2, kFirstBatch, kLargestBatch);
  // A long reading in key order of a file that nobody else may change
  // takes the records from the image table.
  const bool fromTable = order_ > 0 && batch_ == kLargestBatch && !accessLetsOthersWrite(access_) &&
                         loadImageTable();
  KeyStatements* keys = order_ == 0 ? nullptr : &keyStatements_[order_ - 1];
  Statement& statement = keys == nullptr ? (forward ? physicalForward_ : physicalBackward_)
                         : fromTable     ? (forward ? keys->forwardKeys : keys->backwardKeys)
                                         : (forward ? keys->forward : keys->backward);
  bindPosition(statement, forward);
  const size_t length = declaration_.recordLength;
  int rc;
  while ((rc = statement.step()) == SQLITE_ROW) {
    Entry& entry = appendReadAhead();
    const auto value = statement.columnBlob(0);
    entry.value.assign(reinterpret_cast<const char*>(value.data()), value.size());
    entry.recordNumber = statement.columnInt64(1);
    if (fromTable) {
      const auto slot = static_cast<size_t>(entry.recordNumber);
      entry.found = entry.recordNumber > 0 && slot < imagePresent_.size() && imagePresent_[slot];
      if (entry.found) entry.image.assign(reinterpret_cast<const char*>(&imageTable_[slot * length]), length);
    } else {
      entry.found = !statement.columnIsNull(2);
      const auto image = statement.columnBlob(2);
      entry.image.assign(reinterpret_cast<const char*>(image.data()), image.size());
    }
  }
  const int failure = doneOrError(rc);
  statement.reset();
  if (failure == SQLITE_OK) return FileCode::None;
  dropReadAhead();
  if (fromTable) return keyFailure(order_ - 1, failure);
  return blameForFailedRead(forward, failure);
}

bool IndexedFile::Implementation::loadImageTable() {
  if (imageTableLoaded_) return true;
  constexpr int64_t kLargestTable = 20'000'000;  // record numbers; beyond, read record by record
  int rc = nextNumber_.step();
  const int64_t slots = rc == SQLITE_ROW ? nextNumber_.columnInt64(0) : 0;
  nextNumber_.reset();
  if (slots <= 0 || slots > kLargestTable) return false;
  const size_t length = declaration_.recordLength;
  imageTable_.assign(static_cast<size_t>(slots) * length, 0);
  imagePresent_.assign(static_cast<size_t>(slots), false);
  Statement all;
  rc = connection_.prepare("SELECT record_number, image FROM main.records", all);
  while (rc == SQLITE_OK && (rc = all.step()) == SQLITE_ROW) {
    const int64_t number = all.columnInt64(0);
    const auto image = all.columnBlob(1);
    if (number <= 0 || number >= slots || image.size() != length) {
      rc = SQLITE_CORRUPT;
      break;
    }
    std::copy(image.begin(), image.end(), imageTable_.begin() + static_cast<std::ptrdiff_t>(number * length));
    imagePresent_[static_cast<size_t>(number)] = true;
    rc = SQLITE_OK;
  }
  all.reset();
  // A failure is met again, and reported, by the reading record by record.
  imageTableLoaded_ = rc == SQLITE_DONE;
  if (!imageTableLoaded_) dropImageTable();
  return imageTableLoaded_;
}

void IndexedFile::Implementation::dropImageTable() {
  imageTableLoaded_ = false;
  std::vector<uint8_t>().swap(imageTable_);
  std::vector<bool>().swap(imagePresent_);
}

// A reading in key order reads both the key file and the data file: the
// key file is to blame when the same range fails without the records.
FileCode IndexedFile::Implementation::blameForFailedRead(bool forward, int sqliteCode) {
  if (order_ == 0) return dataFailure(sqliteCode);
  KeyStatements& s = keyStatements_[order_ - 1];
  Statement& keysOnly = forward ? s.forwardKeys : s.backwardKeys;
  bindPosition(keysOnly, forward);
  int rc;
  while ((rc = keysOnly.step()) == SQLITE_ROW) {
  }
  rc = doneOrError(rc);
  keysOnly.reset();
  return rc == SQLITE_OK ? dataFailure(sqliteCode) : keyFailure(order_ - 1, rc);
}

FileCode IndexedFile::Implementation::step(bool forward) {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (order_ > 0 && !keysUsable_) return finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
  if (readAheadEmpty() || readAheadForward_ != forward) {
    if (FileCode code = fillReadAhead(forward); code != FileCode::None) return code;
  }
  if (readAheadEmpty()) {
    bound_ = forward ? Bound::AfterLast : Bound::BeforeFirst;
    return finish(FileCode::RecordNotAvailable, dataFileName(declaration_.label));
  }
  Entry& entry = readAhead_[readAheadNext_];
  if (!entry.found) {
    // A key entry without its record: the key file does not agree.
    dropReadAhead();
    return keyFailure(order_ - 1, SQLITE_CORRUPT);
  }
  const auto* image = reinterpret_cast<const uint8_t*>(entry.image.data());
  if (!imageMatchesDeclaration(declaration_, std::span<const uint8_t>(image, entry.image.size()))) {
    dropReadAhead();
    return finish(FileCode::InvalidDataFile, dataFileName(declaration_.label));
  }
  std::copy(image, image + entry.image.size(), buffer_.begin());
  at_.value.assign(entry.value);
  at_.recordNumber = entry.recordNumber;
  bound_ = Bound::At;
  current_ = entry.recordNumber;
  ++readAheadNext_;
  return finish(FileCode::None);
}

FileCode IndexedFile::Implementation::next() { return step(true); }

FileCode IndexedFile::Implementation::previous() { return step(false); }

bool IndexedFile::Implementation::endOfFile() {
  if (!isOpen()) {
    finish(FileCode::FileNotOpen, declaration_.label);
    return true;
  }
  if (order_ > 0 && !keysUsable_) {
    finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
    return true;
  }
  if (readAheadEmpty() || !readAheadForward_) {
    if (fillReadAhead(true) != FileCode::None) return true;
  }
  finish(FileCode::None);
  return readAheadEmpty();
}

FileCode IndexedFile::Implementation::readAt(Bookmark bookmark) {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  bool found = false;
  if (FileCode code = loadImage(bookmark, found); code != FileCode::None) return code;
  if (!found) return finish(FileCode::RecordNotFound, dataFileName(declaration_.label));
  std::copy(image_.begin(), image_.end(), buffer_.begin());
  placeAt(bookmark, image_);
  return finish(FileCode::None);
}

void IndexedFile::Implementation::placeAt(int64_t recordNumber, std::span<const uint8_t> image) {
  dropReadAhead();
  batch_ = 0;
  current_ = recordNumber;
  bound_ = Bound::At;
  at_.recordNumber = recordNumber;
  at_.value = order_ == 0 ? std::string() : encoders_[order_ - 1].valueOf(image);
  at_.image.clear();
}

// ------------------------------------------------------------ the interface

IndexedFile::IndexedFile(FileDeclaration declaration, std::string folder)
    : implementation_(std::make_unique<Implementation>(std::move(declaration), std::move(folder))) {}
IndexedFile::~IndexedFile() = default;

const FileDeclaration& IndexedFile::declaration() const { return implementation_->declaration_; }
std::span<uint8_t> IndexedFile::record() { return implementation_->buffer_; }
std::span<const uint8_t> IndexedFile::record() const { return implementation_->buffer_; }
FileCode IndexedFile::open(uint8_t access) { return implementation_->open(access); }
FileCode IndexedFile::create() { return implementation_->create(); }
void IndexedFile::close() { implementation_->close(); }
FileCode IndexedFile::remove() { return implementation_->remove(); }
FileCode IndexedFile::buildKeys() { return implementation_->buildKeys(); }
FileCode IndexedFile::pack() { return implementation_->pack(); }
FileCode IndexedFile::add() { return implementation_->addRecords(implementation_->buffer_); }
FileCode IndexedFile::addRecords(std::span<const uint8_t> images) { return implementation_->addRecords(images); }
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
std::string IndexedFile::name() const { return implementation_->name(); }
FileCode IndexedFile::errorCode() const { return implementation_->errorCode_; }
const std::string& IndexedFile::failedFileName() const { return implementation_->failedFile_; }

}  // namespace tk
