// The scan of every page of enciphered files, under shared locks of its own.
#include "platform/storage/page_scan.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/storage/database_connection.h"
#include "platform/storage/owner_secret.h"
#include "platform/storage/page_seal.h"
#include "platform/storage/page_versions.h"
#include "platform/storage/storage_system_calls.h"

namespace tk {
namespace {

// Checks each page of a set of enciphered files against its seal and can copy the files, still
// enciphered, in the same pass. add() names the files; scan() opens them, takes a shared lock on
// all of them together, hands each to scanOne() and then unlocks and closes them. Holding every
// lock at once keeps commits out of the whole set while it is read. What is wrong with a file goes
// into its result, at the same index as the file, while the returned code tells of locking, set-up
// and copying failures.
constexpr uint32_t kPagesPerRead = 64;
constexpr auto kPause = std::chrono::milliseconds(5);

}  // namespace

// The plain "unix" VFS delivers the bytes as they lie on the disk, which the seal checks and the
// copy need. If it is not found, scan() refuses.
PageScanner::PageScanner() : vfs_(sqlite3_vfs_find("unix")) {}

PageScanner::~PageScanner() { closeAll(); }

void PageScanner::add(const std::string& path, const std::string& copyTo) {
  files_.push_back(File{path, copyTo});
  results_.emplace_back();
}

void PageScanner::unlockAll() {
  for (File& file : files_) {
    if (file.locked) file.handle->pMethods->xUnlock(file.handle, SQLITE_LOCK_NONE);
    file.locked = false;
  }
}

// Locks go before the handles they belong to. A handle without pMethods was never opened and has
// only its memory to free.
void PageScanner::closeAll() {
  unlockAll();
  for (File& file : files_) {
    if (file.handle == nullptr) continue;
    if (file.handle->pMethods != nullptr) file.handle->pMethods->xClose(file.handle);
    std::free(file.handle);
    file.handle = nullptr;
  }
}

FileCode PageScanner::scan() {
  if (vfs_ == nullptr) return FileCode::AccessDenied;
  for (size_t i = 0; i < files_.size(); ++i) {
    File& file = files_[i];
    // A scan that ended in SharingViolation leaves its handles open, so a repeated call goes
    // straight on to the locks for these files.
    if (file.handle != nullptr) continue;
    // The VFS states how many bytes its own handle type takes. Zeroed memory keeps pMethods null
    // until xOpen sets it.
    file.handle = static_cast<sqlite3_file*>(std::calloc(1, static_cast<size_t>(vfs_->szOsFile)));
    if (file.handle == nullptr) return FileCode::TooManyOpenFiles;
    int flags = 0;
    if (vfs_->xOpen(vfs_, file.path.c_str(), file.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) !=
        SQLITE_OK) {
      // SQLite lets a failed xOpen set pMethods, and the handle must then still be closed. A file
      // that cannot be opened is no error here: it is reported as not present.
      if (file.handle->pMethods != nullptr) file.handle->pMethods->xClose(file.handle);
      std::free(file.handle);
      file.handle = nullptr;
    }
    results_[i] = PageScanResult{};
    results_[i].present = file.handle != nullptr;
  }
  // All the shared locks, or none while a commit holds one.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
  bool all = false;
  while (!all) {
    all = true;
    for (File& file : files_) {
      if (file.handle == nullptr) continue;
      if (file.handle->pMethods->xLock(file.handle, SQLITE_LOCK_SHARED) != SQLITE_OK) {
        all = false;
        break;
      }
      file.locked = true;
    }
    if (all) break;
    // The locks already taken are given back before the pause. Kept, they could stop a commit from
    // finishing while this loop waits for that same commit.
    unlockAll();
    // Tested after an attempt, so the locks are tried at least once.
    if (std::chrono::steady_clock::now() >= deadline) return FileCode::SharingViolation;
    std::this_thread::sleep_for(kPause);
  }
  FileCode code = FileCode::None;
  // Ends at the first file whose copy fails; the files after it keep a result with no pages
  // scanned.
  for (size_t i = 0; i < files_.size() && code == FileCode::None; ++i) {
    if (files_[i].handle != nullptr) code = scanOne(files_[i], results_[i]);
  }
  unlockAll();
  closeAll();
  return code;
}

namespace {

// Where a file's pages are copied as they are read.
class Copy {
 public:
  // With an empty path fd_ stays -1 and no failure is set, so write() and finish() do nothing.
  // O_EXCL refuses a path that exists already, so no file is overwritten.
  explicit Copy(const std::string& path) {
    if (!path.empty()) fd_ = openPrivately(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
    failed_ = !path.empty() && fd_ < 0 ? fileCodeOfErrno(errno) : FileCode::None;
  }
  ~Copy() {
    if (fd_ >= 0) ::close(fd_);
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  // Carries on after a short or interrupted write. The first failure is kept and turns later calls
  // into no-ops, so scanOne() need not check each write and learns of it from finish().
  void write(const unsigned char* bytes, size_t size, sqlite3_int64 offset) {
    while (fd_ >= 0 && failed_ == FileCode::None && size > 0) {
      const ssize_t written = storageSystemCalls().pwrite(fd_, bytes, size, offset);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        failed_ = written < 0 ? fileCodeOfErrno(errno) : FileCode::DiskFull;
        return;
      }
      bytes += written;
      size -= static_cast<size_t>(written);
      offset += written;
    }
  }
  FileCode finish() {
    if (fd_ >= 0 && failed_ == FileCode::None && syncDescriptor(fd_) != 0) failed_ = fileCodeOfErrno(errno);
    return failed_;
  }

 private:
  int fd_ = -1;
  FileCode failed_ = FileCode::None;
};

}  // namespace

// Returns only the copy's outcome; unreadable or damaged pages still give FileCode::None, so a
// caller must look at the result as well.
FileCode PageScanner::scanOne(File& file, PageScanResult& result) {
  sqlite3_file* handle = file.handle;
  Copy copy(file.copyTo);
  sqlite3_int64 size = 0;
  if (handle->pMethods->xFileSize(handle, &size) != SQLITE_OK) {
    result.unreadable = true;
    return copy.finish();
  }
  unsigned char header[kClearHeaderEnd];
  if (size < static_cast<sqlite3_int64>(sizeof header) ||
      handle->pMethods->xRead(handle, header, sizeof header, 0) != SQLITE_OK) {
    result.partialPage = size > 0;
    return copy.finish();
  }
  const int pageSize = headerPageSize(header);
  if (pageSize == 0 || header[20] != kCipherReserveBytes) return copy.finish();  // no page of ours opens
  // With pages of 4096 bytes, a file of 10000 bytes has 2 whole pages, and the 1808 bytes left
  // over set partialPage.
  result.pages = static_cast<uint32_t>(size / pageSize);
  result.partialPage = size % pageSize != 0;
  if (result.pages == 0) return copy.finish();

  PageLayout layout;
  layout.known = true;
  layout.pageSize = pageSize;
  std::memcpy(layout.salt.data(), header, kCipherSaltBytes);
  std::vector<unsigned char> chunk(static_cast<size_t>(pageSize) * kPagesPerRead);
  // Page 1 is read alone first: the file identifier in its reserved tail completes the layout that
  // openPage() needs for every page.
  if (handle->pMethods->xRead(handle, chunk.data(), pageSize, 0) != SQLITE_OK) {
    result.unreadable = true;
    return copy.finish();
  }
  std::memcpy(layout.fileId.data(), chunk.data() + pageSize - kCipherReserveBytes, kFileIdBytes);
  const Result<const unsigned char*> key = ownerKeyForSalt(layout.salt.data());
  if (!key) {
    result.unreadable = true;
    return copy.finish();
  }
  // Must come before openPage(), which works in the same buffer; otherwise the copy would receive
  // the opened page instead of the sealed one.
  copy.write(chunk.data(), static_cast<size_t>(pageSize), 0);
  result.firstPageOpens = openPage(key.value(), layout, 1, chunk.data());
  PageDigest stored{};
  // The digest lies in the opened part of page 1, so it means something only when that page
  // opened.
  if (result.firstPageOpens) std::memcpy(stored.data(), chunk.data() + kPageDigestOffset, kPageDigestBytes);
  const VersionKey versionKey = versionKeyFor(key.value());
  PageVersions versions;
  versions.reserve(result.pages);
  // The list of page numbers stops at kMostPagesNamed while the count goes on.
  auto damaged = [&](uint32_t page) {
    if (result.damagedPages.size() < kMostPagesNamed) result.damagedPages.push_back(page);
    ++result.damagedPageCount;
  };
  if (!result.firstPageOpens) damaged(1);
  for (uint32_t first = 2; first <= result.pages; first += kPagesPerRead) {
    // The last read takes what is left: 130 pages are read as 2 to 65, 66 to 129, then 130 alone,
    // where min(64, 130 - 130 + 1) is 1.
    const uint32_t count = std::min(kPagesPerRead, result.pages - first + 1);
    // Widened before the multiplication, which in 32 bits would wrap from 4 GiB on.
    const sqlite3_int64 offset = static_cast<sqlite3_int64>(first - 1) * pageSize;
    const int rc = handle->pMethods->xRead(handle, chunk.data(), static_cast<int>(count) * pageSize, offset);
    if (rc != SQLITE_OK) {
      result.unreadable = true;
      break;
    }
    // Copied as it lies, then opened in place.
    copy.write(chunk.data(), static_cast<size_t>(count) * pageSize, offset);
    for (uint32_t i = 0; i < count; ++i) {
      unsigned char* page = chunk.data() + static_cast<size_t>(i) * pageSize;
      // Taken from the sealed page before it is opened in place, and for a damaged page too.
      versions.set(first + i, pageVersion(versionKey, first + i, sealTail(page, pageSize)));
      if (!openPage(key.value(), layout, first + i, page)) damaged(first + i);
    }
  }
  // The buffer holds opened pages by now, and the vector would free them without wiping.
  sodium_memzero(chunk.data(), chunk.size());
  // Each page can open and this still be false, when the versions found do not give the digest
  // stored in page 1.
  result.versionsAgree = result.firstPageOpens && !result.unreadable && versions.digest() == stored;
  return copy.finish();
}

}  // namespace tk
