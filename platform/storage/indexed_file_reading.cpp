// Reading an indexed file in a key's order or in record-number order: the
// reading position, and the read-ahead that takes the next entries in one
// statement (so one short read transaction) at a time, more at a time while
// the reading goes on in one direction. In a key's order only the key file
// is read: its entries carry the records' images.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/storage/indexed_file_implementation.h"

namespace tk {

using namespace storage_detail;

namespace {

// Each fill of the read-ahead doubles batch_ and clamps it, so after a repositioning sets it to 0
// the fills in physical order ask for 4, 8, 16 and so on up to 1024 records.
constexpr size_t kFirstRows = 4;      // records per reading in physical order, at first
constexpr size_t kLargestRows = 1024;
constexpr size_t kLargestBlocks = 16;  // blocks per reading in a key's order

}  // namespace

// A failure returns 0 just as an empty file does; only the code given to finish or dataFailure
// tells them apart. The statement is reset before rc is judged, so that it does not hold its read
// transaction open on either path.
int32_t IndexedFile::Implementation::records() {
  if (!isOpen()) {
    finish(FileCode::FileNotOpen, declaration_.label);
    return 0;
  }
  const int rc = count_.step();
  const int64_t count = rc == SQLITE_ROW ? count_.columnInt64(0) : 0;
  count_.reset();
  if (rc != SQLITE_ROW) {
    dataFailure(rc);
    return 0;
  }
  finish(FileCode::None);
  return static_cast<int32_t>(count);
}

// All checks come before the first assignment, so a refused call leaves order, bound and
// read-ahead as they were. A successful one moves only the position: buffer_ and current_ keep the
// last record until a step is made.
FileCode IndexedFile::Implementation::setOrder(size_t order, Bound bound) {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (order > keys_.size()) return finish(FileCode::InvalidKeyFile, dataName());
  if (order > 0 && !keysUsable_) return finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
  order_ = order;
  bound_ = bound;
  batch_ = 0;
  dropReadAhead();
  return finish(FileCode::None);
}

FileCode IndexedFile::Implementation::setToKeyStart(size_t keyNumber) {
  // In setOrder 0 stands for physical order, so a key number of 0 is turned into one that is out
  // of range: with three keys it becomes 4 and is refused as InvalidKeyFile.
  return setOrder(keyNumber == 0 ? keys_.size() + 1 : keyNumber, Bound::BeforeFirst);
}

FileCode IndexedFile::Implementation::setToKeyEnd(size_t keyNumber) {
  return setOrder(keyNumber == 0 ? keys_.size() + 1 : keyNumber, Bound::AfterLast);
}

FileCode IndexedFile::Implementation::setToPhysicalStart() { return setOrder(0, Bound::BeforeFirst); }

FileCode IndexedFile::Implementation::setToPhysicalEnd() { return setOrder(0, Bound::AfterLast); }

void IndexedFile::Implementation::appendReadAhead(const uint8_t* entry) {
  const size_t width = entryWidth();
  // Growing to twice the need keeps reallocations rare while a batch is filled. The resize may
  // move the buffer, so an entry passed in must not lie inside readAhead_ itself.
  if ((readAheadCount_ + 1) * width > readAhead_.size()) readAhead_.resize((readAheadCount_ + 1) * width * 2);
  std::memcpy(readAhead_.data() + readAheadCount_ * width, entry, width);
  ++readAheadCount_;
}

void IndexedFile::Implementation::appendReadAhead(int64_t recordNumber, std::span<const uint8_t> image) {
  uint8_t entry[8];
  // The number is laid down lowest byte first, as in the key files' entries: 258 becomes 02 01
  // followed by six zero bytes. This lets step read both kinds of entry alike.
  for (int i = 0; i < 8; ++i) entry[i] = static_cast<uint8_t>(static_cast<uint64_t>(recordNumber) >> (8 * i));
  const size_t width = entryWidth();
  if ((readAheadCount_ + 1) * width > readAhead_.size()) readAhead_.resize((readAheadCount_ + 1) * width * 2);
  uint8_t* at = readAhead_.data() + readAheadCount_ * width;
  std::memcpy(at, entry, 8);
  // The smaller length keeps an overlong image from running past its slot. A short one leaves old
  // bytes behind it, which is why fillPhysically drops the whole batch when a length differs.
  std::memcpy(at + 8, image.data(), std::min(image.size(), width - 8));
  ++readAheadCount_;
}

// The entry key of the reading position, in the present key's order.
std::string IndexedFile::Implementation::positionKey() const {
  // Valid only in a key's order, as order_ 0 would index before the first key.
  return keys_[order_ - 1].entryKey(atImage_, atNumber_);
}

// Success with an empty read-ahead means that nothing lies further in this direction; step and
// endOfFile both rely on that.
FileCode IndexedFile::Implementation::fillReadAhead(bool forward) {
  dropReadAhead();
  readAheadForward_ = forward;
  if ((forward && bound_ == Bound::AfterLast) || (!forward && bound_ == Bound::BeforeFirst)) return FileCode::None;
  return order_ == 0 ? fillPhysically(forward) : fillFromKey(forward);
}

FileCode IndexedFile::Implementation::fillPhysically(bool forward) {
  batch_ = std::clamp(batch_ * 2, kFirstRows, kLargestRows);
  Statement& statement = forward ? physicalForward_ : physicalBackward_;
  statement.bindInt64(1, bound_ == Bound::At ? atNumber_ : forward ? 0 : std::numeric_limits<int64_t>::max());
  statement.bindInt64(2, static_cast<int64_t>(batch_));
  const size_t length = declaration_.recordLength;
  int rc;
  bool fits = true;
  while ((rc = statement.step()) == SQLITE_ROW) {
    const auto image = statement.columnBlob(1);
    // A wrong length is only noted here, so that the statement still runs to its end and a reading
    // error takes precedence over it.
    fits = fits && image.size() == length;
    appendReadAhead(statement.columnInt64(0), image);
  }
  statement.reset();
  if (rc != SQLITE_DONE) {
    dropReadAhead();
    return dataFailure(rc);
  }
  if (!fits) {
    dropReadAhead();
    return finish(FileCode::InvalidDataFile, dataName());
  }
  return FileCode::None;
}

// The blocks from the one that holds the position on (or back from it),
// the position's own block taken only past the position; further blocks
// when those held nothing more (the first block may be empty).
FileCode IndexedFile::Implementation::fillFromKey(bool forward) {
  const size_t keyIndex = order_ - 1;
  const KeyEntries& layout = keys_[keyIndex];
  const size_t width = layout.width();
  KeyStatements& s = keyStatements_[keyIndex];
  batch_ = std::clamp<size_t>(batch_ * 2, 1, kLargestBlocks);
  std::string from;
  const bool fromPosition = bound_ == Bound::At;
  if (fromPosition) {
    from = positionKey();
  } else if (!forward) {
    // An entry key has at most 8 bytes after the encoder's width, so this is longer than the
    // longest: for a width of 10 it has 19 bytes against 18, and sorts above even a key made
    // wholly of FF bytes.
    from.assign(layout.encoder().width() + 9, '\xFF');  // above every entry key
  }
  Statement* statement = forward ? &s.fromBlock : &s.backFromBlock;
  bool first = true;
  std::string lastSeparator;
  while (true) {
    statement->bindBlob(1, first ? std::string_view(from) : std::string_view(lastSeparator));
    statement->bindInt64(2, static_cast<int64_t>(batch_));
    size_t rows = 0;
    int rc;
    while ((rc = statement->step()) == SQLITE_ROW) {
      const auto separator = statement->columnBlob(0);
      const auto entries = statement->columnBlob(1);
      // Copied because the column's memory lasts only until the next step or reset, while the
      // separator is needed to go on from this block.
      lastSeparator.assign(reinterpret_cast<const char*>(separator.data()), separator.size());
      if (entries.size() % width != 0) {
        rc = SQLITE_CORRUPT;
        break;
      }
      const size_t count = entries.size() / width;
      size_t begin = 0;
      size_t end = count;
      // Only the first block of the first reading can have entries on both sides of the position.
      // With five entries and the position at the third, going forward begins at index 3, and
      // going back ends before index 2.
      if (first && rows == 0 && fromPosition) {
        const size_t split = searchEntries(layout, entries.data(), count, from, forward);
        (forward ? begin : end) = split;
      }
      if (forward) {
        for (size_t i = begin; i < end; ++i) appendReadAhead(entries.data() + i * width);
      } else {
        // The test comes before the decrement, so the unsigned index visits end - 1 down to begin
        // and stops correctly when begin is 0.
        for (size_t i = end; i-- > begin;) appendReadAhead(entries.data() + i * width);
      }
      ++rows;
    }
    statement->reset();
    if (rc != SQLITE_DONE) {
      dropReadAhead();
      return keyFailure(keyIndex, rc);
    }
    // Fewer rows than asked for means the key has no more blocks. If the position is at the last
    // entry of its block and batch_ is 1, one row comes back with nothing to take, so the loop
    // goes on beyond that block's separator.
    if (readAheadCount_ > 0 || rows < batch_) return FileCode::None;
    first = false;
    statement = forward ? &s.afterBlock : &s.beforeBlock;
  }
}

FileCode IndexedFile::Implementation::step(bool forward) {
  if (!isOpen()) return finish(FileCode::FileNotOpen, declaration_.label);
  if (order_ > 0 && !keysUsable_) return finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
  // On a change of direction the entries ahead are discarded and read anew from the last record
  // handed out, not from the last one read ahead.
  if (readAheadEmpty() || readAheadForward_ != forward) {
    if (FileCode code = fillReadAhead(forward); code != FileCode::None) return code;
  }
  if (readAheadEmpty()) {
    // Moving the bound past the end lets a repeated step the same way fail without a query, and a
    // step the other way begin with the outermost record.
    bound_ = forward ? Bound::AfterLast : Bound::BeforeFirst;
    return finish(FileCode::RecordNotAvailable, dataName());
  }
  const uint8_t* entry = readAhead_.data() + readAheadNext_ * entryWidth();
  const std::span<const uint8_t> image(entry + 8, declaration_.recordLength);
  // Checked before anything is copied, so a bad entry never reaches buffer_ and the position stays
  // at the previous record.
  if (!imageMatchesDeclaration(declaration_, image)) {
    dropReadAhead();
    if (order_ > 0) return keyDisagrees(order_ - 1);
    return finish(FileCode::InvalidDataFile, dataName());
  }
  std::memcpy(buffer_.data(), image.data(), image.size());
  // The position keeps its own copy, since positionKey needs the image as it was read even after
  // buffer_ has been changed.
  std::memcpy(atImage_.data(), image.data(), image.size());
  atNumber_ = current_ = KeyEntries::recordNumberOf(entry);
  bound_ = Bound::At;
  ++readAheadNext_;
  return finish(FileCode::None);
}

FileCode IndexedFile::Implementation::next() { return step(true); }

FileCode IndexedFile::Implementation::previous() { return step(false); }

// Looks ahead without moving the position, and the entries fetched serve the following next().
// Failures also return true, so a loop that runs until the end stops. After previous() it discards
// the backward read-ahead.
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
  // Returning before the copies leaves buffer_ and the position untouched when there is no such
  // record.
  if (!found) return finish(FileCode::RecordNotFound, dataName());
  std::copy(image_.begin(), image_.end(), buffer_.begin());
  placeAt(bookmark, image_);
  return finish(FileCode::None);
}

// order_ is left alone, so after readAt a next() or previous() goes on from that record in the
// order already set.
void IndexedFile::Implementation::placeAt(int64_t recordNumber, std::span<const uint8_t> image) {
  dropReadAhead();
  batch_ = 0;
  current_ = atNumber_ = recordNumber;
  bound_ = Bound::At;
  std::copy(image.begin(), image.end(), atImage_.begin());
}

}  // namespace tk
