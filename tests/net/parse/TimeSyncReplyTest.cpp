// The clock answer of the time-sync request reaching the drift, and the replies that cannot.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "net/parse/ParseManager.h"
#include "net/rest/NetworkUtils.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "tests/support/TestEngine.h"

namespace {

using Kind = ParseManager::ParserType;

class TimeSyncReplyTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::Clock::SetUtcNow(std::chrono::system_clock::time_point(std::chrono::milliseconds(1200)));
    NetworkUtils::_drift.reset();
  }
  void TearDown() override { NetworkUtils::_drift.reset(); }

  testing_support::TestEngine engine;
};

TEST_F(TimeSyncReplyTest, ClockSampleSetsTheDrift) {
  ParseManager::ParseResponse(R"({"t1":1000,"t2":5000})", Kind::TIME_SYNC);
  EXPECT_EQ(NetworkUtils::_drift, 3900);
  // Numbers written as text read as numbers, as the reply reader takes them elsewhere.
  ParseManager::ParseResponse(R"({"t1":"1200","t2":"2100"})", Kind::TIME_SYNC);
  EXPECT_EQ(NetworkUtils::_drift, 900);
}

TEST_F(TimeSyncReplyTest, UnreadableReplyFailsTheRequestAndKeepsTheDrift) {
  NetworkUtils::_drift = 250;
  for (const char* reply :
       {"Failed", "null", "[1000,5000]", R"({"t1":1000})", R"({"t2":5000})", R"({"t1":"soon","t2":5000})",
        R"({"t1":1000,"t2":true})", R"({"t1":1000,"t2":123456789012345678901234})"}) {
    SCOPED_TRACE(reply);
    EXPECT_THROW(ParseManager::ParseResponse(reply, Kind::TIME_SYNC), std::exception);
    EXPECT_EQ(NetworkUtils::_drift, 250);
  }
}

TEST_F(TimeSyncReplyTest, TheEndOfAFailedRequestKeepsTheDriftQuietly) {
  NetworkUtils::_drift = 250;
  platform::ConsoleCapture console;
  // What a time-sync request that failed four times hands the parser.
  EXPECT_NO_THROW(ParseManager::ParseResponse("", Kind::TIME_SYNC));
  EXPECT_EQ(NetworkUtils::_drift, 250);
  EXPECT_TRUE(console.Lines().empty());
}

}  // namespace
