// The client against the development back end, as the run command starts them: a stored login
// reaches the home screen, its identification is welcomed, its heartbeats come back and the
// server refuses none of its requests on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/KolvisaProcess.h"
#include "tests/support/DevServerFixture.h"

namespace {

using DevServerRoad = KolvisaDirectoryTest;

TEST_F(DevServerRoad, AStoredLoginIsWelcomedAndItsHeartbeatsAnswered) {
  testing_support::DevServerFixture back;
  ASSERT_TRUE(back.started());
  ASSERT_EQ(Prefs({"set", "LogInApproved", "int", "1"}).exitCode, 0);
  ASSERT_EQ(Prefs({"set", "MemberId", "int", "42"}).exitCode, 0);
  back.ExportForClient();
  // The first heartbeat goes out five seconds after start.
  auto run = RunKolvisa({"--script", Script("wait 7\nquit\n"), "--data-dir", Data()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto& log = back.server().log();
  EXPECT_TRUE(log.Contains(" sent 102,42,")) << run.output;
  EXPECT_TRUE(log.Contains("(member 42) sent -10,911,42,-10,-911,"));
  // The welcome and the heartbeat's echo as the client received them.
  EXPECT_NE(run.output.find("[RECEIVE] -10,900,42,"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[RECEIVE] -10,-911,"), std::string::npos) << run.output;
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find("refused"), std::string::npos) << line;
    EXPECT_EQ(line.find("unanswered"), std::string::npos) << line;
  }
}

}  // namespace
