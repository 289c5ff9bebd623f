// Output files: created 0600 or emptied, refused with the cause's file
// code, never anything but a regular file or /dev/null, never through a
// dangling link, never over a protected file; removed after a failure only
// when this run made them; and the identity of a file under its names.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "output_devices_test_support.h"
#include "platform/system/file_identity.h"
#include "platform/system/system_output_devices.h"

namespace tk {
namespace {

using test::readFile;
using testing::devicesWith;
using testing::DeviceScratchFolder;

FileCode codeOf(const Result<std::unique_ptr<OutputSink>>& result) {
  return result.ok() ? FileCode::None : result.error().code;
}

TEST(OutputFile, CreatesWithMode0600WhateverTheUmask) {
  DeviceScratchFolder folder;
  auto devices = devicesWith({});
  const mode_t previous = umask(0);
  auto sink = devices->createFile(folder.file("REPORT.TXT"));
  umask(previous);
  ASSERT_TRUE(sink.ok()) << sink.error().text;
  ASSERT_TRUE(sink.value()->write("TALLYKEEPER SUMMARY REPORT\r\n"));
  ASSERT_TRUE(sink.value()->finish());

  struct stat status {};
  ASSERT_EQ(stat(folder.file("REPORT.TXT").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(readFile(folder.file("REPORT.TXT")), "TALLYKEEPER SUMMARY REPORT\r\n");
}

TEST(OutputFile, EmptiesAnExistingFileAndKeepsItsMode) {
  DeviceScratchFolder folder;
  const std::string path = folder.file("LPTnotes");
  test::writeFile(path, std::string(5000, 'o'));
  ::chmod(path.c_str(), 0640);
  auto devices = devicesWith({});
  auto sink = devices->createFile(path);
  ASSERT_TRUE(sink.ok());
  ASSERT_TRUE(sink.value()->write("new\r\n"));
  ASSERT_TRUE(sink.value()->finish());
  EXPECT_EQ(readFile(path), "new\r\n");
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(OutputFile, RefusalsCarryTheCausesFileCode) {
  DeviceScratchFolder folder;
  test::writeFile(folder.file("plain"), "x");
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(folder.file("new.txt").c_str(), folder.file("dangling").c_str()), 0);
  struct Case {
    const char* name;
    std::string path;
    FileCode code;
  };
  const Case cases[] = {
      {"missing folder", folder.file("missing/REPORT.TXT"), FileCode::FileNotFound},
      {"a file as a folder", folder.file("plain/REPORT.TXT"), FileCode::PathNotFound},
      {"a directory", folder.path(), FileCode::AccessDenied},
      {"a FIFO, without blocking", fifo, FileCode::AccessDenied},
      {"a device", "/dev/zero", FileCode::AccessDenied},
      {"a dangling link", folder.file("dangling"), FileCode::AccessDenied},
      {"too long a name", folder.file(std::string(300, 'R')), FileCode::InvalidFilename},
      {"a blank name", "", FileCode::FileNotFound},
  };
  auto devices = devicesWith({});
  for (const Case& c : cases) EXPECT_EQ(codeOf(devices->createFile(c.path)), c.code) << c.name;
  EXPECT_EQ(readFile(folder.file("plain")), "x");
  EXPECT_FALSE(std::filesystem::exists(folder.file("new.txt"))) << "the link was not followed into a new file";
  auto null = devices->createFile("/dev/null");
  ASSERT_TRUE(null.ok()) << "/dev/null takes output as it is";
  EXPECT_TRUE(null.value()->write("gone"));
  EXPECT_TRUE(null.value()->finish());
}

// A protected name is refused before anything is made, for files and for
// the device paths of the port settings; a hard link to a protected file
// is refused on what was opened.
TEST(OutputFile, NeverReachesAProtectedFile) {
  DeviceScratchFolder folder;
  test::writeFile(folder.file("KEEP.DAT"), "kept");
  ASSERT_EQ(link(folder.file("KEEP.DAT").c_str(), folder.file("alias.txt").c_str()), 0);
  OutputDeviceOptions options;
  options.protectedFiles = ProtectedFiles{folder.path(), [](std::string_view name) { return name.starts_with("KEEP"); }};
  options.environment = testing::environmentOf({{"TALLYKEEPER_LPT1", folder.file("KEEP.DAT")}});
  auto devices = makeSystemOutputDevices(std::move(options));
  for (const char* name : {"KEEP.DAT", "KEEP.NEW", "alias.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(codeOf(devices->createFile(folder.file(name))), FileCode::AccessDenied);
  }
  EXPECT_EQ(codeOf(devices->openPort(Port{Port::Kind::Printer, 1})), FileCode::AccessDenied)
      << "a port's device path is guarded too";
  EXPECT_EQ(readFile(folder.file("KEEP.DAT")), "kept");
  EXPECT_FALSE(std::filesystem::exists(folder.file("KEEP.NEW")));
  EXPECT_TRUE(devices->createFile(folder.file("other.txt")).ok());
}

// discard() after a failure takes back only what this run made: a file that
// was there before, or reached through a link, stays with what was written.
TEST(OutputFile, DiscardRemovesOnlyAFileThisRunCreated) {
  DeviceScratchFolder folder;
  test::writeFile(folder.file("before.txt"), "old");
  ASSERT_EQ(symlink(folder.file("before.txt").c_str(), folder.file("link").c_str()), 0);
  auto devices = devicesWith({});
  for (const char* name : {"new.txt", "before.txt", "link"}) {
    SCOPED_TRACE(name);
    auto sink = devices->createFile(folder.file(name));
    ASSERT_TRUE(sink.ok());
    ASSERT_TRUE(sink.value()->write("half"));
    sink.value()->discard();
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("new.txt")));
  EXPECT_EQ(readFile(folder.file("before.txt")), "half");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link")));
}

// The code createFile answers in a folder the caller may not write, run
// in a child without root's rights when the tests run as root.
int codeInUnwritableFolder(const std::string& folder) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) _exit(100);
    auto devices = devicesWith({});
    _exit(codeNumber(codeOf(devices->createFile(folder + "/REPORT.TXT"))));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OutputFile, UnwritableFolderIsAccessDenied) {
  DeviceScratchFolder folder;
  const std::string locked = folder.file("locked");
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  EXPECT_EQ(codeInUnwritableFolder(locked), codeNumber(FileCode::AccessDenied));
  EXPECT_FALSE(std::filesystem::exists(locked + "/REPORT.TXT"));
}

TEST(FileIdentity, OneFileUnderEveryNameAndNoOtherFile) {
  DeviceScratchFolder folder;
  const std::string ledger = folder.file("TALLYS.DAT");
  test::writeFile(ledger, "ledger");
  test::writeFile(folder.file("OTHER.TXT"), "other");
  ASSERT_EQ(symlink(ledger.c_str(), folder.file("link").c_str()), 0);
  ASSERT_EQ(link(ledger.c_str(), folder.file("hard").c_str()), 0);

  const std::optional<FileIdentity> identity = fileIdentity(ledger);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(fileIdentity(folder.file("link")), identity);
  EXPECT_EQ(fileIdentity(folder.file("hard")), identity);
  EXPECT_EQ(fileIdentity(folder.path() + "/./../" + std::filesystem::path(folder.path()).filename().string() + "/TALLYS.DAT"),
            identity);
  EXPECT_NE(fileIdentity(folder.file("OTHER.TXT")), identity);
  EXPECT_EQ(fileIdentity(folder.file("missing")), std::nullopt);
}

}  // namespace
}  // namespace tk
