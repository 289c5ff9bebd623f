// The scripted output devices that the report and viewer tests stand on:
// jobs recorded per target, readiness and failures as arranged, files on
// disk with the real refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/scripted/scripted_output_devices.h"
#include "support/scratch_folder.h"

namespace tk {
namespace {

// Arranges a set of scripted devices, drives sinks opened from it as a report would, and then asks
// the devices what arrived. A target is named in two ways: opening and readiness take a port
// value, while arrangements and recorded jobs use its text, such as "LPT1", or the file's path.
// Each test builds its own devices, so no job or arranged failure carries over to the next.
constexpr Port kLpt1{Port::Kind::Printer, 1};
constexpr Port kLpt2{Port::Kind::Printer, 2};
constexpr Port kCom1{Port::Kind::Serial, 1};

using Job = ScriptedOutputDevices::Job;

// Unwraps an open that must succeed. On a refusal it records the failure with its text and returns
// null, so the caller must not write to the result in that case.
std::unique_ptr<OutputSink> opened(Result<std::unique_ptr<OutputSink>> result) {
  EXPECT_TRUE(result.ok()) << result.error().text;
  return result.ok() ? std::move(result).value() : nullptr;
}

TEST(ScriptedOutputDevices, RecordsEveryJobWithItsBytesAndHowItEnded) {
  ScriptedOutputDevices devices;
  auto first = opened(devices.openPort(kLpt1));
  ASSERT_TRUE(first->write("page 1\r\n"));
  ASSERT_TRUE(first->write("\x0C\x0D"));
  ASSERT_TRUE(first->finish());
  {
    // The sink leaves this scope without finish(). Its job must stay on record with its bytes,
    // marked as not finished.
    auto abandoned = opened(devices.openPort(kLpt1));
    ASSERT_TRUE(abandoned->write("half"));
  }
  std::vector<std::string> watched;  // target and count, after each write
  // Registered after the printer's writes, so the list holds the serial port's two writes only,
  // counted from 1.
  devices.afterEachWrite([&](const std::string& target, int writes) {
    watched.push_back(target + " " + std::to_string(writes));
  });
  auto serial = opened(devices.openPort(kCom1));
  ASSERT_TRUE(serial->write("x"));
  ASSERT_TRUE(serial->write("y"));
  EXPECT_EQ(watched, (std::vector<std::string>{"COM1 1", "COM1 2"}));

  ASSERT_EQ(devices.jobs().size(), 3u);
  const std::vector<Job> printed = devices.jobsOf("LPT1");
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0].bytes, "page 1\r\n\x0C\x0D");
  EXPECT_TRUE(printed[0].finished);
  EXPECT_EQ(printed[1].bytes, "half");
  EXPECT_FALSE(printed[1].finished);
  // The bytes of both printer jobs are joined in the order they were opened, the abandoned one
  // included.
  EXPECT_EQ(devices.bytesSentTo("LPT1"), "page 1\r\n\x0C\x0Dhalf");
  EXPECT_EQ(devices.bytesSentTo("COM1"), "xy");
  EXPECT_TRUE(devices.jobsOf("LPT2").empty());
}

TEST(ScriptedOutputDevices, ReadinessAsArrangedAndEveryQueryRecorded) {
  ScriptedOutputDevices devices;
  devices.setReady(kLpt2, false);
  EXPECT_TRUE(devices.printerReady(kLpt1));
  EXPECT_FALSE(devices.printerReady(kLpt2));
  // Questions are recorded in the order asked, whether the answer was ready or not.
  EXPECT_EQ(devices.readinessAsked(), (std::vector<Port>{kLpt1, kLpt2}));
}

TEST(ScriptedOutputDevices, FailuresOnRequest) {
  ScriptedOutputDevices devices;
  devices.refuseOpening("LPT2", FileCode::FileNotFound);
  // The limit counts bytes: "12345" uses up the five exactly and still succeeds, and "6" is the
  // first write to fail.
  devices.failWritesAfter("LPT1", 5);
  devices.failFinishing("COM1");

  auto refused = devices.openPort(kLpt2);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, FileCode::FileNotFound);

  auto printer = opened(devices.openPort(kLpt1));
  EXPECT_TRUE(printer->write("12345"));
  EXPECT_FALSE(printer->write("6"));
  EXPECT_FALSE(printer->write("")) << "a failed sink takes nothing more";
  // Once a write has failed, finishing fails too, so a caller that ignored the write's result
  // still learns of it.
  EXPECT_FALSE(printer->finish());

  auto serial = opened(devices.openPort(kCom1));
  EXPECT_TRUE(serial->write("all of it"));
  // A failure at the end comes after successful writes, so the bytes count as sent although the
  // job is marked failed.
  const Status finished = serial->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().code, FileCode::AccessDenied);

  EXPECT_EQ(devices.bytesSentTo("LPT1"), "12345");
  EXPECT_TRUE(devices.jobsOf("LPT1")[0].failed);
  EXPECT_EQ(devices.bytesSentTo("COM1"), "all of it");
  EXPECT_TRUE(devices.jobsOf("COM1")[0].failed);
}

TEST(ScriptedOutputDevices, FilesReachTheDiskWithTheRealRefusalsUnlessKeptInMemory) {
  const test::ScratchFolder scratch;
  const std::filesystem::path folder = scratch.path();
  const std::string path = (folder / "REPORT.TXT").string();

  ScriptedOutputDevices devices;
  auto file = opened(devices.createFile(path));
  ASSERT_TRUE(file->write("line\r\n"));
  ASSERT_TRUE(file->finish());
  EXPECT_EQ(test::readFile(path), "line\r\n");
  // A file written to the disk is also recorded as a job under its full path.
  EXPECT_EQ(devices.bytesSentTo(path), "line\r\n");

  // The parent folder doesn't exist, so the refusal comes from createFile itself and there is no
  // sink to write to.
  auto missingFolder = devices.createFile((folder / "missing" / "REPORT.TXT").string());
  ASSERT_FALSE(missingFolder.ok());
  EXPECT_EQ(missingFolder.error().code, FileCode::FileNotFound);

  ScriptedOutputDevices inMemory;
  inMemory.keepFilesInMemory();
  const std::string elsewhere = (folder / "MEMORY.TXT").string();
  auto kept = opened(inMemory.createFile(elsewhere));
  ASSERT_TRUE(kept->write("x"));
  ASSERT_TRUE(kept->finish());
  // The job is recorded as before, but the path must stay untouched on the disk.
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_EQ(inMemory.bytesSentTo(elsewhere), "x");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tk
