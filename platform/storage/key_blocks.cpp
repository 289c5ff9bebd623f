// Entries of a key and the blocks that hold them.
#include "platform/storage/key_blocks.h"

#include <algorithm>
#include <cstring>

namespace tk {

// Turns records into entries of one fixed width, orders them by an entry key built anew from each
// entry, finds places by binary search and splits a long run into blocks. A search passes each
// probed entry through recordNumberOf and imageOf to appendEntryKey, so entry keys are not stored
// beside the entries. A block may hold at least 2 entries, even when they are wider than 2048
// bytes.
KeyEntries::KeyEntries(const KeyEncoder& encoder, size_t recordLength)
    : encoder_(encoder), width_(8 + recordLength), largest_(std::max<size_t>(2, kLargestBlockBytes / width_)) {}

void KeyEntries::appendEntryKey(std::span<const uint8_t> image, int64_t recordNumber, std::string& key) const {
  encoder_.appendValueOf(image, key);
  if (encoder_.unique()) return;
  const auto number = static_cast<uint64_t>(recordNumber);
  // The highest byte goes first, unlike in the entry itself, so that byte order is number order:
  // 255 ends in 00 FF and sorts before 256, which ends in 01 00.
  for (int shift = 56; shift >= 0; shift -= 8) key.push_back(static_cast<char>(number >> shift));
}

std::string KeyEntries::entryKey(std::span<const uint8_t> image, int64_t recordNumber) const {
  std::string key;
  appendEntryKey(image, recordNumber, key);
  return key;
}

std::string KeyEntries::entryKeyOf(const uint8_t* entry) const { return entryKey(imageOf(entry), recordNumberOf(entry)); }

int64_t KeyEntries::recordNumberOf(const uint8_t* entry) {
  uint64_t number = 0;
  for (int i = 7; i >= 0; --i) number = (number << 8) | entry[i];
  return static_cast<int64_t>(number);
}

void KeyEntries::appendEntry(int64_t recordNumber, std::span<const uint8_t> image, std::vector<uint8_t>& entries) const {
  const auto number = static_cast<uint64_t>(recordNumber);
  for (int i = 0; i < 8; ++i) entries.push_back(static_cast<uint8_t>(number >> (8 * i)));
  entries.insert(entries.end(), image.begin(), image.end());
}

size_t searchEntries(const KeyEntries& layout, const uint8_t* entries, size_t count, std::string_view key,
                     bool strictlyAbove) {
  size_t low = 0;
  size_t high = count;
  std::string probe;
  // Entries before low are below the place sought, those from high on are not, so a key above them
  // all gives count. The bare value of a key with duplicates is a prefix of its entry keys and
  // sorts below them: it finds the first duplicate.
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    probe.clear();
    const uint8_t* at = entries + middle * layout.width();
    layout.appendEntryKey(layout.imageOf(at), KeyEntries::recordNumberOf(at), probe);
    const int order = std::string_view(probe).compare(key);
    if (order < 0 || (strictlyAbove && order == 0)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

size_t KeyBlock::search(const KeyEntries& layout, std::string_view key, bool strictlyAbove) const {
  return searchEntries(layout, entries.data(), count(layout), key, strictlyAbove);
}

// The separator stays even when the first entry goes, since it is only a lower bound; the block
// may become empty.
void KeyBlock::eraseAt(const KeyEntries& layout, size_t index) {
  const auto at = entries.begin() + static_cast<std::ptrdiff_t>(index * layout.width());
  entries.erase(at, at + static_cast<std::ptrdiff_t>(layout.width()));
}

std::vector<KeyBlock> cutIntoBlocks(const KeyEntries& layout, std::string separator, std::span<const uint8_t> entries,
                                    bool fillToTheBrim) {
  const size_t width = layout.width();
  const size_t count = entries.size() / width;
  const size_t blocks = std::max<size_t>(1, (count + layout.largestBlock() - 1) / layout.largestBlock());
  std::vector<KeyBlock> cut(blocks);
  size_t from = 0;
  for (size_t b = 0; b < blocks; ++b) {
    const size_t remaining = count - from;
    // With 40 entries to a block, 100 entries make 3 blocks: 40, 40 and 20 to the brim, or 33, 33
    // and 34 evenly, as each share is taken from what remains.
    const size_t take = fillToTheBrim ? std::min(remaining, layout.largestBlock()) : remaining / (blocks - b);
    cut[b].separator = b == 0 ? std::move(separator) : layout.entryKeyOf(entries.data() + from * width);
    cut[b].entries.assign(entries.begin() + static_cast<std::ptrdiff_t>(from * width),
                          entries.begin() + static_cast<std::ptrdiff_t>((from + take) * width));
    from += take;
  }
  return cut;
}

}  // namespace tk
