// Scripted output devices: jobs recorded in memory, failures on request.
#include "platform/scripted/scripted_output_devices.h"

#include <optional>
#include <utility>

#include "platform/system/system_output_devices.h"

namespace tk {

// Stands in for printers and files by recording each opened target as a job, with failures set
// beforehand by target name. Opening checks the refusals, appends a job and returns a sink that
// writes into that job and, for a file not kept in memory, to a real disk sink as well. Write and
// finish failures must be set before the target is opened, because a sink copies its rules when it
// is built; the write watch is looked up at each write.
struct WriteFailure {
  size_t acceptedBytes;
  FileCode code;
};

// Shared between the devices and their sinks, so that a sink outliving
// the devices still has somewhere to record.
struct ScriptedOutputDevices::State {
  std::vector<Job> jobs;
  std::map<std::string, WriteFailure> writeFailures;
  std::map<std::string, FileCode> finishFailures;
  std::function<void(const std::string&, int)> afterWrite;
};

namespace {

class ScriptedSink final : public OutputSink {
 public:
  ScriptedSink(std::shared_ptr<ScriptedOutputDevices::State> state, size_t jobIndex,
               std::unique_ptr<OutputSink> onDisk)
      : state_(std::move(state)), jobIndex_(jobIndex), onDisk_(std::move(onDisk)) {
    const std::string& target = job().target;
    if (auto rule = state_->writeFailures.find(target); rule != state_->writeFailures.end()) writeFailure_ = rule->second;
    if (auto rule = state_->finishFailures.find(target); rule != state_->finishFailures.end()) finishFailure_ = rule->second;
  }
  // A sink dropped without finish() still closes its disk sink, but its job keeps finished false,
  // which tells the two endings apart.
  ~ScriptedSink() override { close(); }

  Status write(std::string_view bytes) override {
    if (closed_) return fileError(FileCode::FileNotOpen);
    // The first failure sticks: later writes return it again and record nothing.
    if (!failure_.ok()) return failure_;
    // The limit applies to the job's total, and a write that would pass it is refused whole. With
    // 10 accepted bytes and 8 recorded, a write of 3 fails and leaves 8, while a write of 2
    // succeeds.
    if (writeFailure_ && job().bytes.size() + bytes.size() > writeFailure_->acceptedBytes) {
      return fail(fileError(writeFailure_->code));
    }
    // The disk goes first, so a write it refuses is not added to the job's bytes.
    if (onDisk_) {
      if (Status written = onDisk_->write(bytes); !written) return fail(written.error());
    }
    job().bytes.append(bytes);
    ++writes_;
    if (state_->afterWrite) {
      // A new job can reallocate the vector, which would leave a reference to this job's target
      // dangling during the call.
      const std::string target = job().target;  // the watch may open jobs of its own
      state_->afterWrite(target, writes_);
    }
    return Status::success();
  }

  // Marks the job finished even when the result is a failure. An earlier write error or a disk
  // error from close() takes precedence over the scripted finish failure, and a repeated call
  // returns the same status.
  Status finish() override {
    if (closed_) return failure_;
    job().finished = true;
    close();
    if (failure_.ok() && finishFailure_) (void)fail(fileError(*finishFailure_));
    return failure_;
  }

 private:
  ScriptedOutputDevices::Job& job() { return state_->jobs[jobIndex_]; }

  Status fail(Error error) {
    failure_ = error;
    job().failed = true;
    return failure_;
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    if (onDisk_) {
      if (Status finished = onDisk_->finish(); !finished && failure_.ok()) (void)fail(finished.error());
    }
  }

  std::shared_ptr<ScriptedOutputDevices::State> state_;
  // An index stays valid when the job vector grows; a pointer or reference to the job would not.
  size_t jobIndex_;
  std::unique_ptr<OutputSink> onDisk_;
  std::optional<WriteFailure> writeFailure_;
  std::optional<FileCode> finishFailure_;
  Status failure_;
  bool closed_ = false;
  int writes_ = 0;
};

}  // namespace

ScriptedOutputDevices::ScriptedOutputDevices()
    : state_(std::make_shared<State>()), system_(makeSystemOutputDevices(OutputDeviceOptions{})) {}

ScriptedOutputDevices::~ScriptedOutputDevices() = default;

void ScriptedOutputDevices::setReady(const Port& port, bool ready) { ready_[port.name()] = ready; }

void ScriptedOutputDevices::refuseOpening(const std::string& target, FileCode code) { refusals_[target] = code; }

void ScriptedOutputDevices::failWritesAfter(const std::string& target, size_t acceptedBytes, FileCode code) {
  state_->writeFailures[target] = WriteFailure{acceptedBytes, code};
}

void ScriptedOutputDevices::failFinishing(const std::string& target, FileCode code) {
  state_->finishFailures[target] = code;
}

void ScriptedOutputDevices::afterEachWrite(std::function<void(const std::string& target, int writes)> watch) {
  state_->afterWrite = std::move(watch);
}

void ScriptedOutputDevices::keepFilesInMemory() { filesInMemory_ = true; }

void ScriptedOutputDevices::protect(ProtectedFiles files) { system_ = makeSystemOutputDevices(std::move(files)); }

const std::vector<ScriptedOutputDevices::Job>& ScriptedOutputDevices::jobs() const { return state_->jobs; }

std::vector<ScriptedOutputDevices::Job> ScriptedOutputDevices::jobsOf(const std::string& target) const {
  std::vector<Job> found;
  for (const Job& job : state_->jobs) {
    if (job.target == target) found.push_back(job);
  }
  return found;
}

// Joins the bytes in the order the jobs were opened, including those of failed or unfinished jobs.
std::string ScriptedOutputDevices::bytesSentTo(const std::string& target) const {
  std::string bytes;
  for (const Job& job : state_->jobs) {
    if (job.target == target) bytes += job.bytes;
  }
  return bytes;
}

const std::vector<Port>& ScriptedOutputDevices::readinessAsked() const { return readinessAsked_; }

// Every question is recorded, whatever the answer; a port without a setting counts as ready.
bool ScriptedOutputDevices::printerReady(const Port& port) {
  readinessAsked_.push_back(port);
  const auto setting = ready_.find(port.name());
  return setting == ready_.end() || setting->second;
}

Result<std::unique_ptr<OutputSink>> ScriptedOutputDevices::openPort(const Port& port) {
  return openJob(port.name(), nullptr);
}

Result<std::unique_ptr<OutputSink>> ScriptedOutputDevices::createFile(const std::string& path) {
  // A refused path skips the disk, so no file is created before openJob returns the refusal.
  if (refusals_.count(path) != 0 || filesInMemory_) return openJob(path, nullptr);
  Result<std::unique_ptr<OutputSink>> onDisk = system_->createFile(path);
  if (!onDisk) return onDisk.error();
  return openJob(path, std::move(onDisk).value());
}

Result<std::unique_ptr<OutputSink>> ScriptedOutputDevices::openJob(const std::string& target,
                                                                  std::unique_ptr<OutputSink> onDisk) {
  if (const auto refusal = refusals_.find(target); refusal != refusals_.end()) return fileError(refusal->second);
  // The job must be in the vector before the sink is built, because the sink's constructor reads
  // its target through the index. A refused opening leaves no job.
  state_->jobs.push_back(Job{target, "", false, false});
  return std::unique_ptr<OutputSink>(std::make_unique<ScriptedSink>(state_, state_->jobs.size() - 1, std::move(onDisk)));
}

}  // namespace tk
