// The process protection: afterwards the process writes no core file and is
// not dumpable. Tried in a child, so that the test program stays as it was.
#include "app/process_protection.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "platform/storage/storage_test_support.h"

namespace tk {
namespace {

TEST(ProcessProtection, NoCoreFileAndNotDumpable) {
  testing::ChildProcess child([](testing::Pipe& toParent, testing::Pipe&) {
    const bool dumpableBefore = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1;
    const Status status = protectProcess();
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    const char report[] = {dumpableBefore ? 'd' : '-', status.ok() ? 'o' : '-',
                           prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 'u' : '-',
                           core.rlim_cur == 0 && core.rlim_max == 0 ? 'c' : '-'};
    toParent.write(report, sizeof report);
    return 0;
  });
  char report[4] = {};
  ASSERT_TRUE(child.fromChild().read(report, sizeof report));
  // dumpable before; protected; undumpable after; no core file, not even raised again
  EXPECT_EQ(std::string(report, sizeof report), "douc");
}

}  // namespace
}  // namespace tk
