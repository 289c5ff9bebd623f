// Where the owner identifier of the run comes from, in this order: the first
// line of the file given with --owner-file (an explicit choice wins), the
// environment variable TALLYKEEPER_OWNER, or, when neither is given and
// standard input is a terminal, a question asked before the screen starts,
// answered without echo. The value found is installed as the owner secret
// (platform/storage/owner_secret.h): padded with blanks to 7 characters,
// refused when longer (never cut), empty, or holding a line break or any
// other control character, whatever its source. It is never shown or
// written.
//
// Where the folder holds a ledger, the identifier is then checked against
// it before anything else happens, from its data file's page 1 alone
// (platform/storage/owner_check.h): nothing is opened for sharing and
// nothing is written, and the key derived for the check is the one the
// ledger's opening uses later. An identifier that certainly does not open
// the ledger is refused: at the question it is answered with
// kOwnerNotTheLedgers and asked for again, three times in all; from the
// owner file or the environment it is refused at once. When the check
// cannot tell (a journal beside the data file, a writer holding it, a file
// too short or unreadable), the identifier is taken and the ledger's
// opening, with its recovery, decides.
#pragma once

#include <optional>
#include <string>

#include "platform/result.h"
#include "platform/storage/owner_secret.h"
#include "platform/values/file_code.h"

namespace tk {

inline constexpr const char* kOwnerEnvironmentVariable = "TALLYKEEPER_OWNER";
inline constexpr const char* kOwnerPrompt = "Owner identifier: ";
inline constexpr const char* kOwnerConfirmPrompt = "Owner identifier once more (new ledger): ";
// Shown once before the first question, within 80 columns: what the
// identifier is for, its length, and that a lost one cannot be recovered.
inline constexpr const char* kOwnerExplanation =
    "The identifier enciphers this folder's ledger: 1 to 7 characters; no recovery.";
// An owner file is read up to this many bytes: its first line must end
// within them (an identifier is at most 7 characters).
inline constexpr size_t kOwnerFileReadLimit = 256;

inline constexpr const char* kOwnerIdentifierControlCharacter =
    "The owner identifier holds a line break or another control character. "
    "It is refused: give one of printable characters.";
inline constexpr const char* kOwnerIdentifiersDiffer =
    "The two owner identifiers typed differ. Nothing was created: start again.";
// The answer to an identifier typed at the question that does not open
// the ledger, before it is asked for again.
inline constexpr const char* kOwnerNotTheLedgers = "That is not the owner identifier of the ledger in this folder.";
// How many times the question is asked when the answers do not open the
// ledger.
inline constexpr int kOwnerQuestions = 3;
// The refusal of an identifier that does not open the ledger, whatever its
// source; its Error carries code 47 (FileCode::InvalidRecordDeclaration).
inline constexpr const char* kOwnerDoesNotOpenLedger = "the owner identifier does not open the ledger in this folder";
inline constexpr const char* kNewOwnerPrompt = "New owner identifier: ";
inline constexpr const char* kNewOwnerConfirmPrompt = "New owner identifier once more: ";
inline constexpr const char* kNewOwnerIdentifiersDiffer =
    "The two new owner identifiers typed differ. Nothing was changed: start again.";

// Finds the identifier and installs it. The environment variable is wiped
// where it stands (so that /proc/PID/environ and ps no longer show it) and
// removed, whichever source is used, so that no program started later (the
// command interpreter) inherits it. The question restores the terminal's
// echo on every way out, a signal such as Ctrl+C included; when the folder
// holds no ledger yet (no TALLYS.DAT in `ledgerFolder`) it is asked twice and both answers
// must agree. The error text says what was wrong, for the start-up to show
// before it ends the program: with exit code 47 when the identifier does
// not open the ledger (see identifierRefusedByLedger), 1 otherwise. Nothing
// stays installed after a refusal.
Status obtainOwnerIdentifier(const std::optional<std::string>& ownerFile, const std::string& ledgerFolder);

// The same, asking on the given terminal descriptors instead of standard
// input and standard error, for the ledger in `ledgerFolder`.
Status obtainOwnerIdentifier(const std::optional<std::string>& ownerFile, int terminalInput, int terminalOutput,
                             const std::string& ledgerFolder);

// True for the refusal of an identifier that does not open the ledger in
// its folder (exit code 47).
inline bool identifierRefusedByLedger(const Error& error) {
  return error.code == FileCode::InvalidRecordDeclaration;
}

// The new identifier of a change of identifier (rekey): the first line of
// `newOwnerFile` when given (read as an owner file is), else asked twice at
// the terminal without echo, both answers agreeing. The rules of the run's
// identifier hold (length, no control character, not blank). It is not
// installed: it is left in `identifier`, guarded memory of at least
// kOwnerFileReadLimit bytes.
Status obtainNewOwnerIdentifier(const std::optional<std::string>& newOwnerFile, SecretBuffer& identifier);
Status obtainNewOwnerIdentifier(const std::optional<std::string>& newOwnerFile, int terminalInput, int terminalOutput,
                                SecretBuffer& identifier);

}  // namespace tk
