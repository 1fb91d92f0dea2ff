// The game-socket trace: one console line a frame, stamped with the local wall clock.
#include "services/LogManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::ConsoleLine;
using platform::LogLevel;
using testing_support::TestEngine;

std::vector<std::string> Texts(const ConsoleCapture& console) {
  std::vector<std::string> texts;
  for (const ConsoleLine& line : console.Lines()) {
    EXPECT_EQ(line.level, LogLevel::Log);
    texts.push_back(line.text);
  }
  return texts;
}

TEST(LogManager, EachFrameIsOneConsoleLineStampedWithLocalTime) {
  TestEngine engine;  // local clock: 2026-01-01 15:00:00
  ConsoleCapture console;

  LogManager::LogSocketRequest("-10,900,48213,1200,1");
  engine.AdvanceClock(3600 * 9 + 65.7);
  LogManager::LogSocketResponse("9071,41,2,QS,0");

  EXPECT_EQ(Texts(console), (std::vector<std::string>{
                                "01/01/2026 15:00:00 LogSocketCommand: [SEND] -10,900,48213,1200,1",
                                "01/02/2026 00:01:05 LogSocketCommand: [RECEIVE] 9071,41,2,QS,0",
                            }));
  EXPECT_EQ(UserPrefs::DataToEmail.Text(), "");
}

TEST(LogManager, TheFrameIsWrittenAsGiven) {
  TestEngine engine;
  for (const std::string frame : {"", "a,,b,", "bad\nframe {0}"}) {
    EXPECT_EQ(LogManager::SocketCommandLine(frame, false),
              "01/01/2026 15:00:00 LogSocketCommand: [RECEIVE] " + frame);
    EXPECT_EQ(LogManager::SocketCommandLine(frame, true),
              "01/01/2026 15:00:00 LogSocketCommand: [SEND] " + frame);
  }
}

TEST(LogManager, TheReceiveThreadMayWriteLines) {
  TestEngine engine;
  ConsoleCapture console;
  std::thread receiver([] {
    for (int i = 0; i < 50; ++i) LogManager::LogSocketResponse("-10,-911");
  });
  for (int i = 0; i < 50; ++i) LogManager::LogSocketRequest("-10,-911");
  receiver.join();
  EXPECT_EQ(console.Count("01/01/2026 15:00:00 LogSocketCommand: [RECEIVE] -10,-911"), 50);
  EXPECT_EQ(console.Count("01/01/2026 15:00:00 LogSocketCommand: [SEND] -10,-911"), 50);
}

}  // namespace

struct ServiceLineCase {
  const char* name;
  void (*write)();
  const char* line;
};

class LogManagerServiceLines : public ::testing::TestWithParam<ServiceLineCase> {};

TEST_P(LogManagerServiceLines, GoToTheInAppLogJoinedWithoutSeparators) {
  for (const bool console : {false, true}) {
    TestEngine engine;
    auto& manager = platform::SceneObject::Create("LogManager").AddComponent<LogManager>();
    manager.showInConsole = console;
    ConsoleCapture captured;

    GetParam().write();

    EXPECT_NE(UserPrefs::DataToEmail.Text().find(GetParam().line), std::string::npos)
        << UserPrefs::DataToEmail.Text();
    bool printed = false;
    for (const ConsoleLine& line : captured.Lines())
      printed |= line.text.find(GetParam().line) != std::string::npos;
    EXPECT_EQ(printed, console);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Channels, LogManagerServiceLines,
    ::testing::Values(
        ServiceLineCase{"Request", [] { LogManager::LogRequest("https://chat.test/x?a=1", "GET"); },
                        "[ServerApi]: GEThttps://chat.test/x?a=1"},
        ServiceLineCase{"Websocket", [] { LogManager::LogWebsocketStatus("connecting to wss://ws.test/"); },
                        "[ServerApi]: Websocketconnecting to wss://ws.test/"},
        ServiceLineCase{"Chat", [] { LogManager::LogChatSocketStatus("Chat service message received: {}"); },
                        "[ServerApi]: ChatChat service message received: {}"},
        ServiceLineCase{"Friends",
                        [] { LogManager::LogFriendsSocketStatus("Friends service message received: {}"); },
                        "[ServerApi]: FriendsFriends service message received: {}"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LogManager, ServiceLinesReachTheInAppLogWithoutAManager) {
  TestEngine engine;
  LogManager::LogWebsocketStatus("closed");
  EXPECT_NE(UserPrefs::DataToEmail.Text().find("[ServerApi]: Websocketclosed"), std::string::npos);
}
