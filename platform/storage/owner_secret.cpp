// The owner identifier and the keys derived from it, held in libsodium's
// guarded memory for the run and wiped when replaced, forgotten or at exit.
#include "platform/storage/owner_secret.h"

#include <sodium.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace tk {
namespace {

// A padded identifier is at most 7 characters of at most 4 bytes each.
constexpr size_t kIdentifierCapacity = kOwnerIdentifierLength * 4;

// The vector may move its entries as it grows, but key points to a separate allocation, so a
// pointer handed out stays good. The struct frees nothing itself: forgetLocked() does that for the
// entries in the store.
struct DerivedKey {
  std::array<unsigned char, kOwnerSaltBytes> salt;
  unsigned char* key;  // kOwnerKeyBytes of guarded, read-only memory
};

// The mutex guards every member except generation, which is atomic so that ownerSecretGeneration()
// can read it without waiting for a derivation that holds the mutex.
struct SecretStore {
  std::mutex mutex;
  unsigned char* identifier = nullptr;  // guarded, no access while idle
  size_t identifierBytes = 0;
  std::vector<DerivedKey> keys;
  std::atomic<uint64_t> generation{1};
  bool exitHookInstalled = false;
};

SecretStore& store() {
  static SecretStore* instance = new SecretStore();  // outlives every exit hook
  return *instance;
}

// The caller holds the mutex. Every key pointer handed out earlier dangles after this, and the
// raised generation is how its holder can tell.
void forgetLocked(SecretStore& s) {
  for (DerivedKey& entry : s.keys) sodium_free(entry.key);  // wipes as it frees
  s.keys.clear();
  if (s.identifier != nullptr) sodium_free(s.identifier);
  s.identifier = nullptr;
  s.identifierBytes = 0;
  s.generation.fetch_add(1);
}

void forgetAtExit() { forgetOwnerSecret(); }

// UTF-8 continuation bytes have the form 10xxxxxx. In C3 A9 (one character) the mask turns A9 into
// 80, a continuation, and C3 into C0, a lead byte, so the pair counts once.
bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

size_t characterCount(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += isContinuationByte(static_cast<unsigned char>(c)) ? 0 : 1;
  return count;
}

// The identifier as keys are derived from it: trailing blanks dropped,
// padded with blanks to 7 characters, in guarded memory left inaccessible.
// Nothing is made for an identifier that the rules refuse.
Result<unsigned char*> paddedIdentifier(std::string_view identifier, size_t& bytes) {
  // sodium_init() answers 1 when the library was started before, so only a negative value is a
  // failure.
  if (sodium_init() < 0) return Error{FileCode::None, "The cipher library cannot be started."};
  while (!identifier.empty() && identifier.back() == ' ') identifier.remove_suffix(1);
  if (identifier.empty()) return Error{FileCode::None, "The owner identifier is empty."};
  size_t characters = characterCount(identifier);
  if (characters > kOwnerIdentifierLength) {
    return Error{FileCode::None, kOwnerIdentifierTooLong};
  }
  // Padding counts characters, not bytes: a value of 2 characters in 3 bytes gets 5 blanks and
  // takes 8 bytes.
  bytes = identifier.size() + (kOwnerIdentifierLength - characters);
  // Stray continuation bytes add length without adding characters: 30 of them count as 0
  // characters and would need 37 bytes, more than the 28 allocated. This test must come before the
  // copy below.
  if (bytes > kIdentifierCapacity) return Error{FileCode::None, "The owner identifier is not a valid text."};

  auto* guarded = static_cast<unsigned char*>(sodium_malloc(kIdentifierCapacity));
  if (guarded == nullptr) return Error{FileCode::None, "No guarded memory is left for the owner identifier."};
  std::memcpy(guarded, identifier.data(), identifier.size());
  std::memset(guarded + identifier.size(), ' ', bytes - identifier.size());
  sodium_mprotect_noaccess(guarded);
  return guarded;
}

// The key of a padded identifier for a salt, in guarded read-only memory.
Result<unsigned char*> deriveKey(unsigned char* identifier, size_t identifierBytes, const unsigned char* salt) {
  auto* key = static_cast<unsigned char*>(sodium_malloc(kOwnerKeyBytes));
  if (key == nullptr) return Error{FileCode::None, "No guarded memory is left for a key."};
  // The identifier is readable only until the call below returns. For the store's own identifier
  // the caller must hold the mutex, or a second derivation could close the memory while this one
  // still reads it.
  sodium_mprotect_readonly(identifier);
  // The key depends on the padded bytes, the salt, both limits and the algorithm. Changing any of
  // these gives another key, and files sealed under the former one no longer open.
  int derived = crypto_pwhash(key, kOwnerKeyBytes, reinterpret_cast<const char*>(identifier), identifierBytes, salt,
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13);
  // Closed before the result is looked at, so that the failure path leaves the identifier
  // inaccessible too.
  sodium_mprotect_noaccess(identifier);
  if (derived != 0) {
    sodium_free(key);
    return Error{FileCode::None, "There is not enough memory to derive the key."};
  }
  sodium_mprotect_readonly(key);
  return key;
}

}  // namespace

// The new identifier is checked and built before the store is touched, so a refused one leaves the
// earlier secret, its keys and the generation as they were.
Status installOwnerSecret(std::string_view identifier) {
  size_t bytes = 0;
  Result<unsigned char*> guarded = paddedIdentifier(identifier, bytes);
  if (!guarded) return guarded.error();

  SecretStore& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  forgetLocked(s);
  s.identifier = guarded.value();
  s.identifierBytes = bytes;
  // Registered once per process. When atexit() refuses, the flag stays false and the next
  // installation or added key tries again.
  if (!s.exitHookInstalled) {
    s.exitHookInstalled = std::atexit(forgetAtExit) == 0;
  }
  return Status::success();
}

Status checkIdentifierRules(std::string_view identifier) {
  size_t bytes = 0;
  Result<unsigned char*> guarded = paddedIdentifier(identifier, bytes);
  if (!guarded) return guarded.error();
  sodium_free(guarded.value());
  return Status::success();
}

Status addOwnerKeyForSalt(std::string_view identifier, const unsigned char* salt) {
  size_t bytes = 0;
  Result<unsigned char*> guarded = paddedIdentifier(identifier, bytes);
  if (!guarded) return guarded.error();
  // Derived from a private copy of the identifier and outside the mutex, so other threads can
  // still fetch their keys during the slow derivation. The price is that a duplicate salt is
  // noticed only afterwards.
  Result<unsigned char*> key = deriveKey(guarded.value(), bytes, salt);
  sodium_free(guarded.value());  // wipes as it frees
  if (!key) return key.error();

  SecretStore& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A key handed out stays valid until the secret changes: never replaced.
  for (const DerivedKey& entry : s.keys) {
    if (std::memcmp(entry.salt.data(), salt, kOwnerSaltBytes) != 0) continue;
    // This key was never handed out, so it can be freed at once; the entry already stored stays in
    // use.
    sodium_free(key.value());
    return Error{FileCode::None, "These files have a key already."};
  }
  DerivedKey entry;
  std::memcpy(entry.salt.data(), salt, kOwnerSaltBytes);
  entry.key = key.value();
  s.keys.push_back(entry);
  if (!s.exitHookInstalled) {
    s.exitHookInstalled = std::atexit(forgetAtExit) == 0;
  }
  return Status::success();
}

void forgetOwnerSecret() {
  SecretStore& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  forgetLocked(s);
}

// Tells of the installed identifier only: after addOwnerKeyForSalt() alone it answers false,
// though ownerKeyForSalt() has a key for that salt.
bool hasOwnerSecret() {
  SecretStore& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.identifier != nullptr;
}

uint64_t ownerSecretGeneration() { return store().generation.load(); }

// The mutex is held through the derivation, so two threads asking for the same new salt derive it
// once: the second waits and finds the entry. A failed derivation stores nothing, and the next
// call tries again.
Result<const unsigned char*> ownerKeyForSalt(const unsigned char* salt) {
  SecretStore& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Searched before the identifier is looked at, so a key added for a salt takes precedence over
  // one the installed identifier would give.
  for (const DerivedKey& entry : s.keys) {
    if (std::memcmp(entry.salt.data(), salt, kOwnerSaltBytes) == 0) return entry.key;
  }
  if (s.identifier == nullptr) return Error{FileCode::None, "No owner identifier has been given."};

  Result<unsigned char*> derived = deriveKey(s.identifier, s.identifierBytes, salt);
  if (!derived) return derived.error();
  unsigned char* key = derived.value();
  DerivedKey entry;
  std::memcpy(entry.salt.data(), salt, kOwnerSaltBytes);
  entry.key = key;
  s.keys.push_back(entry);
  return static_cast<const unsigned char*>(key);
}

// When the library or the memory fails, bytes_ stays null and capacity_ 0, so append() refuses the
// first character and view() is empty.
SecretBuffer::SecretBuffer(size_t capacity) {
  if (sodium_init() < 0) return;
  bytes_ = static_cast<char*>(sodium_malloc(capacity));
  if (bytes_ != nullptr) capacity_ = capacity;
}

SecretBuffer::~SecretBuffer() {
  if (bytes_ != nullptr) sodium_free(bytes_);
}

bool SecretBuffer::append(char c) {
  if (size_ >= capacity_) return false;
  bytes_[size_++] = c;
  return true;
}

// The view points into the guarded memory and is not terminated by a zero. It must not outlive the
// buffer, and its length does not follow later changes.
std::string_view SecretBuffer::view() const { return std::string_view(bytes_, size_); }

}  // namespace tk
