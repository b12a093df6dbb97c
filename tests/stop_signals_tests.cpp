// Stop signals while the tool writes: an error instead of a kill, taken by the outermost scope.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/posix/signals.h"
#include "tools/cli/tool_support.h"

namespace relief::tool {
namespace {

TEST(StopSignals, ASignalDuringWritingBecomesAnErrorInsteadOfAKill) {
  StopSignals stop;
  EXPECT_NO_THROW(throw_if_stopped(stop));
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_THROW(throw_if_stopped(stop), ToolError);
  EXPECT_THROW(throw_if_stopped(stop), ToolError) << "a stop stays asked for";
}

TEST(StopSignals, OnlyTheOutermostTakesWhatIsLeftPending) {
  StopSignals outer;
  {
    StopSignals inner;
    ASSERT_EQ(raise(SIGINT), 0);
  }
  EXPECT_TRUE(outer.requested()) << "the inner scope left the signal for the outer one";
}

}  // namespace
}  // namespace relief::tool
