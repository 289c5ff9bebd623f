// Which written version of each page a database file should hold, and one
// digest over all of them that page 1 carries.
//
// Every write seals a page with a fresh nonce, so a page's nonce and tag
// name the version written. A page's version is a keyed 128-bit hash
// (SipHash-128 under a key derived from the owner key) of its number, nonce
// and tag; the file's digest is the sum, modulo 2^128, of the versions of
// pages 2 to n (a page never written counts 0). Page 1 is sealed with the
// digest inside it and every commit rewrites it, so a page put back from an
// older copy of the same file — genuine, but not the version page 1 vouches
// for — makes the sum disagree; and once a file's versions are known, each
// page read is checked against its own. Without the owner key nobody can
// compute a version, so nobody can make a sum come out right.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tk {

inline constexpr size_t kVersionKeyBytes = 16;
using VersionKey = std::array<unsigned char, kVersionKeyBytes>;

struct PageVersion {
  uint64_t low = 0;
  uint64_t high = 0;
  friend bool operator==(const PageVersion&, const PageVersion&) = default;
};

// The digest as page 1 stores it: 16 bytes, little-endian.
using PageDigest = std::array<unsigned char, 16>;

// The key for versions, derived from a file's owner key.
VersionKey versionKeyFor(const unsigned char* ownerKey);

// The version of page `pageNumber` sealed with `sealTail` (nonce and tag);
// an all-zero seal (a page never written) is version 0.
PageVersion pageVersion(const VersionKey& key, uint32_t pageNumber, const unsigned char* sealTail);

class PageVersions {
 public:
  // Forgets every page: an empty file.
  void clear();
  // Makes room for `pages` pages, before they are set one by one.
  void reserve(uint32_t pages) { versions_.reserve(pages < 2 ? 0 : pages - 1); }
  // The version of a page; pages past the last known are version 0.
  PageVersion versionOf(uint32_t pageNumber) const;
  void set(uint32_t pageNumber, PageVersion version);
  // Keeps pages 1 to `pages` only (a truncated file).
  void keepPages(uint32_t pages);
  PageDigest digest() const;
  size_t pages() const { return versions_.size() + 1; }

 private:
  void add(PageVersion version);
  void subtract(PageVersion version);

  std::vector<PageVersion> versions_;  // pages 2, 3, ...
  PageVersion sum_;
};

}  // namespace tk
