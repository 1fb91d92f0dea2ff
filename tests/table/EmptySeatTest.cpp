// The seat buttons and the empty-seat dialog on fixtures of their named parts, sending through the
// connected game socket to the loopback game server, and the add-friend dialog they open on its
// real layout "MenusPrefab/FriendRequest".
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "social/FriendRequest.h"
#include "table/DialogueBox.h"
#include "table/GamePlaySeats.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// The expected frames spell this id out as 3456, so both must change together.
constexpr int kTable = 3456;

// Each test clicks a button on a small hand-built table and then looks at two things: the frames
// that reached the loopback server, and which colliders still take touches. The colliders stand
// for two groups, an ordinary table control that a dialog switches off and a card of the hand that
// it leaves alone. Tests that expect frames call Connect first; the others run without a socket.
class EmptySeatTest : public ::testing::Test {
 protected:
  EmptySeatTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    root = &SceneObject::Create("GamePlay");
    root->AddComponent<platform::UIRoot>();
    root->AddComponent<platform::Panel>();
    table = &SceneObject::Create("GamePanel", root);
    tableButton = &SceneObject::Create("SettingsBtn", table).AddComponent<platform::BoxCollider2D>();
    // The name matters: the add-friend test expects a collider called "Card(Clone)" to stay
    // enabled while "SettingsBtn" beside it is switched off.
    handCard = &SceneObject::Create("Card(Clone)", table).AddComponent<platform::BoxCollider2D>();
    UserPrefs::CurrentGame.emplace().GameId = kTable;
    // The panels' game id differs on purpose: the seat frames go to the live table.
    UserPrefs::GameSettings.GameId = 999;
  }

  // Kept out of the constructor so that a test can run with no socket at all. A failed assertion
  // here returns from this method and does not stop the calling test.
  void Connect() {
    client = testing_support::ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
  }

  std::vector<std::string> FramesStartingWith(const std::string& prefix) {
    // The condition is never true, so this runs the full 0.3 seconds and gives late frames time to
    // arrive. That wait is what gives an empty result its meaning. The server's list is not
    // cleared between calls, so each call returns the matching frames since the start of the test,
    // in order.
    engine.RunUntil([] { return false; }, 0.3);
    std::vector<std::string> out;
    for (const std::string& frame : server.Frames())
      if (frame.starts_with(prefix)) out.push_back(frame);
    return out;
  }

  static platform::Button& AddButton(const std::string& name, SceneObject& under) {
    SceneObject& o = SceneObject::Create(name, &under);
    // The collider is what the tests for an inert table read; the button alone would have nothing
    // to switch off.
    o.AddComponent<platform::BoxCollider2D>();
    return o.AddComponent<platform::Button>();
  }

  // The dialog as a layout would carry it, under the table.
  DialogueBox* OpenDialog(const std::string& seat) {
    SceneObject& box = SceneObject::Create("DialogueBox", table);
    auto* dialog = &box.AddComponent<DialogueBox>();
    // The buttons and the seat are assigned before the first frame runs, so the dialog has them
    // from its first update. The returned pointer is good until a click closes the dialog.
    dialog->CloseButton = &AddButton("CloseButton", box);
    dialog->AddKivraButton = &AddButton("AddKivraButton", box);
    dialog->AddFriendButton = &AddButton("AddFriendButton", box);
    dialog->AddKivraOnSeat = seat;
    // Whoever opens it makes the table beneath inert.
    tableButton->SetEnabled(false);
    engine.RunFrames(1);
    return dialog;
  }

  TestEngine engine;
  testing_support::LoopbackGameServer server;
  ClientManager* client = nullptr;
  SceneObject* root = nullptr;
  SceneObject* table = nullptr;
  platform::BoxCollider2D* tableButton = nullptr;
  platform::BoxCollider2D* handCard = nullptr;
};

TEST_F(EmptySeatTest, EachSeatButtonAsksForItsSeatOnTheLiveTable) {
  Connect();
  SceneObject& holder = SceneObject::Create("Seats", table);
  auto& seats = holder.AddComponent<GamePlaySeats>();
  seats.Seats = &holder;
  std::array<platform::Button*, 4> buttons{};
  for (int i = 0; i < 4; ++i)
    buttons[static_cast<std::size_t>(i)] = &AddButton("Seat" + std::to_string(i), holder);
  // All four buttons are in place before the engine runs a frame, so the component never runs with
  // a part of them missing.
  seats.Seat0 = buttons[0];
  seats.Seat1 = buttons[1];
  seats.Seat2 = buttons[2];
  seats.Seat3 = buttons[3];
  engine.RunFrames(1);

  buttons[2]->onClick.Raise();
  EXPECT_EQ(FramesStartingWith(std::to_string(kTable) + ",68,"), std::vector<std::string>{"3456,68,2"});
  buttons[0]->onClick.Raise();
  buttons[3]->onClick.Raise();
  // The list is cumulative: the frame of the first click is still there, and the two new ones
  // follow in click order, not seat order.
  EXPECT_EQ(FramesStartingWith(std::to_string(kTable) + ",68,"),
            (std::vector<std::string>{"3456,68,2", "3456,68,0", "3456,68,3"}));
  EXPECT_TRUE(FramesStartingWith("999,").empty());
}

TEST_F(EmptySeatTest, CloseGivesTheTableItsTouchesBackAndSendsNothing) {
  Connect();
  DialogueBox* dialog = OpenDialog("1");
  dialog->CloseButton->onClick.Raise();
  // A frame runs between the click and the checks, so that the dialog's removal has taken effect
  // before it is looked up by name.
  engine.RunFrames(1);
  EXPECT_TRUE(tableButton->enabled());
  EXPECT_EQ(platform::Scene::Find("DialogueBox"), nullptr);
  // The prefix has no trailing comma, so it would also catch a 63 frame sent without a seat field.
  EXPECT_TRUE(FramesStartingWith(std::to_string(kTable) + ",63").empty());
}

TEST_F(EmptySeatTest, TheComputerPlayerGoesToTheDialogsSeatAsItsTextStands) {
  Connect();
  struct Row {
    std::string seat, frame;
  };
  // An empty seat is the server's to judge; a text with separators cannot add fields.
  const std::vector<Row> rows{{"3", "3456,63,3"}, {"", "3456,63,"}, {"1,68,0", "3456,63,1 68 0"}};
  // Frames pile up over the rows, so row n must leave exactly n of them and the newest is at the
  // back. The third row shows the commas turned into spaces: "1,68,0" travels as the single field
  // "1 68 0".
  std::size_t sent = 0;
  for (const Row& row : rows) {
    DialogueBox* dialog = OpenDialog(row.seat);
    dialog->AddKivraButton->onClick.Raise();
    engine.RunFrames(1);
    EXPECT_TRUE(tableButton->enabled()) << "'" << row.seat << "'";
    EXPECT_EQ(platform::Scene::Find("DialogueBox"), nullptr);
    const std::vector<std::string> frames = FramesStartingWith(std::to_string(kTable) + ",63,");
    ASSERT_EQ(frames.size(), ++sent) << "'" << row.seat << "'";
    EXPECT_EQ(frames.back(), row.frame);
  }
  // Adding a computer player must not also ask for a seat for the player himself.
  EXPECT_TRUE(FramesStartingWith(std::to_string(kTable) + ",68").empty());
}

// Connect is not called, so there is nothing to send through; closing the dialog and giving back
// the touches must not depend on the send.
TEST_F(EmptySeatTest, WithoutASocketTheDialogClosesAllTheSame) {
  DialogueBox* dialog = OpenDialog("2");
  dialog->AddKivraButton->onClick.Raise();
  engine.RunFrames(1);
  EXPECT_TRUE(tableButton->enabled());
  EXPECT_EQ(platform::Scene::Find("DialogueBox"), nullptr);
}

TEST_F(EmptySeatTest, AddFriendLeavesTheTableInertUntilTheAddFriendDialogCloses) {
  DialogueBox* dialog = OpenDialog("2");
  // OpenDialog has just switched this collider off. Turning it on again means the disabled state
  // checked below can come only from the add-friend path.
  tableButton->SetEnabled(true);  // the root's touches are the dialog's to switch off
  dialog->AddFriendButton->onClick.Raise();
  engine.RunFrames(1);
  EXPECT_EQ(platform::Scene::Find("DialogueBox"), nullptr);
  SceneObject* friendDialog = table->Find("FriendRequest(Clone)");
  ASSERT_NE(friendDialog, nullptr) << "the add-friend dialog opens under the dialog's parent";
  EXPECT_FALSE(tableButton->enabled());
  EXPECT_TRUE(handCard->enabled()) << "the hand's cards keep their colliders";
  SceneObject* close = friendDialog->Find("Frame/CloseBtn");
  ASSERT_NE(close, nullptr);
  // The new dialog hangs under the same table whose colliders are switched off, so its own buttons
  // must be spared, or it could not be closed.
  EXPECT_TRUE(close->GetComponent<platform::BoxCollider2D>()->enabled());
  EXPECT_TRUE(friendDialog->Find("Frame/SendBtn")->GetComponent<platform::BoxCollider2D>()->enabled());

  engine.Step(1);
  EXPECT_FALSE(tableButton->enabled()) << "still inert while the add-friend dialog is open";
  close->GetComponent<platform::Button>()->onClick.Raise();
  engine.RunFrames(1);
  EXPECT_TRUE(tableButton->enabled());
  EXPECT_EQ(table->Find("FriendRequest(Clone)"), nullptr);
}

TEST_F(EmptySeatTest, AGuestsNameCannotBeBefriended) {
  struct Row {
    std::string name;
    bool allowed;
  };
  // The rows draw the rule: "guest" in either case, anywhere in the name and followed by a digit,
  // is refused. "Guest" passes because no digit follows, and "gu3st12" because the word itself is
  // broken.
  const std::vector<Row> rows{{"Guest123", false}, {"guest7", false}, {"myguest42x", false},
                              {"Guest", true},     {"Ana", true},     {"gu3st12", true}};
  for (const Row& row : rows) {
    // Cleared for each row, so the size counts this row's notification alone: one for a refusal,
    // none for an allowed name.
    UserPrefs::TopHoverNotification.clear();
    EXPECT_EQ(FriendRequest::CheckGuestName(row.name), row.allowed) << row.name;
    EXPECT_EQ(UserPrefs::TopHoverNotification.size(), row.allowed ? 0U : 1U) << row.name;
    if (!row.allowed) {
      EXPECT_EQ(UserPrefs::TopHoverNotification.front(),
                platform::Localization::Get("INITIATE_FRIEND_GUEST_REQUEST"));
    }
  }
  // Looked for once after the loop, so it proves that the line was logged during the rows, not
  // that each refusal logged it.
  EXPECT_NE(UserPrefs::DataToEmail.Text().find(
                "Analytics log (Design Event): GUI:Userprofile:MemberClickToAddGuestAsFriend"),
            std::string::npos);
}

}  // namespace
