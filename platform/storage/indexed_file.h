// The indexed-file service: a declared file of fixed-length records with
// keys, kept enciphered and crash-safe on disk, worked on through one record
// buffer.
//
// Interface
// ---------
//   IndexedFile file(declaration, folder);   // nothing touches the disk yet
//   file.record()                             // the record buffer (recordLength bytes)
//
// The owner identifier must be installed first (owner_secret.h); without
// it open and create answer 5.
//
// Every operation sets errorCode() (0 on success) and, except close(),
// returns it; errorText() is the code's text and failedFileName() the DOS
// name of the file involved in the last failure ("" when none is known).
//
//   open(access)        0x22 (kAccessShared) or 0x12 (kAccessExclusive); also
//                       0x20/0x40 for a reader. 2 data file missing, 47 the
//                       file is not of this declaration (owner identifier,
//                       record length, attributes, another format), 46 a key
//                       file is missing, of another data file, out of date or
//                       damaged (the data file is then open nevertheless:
//                       records(), physical-order reads and buildKeys() work;
//                       key operations answer 46), 36 a data page is damaged,
//                       52 already open, 64 another process holds the file in
//                       a conflicting mode. Opening again a file that is open
//                       only with keys to rebuild (after a 46) reopens it with
//                       the new access instead of answering 52. After an
//                       open the reading order is physical, from the start.
//   create()            new empty data and key files replacing existing ones;
//                       leaves the file closed. 52 when open, 54 when the
//                       declaration forbids creating, 64 when held elsewhere.
//   close()             closes data and key files (0 also when closed).
//   remove()            deletes the closed file's data and key files; 52 open,
//                       2 missing, 64 held elsewhere.
//   buildKeys()         rebuilds every key file from the data file; needs the
//                       file open with 0x12, else 63; 40 when the data would
//                       give a unique key one value twice.
//   pack()              renumbers the records without gaps (bookmarks taken
//                       before are void), shrinks the data file and rebuilds
//                       the keys; needs 0x12, else 63.
//   add()               the record buffer as a new record (in the place of a
//                       deleted one when there is one), entered in every key
//                       that does not leave it out; it becomes the current
//                       record. 40 when a unique key would hold a value twice:
//                       the files are then unchanged.
//   addRecords(images)  many records end to end in one transaction (loading
//                       a ledger at once); all or none.
//   put()               rewrites the current record (the one last read or
//                       added) with the buffer and moves its key entries; 33
//                       when there is no current record, 35 when it is gone,
//                       40 as for add.
//   deleteRecord()      deletes the current record; the reading position stays
//                       where it was, so next() gives the record after it.
//   records()           the number of records (0 with 37 when closed).
//   setToKeyStart(n)    key number n (1-based): the next next() reads the first
//   setToKeyEnd(n)      record in that key, the next previous() the last one.
//   setToPhysicalStart() / setToPhysicalEnd(): the same in record-number
//                       order, which reaches records that the keys leave out.
//   next(), previous()  read the following / preceding record of the current
//                       order into the buffer and make it current; 33 past
//                       either end (the position then stays at that end).
//   endOfFile()         true when next() would answer 33.
//   position()          the current record as a Bookmark (0: none).
//   readAt(bookmark)    reads that record into the buffer and makes it current,
//                       with the reading position on it in the current order;
//                       35 when there is no such record.
//   name()              the label while closed, the DOS name ("TALLYS.DAT")
//                       while open.
//
// Codes: 5 writing through a reader's access; 37 an operation on a closed
// file; 36 a damaged data page met by an operation; 46 a damaged key page
// (the keys then answer 46 until buildKeys(), and the key files are marked
// out of date on disk so that the next open() answers 46 too).
//
// Storage: one SQLite database per DOS file. "LABEL.DAT" holds the records
// by record number as their images, with the declaration, the file's random
// identity and a change generation; "LABEL.K01"... hold one key each as
// (key value, record number) in a WITHOUT ROWID table, stamped with the
// identity and generation of the data file they agree with. The key files are
// attached to the data file's connection, so that every change commits
// atomically across the files. Sharing is in sharing_lock.h; two file
// objects of one process on the same file are two openers like two
// processes. Readings in key order take their records in batches; a long
// reading of a file that no other process may change reads the whole data
// file into memory once (until the next change).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/database_connection.h"
#include "platform/storage/error_codes.h"
#include "platform/storage/key_encoding.h"
#include "platform/storage/record_layout.h"
#include "platform/storage/sharing_lock.h"

namespace tk {

// Where a record is: its record number; 0 means no record.
using Bookmark = int64_t;

class IndexedFile {
 public:
  // `folder` is the directory of the files ("." for the current one). With
  // a declaration that fails checkDeclaration(), open and create answer 47.
  IndexedFile(FileDeclaration declaration, std::string folder = ".");
  ~IndexedFile();
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;

  const FileDeclaration& declaration() const { return declaration_; }
  std::span<uint8_t> record() { return buffer_; }
  std::span<const uint8_t> record() const { return buffer_; }

  int open(uint8_t access);
  int create();
  void close();
  int remove();
  int buildKeys();
  int pack();
  int add();
  // Adds many records in one transaction: images laid end to end, each of
  // the record length. All or none: 40 as for add, and the files unchanged.
  int addRecords(std::span<const uint8_t> images);
  int put();
  int deleteRecord();
  int32_t records();
  int setToKeyStart(size_t keyNumber);
  int setToKeyEnd(size_t keyNumber);
  int setToPhysicalStart();
  int setToPhysicalEnd();
  int next();
  int previous();
  bool endOfFile();
  Bookmark position() const { return current_; }
  int readAt(Bookmark bookmark);

  bool isOpen() const { return connection_.isOpen(); }
  const std::string& folder() const { return folder_; }  // as given to the constructor
  std::string name() const;
  int errorCode() const { return errorCode_; }
  std::string_view errorText() const { return errorTextFor(errorCode_); }
  const std::string& failedFileName() const { return failedFile_; }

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

  int finish(int code, std::string file = "");
  int dataFailure(int sqliteCode);
  int keyFailure(size_t keyIndex, int sqliteCode);
  void recordKeyDamage();

  int openFiles(uint8_t access);
  void closeFiles();
  int checkDataFile();
  int attachKeyFile(size_t keyIndex);
  int createKeySchema(size_t keyIndex);
  int prepareStatements();
  int prepareKeyStatements();
  void finalizeStatements();
  int rebuildKeyFiles();
  int writeNewKeyFiles();

  int writableCheck();
  int loadImage(int64_t recordNumber, bool& found);
  int isInKeyTwice(size_t keyIndex, const std::string& value, int64_t except, bool& taken);
  int checkUnique(std::span<const uint8_t> image, int64_t recordNumber);
  int insertNewRecord(std::span<const uint8_t> image, int64_t& number);
  int writeKeyEntries(std::span<const uint8_t> oldImage, std::span<const uint8_t> newImage, int64_t recordNumber);
  int stampGeneration(int64_t countChange);
  int commit(Transaction& transaction);

  int setOrder(size_t order, Bound bound);
  int step(bool forward);
  int fillReadAhead(bool forward);
  void bindPosition(Statement& statement, bool forward);
  int blameForFailedRead(bool forward, int sqliteCode);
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

  FileDeclaration declaration_;
  std::string folder_;
  std::vector<KeyEncoder> encoders_;
  std::vector<uint8_t> buffer_;
  bool declarationUsable_;  // a declaration that fails checkDeclaration opens nothing (47)

  SharingLock lock_;
  DatabaseConnection connection_;
  uint8_t access_ = 0;
  bool keysUsable_ = false;
  std::string brokenKeyFile_;  // the key file that made the keys unusable
  bool keyDamageToRecord_ = false;
  std::string identity_;
  int64_t generation_ = 0;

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
  int64_t current_ = 0;

  int errorCode_ = 0;
  std::string failedFile_;
};

}  // namespace tk
