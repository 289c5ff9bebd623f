// Tests of the enciphering VFS and the owner secret: files read back, a
// wrong owner or a damaged byte is caught, no record text reaches a disk,
// and an interrupted commit over two files rolls back through the seals.
#include "platform/storage/cipher_vfs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "full_disk.h"
#include "platform/storage/owner_secret.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace tk {
namespace {

namespace fs = std::filesystem;

// Drives real SQLite databases through the enciphering layer and judges them by SQLite's result
// codes and by the raw bytes left on the disk. The fixture starts the layer and installs an owner
// secret first, since opening a file without one is refused; that secret is shared by the whole
// process. Helpers then open, attach, fill and query the files. For interrupted commits a second
// VFS is stacked on top, which counts changes: a dry run gives their number, a forked child
// repeats the commit and is killed at a chosen one, and the parent reopens what is left.
constexpr const char* kOwner = "owner1";
// The offsets of damaged and swapped pages are worked out from this size, so it must equal the one
// the files are created with; the first test checks that against the file header.
constexpr int kPageSize = 4096;

// The names of the files in `dir` whose bytes contain `needle`.
std::vector<std::string> filesContaining(const fs::path& dir, const std::string& needle) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // The file is searched as raw bytes, so the needle may be binary, such as a packed amount.
    // Subfolders are not entered.
    if (entry.is_regular_file() && test::readFile(entry.path()).find(needle) != std::string::npos) {
      found.push_back(entry.path().filename().string());
    }
  }
  return found;
}

// Matches a part of the name, since the full name of a super-journal isn't known beforehand: "-mj"
// finds it and "-journal" finds the rollback journals.
bool anyFileNamed(const fs::path& dir, const std::string& part) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(part) != std::string::npos) return true;
  }
  return false;
}

int exec(sqlite3* db, const std::string& sql) {
  // The direct result is dropped in favour of the connection's extended code, which tells a failed
  // write from a failed check of the data. With several statements in one text, SQLite stops at
  // the first that fails, so the code is that statement's.
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  return sqlite3_extended_errcode(db);
}

// The rows of a query, one text per row with the columns joined by '|';
// `rc` receives the query's final result code.
std::vector<std::string> query(sqlite3* db, const std::string& sql, int* rc) {
  std::vector<std::string> rows;
  sqlite3_stmt* statement = nullptr;
  *rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  if (*rc != SQLITE_OK) {
    *rc = sqlite3_extended_errcode(db);
    // A failed prepare leaves the statement null, so there is nothing to finalize here.
    return rows;
  }
  // Rows read before an error are kept and returned with the error's code, so a caller has to look
  // at `rc` before it takes the rows as complete.
  while ((*rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      if (i > 0) row += '|';
      const unsigned char* text = sqlite3_column_text(statement, i);
      // The column text belongs to SQLite and lasts only until the next step, so it is copied into
      // the row here. An SQL NULL comes back as a null pointer and is shown as a word.
      row += text ? reinterpret_cast<const char*>(text) : "NULL";
    }
    rows.push_back(row);
  }
  // Running out of rows is the normal end, so callers can compare with SQLITE_OK for both an empty
  // and a full result.
  if (*rc == SQLITE_DONE) *rc = SQLITE_OK;
  else *rc = sqlite3_extended_errcode(db);
  sqlite3_finalize(statement);
  return rows;
}

// A connection set up as the indexed-file service sets up its own.
sqlite3* openLedger(const fs::path& path, const char* vfs = nullptr) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
  EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errstr(rc);
  sqlite3_extended_result_codes(db, 1);
  // Temporary tables are kept in memory because the layer refuses to open files for them. The
  // journal mode is the one that ends a commit by deleting the journal, which the crash tests
  // count as a change.
  exec(db, "PRAGMA temp_store=MEMORY; PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
  // Must come before the first table is created: a new file that skips this has no room for the
  // seals, and its writes are refused. It is expected to succeed on a damaged file or under the
  // wrong owner as well; there the first query shows the trouble.
  EXPECT_TRUE(prepareCipherSchema(db, "main").ok());
  return db;
}

// Attaches `path` as `schema`; a new file takes the main file's salt.
void attach(sqlite3* db, const fs::path& path, const char* schema) {
  // Asked before ATTACH, because attaching may create the file and it would then no longer look
  // new.
  bool fresh = !fs::exists(path);
  ASSERT_EQ(exec(db, "ATTACH '" + path.string() + "' AS " + schema), SQLITE_OK)
      << sqlite3_errmsg(db);
  // Journal mode and synchronous are kept per attached file, so what openLedger set for the main
  // file has to be set again here.
  exec(db, std::string("PRAGMA ") + schema + ".synchronous=FULL; PRAGMA " + schema +
               ".journal_mode=DELETE");
  ASSERT_TRUE(prepareCipherSchema(db, schema).ok());
  // The salt can be taken over only while the file has no pages. An existing key file has pages
  // already and keeps the salt it was created with.
  if (fresh) {
    Status shared = shareCipherSalt(db, "main", schema);
    ASSERT_TRUE(shared.ok()) << shared.error().text;
  }
}

std::string bodyOf(int id) {
  // The text depends on the id alone, so expected rows can be rebuilt without being stored. For id
  // 1 the start "entry 1 " is 8 bytes long, and the first filler letter is 'a' + (1 + 8) % 26,
  // which is 'j'.
  std::string body = "entry " + std::to_string(id) + " ";
  while (body.size() < 220) body += static_cast<char>('a' + (id + body.size()) % 26);
  // Among ids 1 to 300 this takes in 97, 194 and 291, and in the crash baseline id 0. Such a row
  // has 9220 bytes, more than two pages of 4096.
  if (id % 97 == 0) body += std::string(9000, static_cast<char>('A' + id % 26));  // overflow pages
  return body;
}

// The queries below compare row counts with a written-out 300, so those texts must change together
// with this value.
constexpr int kRows = 300;

void fillTable(sqlite3* db, const char* schema = "main") {
  ASSERT_EQ(exec(db, std::string("CREATE TABLE ") + schema +
                         ".t(id INTEGER PRIMARY KEY, body TEXT NOT NULL)"),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  // One transaction around the inserts spares a journal and a sync for each row. The bodies hold
  // only letters, digits and blanks, so they can stand between quotes without escaping.
  exec(db, "BEGIN");
  for (int id = 1; id <= kRows; ++id) {
    ASSERT_EQ(exec(db, std::string("INSERT INTO ") + schema + ".t VALUES(" + std::to_string(id) +
                           ", '" + bodyOf(id) + "')"),
              SQLITE_OK);
  }
  ASSERT_EQ(exec(db, "COMMIT"), SQLITE_OK);
}

// Built in the form query() returns, such as "1|entry 1 jkl...", and in id order, so it fits only
// queries that select id and body ordered by id.
std::vector<std::string> expectedRows() {
  std::vector<std::string> rows;
  for (int id = 1; id <= kRows; ++id) rows.push_back(std::to_string(id) + "|" + bodyOf(id));
  return rows;
}

class CipherFiles : public ::testing::Test {
 protected:
  // Runs before each test because some tests install another owner or forget the secret, and the
  // next one must start from the known owner again.
  void SetUp() override {
    Status started = initialiseCipherStorage();
    ASSERT_TRUE(started.ok()) << started.error().text;
    ASSERT_TRUE(installOwnerSecret(kOwner).ok());
  }

  // Must stay above dir_, which is initialised from it: members are set up in the order of their
  // declaration.
  test::ScratchFolder scratch_;
  fs::path dir_{scratch_.path()};
};

TEST_F(CipherFiles, FileWrittenThroughTheLayerReopensAndReadsBack) {
  fs::path path = dir_ / "TALLYS.DAT";
  sqlite3* db = openLedger(path);
  fillTable(db);
  sqlite3_close(db);

  std::string raw = test::readFile(path);
  ASSERT_GE(raw.size(), size_t{kPageSize});
  EXPECT_NE(raw.substr(0, 16), std::string("SQLite format 3\0", 16)) << "the salt replaces the magic";
  // SQLite keeps the page size as two bytes, high byte first: 10h 00h gives 16 * 256 + 0 = 4096.
  // These header bytes stay readable in the file.
  EXPECT_EQ((static_cast<unsigned char>(raw[16]) << 8) | static_cast<unsigned char>(raw[17]),
            kPageSize);
  // This header byte tells SQLite how many bytes at the end of each page it must leave alone. That
  // is where the layer puts what it adds to a page.
  EXPECT_EQ(static_cast<unsigned char>(raw[20]), kCipherReserveBytes);

  db = openLedger(path);
  int rc = 0;
  EXPECT_EQ(query(db, "SELECT id, body FROM t ORDER BY id", &rc), expectedRows());
  EXPECT_EQ(rc, SQLITE_OK);
  EXPECT_EQ(query(db, "PRAGMA integrity_check", &rc), std::vector<std::string>{"ok"});
  sqlite3_close(db);
}

TEST_F(CipherFiles, WrongOwnerIdentifierMakesPageOneNotADatabase) {
  fs::path path = dir_ / "TALLYS.DAT";
  sqlite3* db = openLedger(path);
  fillTable(db);
  sqlite3_close(db);

  // The secret is changed while no connection is open, so the file is opened afresh under the
  // other owner's key.
  ASSERT_TRUE(installOwnerSecret("owner2").ok());
  db = openLedger(path);
  int rc = 0;
  // Opening has raised no error yet; the wrong key shows at the first read of page one, as if the
  // file were no database at all.
  EXPECT_TRUE(query(db, "SELECT count(*) FROM t", &rc).empty());
  EXPECT_EQ(rc, SQLITE_NOTADB);
  sqlite3_close(db);

  ASSERT_TRUE(installOwnerSecret("owner1 ").ok()) << "trailing blanks are padding";
  db = openLedger(path);
  EXPECT_EQ(query(db, "SELECT count(*) FROM t", &rc), std::vector<std::string>{"300"});
  sqlite3_close(db);
}

TEST_F(CipherFiles, EveryFlippedByteIsCaughtBeforeSqliteSeesIt) {
  fs::path original = dir_ / "original.db";
  sqlite3* db = openLedger(original);
  fillTable(db);  // no row is ever deleted: every page is in use and read below
  sqlite3_close(db);
  const std::string pristine = test::readFile(original);
  const size_t pages = pristine.size() / kPageSize;
  ASSERT_GT(pages, size_t{10});

  struct Spot {
    size_t offset;
    const char* what;
  };
  const std::vector<Spot> everyPage = {
      {30, "content"},          {kPageSize / 2, "content"},
      {kPageSize - 48, "identity"}, {kPageSize - 30, "nonce"},
      {kPageSize - 1, "tag"},
  };
  const std::vector<Spot> firstPageOnly = {
      {3, "salt"}, {17, "page size"}, {18, "file format"}, {20, "reserve"}, {23, "header"},
  };

  fs::path damaged = dir_ / "damaged.db";
  for (size_t page = 1; page <= pages; ++page) {
    std::vector<Spot> spots = everyPage;
    // The header fields exist on page one only, so the extra spots are added for that page alone.
    if (page == 1) spots.insert(spots.end(), firstPageOnly.begin(), firstPageOnly.end());
    for (const Spot& spot : spots) {
      std::string bytes = pristine;
      // Flips a single bit. Pages count from 1, so offset 30 of page 2 is byte 1 * 4096 + 30 =
      // 4126 of the file.
      bytes[(page - 1) * kPageSize + spot.offset] ^= 0x10;
      test::writeFile(damaged, bytes);
      db = openLedger(damaged);
      int rc = 0;
      std::vector<std::string> rows = query(db, "SELECT id, body FROM t ORDER BY id", &rc);
      // Damage to page one keeps SQLite from accepting the file as a database, while damage
      // further on is found in the middle of a query and is reported as bad data.
      EXPECT_EQ(rc, page == 1 ? SQLITE_NOTADB : SQLITE_IOERR_DATA)
          << "page " << page << ", " << spot.what << " byte " << spot.offset;
      // Rows from pages ahead of the damaged one may already have been returned, so the test asks
      // only that the result isn't the complete table.
      EXPECT_NE(rows, expectedRows());
      sqlite3_close(db);
    }
  }
}

TEST_F(CipherFiles, RecordTextsAppearInNoFileEvenMidTransaction) {
  const std::string committed = "Quokka-Umbrella-4711";
  const std::string pending = "Wombat-Lantern-0815";
  // The same five bytes that the inserts write as X'9876543210', so the search covers a binary
  // column beside the texts.
  const std::string amountBytes("\x98\x76\x54\x32\x10", 5);

  sqlite3* db = openLedger(dir_ / "TALLYS.DAT");
  attach(db, dir_ / "TALLYS.K01", "k01");
  // The key table has the text itself as its primary key, so record text goes into the key file as
  // well as into the data file.
  ASSERT_EQ(exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT, amount BLOB);"
                     "CREATE TABLE k01.k(key TEXT PRIMARY KEY, id INTEGER) WITHOUT ROWID"),
            SQLITE_OK);
  exec(db, "BEGIN");
  for (int id = 1; id <= 200; ++id) {
    std::string n = std::to_string(id);
    exec(db, "INSERT INTO t VALUES(" + n + ", '" + committed + n + "', X'9876543210')");
    exec(db, "INSERT INTO k01.k VALUES('" + committed + n + "', " + n + ")");
  }
  ASSERT_EQ(exec(db, "COMMIT"), SQLITE_OK);

  // A small cache makes SQLite write changed pages into the files before
  // the commit, while the journals hold the old pages.
  exec(db, "PRAGMA main.cache_size=4; PRAGMA k01.cache_size=4; BEGIN");
  // Changing half of the rows puts both texts in play: the old pages with the committed text go to
  // the journal, and the new ones with the pending text to the data file.
  ASSERT_EQ(exec(db, "UPDATE t SET body = '" + pending + "' || id WHERE id % 2 = 0"), SQLITE_OK);
  ASSERT_EQ(exec(db, "UPDATE k01.k SET key = '" + pending + "' || id WHERE id % 2 = 0"),
            SQLITE_OK);
  for (int id = 201; id <= 400; ++id) {
    std::string n = std::to_string(id);
    exec(db, "INSERT INTO t VALUES(" + n + ", '" + pending + n + "', X'9876543210')");
    exec(db, "INSERT INTO k01.k VALUES('" + pending + n + "', " + n + ")");
  }
  // More than two pages in each journal shows that page images have really reached the disk.
  // Without that, the search below could succeed by having nothing to look at.
  ASSERT_GT(fs::file_size(dir_ / "TALLYS.DAT-journal"), size_t{2 * kPageSize});
  ASSERT_GT(fs::file_size(dir_ / "TALLYS.K01-journal"), size_t{2 * kPageSize});
  for (const std::string& needle : {committed, pending, amountBytes}) {
    EXPECT_EQ(filesContaining(dir_, needle), std::vector<std::string>{}) << "mid-transaction";
  }
  ASSERT_EQ(exec(db, "COMMIT"), SQLITE_OK);
  sqlite3_close(db);
  for (const std::string& needle : {committed, pending, amountBytes}) {
    EXPECT_EQ(filesContaining(dir_, needle), std::vector<std::string>{}) << "after the commit";
  }
}

TEST_F(CipherFiles, KeyFileSharesTheSaltButNotTheIdentityOfItsDataFile) {
  fs::path data = dir_ / "TALLYS.DAT";
  fs::path keys = dir_ / "TALLYS.K01";
  sqlite3* db = openLedger(data);
  attach(db, keys, "k01");
  fillTable(db, "main");
  fillTable(db, "k01");
  Result<CipherSalt> dataSalt = cipherSalt(db, "main");
  Result<CipherSalt> keySalt = cipherSalt(db, "k01");
  ASSERT_TRUE(dataSalt.ok() && keySalt.ok());
  EXPECT_EQ(dataSalt.value(), keySalt.value());
  // With another salt the file would need another key, and the pages already written could no
  // longer be read.
  EXPECT_FALSE(shareCipherSalt(db, "main", "k01").ok()) << "a file with pages keeps its salt";
  sqlite3_close(db);

  db = openLedger(data);
  attach(db, keys, "k01");
  int rc = 0;
  EXPECT_EQ(query(db, "SELECT id, body FROM k01.t ORDER BY id", &rc), expectedRows());
  sqlite3_close(db);

  // A genuine page in the wrong place: same key and page number in another
  // file, or the same file at another page number. Both are refused.
  const std::string dataBytes = test::readFile(data);
  const std::string keyBytes = test::readFile(keys);
  // Offset 4096 is the start of page 2, which is replaced by page 2 of the key file. Both files
  // share salt and key, so only the identity sealed into the page can tell them apart.
  const std::string otherFile =
      std::string(dataBytes).replace(kPageSize, kPageSize, keyBytes.substr(kPageSize, kPageSize));
  // Page 3 of the same file is copied over page 2. The key and the file are right here and only
  // the page number is wrong.
  const std::string otherPlace = std::string(dataBytes).replace(
      kPageSize, kPageSize, dataBytes.substr(2 * kPageSize, kPageSize));
  for (const std::string& moved : {otherFile, otherPlace}) {
    test::writeFile(data, moved);
    db = openLedger(data);
    query(db, "SELECT id, body FROM t ORDER BY id", &rc);
    EXPECT_EQ(rc, SQLITE_IOERR_DATA);
    sqlite3_close(db);
  }
}

TEST_F(CipherFiles, ASecondConnectionFollowsTheCommitsOfTheFirst) {
  fs::path path = dir_ / "TALLYS.DAT";
  sqlite3* writer = openLedger(path);
  fillTable(writer);
  sqlite3* reader = openLedger(path);
  int rc = 0;
  // This first query fills the reader's cache, so the rounds below show whether it notices that
  // its pages have gone stale.
  ASSERT_EQ(query(reader, "SELECT count(*) FROM t", &rc), std::vector<std::string>{"300"});
  for (int round = 1; round <= 3; ++round) {
    // Round 1 lengthens the rows whose id leaves 1 when divided by 3 and deletes row 1, leaving
    // 299. Round 3 takes the multiples of 3 and leaves 297.
    ASSERT_EQ(exec(writer, "UPDATE t SET body = body || 'x' WHERE id % 3 = " + std::to_string(round % 3) +
                               "; DELETE FROM t WHERE id = " + std::to_string(round)),
              SQLITE_OK);
    EXPECT_EQ(query(reader, "SELECT count(*) FROM t", &rc), std::vector<std::string>{std::to_string(300 - round)});
    EXPECT_EQ(rc, SQLITE_OK) << "round " << round;
    EXPECT_EQ(query(reader, "PRAGMA integrity_check", &rc), std::vector<std::string>{"ok"}) << "round " << round;
  }
  sqlite3_close(reader);
  sqlite3_close(writer);
}

TEST_F(CipherFiles, FilesThatCouldCarryPlainRecordsAreNeverOpened) {
  // A temporary file is opened only when its pages leave the cache.
  const std::string spill =
      "PRAGMA main.cache_size=2; PRAGMA temp.cache_size=2; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
      "WHERE i < 2000) INSERT INTO scratch SELECT printf('%0300d', i) FROM n";
  sqlite3* temporary = nullptr;
  ASSERT_EQ(sqlite3_open_v2("", &temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  sqlite3_extended_result_codes(temporary, 1);
  ASSERT_EQ(exec(temporary, "CREATE TABLE scratch(a)"), SQLITE_OK);
  // The rows come to about 2000 * 300 bytes, far beyond a cache of two pages, so SQLite has to ask
  // for a file. Masking with FFh keeps the basic code and drops the extended detail.
  EXPECT_EQ(exec(temporary, spill) & 0xff, SQLITE_CANTOPEN);
  sqlite3_close(temporary);

  sqlite3* db = openLedger(dir_ / "TALLYS.DAT");
  int rc = 0;
  // SQLite answers with the mode in force. A refused switch is no error, so the unchanged "delete"
  // is the sign that no write-ahead log is used.
  EXPECT_EQ(query(db, "PRAGMA journal_mode=WAL", &rc), std::vector<std::string>{"delete"});
  exec(db, "PRAGMA temp_store=FILE");
  ASSERT_EQ(exec(db, "CREATE TEMP TABLE scratch(a)"), SQLITE_OK);
  EXPECT_EQ(exec(db, spill) & 0xff, SQLITE_CANTOPEN);
  sqlite3_close(db);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "only the data file itself";

  // A file without room for the seals is never written at all.
  fs::path unprepared = dir_ / "UNPREPARED.DAT";
  // Opened directly and not through openLedger, so that prepareCipherSchema is left out.
  ASSERT_EQ(sqlite3_open_v2(unprepared.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr),
            SQLITE_OK);
  sqlite3_extended_result_codes(db, 1);
  EXPECT_EQ(exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES('Quokka-Umbrella-4711')"),
            SQLITE_IOERR_WRITE);
  sqlite3_close(db);
  // Opening has created the file, but the refused write left it without a single byte.
  EXPECT_EQ(fs::file_size(unprepared), 0u);
}

TEST_F(CipherFiles, OpeningWithoutAnOwnerSecretIsRefused) {
  forgetOwnerSecret();
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2((dir_ / "TALLYS.DAT").c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_AUTH);
  // SQLite normally hands out a connection even when opening fails, and it must be closed all the
  // same.
  sqlite3_close(db);
}

// --- An interrupted commit across two files -------------------------------

// A VFS over the enciphering one that kills its own process just before
// the chosen write or deletion, so that a commit can be cut short at every
// step.
struct CrashFile {
  // Must be the first member: SQLite knows only the sqlite3_file at the start, and the methods
  // cast that pointer back to CrashFile.
  sqlite3_file base;
  sqlite3_file* inner;
};

// Null until registerCrashVfs has run, so no file may be opened through the crash VFS before that.
sqlite3_vfs* cipherLayer = nullptr;
int changesSeen = 0;      // writes to files and deletions of files
int killBeforeChange = 0;  // 0: never
std::vector<std::string> deletions;  // the files deleted, by change number

void countChange(const char* deleted = nullptr) {
  // Counted before the call is passed on, so the change with this number never reaches the disk.
  // Numbers start at 1, which is why 0 can mean no kill. SIGKILL can't be caught, so no rollback
  // or cleanup runs in the dying process.
  if (++changesSeen == killBeforeChange) raise(SIGKILL);
  if (deleted != nullptr) {
    // The number serves as the index, and gaps stay empty texts: if change 7 is the first
    // deletion, the list grows to 8 entries and only entry 7 has a name.
    deletions.resize(static_cast<size_t>(changesSeen) + 1);
    deletions[static_cast<size_t>(changesSeen)] = deleted;
  }
}

// Each forwarding method passes this inner file on and not its own argument, because the
// enciphering layer expects its own structure at that address.
sqlite3_file* innerOf(sqlite3_file* f) { return reinterpret_cast<CrashFile*>(f)->inner; }

int crashClose(sqlite3_file* f) { return innerOf(f)->pMethods->xClose(innerOf(f)); }
int crashRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return innerOf(f)->pMethods->xRead(innerOf(f), b, n, o);
}
int crashWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  countChange();
  return innerOf(f)->pMethods->xWrite(innerOf(f), b, n, o);
}
// Passed on without being counted, as is xSync, so a cut falls just before a write or a deletion
// and not before these steps.
int crashTruncate(sqlite3_file* f, sqlite3_int64 s) {
  return innerOf(f)->pMethods->xTruncate(innerOf(f), s);
}
int crashSync(sqlite3_file* f, int flags) { return innerOf(f)->pMethods->xSync(innerOf(f), flags); }
int crashFileSize(sqlite3_file* f, sqlite3_int64* s) {
  return innerOf(f)->pMethods->xFileSize(innerOf(f), s);
}
int crashLock(sqlite3_file* f, int l) { return innerOf(f)->pMethods->xLock(innerOf(f), l); }
int crashUnlock(sqlite3_file* f, int l) { return innerOf(f)->pMethods->xUnlock(innerOf(f), l); }
int crashCheckReserved(sqlite3_file* f, int* r) {
  return innerOf(f)->pMethods->xCheckReservedLock(innerOf(f), r);
}
int crashFileControl(sqlite3_file* f, int op, void* a) {
  return innerOf(f)->pMethods->xFileControl(innerOf(f), op, a);
}
int crashSectorSize(sqlite3_file* f) { return innerOf(f)->pMethods->xSectorSize(innerOf(f)); }
int crashDevice(sqlite3_file* f) { return innerOf(f)->pMethods->xDeviceCharacteristics(innerOf(f)); }

// Version 1 promises SQLite only the methods up to xDeviceCharacteristics. The shared-memory and
// mapping entries after it are not called and can stay null.
const sqlite3_io_methods kCrashMethods = {
    1, crashClose, crashRead, crashWrite, crashTruncate, crashSync, crashFileSize, crashLock,
    crashUnlock, crashCheckReserved, crashFileControl, crashSectorSize, crashDevice,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Rounds the size up to a multiple of 16, so that the inner file placed behind this structure is
// suitably aligned: 16 stays 16, and 24 becomes 32.
constexpr size_t kInnerOffset = (sizeof(CrashFile) + 15) / 16 * 16;

int crashOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
  auto* file = reinterpret_cast<CrashFile*>(f);
  file->base.pMethods = nullptr;
  // SQLite allocates szOsFile bytes for each file, enough for both structures, so the inner one
  // needs no allocation of its own and goes away with the outer one.
  file->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kInnerOffset);
  int rc = cipherLayer->xOpen(cipherLayer, name, file->inner, flags, out);
  // Set only after the inner open has succeeded. SQLite calls xClose on a file whose methods are
  // set, and after a failure there is no inner file to close.
  if (rc == SQLITE_OK) file->base.pMethods = &kCrashMethods;
  return rc;
}
int crashDelete(sqlite3_vfs*, const char* n, int s) {
  // The name is noted here so that the dry run can tell at which change number the super-journal
  // goes.
  countChange(n);
  return cipherLayer->xDelete(cipherLayer, n, s);
}
int crashAccess(sqlite3_vfs*, const char* n, int f, int* r) {
  return cipherLayer->xAccess(cipherLayer, n, f, r);
}
int crashFullPathname(sqlite3_vfs*, const char* n, int s, char* o) {
  return cipherLayer->xFullPathname(cipherLayer, n, s, o);
}
int crashRandomness(sqlite3_vfs*, int n, char* o) {
  return cipherLayer->xRandomness(cipherLayer, n, o);
}
int crashSleep(sqlite3_vfs*, int m) { return cipherLayer->xSleep(cipherLayer, m); }
int crashCurrentTime(sqlite3_vfs*, double* t) { return cipherLayer->xCurrentTime(cipherLayer, t); }

sqlite3_vfs crashVfs = {1, 0, 0, nullptr, "crash-before-change", nullptr, crashOpen, crashDelete,
                        crashAccess, crashFullPathname, nullptr, nullptr, nullptr, nullptr,
                        crashRandomness, crashSleep, crashCurrentTime, nullptr, nullptr, nullptr,
                        nullptr, nullptr};

void registerCrashVfs() {
  // Several tests call this in one process, and the VFS needs registering only once.
  if (cipherLayer != nullptr) return;
  cipherLayer = sqlite3_vfs_find(kCipherVfsName);
  ASSERT_NE(cipherLayer, nullptr);
  // The size and path limit depend on the layer below, so they are filled in here, before SQLite
  // learns of the VFS.
  crashVfs.szOsFile = static_cast<int>(kInnerOffset) + cipherLayer->szOsFile;
  crashVfs.mxPathname = cipherLayer->mxPathname;
  // The 0 keeps it from becoming the default VFS: only connections that name it are counted and
  // killed, and recovery runs without it.
  ASSERT_EQ(sqlite3_vfs_register(&crashVfs, 0), SQLITE_OK);
}

constexpr int kBaselineRows = 40;
constexpr int kAddedRows = 25;

// One transaction over both files: every row changes and rows are added,
// so that rolling back must restore pages and shorten both files.
bool commitAcrossBothFiles(const fs::path& dir) {
  // An attached file uses the VFS of its connection, so changes to the key file are counted along
  // with those to the data file.
  sqlite3* db = openLedger(dir / "TALLYS.DAT", crashVfs.zName);
  attach(db, dir / "TALLYS.K01", "k01");
  // The chain stops at the first failure. The transaction is then still open, and closing the
  // connection rolls it back.
  bool ok = exec(db, "BEGIN") == SQLITE_OK &&
            exec(db, "UPDATE main.t SET v = 1; UPDATE k01.t SET v = 1") == SQLITE_OK &&
            exec(db, "INSERT INTO main.t(v, pad) SELECT 1, body FROM main.t LIMIT " +
                         std::to_string(kAddedRows)) == SQLITE_OK &&
            exec(db, "INSERT INTO k01.t(v, pad) SELECT 1, body FROM main.t LIMIT " +
                         std::to_string(kAddedRows)) == SQLITE_OK &&
            exec(db, "COMMIT") == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Two files as the cut commit finds them: a table in each.
void makeBaseline(const fs::path& dir) {
  fs::create_directories(dir);
  // Opened without the crash VFS, so building the baseline neither counts as changes nor can be
  // killed.
  sqlite3* db = openLedger(dir / "TALLYS.DAT");
  attach(db, dir / "TALLYS.K01", "k01");
  // With 600 bytes here and at least 220 in the body, the 40 rows of a table spread over several
  // pages, so the commit has many writes to be cut at.
  std::string pad = "'" + std::string(600, 'p') + "'";
  for (const char* schema : {"main", "k01"}) {
    ASSERT_EQ(exec(db, std::string("CREATE TABLE ") + schema +
                           ".t(id INTEGER PRIMARY KEY, v INTEGER, pad TEXT, body TEXT)"),
              SQLITE_OK);
    for (int i = 0; i < kBaselineRows; ++i) {
      exec(db, std::string("INSERT INTO ") + schema + ".t(v, pad, body) VALUES(0, " + pad +
                   ", '" + bodyOf(i) + "')");
    }
  }
  // Closed before anyone copies the folder, so the copies hold complete files without journals.
  sqlite3_close(db);
}

// Runs the commit across both files in `work` in a child process killed
// just before change `cut`.
void commitKilledBefore(int cut, const fs::path& work) {
  // SQLite connections must not be carried across a fork, so callers close theirs before they come
  // here.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child has its own copy of the counters, so setting them here leaves the parent's
    // unchanged.
    changesSeen = 0;
    killBeforeChange = cut;
    commitAcrossBothFiles(work);
    // Reached only if the commit ran past the cut unharmed. It leaves without the test runner's
    // exit work, and the parent then fails because the child wasn't killed by the signal.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The number of changes of the whole commit, counted in a copy of
// `baseline`; `deletions` then names the files it deletes.
int changesOfTheCommit(const fs::path& baseline, const fs::path& work) {
  // Removed first so that journals from an earlier run can't end up beside the fresh copy and be
  // taken for its own.
  fs::remove_all(work);
  fs::copy(baseline, work);
  changesSeen = 0;
  killBeforeChange = 0;
  deletions.clear();
  // The count is meaningful only for a commit that went through, since a failed one would stop
  // early and give too few places to cut.
  EXPECT_TRUE(commitAcrossBothFiles(work));
  return changesSeen;
}

// A copy of `baseline` in `work` as a kill leaves it right before the
// super-journal is deleted: both journals and the super-journal on the
// disk, both files partly written.
void killedWithTheSuperJournalOnDisk(const fs::path& baseline, const fs::path& work) {
  const int changes = changesOfTheCommit(baseline, work);
  int cut = 0;
  for (int change = 1; change <= changes && cut == 0; ++change) {
    // The list reaches only as far as the last deletion, hence the check of its size. The search
    // stops at the first name that contains "-mj".
    if (static_cast<size_t>(change) < deletions.size() && deletions[change].find("-mj") != std::string::npos) {
      cut = change;
    }
  }
  ASSERT_GT(cut, 0) << "the commit deletes no super-journal";
  // The dry run has committed in this folder, so the baseline is put back before the run that is
  // killed.
  fs::remove_all(work);
  fs::copy(baseline, work);
  // Deleting the super-journal is the moment at which SQLite's commit over several files takes
  // effect. Just before it the transaction can still be rolled back in both.
  commitKilledBefore(cut, work);
  ASSERT_TRUE(anyFileNamed(work, "-mj"));
  ASSERT_TRUE(fs::exists(work / "TALLYS.DAT-journal") && fs::exists(work / "TALLYS.K01-journal"));
}

TEST_F(CipherFiles, CommitAcrossTwoFilesCutShortAtAnyWriteRecovers) {
  registerCrashVfs();
  fs::path baseline = dir_ / "baseline";
  fs::path work = dir_ / "work";
  makeBaseline(baseline);
  auto restore = [&] {
    fs::remove_all(work);
    fs::copy(baseline, work);
  };

  const int changes = changesOfTheCommit(baseline, work);
  // Guards against a commit so small that the loop below would try next to no cuts.
  ASSERT_GT(changes, 20);

  const std::string baselineData = test::readFile(baseline / "TALLYS.DAT");
  // Count, lowest and highest v: "40|0|0" before and "65|1|1" after. Equal lowest and highest
  // values show that old and changed rows aren't mixed.
  const std::string before = std::to_string(kBaselineRows) + "|0|0";
  const std::string after = std::to_string(kBaselineRows + kAddedRows) + "|1|1";
  int rolledBack = 0, committed = 0, hotSuperJournal = 0, superJournalLeft = 0;
  for (int cut = 1; cut <= changes; ++cut) {
    SCOPED_TRACE("cut before change " + std::to_string(cut));
    restore();
    commitKilledBefore(cut, work);
    // The data file already holds new pages while a super-journal names
    // both journals: only both rollbacks together restore the ledger.
    if (anyFileNamed(work, "-mj")) {
      ++superJournalLeft;
      // Data that differs from the baseline at this point means pages were overwritten before the
      // commit took effect, so recovery has real work to do.
      if (test::readFile(work / "TALLYS.DAT") != baselineData) ++hotSuperJournal;
    }

    // Opened through the enciphering layer alone, as the program would after a crash. The rollback
    // happens inside SQLite when the files are first read.
    sqlite3* db = openLedger(work / "TALLYS.DAT");
    attach(db, work / "TALLYS.K01", "k01");
    int rc = 0;
    std::vector<std::string> state =
        query(db, "SELECT count(*), min(v), max(v) FROM main.t UNION ALL "
                  "SELECT count(*), min(v), max(v) FROM k01.t", &rc);
    ASSERT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db);
    ASSERT_EQ(state.size(), 2u);
    // Each file alone could look sound and still be from different sides of the commit; comparing
    // the two rows catches that.
    EXPECT_EQ(state[0], state[1]) << "the files disagree";
    EXPECT_TRUE(state[0] == before || state[0] == after) << state[0];
    (state[0] == before ? rolledBack : committed) += 1;
    EXPECT_EQ(query(db, "PRAGMA main.integrity_check", &rc), std::vector<std::string>{"ok"});
    EXPECT_EQ(query(db, "PRAGMA k01.integrity_check", &rc), std::vector<std::string>{"ok"});
    // Whether a journal named it or not, a super-journal is used up once
    // both files have been read.
    EXPECT_FALSE(anyFileNamed(work, "-mj")) << "a super-journal outlived the recovery";
    // Both files take the next transaction, which clears what is left.
    EXPECT_EQ(exec(db, "BEGIN; UPDATE main.t SET v = v + 1; UPDATE k01.t SET v = v + 1; COMMIT"),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(anyFileNamed(work, "-journal"));
  }
  // These totals show that the cuts reached each kind of situation. Without them the loop could
  // pass while meeting only one outcome.
  EXPECT_GT(rolledBack, 0);
  EXPECT_GT(committed, 0);
  EXPECT_GT(hotSuperJournal, 0) << "no cut needed the super-journal";
  EXPECT_GT(superJournalLeft, hotSuperJournal) << "no cut left a super-journal before the data file was written";
}

TEST_F(CipherFiles, ASuperJournalLeftByACrashNamesNoFileOrFolder) {
  registerCrashVfs();
  makeBaseline(dir_ / "baseline");
  killedWithTheSuperJournalOnDisk(dir_ / "baseline", dir_ / "work");
  // SQLite writes the journals' full path names into the super-journal, and
  // the super-journal's into each journal.
  const std::vector<std::string> names = {dir_.string(), "TALLYS", "journal", "-mj"};
  for (const auto& entry : fs::directory_iterator(dir_ / "work")) {
    const std::string file = entry.path().filename().string();
    // Only journals and the super-journal are searched here.
    if (file.find("-mj") == std::string::npos && file.find("-journal") == std::string::npos) continue;
    const std::string bytes = test::readFile(entry.path());
    for (const std::string& name : names) {
      EXPECT_EQ(bytes.find(name), std::string::npos) << file << " shows " << name;
    }
  }
}

TEST_F(CipherFiles, EveryFileCreatedIsTheOwnersAloneWhateverTheUmask) {
  registerCrashVfs();
  struct UmaskZero {
    // With no bits masked, a file shows the permissions it was created with. The destructor puts
    // the old mask back even when an assertion leaves the test early, and the forked child
    // inherits the zero mask.
    mode_t saved = umask(0);
    ~UmaskZero() { umask(saved); }
  } umaskZero;
  // Data and key files, both journals and the super-journal of a commit.
  makeBaseline(dir_ / "baseline");
  killedWithTheSuperJournalOnDisk(dir_ / "baseline", dir_ / "work");
  // The option file, which the user has opened to others since: its journal
  // does not follow.
  const fs::path options = dir_ / "work" / "OVERPASS.DAT";
  sqlite3* db = openLedger(options);
  ASSERT_EQ(exec(db, "CREATE TABLE t(a)"), SQLITE_OK);
  EXPECT_EQ(fs::status(options).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // SQLite normally gives a journal the permissions of its database file, so widening these tests
  // that the layer doesn't do so.
  fs::permissions(options, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  ASSERT_EQ(exec(db, "BEGIN; INSERT INTO t VALUES(1)"), SQLITE_OK);
  // The small cache and about 500 * 300 bytes of rows force pages out while the transaction is
  // open, so the journal is in real use when it is looked at.
  exec(db, "PRAGMA cache_size=2");
  ASSERT_EQ(exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                     "INSERT INTO t SELECT printf('%0300d', i) FROM n"),
            SQLITE_OK);
  ASSERT_TRUE(fs::exists(dir_ / "work" / "OVERPASS.DAT-journal"));

  int seen = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "work")) {
    const std::string file = entry.path().filename().string();
    // This file was opened to others on purpose above, so only its journal is checked.
    if (file == "OVERPASS.DAT") continue;
    ++seen;
    EXPECT_EQ(entry.status().permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;
  }
  // Data file, key file and their two journals, the option file's journal and the super-journal.
  // The count keeps the loop from passing because some of them were missing.
  EXPECT_EQ(seen, 6) << "two files, three journals and a super-journal";
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// --- A full disk -------------------------------------------------------------

TEST_F(CipherFiles, AFullDiskIsReportedAsSuchAndChangesNothing) {
  const fs::path baseline = dir_ / "baseline";
  const fs::path work = dir_ / "work";
  makeBaseline(baseline);
  const std::string before = std::to_string(kBaselineRows) + "|0|0";
  // The commit across both files, through the enciphering layer alone, on a
  // disk with `room` bytes left: the first failure, and the room it took.
  auto commitOnFullDisk = [&](int64_t room, int error, int64_t* used) {
    fs::remove_all(work);
    fs::copy(baseline, work);
    // Lasts as long as this call, so the shortage covers opening, commit and closing, and the
    // checks afterwards run without it.
    testing::FullDisk full(room, error);
    sqlite3* db = openLedger(work / "TALLYS.DAT");
    attach(db, work / "TALLYS.K01", "k01");
    const std::string added = std::to_string(kAddedRows);
    int rc = SQLITE_OK;
    for (const std::string& sql :
         {std::string("BEGIN"), std::string("UPDATE main.t SET v = 1; UPDATE k01.t SET v = 1"),
          "INSERT INTO main.t(v, pad) SELECT 1, body FROM main.t LIMIT " + added,
          "INSERT INTO k01.t(v, pad) SELECT 1, body FROM main.t LIMIT " + added, std::string("COMMIT")}) {
      rc = exec(db, sql);
      // Stopping here keeps the code of the first failure; a later statement would replace it with
      // its own.
      if (rc != SQLITE_OK) break;
    }
    // SQLite may already have rolled back by itself when the disk was full. Autocommit is off only
    // while a transaction is still open, and only then is there something to undo.
    if (sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK");
    sqlite3_close(db);
    if (used != nullptr) *used = room - full.bytesLeft();
    return rc;
  };

  int64_t needed = 0;
  // A run with 2^40 bytes of room stands for a disk that doesn't fill up, and yields the number of
  // bytes the commit takes.
  ASSERT_EQ(commitOnFullDisk(int64_t{1} << 40, ENOSPC, &needed), SQLITE_OK);
  // More than four pages are required so that even the quarter tried below is larger than one
  // page.
  ASSERT_GT(needed, 4 * kPageSize);
  for (int error : {ENOSPC, EDQUOT}) {
    // From no room at all to a single byte too few, so the failure falls in different stages of
    // the transaction.
    for (int64_t room : {int64_t{0}, needed / 4, needed / 2, needed * 3 / 4, needed - 1}) {
      SCOPED_TRACE((error == ENOSPC ? "ENOSPC, " : "EDQUOT, ") + std::to_string(room) + " of " +
                   std::to_string(needed) + " bytes");
      EXPECT_EQ(commitOnFullDisk(room, error, nullptr), SQLITE_FULL);
      // The disk has room again: both files as they were, and they take
      // the next commit.
      sqlite3* db = openLedger(work / "TALLYS.DAT");
      attach(db, work / "TALLYS.K01", "k01");
      int rc = 0;
      EXPECT_EQ(query(db, "SELECT count(*), min(v), max(v) FROM main.t UNION ALL "
                          "SELECT count(*), min(v), max(v) FROM k01.t", &rc),
                (std::vector<std::string>{before, before}));
      EXPECT_EQ(query(db, "PRAGMA main.integrity_check", &rc), std::vector<std::string>{"ok"});
      EXPECT_EQ(query(db, "PRAGMA k01.integrity_check", &rc), std::vector<std::string>{"ok"});
      EXPECT_EQ(exec(db, "BEGIN; UPDATE main.t SET v = 2; UPDATE k01.t SET v = 2; COMMIT"), SQLITE_OK);
      sqlite3_close(db);
      EXPECT_FALSE(anyFileNamed(work, "-journal") || anyFileNamed(work, "-mj"));
    }
  }
}

// --- The owner secret ------------------------------------------------------

using Key = std::array<unsigned char, kOwnerKeyBytes>;
// Keys depend on the salt as well as on the identifier, so keyOf uses this one throughout and a
// difference can come only from the identifier.
const unsigned char kSalt[kOwnerSaltBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

Key keyOf(std::string_view identifier) {
  Key key{};
  EXPECT_TRUE(installOwnerSecret(identifier).ok()) << identifier;
  Result<const unsigned char*> derived = ownerKeyForSalt(kSalt);
  // Copied out because the pointer leads into the secret's own storage, and the next identifier is
  // installed before the two keys are compared.
  if (derived) std::memcpy(key.data(), derived.value(), key.size());
  return key;
}

TEST(OwnerSecret, ShortValuesArePaddedLongOnesRefused) {
  EXPECT_EQ(keyOf("abc"), keyOf("abc    "));
  EXPECT_NE(keyOf("abc"), keyOf("abd"));
  EXPECT_NE(keyOf(" abc"), keyOf("abc")) << "leading blanks count";
  // The limit counts letters and not UTF-8 bytes. The key isn't needed; the check inside keyOf is
  // what tests that the identifier is accepted.
  keyOf("\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");  // seven letters, 14 bytes

  for (std::string_view refused : {"abcdefgh", "", "       ",
                                   "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9Fx"}) {
    Status status = installOwnerSecret(refused);
    EXPECT_FALSE(status.ok()) << "'" << refused << "'";
  }
  EXPECT_EQ(installOwnerSecret("abcdefgh").error().text, kOwnerIdentifierTooLong);
}

TEST(OwnerSecret, KeyIsDerivedOncePerSaltAndForgottenWithTheSecret) {
  ASSERT_TRUE(installOwnerSecret("abc").ok());
  uint64_t generation = ownerSecretGeneration();
  Result<const unsigned char*> first = ownerKeyForSalt(kSalt);
  Result<const unsigned char*> again = ownerKeyForSalt(kSalt);
  ASSERT_TRUE(first.ok() && again.ok());
  // The same address, and not just equal bytes: the second call returns the stored key without
  // deriving it again.
  EXPECT_EQ(first.value(), again.value());
  unsigned char otherSalt[kOwnerSaltBytes] = {};
  Result<const unsigned char*> other = ownerKeyForSalt(otherSalt);
  ASSERT_TRUE(other.ok());
  EXPECT_NE(std::memcmp(first.value(), other.value(), kOwnerKeyBytes), 0);

  forgetOwnerSecret();
  // The number changes when the secret goes, so whoever remembers the old one can tell that a key
  // obtained under it is out of date.
  EXPECT_NE(ownerSecretGeneration(), generation);
  EXPECT_FALSE(hasOwnerSecret());
  // This salt had a derived key a moment ago, so the refusal shows that stored keys go together
  // with the secret.
  EXPECT_FALSE(ownerKeyForSalt(kSalt).ok());
}

}  // namespace
}  // namespace tk
