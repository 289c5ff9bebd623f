// The seal of one database page (XChaCha20-Poly1305): where its parts lie in
// the page's reserved bytes, what it authenticates, and sealing and opening
// a page. The file format as a whole is described in cipher_vfs.h.
#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/storage/cipher_vfs.h"

namespace tk {

inline constexpr size_t kFileIdBytes = 8;
inline constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
inline constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(kFileIdBytes + kNonceBytes + kTagBytes == kCipherReserveBytes);
// The nonce and tag together, at the very end of a page: fresh at every
// write, so they tell one written version of a page from every other.
inline constexpr size_t kSealTailBytes = kNonceBytes + kTagBytes;

// Page 1: bytes 16-23 (page size, versions, reserve) stay in the clear, so
// that the layout can be read before anything is deciphered.
inline constexpr size_t kClearHeaderBegin = 16;
inline constexpr size_t kClearHeaderEnd = 24;
// Page 1: where the digest of every other page's version lies (enciphered),
// in bytes that SQLite's header keeps free ("reserved for expansion"). They
// read back as zeros.
inline constexpr size_t kPageDigestOffset = 72;
inline constexpr size_t kPageDigestBytes = 16;

inline constexpr int kSmallestPage = 512;
inline constexpr int kLargestPage = 65536;

using FileId = std::array<unsigned char, kFileIdBytes>;

// Where a file's pages come from: salt (key), identity and page size.
struct PageLayout {
  bool known = false;  // read from the file, or fixed by a first write
  int pageSize = 0;
  CipherSalt salt{};
  FileId fileId{};
};

// The first 16 bytes of a plain page 1.
extern const unsigned char kSqliteMagic[16];

bool isPageSize(int64_t size);
// The page size stored at bytes 16-17 of a database header (1 means 65536),
// or 0 when it is not one.
int headerPageSize(const unsigned char* header);
uint32_t bigEndian32(const unsigned char* bytes);

// Seals the plain page into `out` (a different buffer of the page size).
void sealPage(const unsigned char* key, const PageLayout& layout, uint32_t pageNumber,
              const unsigned char* plain, unsigned char* out);

// Opens a sealed page in place. On failure the page is all zeros.
bool openPage(const unsigned char* key, const PageLayout& layout, uint32_t pageNumber,
              unsigned char* page);

// The nonce and tag of a sealed page of `pageSize` bytes.
inline const unsigned char* sealTail(const unsigned char* page, int pageSize) {
  return page + pageSize - kSealTailBytes;
}

}  // namespace tk
