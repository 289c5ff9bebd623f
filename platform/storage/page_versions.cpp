// Page versions and their digest.
#include "platform/storage/page_versions.h"

#include <sodium.h>

#include <cstring>

#include "platform/storage/owner_secret.h"
#include "platform/storage/page_seal.h"

namespace tk {
namespace {

// Hashes page number, nonce and tag into a 128-bit version and keeps a running sum of the versions
// of pages 2 and up. set and keepPages change the sum by differences, so digest costs the same
// however many pages there are. That works only while sum_ equals the total of versions_, which is
// why entries change together with add and subtract.
static_assert(crypto_shorthash_siphashx24_BYTES == sizeof(PageVersion));
static_assert(crypto_shorthash_siphashx24_KEYBYTES == kVersionKeyBytes);

uint64_t littleEndian64(const unsigned char* bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void putLittleEndian64(uint64_t value, unsigned char* bytes) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

VersionKey versionKeyFor(const unsigned char* ownerKey) {
  static constexpr unsigned char kDomain[] = "tallykeeper page versions";
  VersionKey key;
  // The hashed text includes its final zero byte; changing it in any way changes every version and
  // so every stored digest.
  crypto_generichash(key.data(), key.size(), kDomain, sizeof kDomain, ownerKey, kOwnerKeyBytes);
  return key;
}

PageVersion pageVersion(const VersionKey& key, uint32_t pageNumber, const unsigned char* sealTail) {
  if (sodium_is_zero(sealTail, kSealTailBytes)) return PageVersion{};
  unsigned char input[4 + kSealTailBytes];
  input[0] = static_cast<unsigned char>(pageNumber >> 24);
  input[1] = static_cast<unsigned char>(pageNumber >> 16);
  input[2] = static_cast<unsigned char>(pageNumber >> 8);
  input[3] = static_cast<unsigned char>(pageNumber);
  std::memcpy(input + 4, sealTail, kSealTailBytes);
  unsigned char hash[crypto_shorthash_siphashx24_BYTES];
  crypto_shorthash_siphashx24(hash, input, sizeof input, key.data());
  return PageVersion{littleEndian64(hash), littleEndian64(hash + 8)};
}

void PageVersions::clear() {
  versions_.clear();
  sum_ = PageVersion{};
}

PageVersion PageVersions::versionOf(uint32_t pageNumber) const {
  if (pageNumber < 2 || pageNumber - 2 >= versions_.size()) return PageVersion{};
  return versions_[pageNumber - 2];
}

void PageVersions::set(uint32_t pageNumber, PageVersion version) {
  if (pageNumber < 2) return;
  const size_t index = pageNumber - 2;
  if (index >= versions_.size()) versions_.resize(index + 1);
  // The old version leaves the sum before the new one enters. Entries just made by resize are
  // zero, so pages skipped over do not alter the sum.
  subtract(versions_[index]);
  versions_[index] = version;
  add(version);
}

void PageVersions::keepPages(uint32_t pages) {
  // Entries start at page 2: keeping 5 pages leaves 4 entries.
  const size_t keep = pages < 2 ? 0 : pages - 1;
  while (versions_.size() > keep) {
    subtract(versions_.back());
    versions_.pop_back();
  }
}

PageDigest PageVersions::digest() const {
  PageDigest digest;
  putLittleEndian64(sum_.low, digest.data());
  putLittleEndian64(sum_.high, digest.data() + 8);
  return digest;
}

void PageVersions::add(PageVersion version) {
  const uint64_t low = sum_.low + version.low;
  // An unsigned low half that wrapped ends up smaller than before, which is the carry: 2^64-1 plus
  // 2 gives 1.
  sum_.high += version.high + (low < sum_.low ? 1 : 0);
  sum_.low = low;
}

void PageVersions::subtract(PageVersion version) {
  const uint64_t low = sum_.low - version.low;
  // The borrow is tested against the old low half, so sum_.low may be replaced only afterwards.
  sum_.high -= version.high + (sum_.low < version.low ? 1 : 0);
  sum_.low = low;
}

}  // namespace tk
