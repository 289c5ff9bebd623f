// Device paths as ports: a serial line takes the bytes unchanged, a device
// that takes nothing is given up, and a device that does not open is not
// ready.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "output_devices_test_support.h"

namespace tk {
namespace {

using test::readFile;
using testing::devicesWith;
using testing::DeviceScratchFolder;
using Clock = std::chrono::steady_clock;

// Checks output ports that an environment variable maps to a device path. Each test puts a
// pseudo-terminal, FIFO, plain file, folder or missing name under a TALLYKEEPER variable, builds
// the devices with devicesWith and opens the port by kind and number. Where the open succeeds,
// bytes go in through the sink's write and finish, and the tests compare what arrived or check how
// the failure was reported.
constexpr Port kLpt3{Port::Kind::Printer, 3};
constexpr Port kCom1{Port::Kind::Serial, 1};

// A pseudo-terminal standing in for a serial line: the test reads at the
// master what the port wrote to the slave.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave can be opened only after grantpt and unlockpt. A failure here leaves slave_ at -1,
    // so ok() answers false, while the destructor still closes a master that did open.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slaveName_ = ptsname(master_);
    // Held open by the test too, so the line stays up between jobs.
    slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  const std::string& slaveName() const { return slaveName_; }
  // Terminal settings belong to the line and not to one descriptor, so slave_ shows what the port
  // set through its own open.
  tcflag_t outputFlags() const {
    struct termios settings {};
    tcgetattr(slave_, &settings);
    return settings.c_oflag;
  }

  // What arrived at the master, waiting until `count` bytes came or 5 s passed.
  std::string read(size_t count) {
    std::string arrived;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    // Polling in slices of 100 ms lets the deadline be checked again while nothing arrives. On a
    // timeout the caller gets what came so far, so a lost byte fails the comparison instead of
    // hanging the test.
    while (arrived.size() < count && Clock::now() < deadline) {
      struct pollfd waiting {master_, POLLIN, 0};
      if (poll(&waiting, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      arrived.append(buffer, static_cast<size_t>(got));
    }
    return arrived;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
};

TEST(SerialPort, BytesReachTheLineUnchangedWithCrLfKept) {
  PseudoTerminal line;
  ASSERT_TRUE(line.ok());
  // Without translation switched on at the start, the byte comparison and the last check would
  // prove nothing.
  ASSERT_NE(line.outputFlags() & OPOST, 0u) << "a fresh pty translates LF to CR LF";
  auto devices = devicesWith({{"TALLYKEEPER_COM1", line.slaveName()}});

  auto sink = devices->openPort(kCom1);
  ASSERT_TRUE(sink.ok()) << sink.error().text;
  const std::string job = "line one\r\nbare LF\nTAB\there\r\n\x0C\x0D";
  ASSERT_TRUE(sink.value()->write(job));
  EXPECT_EQ(line.read(job.size()), job);
  EXPECT_TRUE(sink.value()->finish());
  EXPECT_EQ(line.outputFlags() & OPOST, 0u);
}

TEST(DevicePort, DeviceTakingNothingIsGivenUpAfterTheLimit) {
  DeviceScratchFolder folder;
  const std::string fifo = folder.file("printer");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader must exist for a non-blocking open of the writing end to succeed; O_NONBLOCK lets
  // this open return before there is a writer.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // there, but never reads
  ASSERT_GE(reader, 0);
  auto devices = devicesWith({{"TALLYKEEPER_LPT3", fifo}}, std::chrono::milliseconds(200));
  EXPECT_TRUE(devices->printerReady(kLpt3));

  auto sink = devices->openPort(kLpt3);
  ASSERT_TRUE(sink.ok()) << sink.error().text;
  const Clock::time_point start = Clock::now();
  // 1 << 20 is 1,048,576 bytes, far more than a pipe's usual 64 KiB, so the pipe fills and the
  // write stalls partway.
  const Status written = sink.value()->write(std::string(1 << 20, 'x'));
  const auto elapsed = Clock::now() - start;
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "The device took nothing for 200 ms");
  EXPECT_GE(elapsed, std::chrono::milliseconds(200));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  // The failed write is not forgotten: finish must report failure too.
  EXPECT_FALSE(sink.value()->finish());
  ::close(reader);
}

TEST(DevicePort, DeviceThatDoesNotOpenWithoutBlockingIsNotReady) {
  DeviceScratchFolder folder;
  const std::string fifo = folder.file("printer");  // nobody reads: opening would block
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    FileCode code;
  };
  // The FIFO and the folder exist but cannot be opened for output, so they give AccessDenied; only
  // the absent path gives FileNotFound.
  const Case cases[] = {
      {"FIFO without a reader", fifo, FileCode::AccessDenied},
      {"missing device", folder.file("lp9"), FileCode::FileNotFound},
      {"folder", folder.path(), FileCode::AccessDenied},
  };
  for (const Case& c : cases) {
    auto devices = devicesWith({{"TALLYKEEPER_LPT3", c.path}});
    EXPECT_FALSE(devices->printerReady(kLpt3)) << c.name;
    auto sink = devices->openPort(kLpt3);
    ASSERT_FALSE(sink.ok()) << c.name;
    EXPECT_EQ(sink.error().code, c.code) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("lp9"))) << "a device is never created";
}

TEST(DevicePort, FileAsADeviceCollectsTheJobs) {
  DeviceScratchFolder folder;
  const std::string collected = folder.file("collected");
  test::writeFile(collected, "earlier\r\n");
  auto devices = devicesWith({{"TALLYKEEPER_LPT3", collected}});
  ASSERT_TRUE(devices->printerReady(kLpt3));
  auto sink = devices->openPort(kLpt3);
  ASSERT_TRUE(sink.ok());
  // The job must follow the earlier text, not replace it: 9 bytes were there, and the 256 byte
  // values plus 10 closing bytes make 275 in all.
  ASSERT_TRUE(sink.value()->write(testing::everyByteValue()));
  ASSERT_TRUE(sink.value()->finish());
  EXPECT_EQ(readFile(collected), "earlier\r\n" + testing::everyByteValue());
}

}  // namespace
}  // namespace tk
