// Settling a batch before it is added: which images would give a unique key
// a value that a record, or an image before them, holds (the one judgement
// of uniqueness that addRecords makes too).
#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <unordered_set>

#include "platform/storage/indexed_file_implementation.h"

namespace tk {

namespace {

constexpr uint32_t kLeftOut = UINT32_MAX;  // the key leaves the image out

// The values that moved images hold where no image first gave them, laid
// end to end (all of one width), found by their hashes.
class MovedValues {
 public:
  explicit MovedValues(size_t width) : entries_(0, Hash{}, Same{this}), width_(width) {}
  MovedValues(const MovedValues&) = delete;
  MovedValues& operator=(const MovedValues&) = delete;

  bool holds(std::string_view value) {
    values_.append(value);  // for the moment, to be compared in place
    const bool found = entries_.count(Entry{std::hash<std::string_view>()(value), count_}) != 0;
    values_.resize(values_.size() - width_);
    return found;
  }
  void add(std::string_view value) {
    values_.append(value);
    entries_.insert(Entry{std::hash<std::string_view>()(value), count_++});
  }

 private:
  struct Entry {
    size_t hash;
    size_t slot;
  };
  struct Hash {
    size_t operator()(const Entry& entry) const { return entry.hash; }
  };
  struct Same {
    const MovedValues* set;
    bool operator()(const Entry& a, const Entry& b) const { return a.hash == b.hash && set->at(a.slot) == set->at(b.slot); }
  };
  std::string_view at(size_t slot) const { return std::string_view(values_).substr(slot * width_, width_); }

  std::unordered_set<Entry, Hash, Same> entries_;
  std::string values_;
  size_t width_;
  size_t count_ = 0;
};

// One unique key's values of a batch as first given: every image's value
// (all of one width), grouped into the distinct values in key order, and
// which of those are held.
struct BatchValues {
  size_t keyIndex = 0;
  size_t width = 0;
  std::string values;              // of every image, in the batch's order
  std::vector<uint32_t> groupOf;   // every image's group, kLeftOut when left out
  std::vector<uint32_t> imageOf;   // an image of every group, in key order
  std::vector<uint8_t> held;       // every group: a record or a settled image holds it
  std::unique_ptr<MovedValues> moved;  // values of no group that moved images hold

  std::string_view valueOf(uint32_t image) const {
    return std::string_view(values).substr(size_t{image} * width, width);
  }
  // The group of `value`, or kLeftOut when no image first gave it. The
  // search starts from `near` (a group's place, moved to where `value`
  // goes): an image that moves a little finds its value in a few steps.
  uint32_t groupOfValue(std::string_view value, size_t& near) const {
    const auto below = [&](size_t at) { return valueOf(imageOf[at]) < value; };
    size_t low = 0, high = imageOf.size();  // the place is in [low, high]
    near = std::min(near, imageOf.size());
    if (near < imageOf.size() && below(near)) {
      low = near + 1;
      for (size_t step = 1; low + step <= imageOf.size() && below(low + step - 1); step *= 2) low += step;
      high = std::min(imageOf.size(), low + (low - near));
    } else {
      high = near;
      for (size_t step = 1; high >= step && !below(high - step); step *= 2) high -= step;
      low = high > (near - high) ? high - (near - high) - 1 : 0;
    }
    const auto at = std::partition_point(imageOf.begin() + static_cast<std::ptrdiff_t>(low),
                                         imageOf.begin() + static_cast<std::ptrdiff_t>(high),
                                         [&](uint32_t image) { return valueOf(image) < value; });
    near = static_cast<size_t>(at - imageOf.begin());
    return at != imageOf.end() && valueOf(*at) == value ? static_cast<uint32_t>(near) : kLeftOut;
  }
};

BatchValues valuesOf(const KeyEntries& layout, size_t keyIndex, std::span<const uint8_t> images, size_t length) {
  BatchValues batch;
  batch.keyIndex = keyIndex;
  batch.width = layout.encoder().width();
  const auto count = static_cast<uint32_t>(images.size() / length);
  batch.values.reserve(size_t{count} * batch.width);
  batch.groupOf.assign(count, kLeftOut);
  std::vector<uint32_t> order;
  order.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const auto image = images.subspan(size_t{i} * length, length);
    layout.encoder().appendValueOf(image, batch.values);
    if (!layout.encoder().leavesOut(image)) order.push_back(i);
  }
  const auto below = [&](uint32_t a, uint32_t b) { return batch.valueOf(a) < batch.valueOf(b); };
  // A batch in key order (a ledger's file, read in date order) needs no
  // sorting, nor one in the reverse order (a bank's file, newest first):
  // which of the equal values stands for their group makes no difference.
  if (!std::is_sorted(order.begin(), order.end(), below)) {
    if (std::is_sorted(order.rbegin(), order.rend(), below)) {
      std::reverse(order.begin(), order.end());
    } else {
      std::stable_sort(order.begin(), order.end(), below);
    }
  }
  for (size_t at = 0; at < order.size(); ++at) {
    if (at == 0 || batch.valueOf(order[at]) != batch.valueOf(order[at - 1])) batch.imageOf.push_back(order[at]);
    batch.groupOf[order[at]] = static_cast<uint32_t>(batch.imageOf.size() - 1);
  }
  batch.held.assign(batch.imageOf.size(), 0);
  batch.moved = std::make_unique<MovedValues>(batch.width);
  return batch;
}

}  // namespace

// The block of key `keyIndex` that would hold `entryKey`, kept while the
// next entry keys asked for fall in it.
struct IndexedFile::Implementation::BlockInHand {
  bool loaded = false;
  KeyBlock block;
  std::optional<std::string> bound;  // the next block's separator
};

FileCode IndexedFile::Implementation::keyHolds(size_t keyIndex, std::string_view entryKey, BlockInHand& hand,
                                               bool& holds) {
  const KeyEntries& layout = keys_[keyIndex];
  if (!hand.loaded || entryKey < hand.block.separator || (hand.bound && entryKey >= *hand.bound)) {
    hand.loaded = false;
    if (FileCode code = readBlock(keyIndex, entryKey, hand.block); code != FileCode::None) return code;
    if (FileCode code = nextSeparator(keyIndex, hand.block.separator, hand.bound); code != FileCode::None) return code;
    hand.loaded = true;
  }
  const size_t at = hand.block.search(layout, entryKey);
  holds = at < hand.block.count(layout) && layout.entryKeyOf(hand.block.entry(layout, at)) == entryKey;
  return FileCode::None;
}

FileCode IndexedFile::Implementation::settleClashes(std::span<uint8_t> images, const ClashHandler& moveOn) {
  const size_t length = declaration_.recordLength;
  if (!declarationUsable_ || images.size() % length != 0) return finish(FileCode::InvalidRecordDeclaration, dataName());
  const bool open = isOpen();
  if (open && !keysUsable_) return finish(FileCode::KeyFileMustBeRebuilt, brokenKeyFile_);
  std::vector<BatchValues> keys;
  std::vector<BlockInHand> hands;
  for (size_t k = 0; k < keys_.size(); ++k) {
    if (!keys_[k].encoder().unique()) continue;
    keys.push_back(valuesOf(keys_[k], k, images, length));
    hands.emplace_back();
    if (!open) continue;
    // The records' values, met in key order.
    BatchValues& batch = keys.back();
    for (size_t g = 0; g < batch.imageOf.size(); ++g) {
      bool holds = false;
      if (FileCode code = keyHolds(k, batch.valueOf(batch.imageOf[g]), hands.back(), holds); code != FileCode::None) {
        return code;
      }
      batch.held[g] = holds ? 1 : 0;
    }
  }
  if (keys.empty()) return finish(FileCode::None);

  const auto count = static_cast<uint32_t>(images.size() / length);
  std::vector<std::string> moved(keys.size());  // the values of a moved image
  std::vector<uint32_t> movedGroup(keys.size());  // ... their groups
  std::vector<size_t> near(keys.size());          // ... where they were looked for
  for (uint32_t i = 0; i < count; ++i) {
    const std::span<uint8_t> image = images.subspan(size_t{i} * length, length);
    bool wasMoved = false;
    bool givenUp = false;
    for (size_t k = 0; k < keys.size(); ++k) near[k] = keys[k].groupOf[i] == kLeftOut ? 0 : keys[k].groupOf[i];
    while (true) {
      bool clashes = false;
      for (size_t k = 0; k < keys.size() && !clashes; ++k) {
        BatchValues& batch = keys[k];
        if (!wasMoved) {
          clashes = batch.groupOf[i] != kLeftOut && batch.held[batch.groupOf[i]];
          continue;
        }
        const KeyEncoder& encoder = keys_[batch.keyIndex].encoder();
        if (encoder.leavesOut(image)) continue;
        moved[k].clear();
        encoder.appendValueOf(image, moved[k]);
        movedGroup[k] = batch.groupOfValue(moved[k], near[k]);
        if (movedGroup[k] != kLeftOut) {
          clashes = batch.held[movedGroup[k]];
          continue;
        }
        clashes = batch.moved->holds(moved[k]);
        if (!clashes && open) {
          if (FileCode code = keyHolds(batch.keyIndex, moved[k], hands[k], clashes); code != FileCode::None) {
            return code;
          }
        }
      }
      if (!clashes) break;
      if (!moveOn(i, image)) {
        givenUp = true;
        break;
      }
      wasMoved = true;
    }
    if (givenUp) continue;
    for (size_t k = 0; k < keys.size(); ++k) {
      BatchValues& batch = keys[k];
      if (!wasMoved) {
        if (batch.groupOf[i] != kLeftOut) batch.held[batch.groupOf[i]] = 1;
        continue;
      }
      if (keys_[batch.keyIndex].encoder().leavesOut(image)) continue;
      if (movedGroup[k] != kLeftOut) {
        batch.held[movedGroup[k]] = 1;
      } else {
        batch.moved->add(moved[k]);
      }
    }
  }
  return finish(FileCode::None);
}

}  // namespace tk
