// Tests of where the owner identifier comes from: the owner file's first
// line, the environment, or a question at the terminal that shows no echo.
#include "app/owner_identifier.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/storage/owner_secret.h"

namespace tk {
namespace {

namespace fs = std::filesystem;

using Key = std::array<unsigned char, kOwnerKeyBytes>;
const unsigned char kSalt[kOwnerSaltBytes] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

Key installedKey() {
  Key key{};
  Result<const unsigned char*> derived = ownerKeyForSalt(kSalt);
  EXPECT_TRUE(derived.ok());
  if (derived) std::memcpy(key.data(), derived.value(), key.size());
  return key;
}

// True when the installed secret is `identifier` (as installed directly).
bool installedIs(std::string_view identifier) {
  Key found = installedKey();
  EXPECT_TRUE(installOwnerSecret(identifier).ok());
  return installedKey() == found;
}

class OwnerIdentifier : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv(kOwnerEnvironmentVariable);
    forgetOwnerSecret();
    ownerFile_ = fs::temp_directory_path() / ("tk-owner-" + std::to_string(getpid()));
  }
  void TearDown() override {
    fs::remove(ownerFile_);
    unsetenv(kOwnerEnvironmentVariable);
  }
  void writeOwnerFile(const std::string& text) {
    std::ofstream(ownerFile_, std::ios::binary | std::ios::trunc) << text;
  }

  fs::path ownerFile_;
};

TEST_F(OwnerIdentifier, OwnerFileGivesItsFirstLine) {
  struct Case {
    const char* content;
    const char* identifier;  // nullptr: refused
  };
  const Case cases[] = {
      {"abc\nsecond line\n", "abc"}, {"abc\r\n", "abc"},  {"abcdefg", "abcdefg"},
      {"ab d  \n", "ab d"},          {"abcdefgh\n", nullptr}, {"\nabc\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    writeOwnerFile(c.content);
    Status status = obtainOwnerIdentifier(ownerFile_.string());
    if (c.identifier == nullptr) {
      EXPECT_FALSE(status.ok()) << c.content;
    } else {
      ASSERT_TRUE(status.ok()) << c.content << ": " << status.error().text;
      EXPECT_TRUE(installedIs(c.identifier)) << c.content;
    }
  }
  writeOwnerFile(std::string(300, 'x') + "\n");
  EXPECT_EQ(obtainOwnerIdentifier(ownerFile_.string()).error().text, kOwnerIdentifierTooLong);
}

TEST_F(OwnerIdentifier, ExplicitOwnerFileWinsOverTheEnvironment) {
  setenv(kOwnerEnvironmentVariable, "fromenv", 1);
  writeOwnerFile("fromfil\n");
  ASSERT_TRUE(obtainOwnerIdentifier(ownerFile_.string()).ok());
  EXPECT_TRUE(installedIs("fromfil"));
  EXPECT_EQ(getenv(kOwnerEnvironmentVariable), nullptr) << "no child inherits the secret";

  Status missing = obtainOwnerIdentifier((ownerFile_.string() + ".none"));
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().text.find(ownerFile_.string() + ".none"), std::string::npos);
}

TEST_F(OwnerIdentifier, EnvironmentServesWhenNoOwnerFileIsGiven) {
  setenv(kOwnerEnvironmentVariable, "envonly", 1);
  ASSERT_TRUE(obtainOwnerIdentifier(std::nullopt).ok());
  EXPECT_TRUE(installedIs("envonly"));
  EXPECT_EQ(getenv(kOwnerEnvironmentVariable), nullptr);

  setenv(kOwnerEnvironmentVariable, "toolong1", 1);
  EXPECT_FALSE(obtainOwnerIdentifier(std::nullopt).ok());
}

TEST_F(OwnerIdentifier, NothingToAskWithoutATerminal) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  Status status = obtainOwnerIdentifier(std::nullopt, pipeEnds[0], pipeEnds[1]);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(hasOwnerSecret());
}

// Everything the terminal shows within `milliseconds`, or until `until` has
// been seen.
std::string readTerminal(int master, int milliseconds, const std::string& until = "") {
  std::string seen;
  pollfd waiting{master, POLLIN, 0};
  while (poll(&waiting, 1, milliseconds) > 0) {
    char buffer[256];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    if (!until.empty() && seen.find(until) != std::string::npos) break;
  }
  return seen;
}

TEST_F(OwnerIdentifier, TerminalIsAskedWithoutEcho) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  Status status;
  std::thread asking([&] { status = obtainOwnerIdentifier(std::nullopt, slave, slave); });
  std::string shown = readTerminal(master, 5000, kOwnerPrompt);
  EXPECT_NE(shown.find(kOwnerPrompt), std::string::npos);
  const std::string typed = "typed7\n";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  asking.join();
  shown += readTerminal(master, 200);
  close(master);
  close(slave);

  ASSERT_TRUE(status.ok()) << status.error().text;
  EXPECT_EQ(shown.find("typed7"), std::string::npos) << "the answer was echoed";
  EXPECT_TRUE(installedIs("typed7"));
}

}  // namespace
}  // namespace tk
