// Sealing and opening database pages.
#include "platform/storage/page_seal.h"

#include <cstring>

namespace tk {

// Turns a plain database page into a sealed one and back. Sealing enciphers everything before the
// reserved bytes under a fresh random nonce and puts file identity, nonce and tag into those
// bytes; opening rebuilds the same associated data, checks it against the tag and deciphers in
// place. Page 1 is special in both directions: on disk its first 16 bytes are the salt, once
// opened they are this magic. No state is kept between calls, so key and layout must be the same
// for both directions.
const unsigned char kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

namespace {

// Page 1 fills this exactly: salt, identity, 4 bytes of page number, 8 clear header bytes. Other
// pages use 8 bytes less.
constexpr size_t kMaxAssociated = kCipherSaltBytes + kFileIdBytes + 4 + 8;

// Salt, file identity, page number, and for page 1 its clear bytes 16-23:
// a page moved to another place or file, or changed in any byte, fails.
size_t associatedData(unsigned char* out, const CipherSalt& salt, const FileId& fileId,
                      uint32_t pageNumber, const unsigned char* clearHeader) {
  size_t n = 0;
  std::memcpy(out + n, salt.data(), salt.size());
  n += salt.size();
  std::memcpy(out + n, fileId.data(), fileId.size());
  n += fileId.size();
  out[n++] = static_cast<unsigned char>(pageNumber >> 24);
  out[n++] = static_cast<unsigned char>(pageNumber >> 16);
  out[n++] = static_cast<unsigned char>(pageNumber >> 8);
  out[n++] = static_cast<unsigned char>(pageNumber);
  if (pageNumber == 1) {
    std::memcpy(out + n, clearHeader, kClearHeaderEnd - kClearHeaderBegin);
    n += kClearHeaderEnd - kClearHeaderBegin;
  }
  return n;
}

}  // namespace

bool isPageSize(int64_t size) {
  // A power of two shares no bit with its predecessor: 4096 & 4095 is 0, while 5000 & 4999 is not.
  return size >= kSmallestPage && size <= kLargestPage && (size & (size - 1)) == 0;
}

int headerPageSize(const unsigned char* header) {
  int size = (header[16] << 8) | header[17];
  if (size == 1) size = kLargestPage;
  return isPageSize(size) ? size : 0;
}

uint32_t bigEndian32(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         uint32_t{bytes[3]};
}

void sealPage(const unsigned char* key, const PageLayout& layout, uint32_t pageNumber,
              const unsigned char* plain, unsigned char* out) {
  const size_t size = static_cast<size_t>(layout.pageSize);
  const size_t end = size - kCipherReserveBytes;
  const size_t begin = pageNumber == 1 ? kClearHeaderEnd : 0;
  if (pageNumber == 1) {
    std::memcpy(out, layout.salt.data(), kCipherSaltBytes);
    std::memcpy(out + kClearHeaderBegin, plain + kClearHeaderBegin,
                kClearHeaderEnd - kClearHeaderBegin);
  }
  unsigned char* fileId = out + end;
  unsigned char* nonce = fileId + kFileIdBytes;
  unsigned char* tag = nonce + kNonceBytes;
  std::memcpy(fileId, layout.fileId.data(), kFileIdBytes);
  // A nonce repeated under one key would break the cipher, and page versions count on a new one at
  // every write.
  randombytes_buf(nonce, kNonceBytes);
  unsigned char ad[kMaxAssociated];
  size_t adBytes = associatedData(ad, layout.salt, layout.fileId, pageNumber,
                                  plain + kClearHeaderBegin);
  crypto_aead_xchacha20poly1305_ietf_encrypt_detached(out + begin, tag, nullptr, plain + begin,
                                                      end - begin, ad, adBytes, nullptr, nonce,
                                                      key);
}

bool openPage(const unsigned char* key, const PageLayout& layout, uint32_t pageNumber,
              unsigned char* page) {
  const size_t size = static_cast<size_t>(layout.pageSize);
  const size_t end = size - kCipherReserveBytes;
  const size_t begin = pageNumber == 1 ? kClearHeaderEnd : 0;
  unsigned char nonce[kNonceBytes];
  unsigned char tag[kTagBytes];
  std::memcpy(nonce, page + end + kFileIdBytes, kNonceBytes);
  std::memcpy(tag, page + end + kFileIdBytes + kNonceBytes, kTagBytes);
  unsigned char ad[kMaxAssociated];
  size_t adBytes = associatedData(ad, layout.salt, layout.fileId, pageNumber,
                                  page + kClearHeaderBegin);
  // The identity copied into every page must be the file's too.
  bool sameFile = sodium_memcmp(page + end, layout.fileId.data(), kFileIdBytes) == 0;
  // A foreign identity skips deciphering but takes the same failure path, so the caller sees one
  // outcome for both.
  int rc = !sameFile ? -1
                     : crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
                           page + begin, nullptr, page + begin, end - begin, tag, ad, adBytes,
                           nonce, key);
  if (rc != 0) {
    sodium_memzero(page, size);
    return false;
  }
  if (pageNumber == 1) std::memcpy(page, kSqliteMagic, sizeof kSqliteMagic);
  // This wipes nonce and tag as well: whoever needs the page's version must take the seal tail
  // before opening, since a zero tail counts as version 0.
  std::memset(page + end, 0, kCipherReserveBytes);
  return true;
}

}  // namespace tk
