// The page workers: one job at a time, its indices handed out by a shared
// counter, the caller working alongside the threads.
#include "platform/storage/page_workers.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tk {
namespace {

// Spreads an index range over a few detached threads and the caller. run publishes a job under
// mutex_, wakes the threads and draws indices itself; each thread draws from the same atomic
// counter, then reports back through busy_. runMutex_ stays held until the last one has reported,
// so the job fields never change under a running job.
constexpr size_t kMostWorkers = 3;

class Workers {
 public:
  static Workers& shared() {
    static Workers* instance = new Workers();  // never destroyed: the threads outlive main
    return *instance;
  }

  void run(size_t count, const std::function<void(size_t)>& work) {
    if (::getpid() != owner_ || threads_ == 0 || count < 2) {
      for (size_t i = 0; i < count; ++i) work(i);
      return;
    }
    std::unique_lock<std::mutex> running(runMutex_, std::try_to_lock);
    if (!running.owns_lock()) {  // another thread of the program uses them now
      for (size_t i = 0; i < count; ++i) work(i);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_ = &work;
      count_ = count;
      next_.store(0);
      // Every thread must report, even one that wakes too late to get an index: it still reads
      // work_, which points at the caller's function.
      busy_ = threads_;
      ++job_;
    }
    wake_.notify_all();
    take(work, count);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
  }

 private:
  Workers() : owner_(::getpid()) {
    const unsigned processors = std::thread::hardware_concurrency();
    // 8 processors give 3 threads, 2 give 1; with 1, or 0 for unknown, run stays on the caller.
    threads_ = processors > 1 ? std::min<size_t>(kMostWorkers, processors - 1) : 0;
    for (size_t i = 0; i < threads_; ++i) std::thread([this] { serve(); }).detach();
  }

  void take(const std::function<void(size_t)>& work, size_t count) {
    // The counter runs past count, since each participant stops on its first index out of range.
    for (size_t i; (i = next_.fetch_add(1)) < count;) work(i);
  }

  void serve() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      // Comparing job numbers withstands spurious wakeups, and a thread that starts after the
      // notification still finds its job.
      wake_.wait(lock, [&] { return job_ != seen; });
      seen = job_;
      const std::function<void(size_t)>* work = work_;
      const size_t count = count_;
      lock.unlock();
      take(*work, count);
      lock.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  const pid_t owner_;
  size_t threads_ = 0;
  std::mutex runMutex_;  // one job at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  uint64_t job_ = 0;
  const std::function<void(size_t)>* work_ = nullptr;
  size_t count_ = 0;
  size_t busy_ = 0;
  std::atomic<size_t> next_{0};
};

}  // namespace

void forEachOnWorkers(size_t count, const std::function<void(size_t)>& work) { Workers::shared().run(count, work); }

}  // namespace tk
