// Every page of enciphered database files looked at as it lies on the disk,
// apart from SQLite: whether each page's seal holds, and whether the
// versions of the pages are those that page 1 vouches for (the file format
// is cipher_vfs.h's). A reading through SQLite stops at the first page that
// fails and, once the versions disagree, refuses every page alike; the scan
// names the pages, for a check of the whole ledger (ledger_check.h). It may
// also copy each file as it lies, sealed pages and all, while it looks at
// it: the copy of a ledger at one moment (ledger_backup.h), which opens
// under the same key, each file keeping its identity.
//
//   PageScanner scanner;
//   scanner.add("/ledger/TALLYS.DAT");  ...       // the files of one moment
//   scanner.add("/ledger/TALLYS.K01", "/backup/TALLYS.K01-in");  // ... copied
//   FileCode code = scanner.scan();                // 64 when a commit keeps them locked
//   scanner.result(0).damagedPages ...
//
// A copy is made 0600 where no file is, written through the storage system
// calls (storage_system_calls.h) and synced; scan() answers the failure of
// a write (39 a full disk) and leaves what it wrote for the caller to
// remove. A scan that copies nothing writes nothing, and may run in a thread
// of its own beside the process's SQLite connections: it shares no state
// with them.
//
// The files are opened through SQLite's own unix file layer, so that
// neither opening nor closing them disturbs the locks that SQLite holds on
// them in this process, and scanned together under shared locks of their
// own (taken as a reading takes them: let go and taken again while a
// commit holds one, for up to 10 s): no commit changes any of them during
// the scan. The key of each file is the owner key of its salt
// (owner_secret.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/values/file_code.h"

struct sqlite3_file;
struct sqlite3_vfs;

namespace tk {

struct PageScanResult {
  bool present = false;        // the file is there
  bool firstPageOpens = false; // page 1 holds under the owner key of its salt
  uint32_t pages = 0;          // whole pages in the file
  bool partialPage = false;    // the file ends within a page
  // Pages (numbers from 1) whose seal does not hold, at most
  // kMostPagesNamed of them; damagedPageCount counts them all.
  std::vector<uint32_t> damagedPages;
  uint32_t damagedPageCount = 0;
  // The sum of the versions of pages 2 to n is the digest that page 1
  // carries (meaningful when page 1 opens).
  bool versionsAgree = false;
  bool unreadable = false;     // reading the file failed (an I/O error)
};

inline constexpr size_t kMostPagesNamed = 20;

class PageScanner {
 public:
  PageScanner();
  ~PageScanner();
  PageScanner(const PageScanner&) = delete;
  PageScanner& operator=(const PageScanner&) = delete;

  // A file to scan, and where to copy it ("" for no copy).
  void add(const std::string& path, const std::string& copyTo = "");
  // Scans (and copies) every file added. Answers 64 when their locks could
  // not all be had within 10 s, 5 when SQLite's file layer is not there,
  // the failure of a copy's write or sync.
  FileCode scan();
  const PageScanResult& result(size_t index) const { return results_[index]; }

 private:
  struct File {
    std::string path;
    std::string copyTo;
    sqlite3_file* handle = nullptr;
    bool locked = false;
  };
  // The failure of the copy, FileCode::None without one.
  FileCode scanOne(File& file, PageScanResult& result);
  void unlockAll();
  void closeAll();

  sqlite3_vfs* vfs_ = nullptr;
  std::vector<File> files_;
  std::vector<PageScanResult> results_;
};

}  // namespace tk
