// The table's fixed objects placed by the screen's shape on a small table of their own: the first
// layout's places at 4:3 and 16:9, the player points through the interface camera, the seat
// re-layout for the own seat and its edges, and the render queues of a masked object.
#include "table_room/GamePlaySetting.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "net/socket/COMMConstants.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Screen.h"
#include "table/KolvisaUILayer.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using platform::Vector3;
using testing_support::TestEngine;

// The message is an enum value, while SeatReport hands it to OnUIMessageChange as an int, hence
// the cast.
constexpr int kPlayerState = static_cast<int>(COMMConstants::UIMessages::PLAYER_STATE);

// The tolerance may be 0: EXPECT_NEAR accepts a difference equal to its bound, so 0 demands equal
// coordinates. The tests use that where a place should be a plain copy of a stored one, and a
// small tolerance where the expected number was rounded.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Open builds one table and lays it out, SeatReport then changes the own seat, and the accessors
// and Places read the result. A test that needs several tables calls Close between two calls of
// Open, since the pointers hold one table at a time.
class GamePlaySettingTest : public ::testing::Test {
 protected:
  // The screen size is static and outlives the fixture, so it goes back to the default here.
  // Without this the next test in the same process would start with the last size given to Open.
  ~GamePlaySettingTest() override {
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  }

  // The table's objects in their scene places, laid out on the first frame for a screen of that size.
  void Open(int width, int height, bool relayout = true) {
    // The size is set before the table is built, because the layout on the first frame depends on
    // the width and height.
    platform::Screen::SetSize(width, height);
    camera = &SceneObject::Create("UICamera");
    auto& view = camera->AddComponent<platform::Camera>();
    view.uiSpace = true;
    SceneObject& table = SceneObject::Create("Table");
    root = &table;
    // The table stays inactive while its children are created and the setting's fields are
    // assigned. It is activated only once all is in place, so the component doesn't start with
    // half of its references unset.
    table.SetActive(false);
    setting = &table.AddComponent<GamePlaySetting>();
    setting->relayoutSeats = relayout;
    setting->uiCamera = &view;
    background = &SceneObject::Create("Background", &table);
    setting->Background = background;
    players = &SceneObject::Create("Players", &table);
    setting->PlayerProfileContainer = players;
    bids = &SceneObject::Create("BetPanelLbl", &table);
    setting->BetPanelLbl = bids;
    cardPoints = &SceneObject::Create("CardPointHolder", &table);
    setting->CardPointHolder = cardPoints;
    playerPoints = &SceneObject::Create("PlayerPointHolder", &table);
    setting->PlayerPointHolder = playerPoints;
    scoreBox = &SceneObject::Create("ScoreBox", &table);
    setting->ScoreBox = scoreBox;
    buttons = &SceneObject::Create("GPButtons", &table);
    setting->GPButtons = buttons;
    SceneObject::Create("ChatBtn", buttons);
    SceneObject::Create("ShishaBtn", buttons);
    for (int n = 0; n < 4; ++n) {
      const std::string digit = std::to_string(n);
      SceneObject& group = SceneObject::Create("Player" + digit, players);
      // The values differ by seat so that a mix-up shows: the group scales run 0.5, 0.6, 0.7, 0.8
      // in x, the Level places 0, 10, 20, 30 and the bid scales 1, 2, 3, 4. With equal values a
      // wrong index would pass unnoticed.
      group.transform().SetLocalScale({0.5F + 0.1F * static_cast<float>(n), 0.5F, 1});
      for (const char* part : {"ProfilePic", "PlayerLbl", "PlayerName"}) SceneObject::Create(part, &group);
      SceneObject::Create("Level", &group)
          .transform()
          .SetLocalPosition({10.0F * static_cast<float>(n), 40, 0});
      SceneObject::Create("Seat" + digit, players);
      SceneObject::Create(digit, bids).transform().SetLocalScale({1.0F + static_cast<float>(n), 1, 1});
      SceneObject& point = SceneObject::Create("0" + digit + "CardPoint", cardPoints);
      // The height of 0.5 is there to be kept: the layout is expected to move a card point in x
      // and z only.
      point.transform().SetLocalPosition({0, 0.5F, 0});
      // The turns are 0, 90, 180 and 270 degrees, so each seat's stored rotation can be told from
      // the others.
      point.transform().SetLocalEulerAngles({0, 90.0F * static_cast<float>(n), 0});
      SceneObject::Create("0" + digit + "PlayerPoint", playerPoints);
    }
    table.SetActive(true);
    // One frame is enough for the first layout, and the tests read the places right after it.
    engine.RunFrames(1);
  }

  // The camera is destroyed apart from the table because it isn't a child of it; everything else
  // made by Open hangs below root. The frame lets the destruction take effect before another Open.
  // Until then the fixture's pointers must not be used.
  void Close() {
    platform::Scene::Destroy(root);
    platform::Scene::Destroy(camera);
    engine.RunFrames(1);
  }

  // These accessors dereference the result of FindChild without a check, so they are valid only
  // between Open and Close and for n from 0 to 3.
  SceneObject& Group(int n) const { return *players->FindChild("Player" + std::to_string(n)); }
  SceneObject& Marker(int n) const { return *players->FindChild("Seat" + std::to_string(n)); }
  SceneObject& Bid(int n) const { return *bids->FindChild(std::to_string(n)); }
  SceneObject& CardPoint(int n) const {
    return *cardPoints->FindChild("0" + std::to_string(n) + "CardPoint");
  }
  SceneObject& PlayerPoint(int n) const {
    return *playerPoints->FindChild("0" + std::to_string(n) + "PlayerPoint");
  }

  // Stands in for a server report about the own seat. The fields are written before the message is
  // raised, since a listener that reads CurrentGame during Raise must already find the new seat.
  void SeatReport(bool seated, int ownSeat) {
    // CurrentGame may be empty when no game was set up, and then a fresh record is put in place
    // first.
    CurrentGameBO& game = UserPrefs::CurrentGame ? *UserPrefs::CurrentGame : UserPrefs::CurrentGame.emplace();
    game.PlayerSit = seated;
    game.PlayerSeat = ownSeat;
    KolvisaUILayer::OnUIMessageChange.Raise(kPlayerState);
  }

  // Must match the number of objects in the inner list of Places. Seat n's group is at index 5 *
  // n, so seat 2's group is at 10, and index 1 is seat 0's marker.
  static constexpr std::size_t kPlacesPerSeat = 5;
  // Each per-seat object's place, for comparing two moments: group, marker, bid label, card point
  // and player point of each seat in turn.
  std::vector<Vector3> Places() const {
    // World positions are taken, so a move of a parent such as Players would show up as well as a
    // move of the object itself.
    std::vector<Vector3> out;
    for (int n = 0; n < 4; ++n)
      for (const SceneObject* o : {&Group(n), &Marker(n), &Bid(n), &CardPoint(n), &PlayerPoint(n)})
        out.push_back(o->transform().position());
    return out;
  }

  // Declared before the pointers because they refer to objects in the scene this engine runs. The
  // pointers are set by Open and own nothing.
  TestEngine engine;
  SceneObject* root = nullptr;
  SceneObject* camera = nullptr;
  GamePlaySetting* setting = nullptr;
  SceneObject* background = nullptr;
  SceneObject* players = nullptr;
  SceneObject* bids = nullptr;
  SceneObject* cardPoints = nullptr;
  SceneObject* playerPoints = nullptr;
  SceneObject* scoreBox = nullptr;
  SceneObject* buttons = nullptr;
};

TEST_F(GamePlaySettingTest, TheFirstLayoutFollowsTheScreensShapeWithoutClamping) {
  struct Case {
    int width;
    int height;
    Vector3 player0;
    float background;
    Vector3 chat;
    float scoreBoxY;
    Vector3 cardPoint0;
  };
  // The rows have the ratios 1.333, 1.778 and 2.222, equal steps apart, so a straight line gives
  // equal steps in the results. The background goes 1.175, 1.4698, 1.7647, about 0.295 each time.
  // The third row is wider than 16:9 and would repeat the second if the ratio were clamped there.
  const Case cases[] = {
      {1440, 1080, {-240, -175, 0}, 1.175F, {-465.0F, -330, 0}, 310.0F, {-1.14F, 0.5F, -0.638F}},
      {1920, 1080, {-295.35F, -205.19F, 0}, 1.4698F, {-615.94F, -330, 0}, 294.91F, {-1.414F, 0.5F, -0.7819F}},
      {2400,
       1080,
       {-350.69F, -235.38F, 0},
       1.7647F,
       {-766.89F, -330, 0},
       279.81F,
       {-1.6881F, 0.5F, -0.9258F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Open(c.width, c.height);
    const float r = static_cast<float>(c.width) / static_cast<float>(c.height);
    ExpectNear(Group(0).transform().localPosition(), c.player0, 0.01F, "Player0");
    EXPECT_NEAR(background->transform().localScale().x, c.background, 1e-3);
    // The depth follows the width by a fixed factor: at 4:3 it is 1.175 * 0.85106 = 1.0.
    EXPECT_NEAR(background->transform().localScale().z, c.background * 0.85106385F, 1e-3);
    ExpectNear(buttons->FindChild("ChatBtn")->transform().localPosition(), c.chat, 0.01F, "ChatBtn");
    EXPECT_NEAR(buttons->FindChild("ShishaBtn")->transform().localScale().y, 0.4528302F * r + 0.3962264F,
                1e-4);
    EXPECT_NEAR(scoreBox->transform().localPosition().y, c.scoreBoxY, 0.01);
    EXPECT_NEAR(scoreBox->transform().localScale().x, 0.226415F * r + 0.598113F, 1e-4);
    ExpectNear(CardPoint(0).transform().localPosition(), c.cardPoint0, 1e-3F, "00CardPoint keeps its height");
    EXPECT_NEAR(CardPoint(0).transform().localScale().x, 0.452831F * r + 0.146226F, 1e-4);
    // What the re-layout will turn between: the places as laid out, the scene's scales and rotations.
    for (int n = 0; n < 4; ++n) {
      const auto i = static_cast<std::size_t>(n);
      // The seat re-layout picks from these stored arrays by index. They must hold the places
      // after the screen layout, not the scene's original ones, or the first seat report would
      // undo the fitting to the screen.
      ExpectNear(setting->PlayerPos[i], Group(n).transform().localPosition(), 0, "stored group place");
      ExpectNear(setting->PlayerScale[i], {0.5F + 0.1F * static_cast<float>(n), 0.5F, 1}, 0, "stored scale");
      ExpectNear(setting->PlayerLevel[i], {10.0F * static_cast<float>(n), 40, 0}, 0, "stored level");
      ExpectNear(setting->Bet[i], Bid(n).transform().localPosition(), 0, "stored bid place");
      ExpectNear(setting->BetScale[i], {1.0F + static_cast<float>(n), 1, 1}, 0, "stored bid scale");
      ExpectNear(setting->SeatPos[i], Marker(n).transform().localPosition(), 0, "stored marker");
      ExpectNear(setting->CardPointPos[i], CardPoint(n).transform().localPosition(), 0, "stored card point");
    }
    // The next row builds a new table with the same object names, so this one has to go first.
    Close();
  }
}

TEST_F(GamePlaySettingTest, ThePlayerPointsLieWhereTheInterfaceCameraShowsTheSeatGroups) {
  Open(1920, 1080);
  for (int n = 0; n < 4; ++n) {
    const Vector3 group = Group(n).transform().position();
    // Turns a world place into a 0 to 1 screen fraction, then into a table plane 13.333 wide and
    // 10 deep centred on the origin. A group at (-295.35, -205.19) gives fractions 0.346 and
    // 0.310, and so a point at x -2.05 and z -1.90.
    const float vx = 0.5F + group.x / 1920.0F;
    const float vy = 0.5F + group.y / 1080.0F;
    ExpectNear(PlayerPoint(n).transform().position(), {vx * 13.333F - 6.6665F, 0, vy * 10 - 5}, 1e-3F,
               "player point " + std::to_string(n));
  }
  // Player0 at the bottom left of the table plane, Player2 at the top right.
  EXPECT_LT(PlayerPoint(0).transform().position().x, 0);
  EXPECT_LT(PlayerPoint(0).transform().position().z, 0);
  EXPECT_GT(PlayerPoint(2).transform().position().x, 0);
  EXPECT_GT(PlayerPoint(2).transform().position().z, 0);
}

TEST_F(GamePlaySettingTest, TheOwnSeatTwoTurnsEachSeatsObjectsToThePlaceOfItsLocalSeat) {
  Open(1920, 1080);
  const std::vector<Vector3> before = Places();
  const std::array<Vector3, 4> pointsBefore{
      PlayerPoint(0).transform().position(), PlayerPoint(1).transform().position(),
      PlayerPoint(2).transform().position(), PlayerPoint(3).transform().position()};
  SeatReport(true, 2);
  for (int n = 0; n < 4; ++n) {
    // The local seat is the absolute seat minus the own seat, modulo 4. For own seat 2, adding 2
    // is the same as subtracting it: seats 0, 1, 2, 3 go to 2, 3, 0, 1. Another own seat would
    // need a different offset here.
    const auto k = static_cast<std::size_t>((n + 2) % 4);
    const std::string who = "absolute seat " + std::to_string(n);
    ExpectNear(Group(n).transform().localPosition(), setting->PlayerPos[k], 0, who);
    ExpectNear(Group(n).transform().localScale(), setting->PlayerScale[k], 0, who);
    ExpectNear(Group(n).FindChild("Level")->transform().localPosition(), setting->PlayerLevel[k], 0, who);
    ExpectNear(Marker(n).transform().localPosition(), setting->SeatPos[k], 0, who);
    ExpectNear(Bid(n).transform().localPosition(), setting->Bet[k], 0, who);
    ExpectNear(Bid(n).transform().localScale(), setting->BetScale[k], 0, who);
    ExpectNear(CardPoint(n).transform().localPosition(), setting->CardPointPos[k], 0, who);
    ExpectNear(CardPoint(n).transform().localEulerAngles(), setting->CardPointRot[k].EulerAngles(), 0, who);
    // Local seats 0 and 3 are mirrored in x, which for own seat 2 are the absolute seats 2 and 1.
    // The Level label is mirrored along with the picture and the names.
    const float facing = k == 0 || k == 3 ? -1.0F : 1.0F;
    for (const char* part : {"ProfilePic", "PlayerLbl", "PlayerName", "Level"})
      ExpectNear(Group(n).FindChild(part)->transform().localScale(), {facing, 1, 1}, 0, who + " " + part);
    // Compared by n and not by k: the player points are already indexed by local seat, so turning
    // them too would point at the wrong avatar.
    ExpectNear(PlayerPoint(n).transform().position(), pointsBefore[static_cast<std::size_t>(n)], 0,
               "the player points stay by local seat");
  }
  // Checks the turn against places recorded before the report, independent of the setting's own
  // arrays. It compares a local place with a world one, which agree as long as Players and Table
  // have no offset or scale.
  ExpectNear(Group(2).transform().localPosition(), before[0], 0,
             "Player2 at the bottom place of local seat 0");
  ExpectNear(Group(0).transform().localPosition(), before[kPlacesPerSeat * 2], 0,
             "Player0 at the top place of local seat 2");

  // A repeated report must start from the stored places, not from where the objects stand now.
  // Turning the current places by two seats again would add up to four and bring back the first
  // layout.
  const std::vector<Vector3> once = Places();
  SeatReport(true, 2);
  const std::vector<Vector3> twice = Places();
  for (std::size_t i = 0; i < once.size(); ++i)
    ExpectNear(twice[i], once[i], 0, "repeated report " + std::to_string(i));
}

TEST_F(GamePlaySettingTest, AnOwnSeatOutsideTheTableUsesSeatZerosPlacesAndLeavesTheMarkers) {
  Open(1920, 1080);
  const std::vector<Vector3> first = Places();
  // Seat 1 is reported first so that the markers leave their first places. Otherwise markers that
  // stay put couldn't be told from markers reset to seat 0.
  SeatReport(true, 1);
  const std::array<Vector3, 4> markers{
      Marker(0).transform().localPosition(), Marker(1).transform().localPosition(),
      Marker(2).transform().localPosition(), Marker(3).transform().localPosition()};
  // The two values just outside the range 0 to 3, one on each side.
  for (const int seat : {4, -1}) {
    SCOPED_TRACE(seat);
    SeatReport(true, seat);
    for (int n = 0; n < 4; ++n) {
      const auto i = static_cast<std::size_t>(n);
      ExpectNear(Group(n).transform().localPosition(), setting->PlayerPos[i], 0, "group");
      ExpectNear(Bid(n).transform().localPosition(), setting->Bet[i], 0, "bid label");
      ExpectNear(CardPoint(n).transform().localPosition(), setting->CardPointPos[i], 0, "card point");
      ExpectNear(Marker(n).transform().localPosition(), markers[i], 0, "the marker stays");
    }
  }
  // Index 1 of Places is seat 0's marker in the first layout. Under own seat 1 that marker belongs
  // to local seat 3, so its x must differ.
  EXPECT_NE(Marker(0).transform().localPosition().x, first[1].x) << "the markers kept seat 1's turn";
}

TEST_F(GamePlaySettingTest, ASpectatorOrATableWithoutTheReLayoutKeepsTheFirstLayout) {
  for (const bool relayout : {true, false}) {
    SCOPED_TRACE(relayout ? "spectator" : "re-layout off");
    Open(1920, 1080, relayout);
    const std::vector<Vector3> first = Places();
    // Exactly one condition blocks the re-layout in each pass: the first has it switched on but
    // nobody seated, the second has a seated player but the switch off.
    SeatReport(!relayout, 2);
    const std::vector<Vector3> after = Places();
    for (std::size_t i = 0; i < first.size(); ++i) ExpectNear(after[i], first[i], 0, std::to_string(i));
    // Player0 is still at the place of local seat 0, one of the two that a re-layout mirrors.
    EXPECT_EQ(Group(0).FindChild("ProfilePic")->transform().localScale().x, 1) << "nothing mirrored";
    Close();
  }
}

TEST(MaskedObjectTest, TheQueuesGoToTheMaterialsInRendererOrderAsFarAsTheListReaches) {
  struct Case {
    std::vector<int> queues;
    std::array<int, 3> expected;
  };
  // The order is the object's own materials a and b, then the child's c. A short list leaves the
  // rest at the default queue 2000, the fourth entry of a long list has no material to go to, and
  // an empty list changes nothing.
  const Case cases[] = {
      {{3000}, {3000, 2000, 2000}},
      {{3100, 3200, 3300, 3400}, {3100, 3200, 3300}},
      {{}, {2000, 2000, 2000}},
  };
  for (const Case& c : cases) {
    TestEngine engine;
    SceneObject& object = SceneObject::Create("Masked");
    // Kept inactive until m_queues is filled, so the component applies the list of this case and
    // not its default.
    object.SetActive(false);
    auto& first = object.AddComponent<platform::MeshRenderer>();
    first.SetSharedMaterials(
        {std::make_shared<platform::Material>("a"), std::make_shared<platform::Material>("b")});
    SceneObject& child = SceneObject::Create("Child", &object);
    auto& second = child.AddComponent<platform::MeshRenderer>();
    const auto shared = std::make_shared<platform::Material>("c");
    second.SetSharedMaterial(shared);
    object.AddComponent<MaskedObject>().m_queues = c.queues;
    object.SetActive(true);
    EXPECT_EQ(first.materials()[0]->renderQueue(), c.expected[0]);
    EXPECT_EQ(first.materials()[1]->renderQueue(), c.expected[1]);
    EXPECT_EQ(second.materials()[0]->renderQueue(), c.expected[2]);
    EXPECT_EQ(shared->renderQueue(), 2000) << "the renderer's own copy changes, not the shared material";
  }
  // Without a list set in the scene, the default has one entry and thus reaches only the first
  // material.
  EXPECT_EQ(MaskedObject().m_queues, std::vector<int>{3000});
  EXPECT_TRUE(PlayerButtonClicked().obsolete);
}

}  // namespace
