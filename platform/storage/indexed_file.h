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
// open, create and remove first finish a swap of the ledger's files that a
// crash interrupted (a restore or a change of owner identifier:
// ledger_swap.h), and wait for one under way (up to 10 s, then 64): no
// opening ever finds the files of two ledgers mixed, nor the ledger missing
// while its data file is renamed.
//
// Every operation sets errorCode() (FileCode::None on success) and, except
// close(), returns it; errorText() is the code's text and failedFileName()
// the DOS name of the file involved in the last failure ("" when none is
// known). The codes are those of platform/values/file_code.h; below they are
// given by number.
//
//   open(access)        AccessMode::Shared or Exclusive; also the readers'
//                       ReaderDenyingWriters and Reader, which never write a
//                       record (see "Readers" below); 5 for a byte that is
//                       none of these. 2 data file missing, 47 the file is
//                       not of this declaration (owner identifier, record
//                       length, attributes, another format), 46 a key file is missing, of another data
//                       file, out of date or damaged (the data file is then
//                       open nevertheless: records(), physical-order reads and
//                       buildKeys() work; key operations answer 46), 36 a data
//                       page is damaged, 52 already open, 64 another process
//                       holds the file in a conflicting mode (or kept its
//                       files locked for more than 10 s). Opening again a file
//                       that is open only with keys to rebuild (after a 46)
//                       reopens it with the new access instead of answering
//                       52. After an open the reading order is physical, from
//                       the start.
//   create()            new empty data and key files replacing existing ones;
//                       leaves the file closed. 52 when open, 54 when the
//                       declaration forbids creating, 64 when held elsewhere,
//                       39 when the disk is full. All or nothing: the files
//                       are built under temporary names ("TALLYS.DAT-new" ...)
//                       and renamed into place once committed, the data file
//                       last; a data file that never committed (empty) opens
//                       as 2, like a missing one.
//   create(images)      the same with records in it from the start: images
//                       laid end to end, each of the record length (none: as
//                       create()), numbered 1, 2 ... in their order and
//                       entered in every key, as addRecords would, in the one
//                       transaction that builds the new files. 47 for images
//                       that are not of the declaration, 40 when two of them
//                       would give a unique key one value twice: nothing is
//                       created then, and existing files stay as they were.
//                       A process stopped at any point (killed, a full disk)
//                       leaves no ledger (2, or the files that were there) or
//                       the new one with all the records, never an empty one
//                       nor a journal beside it: loading a ledger into a
//                       folder that has none is create(images), not create()
//                       then addRecords. The data file is held exclusively
//                       (others answer 64) for as long as the building takes.
//   close()             closes data and key files (0 also when closed).
//   remove()            deletes the closed file's data and key files; 52 open,
//                       2 missing, 64 held elsewhere.
//   buildKeys()         rebuilds every key file from the data file; needs the
//                       file open with 0x12, else 63; 40 when the data would
//                       give a unique key one value twice.
//   pack()              gives back the space of deleted records: their places
//                       are no longer taken by additions (which then come
//                       after the last record) and the free pages of every
//                       file go back to the disk. Records keep their numbers
//                       and order, bookmarks stay good; the keys, kept right
//                       by every change, are rebuilt only when they must be
//                       (46). Its work grows with what was deleted, not with
//                       the file. Needs 0x12, else 63.
//   add()               the record buffer as a new record (in the place of a
//                       deleted one when there is one), entered in every key
//                       that does not leave it out; it becomes the current
//                       record. 40 when a unique key would hold a value twice:
//                       the files are then unchanged.
//   addRecords(images)  many records end to end in one transaction (loading
//                       or importing a ledger at once); all or none: 40 when
//                       two of them, or one of them and a record already
//                       there, would give a unique key one value twice, 47
//                       for images that are not of the declaration (a length
//                       that is no multiple, an amount that is not one);
//                       the last becomes the current record.
//   settleClashes(images, moveOn)
//                       readies a batch for addRecords, judging uniqueness
//                       as addRecords does: takes the images (laid end to
//                       end, changed in place) in their order and gives each
//                       that would give a unique key a value that a record
//                       holds, or that an image before it holds, to
//                       moveOn(index, image). moveOn changes the image and
//                       answers true to have it judged again, or false to
//                       give it up: it then holds no value for the images
//                       after it. Once settled, the batch that is left
//                       (without the images given up) adds without 40,
//                       unless the records change meanwhile. A closed file
//                       holds no records: the images are judged against each
//                       other alone. Writes nothing, in any access; 47 for a
//                       length that is no multiple of the record length, 46
//                       when the keys must be rebuilt.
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
// Readers (ReaderDenyingWriters, Reader): every change (add, put, delete
// ...) answers 5, and nothing they do changes a record. They never fail
// because of what a crash left or because of a writer's commit:
//  - a writer killed in the middle of a commit leaves a hot journal beside
//    each file it was writing (and the super-journal that ties them into
//    one commit). The first reading that meets one, by a reader as by a
//    writer, at its opening or later, rolls it back under SQLite's
//    momentary EXCLUSIVE lock on that file, so that the file reads as last
//    committed; that rollback is the one write a reader makes. It takes no
//    sharing mode: nobody who holds the file, or opens it meanwhile, in any
//    mode, is refused because of it; they wait for the lock as for a
//    commit. A journal beside a file on which some connection holds
//    RESERVED is no crash's: it belongs to a commit under way, and readers
//    read the committed pages beside it. Super-journals that crashes left
//    behind, named by no journal any more, are removed by the next writer,
//    not by readers.
//  - an operation that meets a commit in progress (its files locked while
//    it writes them, or while it is rolled back) waits for it, up to 10 s,
//    and only then answers 64; so does every operation of a writer;
//  - an opening that a commit overtakes between its reading of the data
//    file's version and of its key files' reads them again: sound key
//    files are never taken for ones to rebuild (46).
//
// Codes: 5 writing through a reader's access; 37 an operation on a closed
// file; 36 a damaged data page met by an operation; 46 a damaged key page
// (the keys then answer 46 until buildKeys(), and the key files are marked
// out of date on disk so that the next open() answers 46 too); 39 a full
// disk met by any change (create, add, put, delete, pack, buildKeys): the
// change is undone whole and the files stay as they were; 64 another
// process in the way.
//
// Storage: one SQLite database per DOS file. "LABEL.DAT" holds the records
// by record number as their images, with the declaration, the file's random
// identity and its version, drawn at random at every commit; "LABEL.K01"...
// hold one key each, its entries (record number and whole image) in key
// order in blocks of about 4 KiB (key_blocks.h), stamped with the identity
// and version of the data file they agree with.
// A key file put back from an older copy beside a newer data file (or from
// another history of the same ledger) opens as 46 and is rebuilt; the three
// files put back together from one copy agree and open: that cannot be told
// from the ledger as it was without state kept elsewhere. The key files are
// attached to the data file's connection, so that every change commits
// atomically across the files. Sharing is in sharing_lock.h; two file
// objects of one process on the same file are two openers like two
// processes. A reading in key order reads the key file alone, from one
// position to the next, some blocks at a time, each time in a short read
// transaction of its own (more blocks at a time while the reading goes on
// in one direction): memory stays small however long the file, and a reader
// whose access lets others write (Reader) sees only committed records, while
// it holds no lock between two readings that could keep a writer waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/storage/record_layout.h"
#include "platform/values/file_code.h"

namespace tk {

// How an opener shares the file with every other opener (another process,
// or another file object of this one). The values are the DOS access bytes
// that the sharing lock takes (sharing_lock.h): the high nibble what others
// are denied, the low nibble what the opener does.
enum class AccessMode : uint8_t {
  Shared = 0x22,                // reads and writes; others denied writing
  Exclusive = 0x12,             // reads and writes; others denied all access
  ReaderDenyingWriters = 0x20,  // reads only; others may only read
  Reader = 0x40,                // reads only; others may read and write
};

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

  const FileDeclaration& declaration() const;
  std::span<uint8_t> record();
  std::span<const uint8_t> record() const;

  FileCode open(AccessMode access);
  FileCode create();
  // A new ledger holding these records (images laid end to end, each of
  // the record length), all or nothing: see create(images) above.
  FileCode create(std::span<const uint8_t> images);
  void close();
  FileCode remove();
  FileCode buildKeys();
  FileCode pack();
  FileCode add();
  // Adds many records in one transaction: images laid end to end, each of
  // the record length. All or none: 40 as for add, and the files unchanged.
  FileCode addRecords(std::span<const uint8_t> images);
  // What settleClashes does with an image that clashes: changes it and
  // answers true to have it judged again, false to give it up.
  using ClashHandler = std::function<bool(size_t index, std::span<uint8_t> image)>;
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
  Bookmark position() const;
  FileCode readAt(Bookmark bookmark);

  bool isOpen() const;
  const std::string& folder() const;  // as given to the constructor
  std::string name() const;
  FileCode errorCode() const;
  std::string_view errorText() const { return fileCodeText(errorCode()); }
  const std::string& failedFileName() const;

 private:
  class Implementation;
  std::unique_ptr<Implementation> implementation_;
};

}  // namespace tk
