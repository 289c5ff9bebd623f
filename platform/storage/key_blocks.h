// The entries of one key, kept in blocks: what a key file holds and how a
// block is searched, changed and cut, apart from how blocks are stored.
//
// An entry is a record of the key: its record number (8 bytes, little-
// endian) followed by its whole image, so that reading in the key's order
// needs nothing but the key file. An entry's place in the key is its entry
// key: the key value (key_encoding.h), and for a key that allows duplicates
// the record number after it (8 bytes, big-endian), so that comparing the
// bytes of two entry keys gives the key's order, and equal values keep the
// order of their record numbers.
//
// A block holds entries in that order, laid end to end, under a separator:
// every entry of the block has an entry key at least the separator and below
// the next block's separator. The first block's separator is empty, so that
// every entry key has its block: the one with the greatest separator not
// above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/key_encoding.h"

namespace tk {

// Blocks are cut to at most this many bytes of entries.
inline constexpr size_t kLargestBlockBytes = 4096;

class KeyEntries {
 public:
  KeyEntries(const KeyEncoder& encoder, size_t recordLength);

  size_t width() const { return width_; }            // bytes per entry
  size_t largestBlock() const { return largest_; }   // entries per block at most
  const KeyEncoder& encoder() const { return encoder_; }

  // The entry key of a record, appended to `key`.
  void appendEntryKey(std::span<const uint8_t> image, int64_t recordNumber, std::string& key) const;
  std::string entryKey(std::span<const uint8_t> image, int64_t recordNumber) const;
  // The entry key of the entry at `entry` (width() bytes).
  std::string entryKeyOf(const uint8_t* entry) const;

  static int64_t recordNumberOf(const uint8_t* entry);
  std::span<const uint8_t> imageOf(const uint8_t* entry) const { return {entry + 8, width_ - 8}; }
  // Appends an entry for the record to `entries`.
  void appendEntry(int64_t recordNumber, std::span<const uint8_t> image, std::vector<uint8_t>& entries) const;

 private:
  KeyEncoder encoder_;
  size_t width_;
  size_t largest_;
};

// One block as read from a key file, to be searched and changed in memory.
struct KeyBlock {
  std::string separator;
  std::vector<uint8_t> entries;

  size_t count(const KeyEntries& layout) const { return entries.size() / layout.width(); }
  const uint8_t* entry(const KeyEntries& layout, size_t index) const { return entries.data() + index * layout.width(); }
  uint8_t* entry(const KeyEntries& layout, size_t index) { return entries.data() + index * layout.width(); }

  // The index of the first entry whose entry key is not below `key` (with
  // `strictlyAbove`: above it).
  size_t search(const KeyEntries& layout, std::string_view key, bool strictlyAbove = false) const;
  void eraseAt(const KeyEntries& layout, size_t index);
};

// The index of the first of `count` entries laid end to end whose entry key
// is not below `key` (with `strictlyAbove`: above it).
size_t searchEntries(const KeyEntries& layout, const uint8_t* entries, size_t count, std::string_view key,
                     bool strictlyAbove);

// A run of entries cut into blocks of at most layout.largestBlock(); the
// first keeps `separator`, each further one is named by its first entry.
// Entries added at the end of a block fill blocks to the brim (a ledger
// grows at the end of its first key); otherwise the blocks share the
// entries evenly, leaving room for more.
std::vector<KeyBlock> cutIntoBlocks(const KeyEntries& layout, std::string separator, std::span<const uint8_t> entries,
                                    bool fillToTheBrim);

}  // namespace tk
