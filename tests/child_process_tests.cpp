// The tests' child processes: a child that hangs is killed at its deadline.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

namespace relief::test {
namespace {

TEST(ChildProcess, AChildStillRunningAtItsDeadlineIsKilledAndSaysSo) {
  ChildSetup setup;
  setup.deadline = std::chrono::milliseconds(50);
  const ChildResult hung = run_child({"/bin/sleep", "60"}, ".", setup);
  EXPECT_EQ(hung.exit_code, -1);
  EXPECT_NE(hung.err.find("/bin/sleep killed: still running at its deadline"), std::string::npos) << hung.err;

  const ChildResult quick = run_child({"/bin/sh", "-c", "exit 3"}, ".");
  EXPECT_EQ(quick.exit_code, 3);
  EXPECT_EQ(quick.err, "");
}

}  // namespace
}  // namespace relief::test
