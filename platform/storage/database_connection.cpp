// SQLite connections of the indexed-file service.
#include "platform/storage/database_connection.h"

#include <utility>

#include "platform/storage/cipher_vfs.h"

namespace tk {

namespace {

// Pages kept in memory per schema (KiB). Readings go through the files in
// order and need few; the cache bounds what a change keeps in memory before
// it spills to the file.
constexpr int kCacheKibibytes = 8192;

std::string quoted(const std::string& schema) { return "\"" + schema + "\""; }

// SQLite is started once per process, by the enciphering layer, before any
// other use of it.
bool storageStarted() {
  static const bool started = initialiseCipherStorage().ok();
  return started;
}

}  // namespace

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

void Statement::bindInt64(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }

// An empty blob is bound as one (SQLite takes a null pointer for NULL).
void Statement::bindBlob(int index, std::span<const uint8_t> bytes) {
  static const uint8_t kNothing = 0;
  sqlite3_bind_blob(statement_, index, bytes.empty() ? &kNothing : bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
}

void Statement::bindBlob(int index, std::string_view bytes) {
  bindBlob(index, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void Statement::bindText(int index, std::string_view text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

int Statement::step() { return sqlite3_step(statement_); }

void Statement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

int64_t Statement::columnInt64(int column) const { return sqlite3_column_int64(statement_, column); }

std::span<const uint8_t> Statement::columnBlob(int column) const {
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return {data, static_cast<size_t>(size)};
}

std::string_view Statement::columnText(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return data == nullptr ? std::string_view() : std::string_view(data, static_cast<size_t>(size));
}

bool Statement::columnIsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

DatabaseConnection::~DatabaseConnection() { close(); }

int DatabaseConnection::open(const std::string& path, ConnectionUse use, bool enciphered) {
  close();
  if (!storageStarted()) return SQLITE_MISUSE;
  enciphered_ = enciphered;
  use_ = use;
  // Read and write even for a connection that only reads, so that it can
  // roll back a crash's journal; ATTACH takes these flags too.
  const int flags = SQLITE_OPEN_READWRITE | (use == ConnectionUse::Writes ? SQLITE_OPEN_CREATE : 0) |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, enciphered ? kCipherVfsName : "unix");
  if (rc != SQLITE_OK) {
    if (db_ == nullptr) return SQLITE_NOMEM;
    const int code = sqlite3_extended_errcode(db_);
    close();
    return code;
  }
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  rc = exec("PRAGMA temp_store=MEMORY");
  if (rc == SQLITE_OK && use == ConnectionUse::OnlyReads) rc = exec("PRAGMA query_only=ON");
  if (rc == SQLITE_OK) rc = configureSchema("main");
  return rc;
}

void DatabaseConnection::close() {
  if (db_ == nullptr) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

int DatabaseConnection::attach(const std::string& path, const std::string& schema) {
  Statement statement;
  int rc = prepare("ATTACH DATABASE ?1 AS " + quoted(schema), statement);
  if (rc != SQLITE_OK) return rc;
  statement.bindText(1, path);
  rc = statement.step();
  statement.reset();
  if (rc != SQLITE_DONE) return lastExtendedCode();
  return configureSchema(schema);
}

int DatabaseConnection::detach(const std::string& schema) { return exec("DETACH DATABASE " + quoted(schema)); }

int DatabaseConnection::shareSaltWithMain(const std::string& schema) {
  if (!enciphered_) return SQLITE_OK;
  return shareCipherSalt(db_, "main", schema.c_str()).ok() ? SQLITE_OK : SQLITE_MISUSE;
}

int DatabaseConnection::configureSchema(const std::string& schema) {
  // Room for the cipher's seal on every page, before the first page of a
  // new file is written; a file that has pages is checked to have it.
  if (enciphered_ && !prepareCipherSchema(db_, schema.c_str()).ok()) return SQLITE_NOTADB;
  if (enciphered_ && use_ == ConnectionUse::OnlyReads && !markCipherSchemaAsOnlyRead(db_, schema.c_str()).ok()) {
    return SQLITE_NOTADB;
  }
  const std::string s = quoted(schema) + ".";
  // The atomic commit across the attached files holds only with a rollback
  // journal and synchronous not OFF on every schema.
  const int readOnly = sqlite3_db_readonly(db_, schema.c_str());
  int rc = readOnly == 1 ? SQLITE_OK : exec("PRAGMA " + s + "journal_mode=DELETE");
  if (rc == SQLITE_OK) rc = exec("PRAGMA " + s + "synchronous=FULL");
  if (rc == SQLITE_OK) rc = exec("PRAGMA " + s + "cache_size=-" + std::to_string(kCacheKibibytes));
  return rc;
}

int DatabaseConnection::exec(const std::string& sql) {
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? rc : lastExtendedCode();
}

int DatabaseConnection::prepare(const std::string& sql, Statement& statement) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                                    nullptr);
  statement = Statement(raw);
  return rc == SQLITE_OK ? rc : lastExtendedCode();
}

int DatabaseConnection::lastSystemError() const { return db_ == nullptr ? 0 : sqlite3_system_errno(db_); }

int DatabaseConnection::lastExtendedCode() const { return db_ == nullptr ? SQLITE_MISUSE : sqlite3_extended_errcode(db_); }

}  // namespace tk
