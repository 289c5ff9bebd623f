// One SQLite connection on a data file with its key files attached: the one
// place where SQLite is started with the enciphering layer (cipher_vfs.h),
// connections are opened, files attached, every schema given room for the
// cipher's seals (reserved bytes per page) and the same settings: rollback
// journal, synchronous=FULL, temporary storage in memory.
//
// Every connection waits up to kBusyMilliseconds for a lock that another
// connection holds (a commit under way, a rollback after a crash) before
// it answers SQLITE_BUSY.
//
// A connection that only reads (ConnectionUse::OnlyReads) opens its files
// for writing nevertheless, never creating one: a journal that a crashed
// writer left beside a file is hot, and SQLite rolls it back under a
// momentary EXCLUSIVE lock at the first reading that finds it, which a
// connection opened read-only cannot do (SQLITE_READONLY_ROLLBACK). That
// rollback is the one write such a connection makes: every statement that
// would change a file answers SQLITE_READONLY (PRAGMA query_only), and the
// enciphering layer leaves the removal of super-journals left behind by
// crashes to connections that write. SQLite's own rules decide what is hot:
// a journal beside a file on which some connection holds RESERVED belongs
// to a commit under way and is left alone, the committed pages being read.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tk {

// A prepared statement, reset after every use so that no read transaction
// stays open between two operations of the service.
class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return statement_ != nullptr; }
  void bindInt64(int index, int64_t value);
  void bindBlob(int index, std::span<const uint8_t> bytes);
  void bindBlob(int index, std::string_view bytes);
  void bindText(int index, std::string_view text);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step();
  // Ends the statement's use (and its read transaction) and clears bindings.
  void reset();
  int64_t columnInt64(int column) const;
  std::span<const uint8_t> columnBlob(int column) const;
  std::string_view columnText(int column) const;
  bool columnIsNull(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

inline constexpr int kBusyMilliseconds = 10000;

enum class ConnectionUse { Writes, OnlyReads };

class DatabaseConnection {
 public:
  DatabaseConnection() = default;
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection&) = delete;
  DatabaseConnection& operator=(const DatabaseConnection&) = delete;

  // Opens the file as schema "main", enciphered or not; one that writes
  // creates it when it does not exist. Returns an SQLite result code;
  // SQLITE_NOTADB for an existing file that the cipher does not take as one
  // of its own.
  int open(const std::string& path, ConnectionUse use, bool enciphered);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  // The SQLite handle, for the storage's modules that need SQLite's own
  // calls (the online backup of a file, a shorter wait for a lock).
  sqlite3* handle() const { return db_; }

  // Attaches a further file under the schema name (created when missing,
  // by a connection that writes).
  int attach(const std::string& path, const std::string& schema);
  int detach(const std::string& schema);
  // For a new attached file, before its first page is written: the data
  // file's salt, so that the files of one ledger cost one key derivation.
  int shareSaltWithMain(const std::string& schema);

  int exec(const std::string& sql);
  // True inside BEGIN ... COMMIT.
  bool inTransaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }
  int prepare(const std::string& sql, Statement& statement);
  int lastExtendedCode() const;
  // The operating system's error number of the last failed file call (0
  // when none is known).
  int lastSystemError() const;

 private:
  int configureSchema(const std::string& schema);

  sqlite3* db_ = nullptr;
  bool enciphered_ = false;
  ConnectionUse use_ = ConnectionUse::Writes;
};

}  // namespace tk
