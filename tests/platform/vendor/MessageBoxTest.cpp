// The native message box: headless boxes answered by the answer setting or pressed later by the
// automation, the answer always on the main thread; and the recording double in its place.
#include "platform/vendor/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingMessageBox.h"

namespace {

using platform::MessageBox;
using platform::Vendor;

// What one box's callback saw.
struct Answer {
  std::optional<std::string> button;
  bool onMainThread = false;

  MessageBox::Clicked Callback() {
    return [this](const std::string& clicked) {
      button = clicked;
      onMainThread = platform::MainThread::IsCurrent();
    };
  }
};

const std::vector<std::string> kUpdateButtons{"ok", "not_now"};

TEST(MessageBox, TheAnswerSettingPressesItsButtonAndTheAnswerComesOnTheMainThreadNextFrame) {
  struct Case {
    const char* setting;
    const char* pressed;
  };
  for (const Case& c : {Case{"0", "ok"}, Case{"1", "not_now"}}) {
    testing_support::TestEngine engine;
    platform::ConsoleCapture console;
    platform::Settings::Override("MessageBoxAnswer", c.setting);
    Answer answer;
    Vendor<MessageBox>::Get()->Show("", "mandatory_update", kUpdateButtons, answer.Callback());
    EXPECT_FALSE(answer.button) << "answered inside Show";
    engine.RunFrames(1);
    EXPECT_EQ(answer.button, c.pressed);
    EXPECT_TRUE(answer.onMainThread);
    EXPECT_TRUE(MessageBox::OpenBoxes().empty());
    EXPECT_TRUE(
        console.Contains(std::string("pressed \"") + c.pressed + "\" (MessageBoxAnswer " + c.setting));
  }
}

TEST(MessageBox, ABoxStaysOpenUntilAPressFromAnotherThreadAndAnswersOnTheMainThread) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  Answer answer;
  Vendor<MessageBox>::Get()->Show("Update", "new_update\nnow", kUpdateButtons, answer.Callback());
  engine.Step(1.0);
  EXPECT_FALSE(answer.button);
  EXPECT_TRUE(
      console.Contains("[MessageBox] #1 \"Update\" \"new_update\\nnow\" [\"ok\" | \"not_now\"] open"));

  auto open = MessageBox::OpenBoxes();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].title, "Update");
  EXPECT_EQ(open[0].message, "new_update\nnow");
  EXPECT_EQ(open[0].buttons, kUpdateButtons);

  bool pressed = false;
  std::thread script([&] { pressed = MessageBox::Press(open[0].id, 1); });
  script.join();
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(answer.button) << "answered on the pressing thread";
  engine.RunFrames(1);
  EXPECT_EQ(answer.button, "not_now");
  EXPECT_TRUE(answer.onMainThread);
  EXPECT_TRUE(MessageBox::OpenBoxes().empty());
  EXPECT_FALSE(MessageBox::Press(open[0].id, 0)) << "a box answers once";
}

TEST(MessageBox, AnAnswerSettingThatIsNoButtonIndexLeavesTheBoxOpen) {
  for (const char* setting : {"2", "-1", "yes", " 1"}) {
    testing_support::TestEngine engine;
    platform::ConsoleCapture console;
    platform::Settings::Override("MessageBoxAnswer", setting);
    Answer answer;
    Vendor<MessageBox>::Get()->Show("", "new_update", kUpdateButtons, answer.Callback());
    engine.RunFrames(2);
    EXPECT_FALSE(answer.button) << setting;
    EXPECT_EQ(MessageBox::OpenBoxes().size(), 1u) << setting;
    EXPECT_TRUE(console.Contains("is no button index (0 to 1)")) << setting;
  }
}

TEST(MessageBox, PressesOfNoOpenBoxOrNoSuchButtonAreRefusedAndTheBoxStaysOpen) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  Answer answer;
  Vendor<MessageBox>::Get()->Show("", "new_update", {"ok"}, answer.Callback());
  const int id = MessageBox::OpenBoxes().at(0).id;
  EXPECT_FALSE(MessageBox::Press(id + 1, 0));
  EXPECT_FALSE(MessageBox::Press(id, 1));
  EXPECT_FALSE(MessageBox::Press(id, -1));
  engine.RunFrames(1);
  EXPECT_FALSE(answer.button);
  EXPECT_EQ(MessageBox::OpenBoxes().size(), 1u);
  EXPECT_TRUE(console.Contains("no such box is open"));
  EXPECT_TRUE(console.Contains("the box has buttons 0 to 0"));
}

TEST(MessageBox, ABoxWithoutButtonsIsRefusedAndNeverAnswers) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  platform::Settings::Override("MessageBoxAnswer", "0");
  Answer answer;
  Vendor<MessageBox>::Get()->Show("", "new_update", {}, answer.Callback());
  engine.RunFrames(2);
  EXPECT_FALSE(answer.button);
  EXPECT_TRUE(MessageBox::OpenBoxes().empty());
  EXPECT_TRUE(console.Contains("refused: a box needs at least one button"));
}

TEST(MessageBox, TheRecordingDoubleTakesTheBoxAndTheTestPressesIt) {
  testing_support::TestEngine engine;
  auto recording = std::make_shared<testing_support::RecordingMessageBox>();
  platform::ScopedVendor<MessageBox> scoped(recording);
  Answer answer;
  Vendor<MessageBox>::Get()->Show("", "mandatory_update", kUpdateButtons, answer.Callback());
  EXPECT_EQ(recording->Calls("Show").at(0).args,
            (std::vector<std::string>{"", "mandatory_update", "ok", "not_now"}));
  recording->PressLast(0);
  EXPECT_EQ(answer.button, "ok");
  EXPECT_TRUE(MessageBox::OpenBoxes().empty());
}

}  // namespace
