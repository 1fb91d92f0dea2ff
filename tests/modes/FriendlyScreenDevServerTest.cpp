// The friendly room against the development back end: the frames of a room's opening, as that
// server sends them, reach the host's room in an order it can act on.
#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "modes/FriendlyScreen.h"
#include "net/socket/ClientManager.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "tests/support/DevServerFixture.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;

// The id has to agree in four places: the identification frame, the client's preferences, the
// server's member record and the seat's name checked at the end. Change it here only, since the
// other places read this constant.
constexpr int kHost = 42;

// The engine, the console capture and the server are members, so they are built in that order
// before the constructor's body runs. The body can therefore already ask the server for its
// password and its port.
class FriendlyScreenDevServerTest : public ::testing::Test {
 protected:
  FriendlyScreenDevServerTest() {
    platform::Resources::SetRoot(testing_support::TestEngine::GameResources());
    // The client takes its table password from the server's own options, so the room it creates
    // carries a password the server knows.
    platform::Settings::Override("TablePassword", back.server().options().tablePassword);
    testing_support::CreateDialogueRoot();
    SceneObject::Create("GameManager").AddComponent<GameManager>();
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    client = &testing_support::AddSocketClient(back.server().gamePort());
    testing_support::Fake<testing_support::FakeModes>();
    engine.RunFrames(1);
    UserPrefs::SetMemberId(kHost);
    UserPrefs::MemberInfo.Id = kHost;
    UserPrefs::MemberInfo.ScreenName = "Host";
    UserPrefs::MemberInfo.Crystals = 5;
    // The server keeps its own record of the member, apart from UserPrefs, so the name is set on
    // both sides.
    back.server().members().Update(kHost, [](devserver::Member& m) { m.screenName = "Host"; });
    UserPrefs::LangType = UserPrefs::LangTypeEnum::EN;
    UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::FRIENDS;
  }

  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::DevServerFixture back;
  ClientManager* client = nullptr;
};

// The host's own arrival comes to a room that already knows its host: the voice offer opens and
// the room's length goes out to the table.
TEST_F(FriendlyScreenDevServerTest, TheHostsOwnArrivalOffersVoiceAndAnnouncesTheLength) {
  ASSERT_TRUE(back.started());
  client->ConnectSocket();
  // Two waits with the identification between them: isConnected is true once the socket is open,
  // which is enough to send on, while IsConnected() is awaited only after the visitor has named
  // itself.
  ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
  client->Send(ReconnectionManager::VisitorIdentification(kHost, "Host", platform::Clock::LocalNow(), "1.0"),
               true);
  ASSERT_TRUE(engine.RunUntil([&] { return client->IsConnected(); }, 5));

  SceneObject& front = SceneObject::Create("FrontUIRoot");
  ASSERT_NE(platform::Resources::Instantiate("MenusPrefab/FriendlyScreen", &front), nullptr);
  const std::string title = platform::Localization::Get("ENABLE VOICE CHAT");
  // The offer is recognised by its localised title. Boxes without a title label are passed over,
  // so another dialog on the screen does no harm.
  auto offered = [&title] {
    for (GenericDialogueBox* box : platform::Scene::FindObjectsOfType<GenericDialogueBox>())
      if (platform::Label* label = box->Title.get(); label && label->Text() == title) return true;
    return false;
  };
  ASSERT_TRUE(engine.RunUntil([&] { return FriendlyScreen::INSTANCE && offered(); }, 5))
      << "no voice offer for the host's own arrival";
  // The fixture sets no game id, so a number other than 0 has come in with the room's opening.
  const int game = UserPrefs::LiveGame().GameId;
  EXPECT_NE(game, 0);
  // Read from the server's log rather than from the client's sends: it shows that the length, 31,
  // arrived and was understood as the host's choice.
  EXPECT_TRUE(engine.RunUntil([&] { return back.server().log().Contains("the host picks a game to 31"); }, 5))
      << "the host's length reached the room";
  FriendlyScreen& room = *FriendlyScreen::INSTANCE;
  EXPECT_TRUE(room.isHost());
  SceneObject& seat = room.playerButtons[0]->object();
  // A taken seat's object is renamed to its member's id, so the host's seat must be active and
  // called "42".
  EXPECT_TRUE(engine.RunUntil([&] { return seat.activeSelf() && seat.name() == std::to_string(kHost); }, 5))
      << "the host's seat shows it";
}

}  // namespace
