// The all-or-nothing swap of a ledger's files, its marker, and the finishing
// of a swap that a crash interrupted (see ledger_swap.h).
#include "platform/storage/ledger_swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/storage/database_connection.h"
#include "platform/storage/sharing_lock.h"
#include "platform/storage/storage_system_calls.h"

namespace tk {
namespace {

constexpr std::string_view kMarkerFirstLine = "tallykeeper ledger swap 1\n";
constexpr std::string_view kMarkerLastLine = "end\n";
constexpr std::string_view kKeepWord = "keep ";
constexpr std::string_view kKeepNothing = "-";
// A marker is a few lines: anything longer is not one.
constexpr size_t kLongestMarker = 512;
constexpr auto kWaitStep = std::chrono::milliseconds(10);

bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FileCode failure() { return fileCodeOfErrno(errno); }

std::string markerPath(const FileDeclaration& declaration, const std::string& folder) {
  return folder + "/" + dataFileName(declaration.label) + kSwapMarkerSuffix;
}

// A name of a folder beside the ledger's files: one plain name.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos && name.find('\n') == std::string_view::npos;
}

// A marker that could not be read says nothing: nothing is done on it.
struct Marker {
  enum class State { Absent, Unreadable, Torn, Whole } state = State::Absent;
  std::string keep;  // "" when the replaced files are discarded
  int error = 0;     // Unreadable: why
};

Marker readMarker(const std::string& path) {
  Marker marker;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    marker.error = errno;
    marker.state = errno == ENOENT ? Marker::State::Absent : Marker::State::Unreadable;
    return marker;
  }
  std::string text;
  char buffer[kLongestMarker + 1];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() <= kLongestMarker) text.append(buffer, got);
  marker.error = errno;
  ::close(fd);
  if (got < 0) {
    marker.state = Marker::State::Unreadable;
    return marker;
  }
  // Written whole in one call: one cut short was never the decision.
  marker.state = Marker::State::Torn;
  std::string_view rest(text);
  if (text.size() > kLongestMarker || !rest.starts_with(kMarkerFirstLine) || !rest.ends_with(kMarkerLastLine)) {
    return marker;
  }
  rest.remove_prefix(kMarkerFirstLine.size());
  rest.remove_suffix(kMarkerLastLine.size());
  if (!rest.starts_with(kKeepWord) || !rest.ends_with("\n")) return marker;
  rest.remove_prefix(kKeepWord.size());
  rest.remove_suffix(1);
  if (rest != kKeepNothing && !isPlainName(rest)) return marker;
  marker.keep = rest == kKeepNothing ? "" : std::string(rest);
  marker.state = Marker::State::Whole;
  return marker;
}

// Writes the marker whole in one call and makes it last, with the folder's
// entry, before anything is renamed.
FileCode writeMarker(const std::string& path, const std::string& folder, const std::string& keep) {
  const std::string text = std::string(kMarkerFirstLine) + std::string(kKeepWord) +
                           (keep.empty() ? std::string(kKeepNothing) : keep) + "\n" + std::string(kMarkerLastLine);
  const int fd = openPrivately(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
  if (fd < 0) return failure();
  const ssize_t written = storageSystemCalls().write(fd, text.data(), text.size());
  FileCode code = FileCode::None;
  if (written != static_cast<ssize_t>(text.size())) {
    code = written < 0 ? failure() : FileCode::DiskFull;
  } else if (syncDescriptor(fd) != 0) {
    code = failure();
  }
  ::close(fd);
  if (code == FileCode::None && syncFolder(folder.c_str()) != 0) code = failure();
  return code;
}

FileCode removeIfThere(const std::string& path) {
  if (unlinkFile(path.c_str()) == 0 || errno == ENOENT) return FileCode::None;
  return failure();
}

// Where the replaced file `i` of `current` goes.
std::string asidePath(const LedgerPaths& current, const std::string& keep, size_t i) {
  if (keep.empty()) return current.all()[i] + kMovedAsideSuffix;
  return current.folder + "/" + keep + "/" + current.allNames()[i];
}

// The files in the order they are swapped: the key files, then the data file.
std::vector<size_t> swapOrder(const LedgerPaths& paths) {
  std::vector<size_t> order;
  for (size_t i = 1; i < paths.all().size(); ++i) order.push_back(i);
  order.push_back(0);
  return order;
}

// Every step of a decided swap, each of which may have been taken already.
FileCode rollForward(const LedgerPaths& current, const LedgerPaths& incoming, const std::string& keep,
                     const std::string& marker) {
  if (!keep.empty()) {
    const std::string keepFolder = current.folder + "/" + keep;
    if (::mkdir(keepFolder.c_str(), 0700) != 0 && !(errno == EEXIST && isFolder(keepFolder))) return failure();
  }
  const std::vector<std::string> live = current.all(), in = incoming.all();
  for (size_t i : swapOrder(current)) {
    if (!exists(in[i])) continue;  // in place already
    // The old file goes aside, unless it went already: what stands in its
    // place then is no file of the ledger, and the new file replaces it.
    const std::string aside = asidePath(current, keep, i);
    if (exists(live[i]) && !exists(aside) && renameFile(live[i].c_str(), aside.c_str()) != 0) return failure();
    if (renameFile(in[i].c_str(), live[i].c_str()) != 0) return failure();
  }
  if (syncFolder(current.folder.c_str()) != 0) return failure();
  if (!keep.empty() && syncFolder((current.folder + "/" + keep).c_str()) != 0) return failure();
  if (keep.empty()) {
    for (size_t i = 0; i < live.size(); ++i) {
      if (FileCode code = removeIfThere(asidePath(current, keep, i)); code != FileCode::None) return code;
    }
  }
  if (FileCode code = removeIfThere(marker); code != FileCode::None) return code;
  if (syncFolder(current.folder.c_str()) != 0) return failure();
  return FileCode::None;
}

// Takes back the renames of a swap that failed half way, while its files
// are still held: each new file back to its incoming name, each old one
// back to its own. False when a step fails.
bool undoRenames(const LedgerPaths& current, const LedgerPaths& incoming, const std::string& keep) {
  const std::vector<std::string> live = current.all(), in = incoming.all();
  const std::vector<size_t> order = swapOrder(current);
  for (auto i = order.rbegin(); i != order.rend(); ++i) {
    // A new file that is no longer under its incoming name is in place.
    if (!exists(in[*i]) && exists(live[*i]) && renameFile(live[*i].c_str(), in[*i].c_str()) != 0) return false;
    const std::string aside = asidePath(current, keep, *i);
    if (exists(aside) && !exists(live[*i]) && renameFile(aside.c_str(), live[*i].c_str()) != 0) return false;
  }
  if (!keep.empty()) ::rmdir((current.folder + "/" + keep).c_str());
  return syncFolder(current.folder.c_str()) == 0;
}

// The incoming files, the data file last: while any is left, it is.
void removeIncoming(const LedgerPaths& incoming) {
  std::vector<std::string> paths = incoming.all();
  std::rotate(paths.begin(), paths.begin() + 1, paths.end());
  for (const std::string& path : paths) {
    unlinkFile((path + "-journal").c_str());
    unlinkFile(path.c_str());
  }
}

}  // namespace

bool swapIsPending(const FileDeclaration& declaration, const std::string& folder) {
  return exists(markerPath(declaration, folder));
}

bool ledgerIsPresent(const FileDeclaration& declaration, const std::string& folder) {
  struct stat status {};
  const std::string data = folder + "/" + dataFileName(declaration.label);
  if (::stat(data.c_str(), &status) == 0) return status.st_size > 0 || swapIsPending(declaration, folder);
  // A data file that cannot be looked at may be there.
  return (errno != ENOENT && errno != ENOTDIR) || swapIsPending(declaration, folder);
}

// The recovery holds what a live swap holds: the new data file and, while
// it has not moved, the old one; so it waits for a swap under way, and only
// one opening finishes a crashed one.
FileCode finishInterruptedSwap(const FileDeclaration& declaration, const std::string& folder) {
  const std::string marker = markerPath(declaration, folder);
  if (!exists(marker)) return FileCode::None;
  const LedgerPaths current = ledgerPaths(declaration, folder);
  const LedgerPaths incoming = ledgerPaths(declaration, folder, kIncomingSuffix);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
  auto waitedTooLong = [&] {
    if (std::chrono::steady_clock::now() >= deadline) return true;
    std::this_thread::sleep_for(kWaitStep);
    return false;
  };
  while (exists(marker)) {
    SharingLock newLock, oldLock;
    const bool stillIncoming = exists(incoming.data);
    FileCode code = newLock.acquire(stillIncoming ? incoming.data : current.data, AccessMode::Exclusive, false);
    if (code == FileCode::None && stillIncoming && exists(current.data)) {
      code = oldLock.acquire(current.data, AccessMode::Exclusive, false);
    }
    if (code == FileCode::FileNotFound || code == FileCode::PathNotFound) {
      // Renamed meanwhile, by the swap or by another opening finishing it;
      // with neither data file there, there is nothing to finish.
      if (!exists(incoming.data) && !exists(current.data) && exists(marker)) return FileCode::InvalidDataFile;
      if (waitedTooLong()) return FileCode::SharingViolation;
      continue;
    }
    if (code == FileCode::SharingViolation) {
      if (waitedTooLong()) return code;
      continue;
    }
    if (code != FileCode::None) return code;
    const Marker found = readMarker(marker);
    if (found.state == Marker::State::Absent) return FileCode::None;
    if (found.state == Marker::State::Unreadable) return fileCodeOfErrno(found.error);
    if (found.state == Marker::State::Torn) {
      // Cut short while it was written: nothing has moved.
      removeIncoming(incoming);
      if (FileCode removed = removeIfThere(marker); removed != FileCode::None) return removed;
      return syncFolder(folder.c_str()) == 0 ? FileCode::None : failure();
    }
    return rollForward(current, incoming, found.keep, marker);
  }
  return FileCode::None;
}

FileCode takeLedger(SharingLock& lock, const FileDeclaration& declaration, const std::string& folder,
                    const std::string& dataPath, AccessMode access, bool create) {
  constexpr int kAttempts = 8;
  FileCode code = FileCode::SharingViolation;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const bool swapUnderWay = swapIsPending(declaration, folder);
    if (FileCode finished = finishInterruptedSwap(declaration, folder); finished != FileCode::None) return finished;
    code = lock.acquire(dataPath, access, create);
    if (code == FileCode::SharingViolation && swapUnderWay) {
      // The swap that was waited for removes its marker a moment before it
      // lets the ledger go: that moment is waited out too.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
      while (code == FileCode::SharingViolation && !swapIsPending(declaration, folder) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kWaitStep);
        code = lock.acquire(dataPath, access, create);
      }
    }
    if (!swapIsPending(declaration, folder)) {
      // Holding the ledger, this opening knows that no swap is under way:
      // the new files of one that a crash stopped before its marker go.
      const LedgerPaths incoming = ledgerPaths(declaration, folder, kIncomingSuffix);
      if (code == FileCode::None && exists(incoming.data)) removeIncoming(incoming);
      return code;
    }
    // A swap began meanwhile (or its data file was away for a moment): it
    // is waited for, or finished.
    lock.release();
    code = FileCode::SharingViolation;
  }
  return code;
}

LedgerSwap::LedgerSwap(FileDeclaration declaration, std::string folder)
    : declaration_(std::move(declaration)),
      folder_(std::move(folder)),
      current_(ledgerPaths(declaration_, folder_)),
      incoming_(ledgerPaths(declaration_, folder_, kIncomingSuffix)),
      currentLock_(std::make_unique<SharingLock>()),
      incomingLock_(std::make_unique<SharingLock>()) {}

LedgerSwap::~LedgerSwap() { release(); }

FileCode LedgerSwap::hold() {
  release();
  const bool dataThere = exists(current_.data);
  FileCode code = takeLedger(*currentLock_, declaration_, folder_, current_.data, AccessMode::Exclusive, !dataThere);
  if (code != FileCode::None) return code;
  // What the swap found once the ledger was its own.
  heldALedger_ = ledgerIsPresent(declaration_, folder_);
  madePlaceholder_ = !dataThere && exists(current_.data);
  return FileCode::None;
}

bool LedgerSwap::journalsLeft() const {
  for (const std::string& path : current_.all()) {
    struct stat status {};
    if (::stat((path + "-journal").c_str(), &status) == 0 && status.st_size > 0) return true;
  }
  return false;
}

FileCode LedgerSwap::removeJournals() {
  for (const std::string& path : current_.all()) {
    if (FileCode code = removeIfThere(path + "-journal"); code != FileCode::None) return code;
  }
  return FileCode::None;
}

FileCode LedgerSwap::clearIncoming() {
  incomingLock_->release();
  std::vector<std::string> paths = incoming_.all();
  std::rotate(paths.begin(), paths.begin() + 1, paths.end());  // the data file last, as removeIncoming
  for (const std::string& path : paths) {
    for (const std::string& file : {path + "-journal", path}) {
      if (FileCode code = removeIfThere(file); code != FileCode::None) return code;
    }
  }
  for (const std::string& path : current_.all()) {
    if (FileCode code = removeIfThere(path + kMovedAsideSuffix); code != FileCode::None) return code;
  }
  return FileCode::None;
}

FileCode LedgerSwap::holdIncoming() { return incomingLock_->acquire(incoming_.data, AccessMode::Exclusive, false); }

FileCode LedgerSwap::replace(const std::string& keepFolder) {
  if (!currentLock_->held() || !incomingLock_->held()) return FileCode::FileNotOpen;
  if (!keepFolder.empty() && (!isPlainName(keepFolder) || exists(folder_ + "/" + keepFolder))) {
    return FileCode::InvalidFilename;
  }
  const std::string marker = markerPath(declaration_, folder_);
  if (FileCode code = writeMarker(marker, folder_, keepFolder); code != FileCode::None) {
    // Nothing has moved: a marker cut short goes with the failure.
    removeIfThere(marker);
    syncFolder(folder_.c_str());
    return code;
  }
  const FileCode code = rollForward(current_, incoming_, keepFolder, marker);
  if (code == FileCode::None) {
    swapped_ = true;
    return code;
  }
  // Once every new file is in place, what is left (syncs, the removal of
  // the replaced files and of the marker) is for the next opening, which
  // takes it up from the marker; nothing is undone.
  bool allIn = exists(current_.data);
  for (const std::string& path : incoming_.all()) allIn = allIn && !exists(path);
  if (allIn) {
    swapped_ = true;
    return code;
  }
  if (undoRenames(current_, incoming_, keepFolder) && removeIfThere(marker) == FileCode::None) {
    syncFolder(folder_.c_str());
  } else {
    swapped_ = true;  // decided: the next opening finishes it
  }
  return code;
}

void LedgerSwap::release() {
  if (!swapped_ && currentLock_->held()) {
    if (incomingLock_->held() || exists(incoming_.data)) {
      incomingLock_->release();
      removeIncoming(incoming_);
    }
    if (madePlaceholder_) unlinkFile(current_.data.c_str());
  }
  incomingLock_->release();
  currentLock_->release();
  madePlaceholder_ = false;
  swapped_ = false;
}

}  // namespace tk
