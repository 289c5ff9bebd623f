// The page workers: every index of a job done once, by the workers and the
// caller together; jobs from two threads at once, and in a child made by
// fork (where the workers do not exist), done all the same.
#include "platform/storage/page_workers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tk {
namespace {

// Runs a job of `count` indices; true when each was done exactly once.
bool eachDoneOnce(size_t count) {
  std::vector<std::atomic<int>> done(count);
  forEachOnWorkers(count, [&](size_t i) { done[i].fetch_add(1); });
  for (const auto& times : done) {
    if (times.load() != 1) return false;
  }
  return true;
}

TEST(PageWorkers, DoEveryIndexOnce) {
  for (size_t count : {0u, 1u, 2u, 7u, 64u, 1000u}) EXPECT_TRUE(eachDoneOnce(count)) << count;
  for (int job = 0; job < 200; ++job) ASSERT_TRUE(eachDoneOnce(33)) << "job " << job;
}

TEST(PageWorkers, TwoCallersAtOnceAreBothServed) {
  std::atomic<int> failures{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 2; ++t) {
    callers.emplace_back([&] {
      for (int job = 0; job < 100; ++job) failures += eachDoneOnce(50) ? 0 : 1;
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(PageWorkers, AChildMadeByForkDoesTheWorkAlone) {
  ASSERT_TRUE(eachDoneOnce(16));  // the workers started in this process
  const pid_t child = ::fork();
  if (child == 0) ::_exit(eachDoneOnce(500) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tk
