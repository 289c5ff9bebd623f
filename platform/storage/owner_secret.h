// The owner identifier of the run and the keys derived from it. Both live
// only in libsodium's guarded memory (sodium_malloc: guard pages, locked
// out of swap, wiped when freed); the identifier is kept inaccessible
// except while a key is being derived, keys are read-only once derived.
// Nothing here is ever logged, shown or written to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/result.h"

namespace tk {

inline constexpr size_t kOwnerIdentifierLength = 7;
inline constexpr size_t kOwnerKeyBytes = 32;
inline constexpr size_t kOwnerSaltBytes = 16;
inline constexpr const char* kOwnerIdentifierTooLong =
    "The owner identifier is longer than 7 characters. It is refused, not cut: "
    "give one of at most 7 characters.";

// Installs the owner identifier for the run, replacing any earlier one and
// forgetting every key derived from it. Trailing blanks are padding: a
// shorter value is padded with blanks to 7 characters (bytes); a longer one
// is refused, never cut, and an empty or all-blank one is refused too.
// The caller should wipe its own copy afterwards (sodium_memzero).
Status installOwnerSecret(std::string_view identifier);

// The rules of installOwnerSecret, without installing anything: success
// for an identifier it would take, its refusal otherwise.
Status checkIdentifierRules(std::string_view identifier);

// For a change of owner identifier: derives the key of `identifier` (the
// rules of installOwnerSecret) for the files of `salt` (kOwnerSaltBytes
// bytes) and keeps it as that salt's key beside the installed identifier's,
// so that new files given that salt are written and read under the new
// identifier while the old files are still read under the installed one.
// It goes, wiped, when the secret is next installed or forgotten; the
// installed identifier and ownerSecretGeneration() stay as they are.
Status addOwnerKeyForSalt(std::string_view identifier, const unsigned char* salt);

// Wipes and frees the identifier and every derived key. Also runs at exit.
void forgetOwnerSecret();

bool hasOwnerSecret();

// The 32-byte key for `salt` (kOwnerSaltBytes bytes): Argon2id with the
// INTERACTIVE limits over the padded identifier, derived once per salt and
// then kept. The pointer stays valid until the secret is replaced or
// forgotten, which changes ownerSecretGeneration().
Result<const unsigned char*> ownerKeyForSalt(const unsigned char* salt);

// Changes whenever the secret is installed, replaced or forgotten.
uint64_t ownerSecretGeneration();

// A buffer in guarded memory for a secret on its way in (typed at the
// terminal, read from a file), wiped when it goes. Check ok() after making
// one: guarded memory can run out.
class SecretBuffer {
 public:
  explicit SecretBuffer(size_t capacity);
  ~SecretBuffer();
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;

  bool ok() const { return bytes_ != nullptr; }
  bool append(char c);  // false when full
  std::string_view view() const;
  size_t size() const { return size_; }
  void removeLast() { if (size_ > 0) bytes_[--size_] = 0; }

 private:
  char* bytes_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

}  // namespace tk
