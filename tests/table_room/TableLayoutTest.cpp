// The table layout as the client builds it: every reference of its components lands on the object
// meant, the score panel's widgets inside its own template included; the seat turn is off, since
// the avatars and the hand stand by local seat; and at 16:9 and 4:3 the four seated avatars, their
// bid labels and sheeshas lie on the screen, each avatar beside its own label and each name on its
// plate, with the chat's buttons and the table's rail whole on the screen, and the trump pick's
// 3D suit cards clear of the table's boxes, avatars and buttons; a punch shows its glove over the
// avatar it hits; in Arabic the table's buttons read in Arabic. With
// KOLVISA_TABLE_PICTURES set to a folder the test writes the pictures of both there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "net/socket/COMMConstants.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/render/ScreenCapture.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/Widget.h"
#include "table/CardsController.h"
#include "table/GamePlay.h"
#include "table/GamePlayBetting.h"
#include "table/KolvisaUILayer.h"
#include "table_room/GamePlaySetting.h"
#include "table_room/PlayerProfileUI.h"
#include "tests/support/TableScreenTest.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using platform::SceneObject;

class TableLayoutTest : public testing_support::TableScreenTest {
 protected:
  ~TableLayoutTest() override {
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  }

  GamePlaySetting& Setting() const { return *screen->Find("GamePanel")->GetComponent<GamePlaySetting>(); }
  PlayerProfileUI& Avatars() const { return *screen->Find("Players")->GetComponent<PlayerProfileUI>(); }

  // The signed-in member and three others seated, announced and on record, so nothing is fetched.
  void SeatFour() {
    UserPrefs::MemberInfo.ScreenName = "Noor";
    UserPrefs::MemberInfo.Level = 14;
    CurrentGameBO& game = *UserPrefs::CurrentGame;
    MinMemberDataBO own;
    own.memberID = kOwnId;
    own.displayName = "Noor";
    own.level = 14;
    game.MinimumMemebersDetail = {own};
    const char* names[] = {"Omar", "Lina", "guest1000017"};
    for (int seat = 1; seat < 4; ++seat) {
      MinMemberDataBO other;
      other.memberID = 7000 + seat;
      other.displayName = names[seat - 1];
      other.level = 3 * seat;
      other.isVIP = seat == 2;
      game.MinimumMemebersDetail.push_back(other);
      game.CurrentMembersDetail.GetMemberForSeat(seat)->Id = other.memberID;
    }
    Avatars().PlayersStateAction(false);
    engine.RunFrames(2);
  }

  // The table on a screen 1080 high and `width` wide, four seated and the player's hand dealt.
  void DealtTableAt(int width) {
    platform::Screen::SetSize(width, 1080);
    OpenTable();
    GameManager::Instance()->SetCurrentGameState(GameManager::GameState::GAMEPLAYSCCREEN);
    SeatFour();
    Push("77,7,0,2S,3H,4C,5D,6S,7H,8C,9D,10S,JH,QC,KD,AS;");
    engine.Step(2);
  }

  // Four seated avatars, a dealt hand, a trick on the table, four bids and four sheeshas on a
  // screen 1080 high and `width` wide.
  void CheckSeatsAt(int width, const std::string& name) {
    DealtTableAt(width);
    Push("77,22,0,S;77,41,0,2S;77,41,1,3S;77,41,2,KS;77,41,3,QS;");
    engine.Step(2);
    for (int seat = 0; seat < 4; ++seat) {
      play->GamePlayBetting->UpdatePlayerBet(seat, 7 + seat);
      SceneObject& sheesha = *screen->Find("Sheeshas/Sheesha" + std::to_string(seat));
      sheesha.GetComponent<platform::Sprite>()->SetSpriteName("213");
      sheesha.SetActive(true);
    }
    engine.RunFrames(1);

    for (int local = 0; local < 4; ++local) {
      const std::string digit = std::to_string(local);
      const platform::Vector2 avatar = At(Avatars().GetProfileAt(local)->object());
      const platform::Vector2 bid = At(*screen->Find("BetPanelLbl/" + digit));
      const platform::Vector2 sheesha = At(*screen->Find("Sheeshas/Sheesha" + digit));
      EXPECT_TRUE(OnScreen(avatar) && OnScreen(bid) && OnScreen(sheesha)) << "seat " << local;
      // Beside: within a little more than an avatar's width, on about the same level.
      EXPECT_LT((bid - avatar).Length(), 300) << "seat " << local;
      EXPECT_LT((sheesha - avatar).Length(), 300) << "seat " << local;
      EXPECT_LT(std::abs(bid.y - avatar.y), 60) << "seat " << local;
    }
    ASSERT_TRUE(Avatars().GetProfileAt(2)->Member());
    EXPECT_EQ(Avatars().GetProfileAt(2)->Member()->ScreenName, "Lina");

    // Each name on its own plate: the two share a centre and the plate is as wide as the name.
    for (int local = 0; local < 4; ++local) {
      const PlayerProfile& avatar = *Avatars().GetProfileAt(local);
      ASSERT_TRUE(avatar.nameBG && avatar.nameLabel) << local;
      EXPECT_TRUE(avatar.nameBG->activeInHierarchy()) << local;
      const platform::Rect plate = avatar.nameBG->GetComponent<platform::Widget>()->worldRect();
      const platform::Rect label = avatar.nameLabel->worldRect();
      EXPECT_NEAR(plate.center().x, label.center().x, 1) << local;
      EXPECT_NEAR(plate.center().y, label.center().y, 1) << local;
      const float scale = label.width() / static_cast<float>(avatar.nameLabel->width());
      EXPECT_GE(plate.width(), avatar.nameLabel->naturalSize().x * scale) << "the name is on its plate";
    }
    // The chat's buttons and the table's rail lie whole on the screen.
    for (const char* path :
         {"GPButtons/ChatBtn", "GPButtons/ShishaBtn", "ChatPanel/Tabs/CannedTab",
          "ChatPanel/Tabs/EmoticonTab", "ChatPanel/Tabs/TauntTab", "TableFelt/Background/Rail"}) {
      const SceneObject* object = screen->Find(path);
      EXPECT_TRUE(object && WholeOnScreen(*object)) << path;
    }
    // The chat's tabs stand clear of the player's own bid.
    const platform::Rect ownBid =
        screen->Find("BetPanelLbl/0")->GetComponent<platform::Widget>()->worldRect();
    for (const char* tab : {"CannedTab", "EmoticonTab", "TauntTab"})
      EXPECT_FALSE(screen->Find(std::string("ChatPanel/Tabs/") + tab)
                       ->GetComponent<platform::Widget>()
                       ->worldRect()
                       .Overlaps(ownBid))
          << tab;

    if (const char* folder = std::getenv("KOLVISA_TABLE_PICTURES")) {
      std::string why;
      const std::filesystem::path file = std::filesystem::path(folder) / (name + ".png");
      EXPECT_TRUE(platform::ScreenCapture::WritePng(file, &why)) << why;
    }
  }

  // A hand after the first on a screen 1080 high and `width` wide: four seated, a dealt hand, the
  // last trick and the winning-bid box shown, then the player's own trump request; each 3D suit
  // card lies clear of everything else the table shows (the felt below it aside).
  void CheckSuitCardsAt(int width) {
    DealtTableAt(width);
    Push("77,5,2,10,H;77,11,0,AS,2S,8S,3S;");
    engine.Step(2);
    ASSERT_TRUE(screen->Find("ScoreBox/RightPanel")->activeInHierarchy());
    Push("77,23,0;");
    engine.Step(1);
    const SceneObject* felt = screen->Find("TableFelt");
    for (const char* letter : {"D", "C", "H", "S"}) {
      SCOPED_TRACE(letter);
      const SceneObject* card = platform::Scene::Find(std::string("SuitCard_") + letter);
      ASSERT_NE(card, nullptr);
      const platform::Rect face = OnScreen(*card->GetComponentInChildren<platform::Renderer>());
      const float halfWidth = static_cast<float>(width) / 2;
      EXPECT_TRUE(face.xMin >= -halfWidth && face.xMax <= halfWidth && face.yMin >= -540 && face.yMax <= 540);
      for (const platform::Widget* widget : screen->GetComponentsInChildren<platform::Widget>()) {
        if (!widget->isVisible() || widget->material().empty() || widget->object().IsChildOf(*felt)) continue;
        if (const auto* label = dynamic_cast<const platform::Label*>(widget); label && label->Text().empty())
          continue;
        EXPECT_FALSE(widget->worldRect().Overlaps(face)) << widget->object().Path();
      }
    }
  }

  // The player's punch at the partner in a dealt hand as the server sends it back, 1 s on: the glove
  // is a picture (any other mesh is drawn as a box of its colour), drawn after the avatars, over the
  // partner's.
  void CheckPunchAt(int width, const std::string& name) {
    DealtTableAt(width);
    // {"fromMember":0,"toMember":2,"tauntType":207}
    Push("77,6969,4711,eyJmcm9tTWVtYmVyIjowLCJ0b01lbWJlciI6MiwidGF1bnRUeXBlIjoyMDd9;");
    engine.Step(1);
    const SceneObject* glove = platform::Scene::Find("BoxingGloveTaunt01(Clone)");
    ASSERT_NE(glove, nullptr);
    const auto renderers = glove->GetComponentsInChildren<platform::Renderer>();
    ASSERT_EQ(renderers.size(), 1U);
    const auto* mesh = dynamic_cast<const platform::MeshRenderer*>(renderers[0]);
    ASSERT_TRUE(mesh && mesh->mesh == "Quad" && mesh->boundsSize.z == 0);
    const platform::Material* paint = mesh->sharedMaterial();
    ASSERT_TRUE(paint && paint->mainTexture()) << "a flat picture";

    const PlayerProfile& partner = *Avatars().GetProfileAt(2);
    const platform::Camera* drawer = platform::Camera::ForLayer(glove->layer());
    const platform::Camera* ui = platform::Camera::ForLayer(partner.object().layer());
    ASSERT_TRUE(drawer && ui);
    EXPECT_GT(drawer->depth, ui->depth) << "drawn after the avatars";
    const platform::Vector3 centre = drawer->WorldToScreenPoint(mesh->bounds().center);
    EXPECT_LT((platform::Vector2{centre.x, centre.y} - At(partner.object())).Length(), 70)
        << "on the partner";
    const platform::Image frame = platform::ScreenCapture::CaptureFrame();
    const platform::Image& art = *paint->mainTexture();
    const platform::Rgba seen =
        frame.Pixel(static_cast<int>(centre.x), 1080 - 1 - static_cast<int>(centre.y));
    const platform::Rgba drawn = art.Pixel(art.width() / 2, art.height() / 2);
    ASSERT_EQ(drawn.a, 255) << "the picture's middle is opaque";
    EXPECT_LE(std::abs(seen.r - drawn.r) + std::abs(seen.g - drawn.g) + std::abs(seen.b - drawn.b), 40)
        << "the glove is seen in front of the avatar";
    if (const char* folder = std::getenv("KOLVISA_TABLE_PICTURES")) {
      std::string why;
      const std::filesystem::path file = std::filesystem::path(folder) / (name + ".png");
      EXPECT_TRUE(platform::ScreenCapture::WritePng(file, &why)) << why;
    }
  }

  // The bounding rectangle of a 3D renderer as the table camera shows it, in the interface's world.
  static platform::Rect OnScreen(const platform::Renderer& renderer) {
    const platform::Bounds b = renderer.bounds();
    const platform::Vector3 lo = b.min(), hi = b.max();
    platform::Rect r{1e9F, 1e9F, -1e9F, -1e9F};
    for (int corner = 0; corner < 8; ++corner) {
      const platform::Vector3 s = platform::Camera::main()->WorldToScreenPoint(
          {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z});
      const float x = s.x - static_cast<float>(platform::Screen::width()) / 2;
      const float y = s.y - static_cast<float>(platform::Screen::height()) / 2;
      r = {std::min(r.xMin, x), std::min(r.yMin, y), std::max(r.xMax, x), std::max(r.yMax, y)};
    }
    return r;
  }

  static platform::Vector2 At(const SceneObject& object) {
    const auto point = platform::UIInput::ScreenPointOf(object);
    EXPECT_TRUE(point) << object.Path();
    return point.value_or(platform::Vector2{-1, -1});
  }

  // In the interface's world, whose units are the screen's pixels about its centre.
  static bool WholeOnScreen(const SceneObject& object) {
    const auto* widget = object.GetComponent<platform::Widget>();
    if (!widget) return false;
    const platform::Rect r = widget->worldRect();
    const float halfWidth = static_cast<float>(platform::Screen::width()) / 2;
    const float halfHeight = static_cast<float>(platform::Screen::height()) / 2;
    return r.xMin >= -halfWidth && r.xMax <= halfWidth && r.yMin >= -halfHeight && r.yMax <= halfHeight;
  }

  static bool OnScreen(platform::Vector2 p) {
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(platform::Screen::width()) &&
           p.y <= static_cast<float>(platform::Screen::height());
  }
};

TEST_F(TableLayoutTest, EveryReferenceOfTheTableLandsOnItsObjectTheScorePanelsTemplateIncluded) {
  OpenTable();
  // The controller's widgets inside the score panel's own template.
  SceneObject& scoreBox = *screen->Find("ScoreBox");
  for (platform::Widget* widget : {play->LeftPanelWidget.get(), play->TurnHistoryWidget.get(),
                                   play->RightTweenStartWidget.get(), play->RightTweenEndWidget.get()}) {
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->object().IsChildOf(scoreBox)) << widget->object().Path();
  }
  EXPECT_EQ(play->LeftPanelWidget->object().name(), "LeftPanel");
  EXPECT_EQ(play->PlayersObject.get(), screen->Find("Players"));
  EXPECT_EQ(play->BetLblGameObject.get(), screen->Find("BetPanelLbl"));
  EXPECT_EQ(&play->ChatBtn->object(), screen->Find("GPButtons/ChatBtn"));
  ASSERT_NE(play->GamePlayBetting.get(), nullptr);
  EXPECT_EQ(play->GamePlayBetting->Seat2Bet->object().parent(), screen->Find("BetPanelLbl/2"));

  GamePlaySetting& setting = Setting();
  EXPECT_FALSE(setting.relayoutSeats);
  ASSERT_NE(setting.uiCamera.get(), nullptr);
  EXPECT_TRUE(setting.uiCamera->uiSpace);
  EXPECT_EQ(setting.CardPointHolder.get(), screen->Find("CardPointHolder"));
  EXPECT_EQ(setting.PlayerPointHolder.get(), screen->Find("PlayerPointHolder"));
  EXPECT_EQ(setting.PlayerProfileContainer.get(), screen->Find("Players"));
  EXPECT_EQ(setting.ScoreBox.get(), &scoreBox);
  EXPECT_EQ(setting.Background.get(), &play->BGTexture->object());
  EXPECT_NE(setting.GPButtons->FindChild("ShishaBtn"), nullptr);
  EXPECT_EQ(setting.Sheeshas->FindChild("Sheesha3"), screen->Find("Sheeshas/Sheesha3"));

  CardsController& hand = *play->cardsController;
  EXPECT_EQ(hand.playerPointHolder.get(), screen->Find("PlayerPointHolder"));
  EXPECT_EQ(hand.cardsPointHolder.get(), screen->Find("CardPointHolder"));

  PlayerProfileUI& seats = Avatars();
  EXPECT_EQ(seats.gamePlay.get(), play);
  for (int local = 0; local < 4; ++local) {
    ASSERT_NE(seats.GetProfileAt(local), nullptr);
    EXPECT_TRUE(seats.GetProfileAt(local)->object().IsChildOf(
        *screen->Find("Players/Player" + std::to_string(local) + "/ProfilePic")));
  }
}

TEST_F(TableLayoutTest, TheTableKeepsItsFirstLayoutWhateverTheOwnSeat) {
  OpenTable();
  SceneObject& group = *screen->Find("Players/Player0");
  const platform::Vector3 before = group.transform().localPosition();
  EXPECT_NEAR(before.x, -295.35F, 0.01);
  UserPrefs::CurrentGame->PlayerSeat = 2;
  KolvisaUILayer::OnUIMessageChange.Raise(static_cast<int>(COMMConstants::UIMessages::PLAYER_STATE));
  EXPECT_EQ(group.transform().localPosition().x, before.x);
  EXPECT_EQ(group.FindChild("ProfilePic")->transform().localScale().x, 1);
}

TEST_F(TableLayoutTest, AtSixteenToNineEachAvatarSitsOnScreenBesideItsBidLabelAndSheesha) {
  CheckSeatsAt(1920, "table_16x9");
}

TEST_F(TableLayoutTest, AtFourToThreeEachAvatarSitsOnScreenBesideItsBidLabelAndSheesha) {
  CheckSeatsAt(1440, "table_4x3");
}

TEST_F(TableLayoutTest, InArabicTheTablesButtonsAreCaptionedInArabicWithinThemselves) {
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  platform::Localization::Reset();
  ASSERT_TRUE(platform::Localization::SetLanguage("Arabic"));
  platform::Screen::SetSize(1440, 1080);
  OpenTable();
  engine.RunFrames(1);
  for (const char* path : {"GPButtons/ChatBtn", "GPButtons/ShishaBtn", "SettingsBtn", "ScoreBoardBtn"}) {
    SCOPED_TRACE(path);
    const SceneObject& button = *screen->Find(path);
    const auto& caption = *button.FindChild("Lbl")->GetComponent<platform::Label>();
    EXPECT_TRUE(platform::ArabicShaper::ContainsArabic(caption.Text())) << caption.Text();
    const platform::Rect face = button.GetComponent<platform::Widget>()->worldRect();
    const platform::Rect box = caption.worldRect();
    const float scale = box.width() / static_cast<float>(caption.width());
    EXPECT_LE(caption.naturalSize().x * scale, face.width()) << "within its button";
  }
}

TEST_F(TableLayoutTest, AtSixteenToNineAPunchAtThePartnerIsAGloveSeenOverHisAvatar) {
  CheckPunchAt(1920, "punch_16x9");
}

TEST_F(TableLayoutTest, AtFourToThreeAPunchAtThePartnerIsAGloveSeenOverHisAvatar) {
  CheckPunchAt(1440, "punch_4x3");
}

TEST_F(TableLayoutTest, AtSixteenToNineTheSuitCardsOfTheTrumpPickLieClearOfTheTablesBoxes) {
  CheckSuitCardsAt(1920);
}

TEST_F(TableLayoutTest, AtFourToThreeTheSuitCardsOfTheTrumpPickLieClearOfTheTablesBoxes) {
  CheckSuitCardsAt(1440);
}

}  // namespace
