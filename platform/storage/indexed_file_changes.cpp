// Changes to an indexed file, each in one transaction across the data file
// and its key files: adding one record or many, rewriting and deleting the
// current record, and keeping the key entries (with their images) in step.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

#include "platform/storage/indexed_file_implementation.h"

namespace tk {

using namespace storage_detail;

namespace {

// New entries are merged into the blocks of a key this many at a time, so
// that a large addition never holds all its entries twice.
constexpr size_t kLargestMergeRun = 16384;

}  // namespace

// Checked before a transaction begins. A refusal goes through finish, while success returns None
// without it, so the calling method still has to finish with its own result.
FileCode IndexedFile::Implementation::writableCheck() {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (!accessWrites(access_)) return finish(FileCode::AccessDenied, dataName());
  if (!keysUsable_) return finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
  return FileCode::None;
}

// A record that isn't there is no failure: the result is None with `found` false, and the caller
// picks the code for it. Only a matching image replaces image_; in the other cases image_ keeps
// what it held, so look at both the code and `found` before using it.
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
      code = finish(FileCode::InvalidDataFile, dataName());
    }
  } else if (rc != SQLITE_DONE) {
    code = dataFailure(rc);
  }
  // The blob belongs to the statement and is valid only until the reset, so the image is checked
  // and copied first.
  readImage_.reset();
  return code;
}

// Writes one fresh version into the data file and every key file, so that they agree once the
// transaction commits. The version waits in pendingVersion_, and generation_ changes only in
// commit, so a failure on the way leaves generation_ at its old value. `countChange` is the change
// in the number of records: the batch size for an addition, 0 for a rewrite, -1 for a deletion.
FileCode IndexedFile::Implementation::stampVersion(int64_t countChange) {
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

// Needs stampVersion to have run in the same transaction, since it takes generation_ from the
// version left pending there.
FileCode IndexedFile::Implementation::commit(Transaction& transaction) {
  const int rc = transaction.commit();
  if (rc != SQLITE_OK) return dataFailure(rc);
  generation_ = pendingVersion_;
  return FileCode::None;
}

// ------------------------------------------------------------- adding

FileCode IndexedFile::Implementation::imagesCheck(std::span<const uint8_t> images) {
  const size_t length = declaration_.recordLength;
  if (images.size() % length != 0) return finish(FileCode::InvalidRecordDeclaration, dataName());
  for (size_t at = 0; at < images.size(); at += length) {
    if (!imageMatchesDeclaration(declaration_, images.subspan(at, length))) {
      return finish(FileCode::InvalidRecordDeclaration, dataName());
    }
  }
  return FileCode::None;
}

// The data file comes first because it settles the record numbers, which the key entries carry.
// The NewRecords hold pointers into `images`, so those bytes must stay in place until the last key
// is done. A failure in a later key returns before the commit, with the earlier keys already
// changed inside the transaction.
FileCode IndexedFile::Implementation::enterRecords(std::span<const uint8_t> images, std::vector<NewRecord>& added) {
  if (FileCode code = numberNewRecords(images, added); code != FileCode::None) return code;
  for (size_t k = 0; k < keys_.size(); ++k) {
    if (FileCode code = enterInKey(k, added); code != FileCode::None) return code;
  }
  return stampVersion(static_cast<int64_t>(added.size()));
}

FileCode IndexedFile::Implementation::addRecords(std::span<const uint8_t> images) {
  if (FileCode code = writableCheck(); code != FileCode::None) return code;
  const size_t length = declaration_.recordLength;
  if (images.empty()) return finish(FileCode::InvalidRecordDeclaration, dataName());
  // `images` may be the record buffer, which a failure must leave as it is.
  std::vector<uint8_t> copy;
  // From here on `images` refers to the copy, so the pointers in `added` and the final placeAt
  // don't depend on the record buffer.
  if (images.data() == buffer_.data()) {
    copy.assign(images.begin(), images.end());
    images = copy;
  }
  if (FileCode code = imagesCheck(images); code != FileCode::None) return code;
  Transaction transaction(*this);
  int rc = transaction.begin();
  if (rc != SQLITE_OK) return dataFailure(rc);
  std::vector<NewRecord> added;
  if (FileCode code = enterRecords(images, added); code != FileCode::None) return code;
  if (FileCode code = commit(transaction); code != FileCode::None) return code;
  // Done only after the commit, so a failed addition doesn't move the current record. Numbers are
  // given in batch order, so the last of `added` belongs to the last image.
  placeAt(added.back().number, images.last(length));
  return finish(FileCode::None);
}

// Within the transaction: the records written to the data file, in the
// places of deleted ones first (lowest first), then after the last.
FileCode IndexedFile::Implementation::numberNewRecords(std::span<const uint8_t> images,
                                                      std::vector<NewRecord>& records) {
  // Images keep their batch order whichever numbers they get. With 2 and 5 free and 9 as the next
  // number, three images become records 2, 5 and 9.
  const size_t length = declaration_.recordLength;
  const size_t count = images.size() / length;
  records.reserve(count);
  if (declaration_.attributes.reuseDeletedSpace) {
    freeNumbers_.bindInt64(1, static_cast<int64_t>(count));
    int rc;
    // The size of `records` before the push is also the index of the next image, which pairs each
    // free number with one image. The count bound above keeps the numbers from outrunning the
    // images.
    while ((rc = freeNumbers_.step()) == SQLITE_ROW) {
      records.push_back({freeNumbers_.columnInt64(0), images.data() + records.size() * length});
    }
    freeNumbers_.reset();
    if (rc != SQLITE_DONE) return dataFailure(rc);
    if (!records.empty()) {
      // The numbers came lowest first, so the last one is the highest taken and serves as the
      // single bound for dropping them all.
      dropFreeNumbers_.bindInt64(1, records.back().number);
      rc = doneOrError(dropFreeNumbers_.step());
      dropFreeNumbers_.reset();
      if (rc != SQLITE_OK) return dataFailure(rc);
    }
  }
  const size_t reused = records.size();
  auto insert = [&](const NewRecord& record) {
    insertRecord_.bindInt64(1, record.number);
    insertRecord_.bindBlob(2, std::span<const uint8_t>(record.image, length));
    const int rc = doneOrError(insertRecord_.step());
    insertRecord_.reset();
    return rc;
  };
  for (const NewRecord& record : records) {
    if (const int rc = insert(record); rc != SQLITE_OK) return dataFailure(rc);
  }
  if (reused == count) return FileCode::None;
  // Numbered after the last record, which the reused places may have been.
  int rc = nextNumber_.step();
  int64_t number = rc == SQLITE_ROW ? nextNumber_.columnInt64(0) : 0;
  nextNumber_.reset();
  // The query must give a row even when there is no record to count from; a missing row is treated
  // as a failure.
  if (rc != SQLITE_ROW) return dataFailure(rc);
  for (size_t i = reused; i < count; ++i) {
    records.push_back({number++, images.data() + i * length});
    if (rc = insert(records.back()); rc != SQLITE_OK) return dataFailure(rc);
  }
  return FileCode::None;
}

// Within the transaction: the new records' entries merged into the key's
// blocks in the key's order. 40 when a key without duplicates would hold a
// value twice, within the new records or with one already there.
FileCode IndexedFile::Implementation::enterInKey(size_t keyIndex, const std::vector<NewRecord>& records) {
  // Sorts positions rather than records: `order` tells which record made each key, and `slots` is
  // what gets sorted. If record 1 of three is left out, `order` is {0, 2} and the slots are {0,
  // 1}. Should record 2 have the smaller key, the slots become {1, 0} and `sorted` holds record 2,
  // then record 0.
  const KeyEntries& layout = keys_[keyIndex];
  const size_t length = declaration_.recordLength;
  std::vector<NewRecord> sorted;
  {
    // The records the key holds, sorted on their entry keys: made once each
    // and laid end to end (all of one width), dropped before the merge.
    const size_t keyWidth = layout.encoder().width() + (layout.encoder().unique() ? 0 : 8);
    // An entry key is the encoded value, followed in a key with duplicates by 8 bytes for the
    // record number. A value of 10 bytes thus gives keys of 10 bytes when unique and 18 otherwise.
    std::vector<uint32_t> order;
    order.reserve(records.size());
    std::string keys;
    keys.reserve(records.size() * keyWidth);
    for (size_t i = 0; i < records.size(); ++i) {
      if (layout.encoder().leavesOut({records[i].image, length})) continue;
      order.push_back(static_cast<uint32_t>(i));
      layout.appendEntryKey({records[i].image, length}, records[i].number, keys);
    }
    if (order.empty()) return FileCode::None;
    // Keys are laid in the order of `order` as first made: index them by slot.
    std::vector<uint32_t> slots(order.size());
    std::iota(slots.begin(), slots.end(), 0u);
    auto keyOf = [&](uint32_t slot) { return std::string_view(keys).substr(size_t{slot} * keyWidth, keyWidth); };
    auto below = [&](uint32_t a, uint32_t b) { return keyOf(a) < keyOf(b); };
    // A batch already in key order costs one pass of comparisons and no sort.
    if (!std::is_sorted(slots.begin(), slots.end(), below)) std::sort(slots.begin(), slots.end(), below);
    // Sorting has put equal keys side by side, so comparing neighbours is enough. In a key with
    // duplicates the record number keeps two entries apart, so only a unique key can fail here.
    for (size_t i = 1; i < slots.size(); ++i) {
      if (keyOf(slots[i]) == keyOf(slots[i - 1])) return finish(FileCode::CreatesDuplicateKey, keyName(keyIndex));
    }
    sorted.reserve(slots.size());
    for (uint32_t slot : slots) sorted.push_back(records[order[slot]]);
  }
  size_t from = 0;
  // Each round must take at least one entry or this would not end. It does so because the block is
  // looked up by the key at `from`, which lies below the next block's separator.
  while (from < sorted.size()) {
    if (FileCode code = mergeIntoBlock(keyIndex, sorted, from); code != FileCode::None) return code;
  }
  return FileCode::None;
}

// Merges the sorted new entries from `from` on that belong to one block
// (at most a run of them) into it, and moves `from` past them.
FileCode IndexedFile::Implementation::mergeIntoBlock(size_t keyIndex, const std::vector<NewRecord>& sorted,
                                                     size_t& from) {
  // The block is read anew on each call, because the run before may have cut it into several.
  // Adding 40000 entries to an empty key takes runs of 16384, 16384 and 7232.
  const KeyEntries& layout = keys_[keyIndex];
  const size_t length = declaration_.recordLength;
  auto keyOf = [&](const NewRecord& record) { return layout.entryKey({record.image, length}, record.number); };
  KeyBlock block;
  if (FileCode code = readBlock(keyIndex, keyOf(sorted[from]), block); code != FileCode::None) return code;
  // The next block's separator bounds what goes into this one.
  std::optional<std::string> bound;
  if (FileCode code = nextSeparator(keyIndex, block.separator, bound); code != FileCode::None) return code;

  const size_t existing = block.count(layout);
  std::string lastExisting = existing == 0 ? std::string() : layout.entryKeyOf(block.entry(layout, existing - 1));
  std::vector<uint8_t> merged;
  merged.reserve(block.entries.size() + std::min(sorted.size() - from, kLargestMergeRun) * layout.width());
  size_t old = 0;
  std::string oldKey = existing == 0 ? std::string() : layout.entryKeyOf(block.entry(layout, 0));
  bool allAfter = true;  // every new entry goes after the block's last one
  const size_t end = std::min(sorted.size(), from + kLargestMergeRun);
  size_t at = from;
  for (; at < end; ++at) {
    const std::string key = keyOf(sorted[at]);
    if (bound && key >= *bound) break;
    // Old entries smaller than the new key go first, which keeps `merged` in order. Old keys 10,
    // 20, 40 and new keys 15, 50 give 10, 15, 20, 40, 50, and `allAfter` turns false because 15 is
    // below 40. With 50 and 60 as the new keys it would stay true.
    while (old < existing && oldKey < key) {
      const uint8_t* entry = block.entry(layout, old);
      merged.insert(merged.end(), entry, entry + layout.width());
      if (++old < existing) oldKey = layout.entryKeyOf(block.entry(layout, old));
    }
    // Older entries with smaller keys are already passed, so a clash with the block can only show
    // at `old`. `from` has not moved and nothing of this run is written yet.
    if (old < existing && oldKey == key) return finish(FileCode::CreatesDuplicateKey, keyName(keyIndex));
    if (existing > 0 && key < lastExisting) allAfter = false;
    layout.appendEntry(sorted[at].number, {sorted[at].image, length}, merged);
  }
  for (; old < existing; ++old) {
    const uint8_t* entry = block.entry(layout, old);
    merged.insert(merged.end(), entry, entry + layout.width());
  }
  from = at;
  return writeBlocks(keyIndex, cutIntoBlocks(layout, std::move(block.separator), merged, allAfter));
}

// The query gives a row in every good case, with a null column when no block follows. An empty
// `bound` therefore means the last block, which takes keys however large, and a result without a
// row is a failure.
FileCode IndexedFile::Implementation::nextSeparator(size_t keyIndex, std::string_view separator,
                                                    std::optional<std::string>& bound) {
  Statement& next = keyStatements_[keyIndex].nextSeparator;
  next.bindBlob(1, separator);
  const int rc = next.step();
  bound.reset();
  if (rc == SQLITE_ROW && !next.columnIsNull(0)) {
    const auto bytes = next.columnBlob(0);
    bound.emplace(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  next.reset();
  if (rc != SQLITE_ROW) return keyFailure(keyIndex, rc);
  return FileCode::None;
}

// Both blobs are copied before the reset, which ends their validity. A block whose size is not a
// whole number of entries is refused, since the searches and merges step through it by entry
// width.
FileCode IndexedFile::Implementation::readBlock(size_t keyIndex, std::string_view entryKey, KeyBlock& block) {
  Statement& find = keyStatements_[keyIndex].findBlock;
  find.bindBlob(1, entryKey);
  const int rc = find.step();
  if (rc == SQLITE_ROW) {
    const auto separator = find.columnBlob(0);
    const auto entries = find.columnBlob(1);
    block.separator.assign(reinterpret_cast<const char*>(separator.data()), separator.size());
    block.entries.assign(entries.begin(), entries.end());
  }
  find.reset();
  if (rc == SQLITE_DONE) return keyDisagrees(keyIndex);  // the first block is always there
  if (rc != SQLITE_ROW) return keyFailure(keyIndex, rc);
  if (block.entries.size() % keys_[keyIndex].width() != 0) return keyDisagrees(keyIndex);
  return FileCode::None;
}

FileCode IndexedFile::Implementation::writeBlocks(size_t keyIndex, const std::vector<KeyBlock>& blocks) {
  KeyStatements& s = keyStatements_[keyIndex];
  for (const KeyBlock& block : blocks) {
    // An emptied block goes, but for the first, which holds the place of
    // the smallest entry keys.
    Statement& statement = block.entries.empty() && !block.separator.empty() ? s.eraseBlock : s.writeBlock;
    statement.bindBlob(1, block.separator);
    // Erasing needs only the separator, so the entries are bound for the write statement alone.
    if (&statement == &s.writeBlock) statement.bindBlob(2, std::span<const uint8_t>(block.entries));
    const int rc = doneOrError(statement.step());
    statement.reset();
    if (rc != SQLITE_OK) return keyFailure(keyIndex, rc);
  }
  return FileCode::None;
}

// ------------------------------------------------------ put and delete

FileCode IndexedFile::Implementation::findInKey(size_t keyIndex, std::span<const uint8_t> image,
                                                int64_t recordNumber, KeyBlock& block, size_t& at) {
  // `image` must give the same entry key as the stored entry. The record number is compared as
  // well, because the key of a unique index does not contain it and the search may stop at another
  // record's entry, or at the next larger key.
  const KeyEntries& layout = keys_[keyIndex];
  const std::string key = layout.entryKey(image, recordNumber);
  if (FileCode code = readBlock(keyIndex, key, block); code != FileCode::None) return code;
  at = block.search(layout, key);
  if (at == block.count(layout) || KeyEntries::recordNumberOf(block.entry(layout, at)) != recordNumber) {
    return keyDisagrees(keyIndex);
  }
  return FileCode::None;
}

// Takes the image as it was before the change, since the entry lies where the old value put it.
// Removing the last entry leaves an empty block, which writeBlocks then erases or keeps.
FileCode IndexedFile::Implementation::eraseFromKey(size_t keyIndex, std::span<const uint8_t> image,
                                                   int64_t recordNumber) {
  KeyBlock block;
  size_t at = 0;
  if (FileCode code = findInKey(keyIndex, image, recordNumber, block, at); code != FileCode::None) return code;
  block.eraseAt(keys_[keyIndex], at);
  return writeBlocks(keyIndex, {block});
}

// Only for an image whose entry key is unchanged: the entry is found by the new image and keeps
// its place and width, so the block needs no cutting.
FileCode IndexedFile::Implementation::rewriteInKey(size_t keyIndex, std::span<const uint8_t> image,
                                                   int64_t recordNumber) {
  KeyBlock block;
  size_t at = 0;
  if (FileCode code = findInKey(keyIndex, image, recordNumber, block, at); code != FileCode::None) return code;
  // The image starts 8 bytes into the entry, after the record number, which stays as it is.
  std::copy(image.begin(), image.end(), block.entry(keys_[keyIndex], at) + 8);
  return writeBlocks(keyIndex, {block});
}

FileCode IndexedFile::Implementation::put() {
  if (FileCode code = writableCheck(); code != FileCode::None) return code;
  if (current_ == 0) return finish(FileCode::RecordNotAvailable, dataName());
  if (!imageMatchesDeclaration(declaration_, buffer_)) return finish(FileCode::InvalidRecordDeclaration, dataName());
  const std::vector<uint8_t> image = buffer_;
  Transaction transaction(*this);
  int rc = transaction.begin();
  if (rc != SQLITE_OK) return dataFailure(rc);
  bool found = false;
  if (FileCode code = loadImage(current_, found); code != FileCode::None) return code;
  if (!found) return finish(FileCode::RecordNotFound, dataName());
  // The old image is needed after the row is overwritten, to find the entries that its values
  // made.
  const std::vector<uint8_t> old = image_;
  updateRecord_.bindInt64(1, current_);
  updateRecord_.bindBlob(2, std::span<const uint8_t>(image));
  rc = doneOrError(updateRecord_.step());
  updateRecord_.reset();
  if (rc != SQLITE_OK) return dataFailure(rc);
  for (size_t k = 0; k < keys_.size(); ++k) {
    const KeyEntries& layout = keys_[k];
    const bool wasIn = !layout.encoder().leavesOut(old);
    const bool isIn = !layout.encoder().leavesOut(image);
    FileCode code = FileCode::None;
    // An unchanged key must take this path: entering it anew without erasing would meet its own
    // entry and report a duplicate. A value going from 12 to 15 is erased at 12 and entered at 15.
    // A record that the key starts or stops leaving out needs just one of the two steps.
    if (wasIn && isIn && layout.entryKey(old, current_) == layout.entryKey(image, current_)) {
      code = rewriteInKey(k, image, current_);
    } else {
      if (wasIn) code = eraseFromKey(k, old, current_);
      std::vector<NewRecord> moved = {{current_, image.data()}};
      if (code == FileCode::None && isIn) code = enterInKey(k, moved);
    }
    // A duplicate found in a later key also ends the put here, before the commit, although the
    // data row and earlier keys have been changed within the transaction.
    if (code != FileCode::None) return code;
  }
  if (FileCode code = stampVersion(0); code != FileCode::None) return code;
  if (FileCode code = commit(transaction); code != FileCode::None) return code;
  placeAt(current_, image);
  return finish(FileCode::None);
}

FileCode IndexedFile::Implementation::deleteRecord() {
  if (FileCode code = writableCheck(); code != FileCode::None) return code;
  if (current_ == 0) return finish(FileCode::RecordNotAvailable, dataName());
  Transaction transaction(*this);
  int rc = transaction.begin();
  if (rc != SQLITE_OK) return dataFailure(rc);
  bool found = false;
  if (FileCode code = loadImage(current_, found); code != FileCode::None) return code;
  if (!found) return finish(FileCode::RecordNotFound, dataName());
  // Once the row is erased, this copy is the only source for the entry keys to remove.
  const std::vector<uint8_t> old = image_;
  eraseRecord_.bindInt64(1, current_);
  rc = doneOrError(eraseRecord_.step());
  eraseRecord_.reset();
  if (rc != SQLITE_OK) return dataFailure(rc);
  // The freed number is recorded in the same transaction as the erasure, so it can't be offered
  // for reuse while the record still stands.
  if (declaration_.attributes.reuseDeletedSpace) {
    addFree_.bindInt64(1, current_);
    rc = doneOrError(addFree_.step());
    addFree_.reset();
    if (rc != SQLITE_OK) return dataFailure(rc);
  }
  for (size_t k = 0; k < keys_.size(); ++k) {
    // A key that left the record out has no entry for it, and looking for one would be reported as
    // a key file that disagrees.
    if (keys_[k].encoder().leavesOut(old)) continue;
    if (FileCode code = eraseFromKey(k, old, current_); code != FileCode::None) return code;
  }
  if (FileCode code = stampVersion(-1); code != FileCode::None) return code;
  if (FileCode code = commit(transaction); code != FileCode::None) return code;
  // With no current record, a further put or delete gives RecordNotAvailable until another record
  // becomes current. This waits for the commit, so a failed deletion keeps the position.
  current_ = 0;
  dropReadAhead();
  return finish(FileCode::None);
}

}  // namespace tk
