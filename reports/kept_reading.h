// The first reading of a report that keeps what its next pass prints (a
// summary's group lines, a detail listing's selected records), so that the
// pass prints them without reading the file again. Up to `mostKept` lines
// are kept, in blocks (platform/system/bulk_store.h), so that the keeping
// never holds two copies while it grows; one line more, or one that meets
// exhausted memory, lets go of them all, and the pass reads the file again
// instead and prints the same lines. Either way the progress counter
// counts a reading's records for the pass, so it ends at the same count.
//
//   KeptReading<Line> reading(mostKept);
//   reading.read(run, [&](const ExpenseRecord& record) { ... reading.keep(line); });
//   reading.printOrReadAgain(run, print, [&] { return readPass(run, ...print...); });
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/result.h"
#include "platform/system/bulk_store.h"
#include "reports/report_run.h"

namespace tk {

template <class Line>
class KeptReading {
 public:
  explicit KeptReading(size_t mostKept) : mostKept_(mostKept) {}

  // The first reading: readPass(run, visit), counting its records; `visit`
  // gives keep() the lines of the next pass in their order.
  template <class Visit>
  Status read(ReportRun& run, Visit&& visit) {
    return readPass(run, [&](const ExpenseRecord& record) {
      ++recordsRead_;
      visit(record);
    });
  }

  // Keeps `line`, as long as every line before it was kept.
  void keep(const Line& line) {
    if (!keepsAll_) return;
    if (lines_.size() >= mostKept_ || !lines_.push_back(line)) {
      keepsAll_ = false;
      lines_.clear();
    }
  }

  // Every line given to keep() so far is kept; once false, it stays false.
  bool keepsAll() const { return keepsAll_; }

  // A pass made without a reading of its own: the first reading's records
  // counted once more, and the end of a pass.
  void countAsReading(ReportRun& run) const {
    run.progress.count(recordsRead_);
    run.progress.passEnded();
  }

  // The pass after the first reading: print(line) for every line kept, in
  // order, counted as a reading, when all were kept; else readAgain(),
  // which reads the file once more, prints the same lines, and answers
  // its reading's outcome.
  template <class Print, class ReadAgain>
  Status printOrReadAgain(ReportRun& run, Print&& print, ReadAgain&& readAgain) const {
    if (!keepsAll_) return readAgain();
    lines_.forEach(print);
    countAsReading(run);
    return Status::success();
  }

 private:
  size_t mostKept_;
  int64_t recordsRead_ = 0;
  bool keepsAll_ = true;
  BulkStore<Line> lines_;
};

}  // namespace tk
