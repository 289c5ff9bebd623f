// Port names, port settings from the environment, the program search and
// the parallel printer's status decision.
#include <gtest/gtest.h>

#include "output_devices_test_support.h"
#include "platform/system/printer_status.h"
#include "platform/system/program_search.h"

namespace tk {
namespace {

using testing::DeviceScratchFolder;
using testing::environmentOf;

// The tests feed tables of inputs to the port-name parser, the settings lookup, the program search
// and the status decision, and compare each answer with the expected value. Settings come from a
// map handed in through environmentOf, so each case states every variable it relies on. Scratch
// folders play the part of PATH folders, which lets a test decide exactly which programs can be
// found. The same search result matters twice: directly in the search tests, and through the
// default command of the first printer.
constexpr Port kLpt1{Port::Kind::Printer, 1};
constexpr Port kLpt2{Port::Kind::Printer, 2};
constexpr Port kCom1{Port::Kind::Serial, 1};

TEST(PortNames, OnlyTheEightPortWordsInAnyCaseNamePorts) {
  struct Case {
    const char* text;
    std::optional<Port> port;
  };
  // The number must be a single digit from 1 to 4 right after the word. Blanks are forgiven behind
  // the name but not before it: "Lpt2   " gives printer 2, while " LPT1" gives no port.
  const Case cases[] = {
      {"LPT1", kLpt1},
      {"lpt1", kLpt1},
      {"Lpt2   ", kLpt2},
      {"LPT4", Port{Port::Kind::Printer, 4}},
      {"COM1", kCom1},
      {"cOm4", Port{Port::Kind::Serial, 4}},
      {"LPT0", std::nullopt},
      {"LPT5", std::nullopt},
      {"COM9", std::nullopt},
      {"LPT1.TXT", std::nullopt},
      {"LPTnotes", std::nullopt},
      {" LPT1", std::nullopt},
      {"LPT", std::nullopt},
      {"LPT12", std::nullopt},
      {"PRN", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(portNamed(c.text), c.port) << '"' << c.text << '"';
}

TEST(PortNames, NameIsTheUpperCaseWord) {
  EXPECT_EQ(kLpt1.name(), "LPT1");
  EXPECT_EQ((Port{Port::Kind::Serial, 3}).name(), "COM3");
  // Parsing a port's own name must give the same port back, so name() and portNamed() have to
  // change together.
  for (const Port port : {kLpt1, kLpt2, kCom1}) EXPECT_EQ(portNamed(port.name()), port);
}

TEST(PortSettings, DevicePathsCommandsAndNothing) {
  struct Case {
    const char* name;
    Port port;
    std::map<std::string, std::string> variables;
    PortSetting::Kind kind;
    std::string devicePath;
    std::vector<std::string> command;
  };
  // Blanks around the value are dropped before its first character is examined, so " | lpr" is
  // still a command. After the bar, runs of blanks and tabs separate words and leave no empty
  // ones: "|lp  -d\toffice " becomes lp, -d and office. A bar with no word behind it counts as no
  // setting.
  const Case cases[] = {
      {"unset LPT2", kLpt2, {}, PortSetting::Kind::None, "", {}},
      {"device", kLpt2, {{"TALLYKEEPER_LPT2", "/dev/usb/lp0"}}, PortSetting::Kind::Device, "/dev/usb/lp0", {}},
      {"device with blanks around", kLpt2, {{"TALLYKEEPER_LPT2", "  /dev/lp0 "}}, PortSetting::Kind::Device, "/dev/lp0", {}},
      {"command split on blanks", kLpt2, {{"TALLYKEEPER_LPT2", "|lp  -d\toffice "}}, PortSetting::Kind::Command, "", {"lp", "-d", "office"}},
      {"command after blanks", kLpt2, {{"TALLYKEEPER_LPT2", " | lpr"}}, PortSetting::Kind::Command, "", {"lpr"}},
      {"bar alone", kLpt2, {{"TALLYKEEPER_LPT2", "|  "}}, PortSetting::Kind::None, "", {}},
      {"empty", kLpt2, {{"TALLYKEEPER_LPT2", ""}}, PortSetting::Kind::None, "", {}},
      {"serial device", kCom1, {{"TALLYKEEPER_COM1", "/dev/ttyS0"}}, PortSetting::Kind::Device, "/dev/ttyS0", {}},
      {"no command on a serial port", kCom1, {{"TALLYKEEPER_COM1", "|lp"}}, PortSetting::Kind::None, "", {}},
      {"another port's setting", kLpt2, {{"TALLYKEEPER_LPT3", "/dev/lp0"}}, PortSetting::Kind::None, "", {}},
  };
  for (const Case& c : cases) {
    // All three fields are compared in every case, so the path must stay empty for a command and
    // the word list must stay empty for a device.
    const PortSetting setting = portSettingOf(c.port, environmentOf(c.variables));
    EXPECT_EQ(setting.kind, c.kind) << c.name;
    EXPECT_EQ(setting.devicePath, c.devicePath) << c.name;
    EXPECT_EQ(setting.command, c.command) << c.name;
  }
}

TEST(PortSettings, FirstPrinterDefaultsToLpOnlyWhenLpIsOnThePath) {
  // The two folders differ only in holding an executable lp, so a different answer for LPT1 can
  // come only from the PATH.
  DeviceScratchFolder withLp;
  withLp.script("lp", "cat >/dev/null");
  DeviceScratchFolder withoutLp;

  const PortSetting byDefault = portSettingOf(kLpt1, environmentOf({{"PATH", withLp.path()}}));
  EXPECT_EQ(byDefault.kind, PortSetting::Kind::Command);
  EXPECT_EQ(byDefault.command, std::vector<std::string>{"lp"});

  EXPECT_EQ(portSettingOf(kLpt1, environmentOf({{"PATH", withoutLp.path()}})).kind, PortSetting::Kind::None);
  // Only LPT1 has a default, and a blank setting switches it off.
  EXPECT_EQ(portSettingOf(kLpt2, environmentOf({{"PATH", withLp.path()}})).kind, PortSetting::Kind::None);
  EXPECT_EQ(portSettingOf(kLpt1, environmentOf({{"PATH", withLp.path()}, {"TALLYKEEPER_LPT1", " "}})).kind,
            PortSetting::Kind::None);
}

TEST(ProgramSearch, FindsExecutablesAlongThePathInOrder) {
  DeviceScratchFolder first;
  DeviceScratchFolder second;
  const std::string inSecond = second.script("print-job", "exit 0");
  const std::string notExecutable = first.file("print-job");
  test::writeFile(notExecutable, "#!/bin/sh\n");  // mode 0644: skipped
  // The double colon leaves an empty entry in the middle. The search has to pass the file without
  // execute permission in the first folder and then this empty entry before it reaches the script
  // in the second.
  const std::string path = first.path() + "::" + second.path();

  EXPECT_EQ(findProgram("print-job", path), inSecond);
  EXPECT_EQ(findProgram("missing-job", path), std::nullopt);
  EXPECT_EQ(findProgram(inSecond, std::string()), inSecond);  // a path is taken as it stands
  // A path to a file that cannot be executed is refused outright. The search does not fall back to
  // the program of the same name in the second folder.
  EXPECT_EQ(findProgram(notExecutable, path), std::nullopt);
  // Folders normally carry execute permission too, so a permission check alone would accept this
  // one.
  EXPECT_EQ(findProgram(second.path(), std::string("/")), std::nullopt);  // a folder is no program
  EXPECT_EQ(findProgram("", path), std::nullopt);
}

TEST(ProgramSearch, EmptyPathEntriesNeverMeanTheCurrentFolder) {
  DeviceScratchFolder folder;
  folder.script("print-job", "exit 0");
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back before the result is
  // checked and before the scratch folder is removed. The script lies right here, and ":" consists
  // of empty entries only, so a search that read them as the current folder would find it.
  std::filesystem::current_path(folder.path());
  const std::optional<std::string> found = findProgram("print-job", std::string(":"));
  std::filesystem::current_path(before);
  EXPECT_EQ(found, std::nullopt);
}

TEST(PrinterStatus, ReadyOnlyWithoutErrorWithPaperAndSelected) {
  struct Case {
    const char* name;
    int statusByte;
    bool ready;
  };
  // Three bits decide: 0x08 set for no error, 0x10 set for selected, 0x20 clear for paper present.
  // Masked with 0x38, a ready byte gives 0x18: 0xD8 and 0x58 both do, while 0xF8 gives 0x38 and
  // 0xC8 gives 0x08.
  const Case cases[] = {
      {"idle printer", 0xD8, true},           // not busy, no ack, selected, no error
      {"busy printer", 0x58, true},           // busy counts as ready: it takes the job later
      {"error line active", 0xD0, false},
      {"paper out", 0xF8, false},
      {"off line", 0xC8, false},
      {"nothing attached", 0x00, false},
      {"paper out with error", 0x30, false},
  };
  for (const Case& c : cases) EXPECT_EQ(printerStatusIsReady(c.statusByte), c.ready) << c.name;
}

}  // namespace
}  // namespace tk
