// Output devices for tests: every sink opened is one job, recorded with
// its target, every byte it took in order, and how it ended, so that a test
// can assert what reached which port or file (form feeds in a port's own
// stream, nothing sent to a port not chosen, a failed print reported).
//
//   ScriptedOutputDevices devices;          // every port ready
//   session.devices = &devices;
//   devices.setReady(Port{Port::Kind::Printer, 2}, false);
//   devices.failFinishing("LPT1");          // as a print command exiting 1
//   devices.afterEachWrite([&](const std::string& target, int writes) { ... });
//   ... run the procedure ...
//   EXPECT_EQ(devices.bytesSentTo("LPT1"), "...\x0C\x0D");
//   EXPECT_TRUE(devices.jobsOf("LPT2").empty());
//
// Targets: a port by its name ("LPT1" ... "COM4"), a file by its path
// exactly as createFile was given it.
//
// Files: createFile goes to the real file system as well (through the
// system's report files), so path errors (2, 3, 5, 45) are the real ones
// and the viewer can read what was written; keepFilesInMemory() records
// the bytes only and refuses nothing but what refuseOpening() names.
//
// Ports: openPort always succeeds unless refuseOpening() names the port;
// readiness is what setReady() says (ready at first), whatever the
// environment. Nothing touches a real device.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/output_devices.h"
#include "platform/values/file_code.h"

namespace tk {

class ScriptedOutputDevices final : public OutputDevices {
 public:
  struct Job {
    std::string target;
    std::string bytes;      // what the job took, in order
    bool finished = false;  // finish() was called (a sink only destroyed is not finished)
    bool failed = false;    // a write or finish() answered an Error
  };

  ScriptedOutputDevices();
  ~ScriptedOutputDevices() override;

  // --- What the test arranges ---------------------------------------------
  // printerReady(port) answers `ready` from now on.
  void setReady(const Port& port, bool ready);
  // openPort / createFile of `target` is refused with `code`.
  void refuseOpening(const std::string& target, FileCode code);
  // In every later job of `target`, the write that would take the job past
  // `acceptedBytes` fails with `code` and takes nothing; so does every
  // write after it, and finish() answers the same failure.
  void failWritesAfter(const std::string& target, size_t acceptedBytes, FileCode code = FileCode::AccessDenied);
  // finish() of every later job of `target` fails with `code`, as a print
  // command that exits other than 0.
  void failFinishing(const std::string& target, FileCode code = FileCode::AccessDenied);
  // `watch` is called after every write a job takes, with the job's target
  // and the number of writes that job has taken (to act while it prints).
  void afterEachWrite(std::function<void(const std::string& target, int writes)> watch);
  // Files are recorded only, never written to disk.
  void keepFilesInMemory();
  // Files on disk never reach `files` (as the program's devices guard the
  // ledger); nothing is protected unless this is called.
  void protect(ProtectedFiles files);

  // --- What the test reads ------------------------------------------------
  // Every job in the order opened (files included).
  const std::vector<Job>& jobs() const;
  // The jobs of one target, in the order opened.
  std::vector<Job> jobsOf(const std::string& target) const;
  // Everything every job of `target` took, one job after the other.
  std::string bytesSentTo(const std::string& target) const;
  // The ports whose readiness was asked, in order.
  const std::vector<Port>& readinessAsked() const;

  // --- OutputDevices --------------------------------------------------------
  bool printerReady(const Port& port) override;
  Result<std::unique_ptr<OutputSink>> openPort(const Port& port) override;
  Result<std::unique_ptr<OutputSink>> createFile(const std::string& path) override;

  // The recorded jobs and the arranged failures, shared with the sinks.
  struct State;

 private:
  Result<std::unique_ptr<OutputSink>> openJob(const std::string& target, std::unique_ptr<OutputSink> onDisk);

  std::shared_ptr<State> state_;
  std::unique_ptr<OutputDevices> system_;  // for files written to disk
  std::map<std::string, bool> ready_;
  std::vector<Port> readinessAsked_;
  std::map<std::string, FileCode> refusals_;
  bool filesInMemory_ = false;
};

}  // namespace tk
