// The enciphering layer under the indexed-file service: a SQLite VFS that
// seals every page of a database file, and every page image in its rollback
// journal, with XChaCha20-Poly1305 under a key derived from the owner
// identifier (see owner_secret.h), and binds every page to the version of
// it that the file should hold. No record byte reaches a disk in the clear,
// and no page of an older copy of a file is taken for the present one.
//
// How the indexed-file service uses it
// ------------------------------------
//  1. Once per process, before any other SQLite call:
//         initialiseCipherStorage();
//     It starts libsodium, turns URI file names off, keeps statement
//     journals in memory, starts SQLite, puts SQLite's unix file layer on
//     the storage system calls (see "Files and system calls") and registers
//     the VFS `kCipherVfsName` as SQLite's default (so a plain
//     sqlite3_open_v2 with no VFS name goes through it; only a connection
//     that names another VFS, such as "unix", escapes it). Later calls do
//     nothing and succeed. It fails when SQLite was already started by
//     someone else.
//  2. installOwnerSecret(...) (owner_secret.h) before the first file is read
//     or written. Opening a database file with no secret installed fails
//     with SQLITE_AUTH.
//  3. On every connection, right after sqlite3_open_v2 (never with
//     SQLITE_OPEN_URI in its flags):
//         PRAGMA temp_store=MEMORY;  journal_mode DELETE (or TRUNCATE /
//         PERSIST; never WAL, which the VFS cannot provide anyway);
//         PRAGMA <schema>.synchronous=FULL on every schema (a hot journal
//         whose page images fail authentication is reported, not skipped,
//         which is sound only when every journal record was synced; and
//         page 1 of a commit reaches the disk at the sync that ends it);
//         sqlite3_extended_result_codes(db, 1);
//     and, on each schema (main and every attached one), BEFORE its first
//     page is written:
//         prepareCipherSchema(db, "main");     // after ATTACH: "k01" ...
//     (and, on a connection that only reads, markCipherSchemaAsOnlyRead).
//     prepareCipherSchema checks that the schema's file goes through this
//     VFS and sets its reserved bytes per page to `kCipherReserveBytes`
//     (a file that has pages keeps its own; the VFS itself refuses to read
//     one with another reserve: SQLITE_NOTADB). A page 1 written with
//     another reserve is refused (SQLITE_IOERR_WRITE): no page is ever
//     written unsealed. PRAGMA page_size is ignored on a file with pages.
//  4. Key files of a ledger share the data file's salt, so the ledger costs
//     one key derivation: after attaching a NEW (empty) key file, call
//         shareCipherSalt(db, "main", "k01");
//     before its first page is written. cipherSalt(db, schema) reads a
//     schema's salt; comparing the data file's salt with a key file's tells
//     whether the key file was made for this data file. A file keeps its
//     salt for life: to rebuild a key file made for another data file,
//     remove it and create it anew, then share the salt again.
//
// What the VFS refuses to open (SQLITE_CANTOPEN): temporary databases,
// temporary and statement journals, transient databases, WAL files and
// files without a name. With temp_store=MEMORY and the in-memory statement
// journals set up by initialiseCipherStorage, SQLite never asks for them.
// VACUUM works with temp_store=MEMORY (its copy lives in memory) as long as
// the page size stays the same.
//
// Errors the service sees, with extended result codes on:
//  - page 1 of a file fails authentication (wrong owner identifier, a file
//    of another format or another program, damage in page 1):
//    SQLITE_NOTADB, from the first statement that reads the file (or from
//    ATTACH / the schema read). Opening the connection itself succeeds.
//  - any other page fails authentication (damage): SQLITE_IOERR_DATA, from
//    the statement that reads that page. Nothing of the page reaches SQLite.
//  - a page that is genuine but not the version the file should hold (put
//    back from an older copy of the same file), or any page whose version
//    the file's digest does not vouch for: SQLITE_IOERR_DATA, from the
//    first statement that reads the file (page 1 then refuses, so the whole
//    file is refused), or from the one that reads that page.
//  - a page image in a hot journal fails authentication: SQLITE_IOERR_DATA
//    from the statement that triggers the rollback; the journal is kept, so
//    the file never silently loses the rollback.
//  - a write, truncation or sync that meets a full disk (ENOSPC) or a used-up
//    quota (EDQUOT): SQLITE_FULL, never an SQLITE_IOERR code; SQLite then
//    rolls the transaction back and the files stay as they were.
//  - no owner secret installed: SQLITE_AUTH at sqlite3_open_v2 / ATTACH.
//
// File format (page size P, any power of two from 512; 4096 by default):
//  - every page ends with kCipherReserveBytes = 48 reserved bytes:
//    [P-48, P-40) the file's identity (8 random bytes, kept on page 1),
//    [P-40, P-16) the nonce (24 random bytes, fresh at every write),
//    [P-16, P)    the Poly1305 tag.
//  - page 1: bytes 0-15 hold the file's Argon2id salt (they read back as
//    "SQLite format 3\0"), bytes 16-23 stay in the clear (page size,
//    versions, reserve), bytes 24 to P-48 are enciphered; of those, bytes
//    72-87 (free in SQLite's header) hold the digest of the versions of all
//    other pages and read back as zeros. Other pages: bytes 0 to P-48
//    enciphered. Reserve bytes read back as zeros.
//  - associated data of a page: salt, file identity, page number, and for
//    page 1 also its bytes 16-23. A page moved to another place or file,
//    or changed in any byte, fails authentication.
//  - versions (page_versions.h): a page's version is a keyed hash of its
//    number, nonce and tag, so every write makes a new one; the digest is
//    their sum. Page 1 waits in memory from SQLite's write until the sync
//    that ends the commit (or the unlock, or the close) and is then sealed
//    with the digest of every page written before it, so every commit
//    rewrites it. The versions of a file are read from its pages the first
//    time it is used in a run (one pass over the file, nonces and tags
//    only), then kept up to date by its writes and checked at every read;
//    they are read again only when page 1 shows that another program has
//    changed the file, and remembered for the rest of the run when the file
//    is closed. A crash between the pages of a commit and its page 1 leaves
//    a hot journal, whose rollback writes every page concerned again.
//    Putting back all the files of a ledger together from one older copy is
//    not detected: the copy is whole and genuine, and nothing outside the
//    files remembers that it is old.
//  - the key: Argon2id (INTERACTIVE limits) of the owner identifier with
//    the file's salt, derived once per salt and run.
//  - rollback journal: page images are sealed as the page itself would be
//    (same key, identity, page number, a fresh nonce). A page image is told
//    apart by its size (the page size in the journal's own header) and its
//    place (4 bytes past a multiple of 8), so the journal's header and page
//    numbers stay readable, as SQLite wrote them, at any offset. Each
//    record's checksum (a sum over plain bytes of the image) is masked with
//    a pad bound to the image's nonce. The journal's first header carries
//    its database's salt in bytes 32-47 (zeros in SQLite's header); the
//    name of a super-journal at the journal's end is enciphered in place.
//  - super-journal of a multi-file commit: sealed whole under the main
//    database's key, written only once complete, and removed when a crash
//    has left it behind (super_journal.h).
// A file's identity lives in the file, not in its name: a file may be
// renamed or copied as a whole and still opens.
//
// Files and system calls
// ----------------------
// Every file created through SQLite (data and key files, journals, the
// option file) or by this layer (super-journals) is made 0600, whatever the
// umask, and SQLite's attempt to give a journal its database's wider mode
// is narrowed to 0600 too. All writes go through one table of system calls
// (storage_system_calls.h). Tests make the disk fill up by replacing its
// `pwrite` (SQLite's unix layer writes pages and journals with pwrite) and
// `write` with calls that fail with ENOSPC or EDQUOT, and restore the table
// afterwards; tests/platform/storage/full_disk.h does exactly that:
//     FullDisk full;                 // no file may grow any more
//     FullDisk full(20000);          // ... once files have grown by 20,000 bytes
//     FullDisk full(0, EDQUOT);      // ... failing as a used-up quota does
// (writes within a file's present size go through, as on a real full disk).
// The indexed-file service then sees SQLITE_FULL.
#pragma once

#include <array>
#include <cstddef>

#include "platform/result.h"

struct sqlite3;

namespace tk {

inline constexpr const char* kCipherVfsName = "tallykeeper-cipher";
inline constexpr int kCipherReserveBytes = 48;
inline constexpr size_t kCipherSaltBytes = 16;

using CipherSalt = std::array<unsigned char, kCipherSaltBytes>;

// Starts libsodium and SQLite with the settings above and registers the
// VFS as the default. Call once, before any other use of SQLite.
Status initialiseCipherStorage();

// Gives the schema's file (`schema` is "main" or an attached name) the
// reserved bytes the VFS needs, before its first page is written. Fails
// only when the file is not opened through this VFS; a file with pages
// keeps its own layout, and one that is not ours answers SQLITE_NOTADB at
// its first read.
Status prepareCipherSchema(sqlite3* db, const char* schema);

// Marks the schema's file as one that its connection only reads (PRAGMA
// query_only on a connection opened for writing, so that SQLite can roll
// back a journal that a crash left beside the file). Such a file takes no
// part in removing the super-journals that crashes left behind: that is
// left to connections that write. Fails only when the file is not opened
// through this VFS.
Status markCipherSchemaAsOnlyRead(sqlite3* db, const char* schema);

// The salt of the schema's file: the one stored in it, or, for a file that
// has no page yet, the one it will be written with. Fails for a file that
// is not ours or not opened through this VFS.
Result<CipherSalt> cipherSalt(sqlite3* db, const char* schema);

// Makes the file of `toSchema`, which must have no page yet, use the salt of
// the file of `fromSchema`, so that both share one derived key. Refused when
// `toSchema`'s file already has pages.
Status shareCipherSalt(sqlite3* db, const char* fromSchema, const char* toSchema);

// Makes the file of `schema`, which must have no page yet, use `salt`: a
// copy of files that is to open under the key of the files it copies, or
// a new set of files under a key added for a fresh salt (owner_secret.h).
// Refused when the file already has pages.
Status useCipherSalt(sqlite3* db, const char* schema, const CipherSalt& salt);

}  // namespace tk
