// Inside the indexed-file service (indexed_file.h): the state of one file
// object and the steps its operations are made of, shared by the modules
// that build them: indexed_file.cpp (opening, creating, removing),
// indexed_file_changes.cpp (adding, changing, deleting), indexed_file_reading.cpp
// (reading in key and physical order) and indexed_file_upkeep.cpp (building
// keys, packing). Nothing outside platform/storage/ includes this.
//
// On disk: "LABEL.DAT" holds main.file_info (format, declaration, identity,
// version, record count), main.records (record number, image) and
// main.free_records (numbers of deleted records, taken again by additions);
// "LABEL.Knn" holds kN.key_info (format, key description, the identity and
// version of the data file it agrees with) and kN.blocks (separator,
// entries), the key's entries in blocks (key_blocks.h). Every file gives
// back its free pages incrementally (auto_vacuum INCREMENTAL).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/database_connection.h"
#include "platform/storage/indexed_file.h"
#include "platform/storage/key_blocks.h"
#include "platform/storage/key_encoding.h"
#include "platform/storage/sharing_lock.h"

namespace tk {

namespace storage_detail {

inline constexpr std::string_view kDataFormat = "tallykeeper indexed data file 1";
inline constexpr std::string_view kKeyFormat = "tallykeeper indexed key file 2";

inline int primaryCode(int sqliteCode) { return sqliteCode & 0xFF; }
// The result of a statement stepped to its end: SQLITE_OK or the error.
int doneOrError(int stepResult);
// The code of a failed SQLite call: the named conditions (no space, another
// process in the way, no permission, a file that cannot be opened), or what
// the failure means where it happened (`otherwise`).
FileCode codeOfFailure(int sqliteCode, int systemError, FileCode otherwise);
// The code of a failed call of the service's own (rename, remove, sync).
FileCode codeOfSystemFailure(int error);
// A random version other than `current`, positive.
int64_t freshVersion(int64_t current);
// The temporary name under which a new file is built.
std::string newPath(const std::string& path);
// Removes a file and its journal, as far as they are there.
void removeWithJournal(const std::string& path);
std::string keySchemaSql(const std::string& schema);
std::string keyDescription(const FileDeclaration& declaration, size_t keyIndex);

}  // namespace storage_detail

class IndexedFile::Implementation {
 public:
  Implementation(FileDeclaration declaration, std::string folder);
  ~Implementation();

  FileCode open(AccessMode access);
  FileCode create(std::span<const uint8_t> images);
  void close();
  FileCode remove();
  FileCode buildKeys();
  FileCode pack();
  FileCode addRecords(std::span<const uint8_t> images);
  FileCode settleClashes(std::span<uint8_t> images, const ClashHandler& moveOn);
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
  const std::string& folder() const { return folder_; }

  FileDeclaration declaration_;
  std::vector<uint8_t> buffer_;
  int64_t current_ = 0;
  FileCode errorCode_ = FileCode::None;
  std::string failedFile_;

 private:
  enum class Bound { BeforeFirst, At, AfterLast };
  struct KeyStatements {
    Statement findBlock;      // the block of an entry key
    Statement nextSeparator;  // the separator after a block's
    Statement fromBlock, backFromBlock;   // blocks from the one of a key on, or back from it
    Statement afterBlock, beforeBlock;    // blocks after, or before, a separator
    Statement writeBlock, eraseBlock, stamp;
  };
  class Transaction;
  // One record of a batch being added: its number and where its image is.
  struct NewRecord {
    int64_t number;
    const uint8_t* image;
  };

  // Failures.
  FileCode finish(FileCode code, std::string file = "");
  FileCode dataFailure(int sqliteCode);
  FileCode keyFailure(size_t keyIndex, int sqliteCode);
  FileCode keyDisagrees(size_t keyIndex);
  void recordKeyDamage();
  std::string dataName() const { return dataFileName(declaration_.label); }
  std::string keyName(size_t keyIndex) const { return keyFileName(declaration_.label, keyIndex + 1); }

  // Opening and closing.
  FileCode openFiles(AccessMode access);
  void closeFiles();
  FileCode checkDataFile();
  FileCode checkKeyFiles();
  FileCode attachKeyFile(size_t keyIndex);
  FileCode keyFileAgrees(size_t keyIndex);
  FileCode prepareStatements();
  FileCode prepareKeyStatements();
  void finalizeStatements();

  // Creating.
  FileCode removeLeftovers(bool journalsToo);
  FileCode writeNewLedger(std::span<const uint8_t> images);
  FileCode moveNewLedgerIntoPlace();
  int createKeySchema(size_t keyIndex);  // an SQLite result code

  // Building keys and packing.
  FileCode rebuildKeyFiles();
  FileCode writeNewKeyFiles();
  FileCode writeKeyFilesAside();
  FileCode giveBackSpace();
  FileCode letDataFileGiveBackSpace();

  // Changes.
  FileCode writableCheck();
  // 47 unless the images are records of the declaration laid end to end.
  FileCode imagesCheck(std::span<const uint8_t> images);
  // Within the transaction: the records added and entered in every key.
  FileCode enterRecords(std::span<const uint8_t> images, std::vector<NewRecord>& added);
  FileCode loadImage(int64_t recordNumber, bool& found);
  FileCode numberNewRecords(std::span<const uint8_t> images, std::vector<NewRecord>& records);
  FileCode enterInKey(size_t keyIndex, const std::vector<NewRecord>& records);
  FileCode mergeIntoBlock(size_t keyIndex, const std::vector<NewRecord>& sorted, size_t& from);
  // The block of key `keyIndex` holding the entry of `recordNumber` with
  // `image`, and the entry's index in it; the key found damaged when it has
  // no such entry.
  FileCode findInKey(size_t keyIndex, std::span<const uint8_t> image, int64_t recordNumber, KeyBlock& block,
                     size_t& at);
  FileCode eraseFromKey(size_t keyIndex, std::span<const uint8_t> image, int64_t recordNumber);
  FileCode rewriteInKey(size_t keyIndex, std::span<const uint8_t> image, int64_t recordNumber);
  FileCode readBlock(size_t keyIndex, std::string_view entryKey, KeyBlock& block);
  // The separator of the block after the one named `separator` (none after the last).
  FileCode nextSeparator(size_t keyIndex, std::string_view separator, std::optional<std::string>& bound);
  struct BlockInHand;
  // Whether key `keyIndex` holds `entryKey`, read through the block in hand.
  FileCode keyHolds(size_t keyIndex, std::string_view entryKey, BlockInHand& hand, bool& holds);
  FileCode writeBlocks(size_t keyIndex, const std::vector<KeyBlock>& blocks);
  FileCode stampVersion(int64_t countChange);
  FileCode commit(Transaction& transaction);

  // Reading.
  FileCode setOrder(size_t order, Bound bound);
  FileCode step(bool forward);
  FileCode fillReadAhead(bool forward);
  FileCode fillFromKey(bool forward);
  FileCode fillPhysically(bool forward);
  std::string positionKey() const;
  void placeAt(int64_t recordNumber, std::span<const uint8_t> image);
  void dropReadAhead() { readAheadNext_ = readAheadCount_ = 0; }
  bool readAheadEmpty() const { return readAheadNext_ == readAheadCount_; }
  void appendReadAhead(const uint8_t* entry);
  void appendReadAhead(int64_t recordNumber, std::span<const uint8_t> image);

  std::string dataPath() const;
  std::string keyPath(size_t keyIndex) const;
  static std::string schemaOf(size_t keyIndex);
  size_t entryWidth() const { return 8 + declaration_.recordLength; }

  std::string folder_;
  std::vector<KeyEntries> keys_;  // key number n is keys_[n - 1]
  bool declarationUsable_;        // a declaration that fails checkDeclaration opens nothing (47)

  SharingLock lock_;
  DatabaseConnection connection_;
  AccessMode access_ = AccessMode::Reader;
  bool keysUsable_ = false;
  std::string brokenKeyFile_;  // the key file that made the keys unusable
  bool keyDamageToRecord_ = false;
  std::string identity_;
  // The version of the data file's contents, which its key files carry
  // too: drawn at random at every commit, so that files of two histories
  // that part from one copy never agree by chance.
  int64_t generation_ = 0;
  int64_t pendingVersion_ = 0;  // the version the transaction under way stamps

  Statement readImage_, insertRecord_, updateRecord_, eraseRecord_, freeNumbers_, dropFreeNumbers_, addFree_,
      nextNumber_, count_, stampData_, physicalForward_, physicalBackward_;
  std::vector<uint8_t> image_;  // the image that loadImage read
  std::vector<KeyStatements> keyStatements_;

  // The reading position: the order (0 physical, n key number n), where in
  // it, and the record it is at (its number and image, from which the
  // position's entry key is made when it is needed).
  size_t order_ = 0;
  Bound bound_ = Bound::BeforeFirst;
  int64_t atNumber_ = 0;
  std::vector<uint8_t> atImage_;
  // The read-ahead: entries (key_blocks.h layout) in reading order, of which
  // [readAheadNext_, readAheadCount_) are still to be read.
  std::vector<uint8_t> readAhead_;
  size_t readAheadNext_ = 0;
  size_t readAheadCount_ = 0;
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

}  // namespace tk
