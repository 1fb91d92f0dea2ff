// The real store over the VIP rooms' screen, both from their real layouts: the store's going
// rebuilds the screen's cards with the first one selected, except after the sheesha store, whose
// return leaves the track as it was.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/UserPrefs.h"
#include "modes/PremiumScreen.h"
#include "modes/PremiumScreenGameSelect.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "shop/ShopScreen.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeModes;
using testing_support::FakeScreens;
using testing_support::TestEngine;

// EntryGL, WinGL and level are the same for each room, so the rooms differ only in setting id and
// picture number.
GameDataBO VipRoom(int settingId, int picture) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = settingId;
  room.ThemeURLHi = picture;
  room.EntryGL = 500;
  room.WinGL = 1000;
  room.MinQuorinLevel = 1;
  return room;
}

struct PremiumScreenStoreTest : ::testing::Test {
  TestEngine engine;
  PremiumScreen* screen = nullptr;

  // Data comes first, then the links, then the screen: the screen builds its cards from the data
  // once it is instantiated and running.
  void SetUp() override {
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    UserPrefs::MemberInfo.isPremium = true;
    // Level 5 lies above the MinQuorinLevel of 1 that each room asks for, so level does not keep
    // any room from the player.
    UserPrefs::MemberInfo.Level = 5;
    // The different ids make the selection readable from outside: GameTypeSetting becomes 11, 12
    // or 13 for card 0, 1 or 2.
    UserPrefs::GameData.Premium = std::vector<GameDataBO>{VipRoom(11, 20), VipRoom(12, 21), VipRoom(13, 25)};
    // The app's links: the store the screen asks for, and the screen's rebuild the store asks for.
    Fake<FakeModes>().openStore = [](SceneObject& parent, const ModesLink::StoreRequest& request) {
      // The link carries the page as an optional plain number. It is cast only when present; a
      // request without a page stays without one instead of turning into page 0.
      std::optional<ShopScreen::ButtonActive> page;
      if (request.page) page = static_cast<ShopScreen::ButtonActive>(*request.page);
      ShopScreen* store = ShopScreen::Open(parent, page, request.isShop, request.hideLayer);
      return store ? &store->object() : nullptr;
    };
    Fake<FakeScreens>().reinitPremiumScreen = [] {
      // The screen is looked up at each call, so a store that closes after the screen is gone
      // rebuilds nothing.
      if (PremiumScreen* open = PremiumScreen::Find()) open->Reinit();
    };
    SceneObject& home = SceneObject::Create("GameSelectionPanel");
    SceneObject* made = platform::Resources::Instantiate(PremiumScreen::kLayout, &home);
    ASSERT_NE(made, nullptr);
    screen = made->GetComponent<PremiumScreen>();
    ASSERT_NE(screen, nullptr);
    // The cards are made while the engine runs, so their count can be checked only after these
    // frames.
    engine.RunFrames(2);
    ASSERT_EQ(screen->LevelsSelectors.size(), 3u);
  }

  // The slide runs over several frames. Waiting for its end keeps a second press from arriving in
  // the middle of it.
  void Right() {
    screen->OnButtonRight();
    ASSERT_TRUE(engine.RunUntil([&] { return !screen->isSlidingByCoroutine; }, 2));
  }
  // Looked up anew at each call, because closing destroys the store; null means that none is open.
  ShopScreen* Store() const {
    SceneObject* found = screen->object().FindChild("ShopScreen");
    return found ? found->GetComponent<ShopScreen>() : nullptr;
  }
  void CloseStore() {
    ShopScreen* store = Store();
    ASSERT_NE(store, nullptr);
    store->BackClicked();
    // These frames let the store go, and the rebuild it asks for takes place, before a test looks
    // at the cards.
    engine.RunFrames(2);
    ASSERT_EQ(Store(), nullptr);
  }
  // These plain pointers serve to compare identity and order. Alive has to confirm through Refs
  // that the cards still exist.
  std::vector<PremiumScreenGameSelect*> Cards() const {
    std::vector<PremiumScreenGameSelect*> cards;
    for (const auto& card : screen->LevelsSelectors) cards.push_back(card.get());
    return cards;
  }
  // How many of the cards held earlier still exist.
  static int Alive(const std::vector<platform::Ref<PremiumScreenGameSelect>>& held) {
    int alive = 0;
    for (const auto& card : held) alive += card ? 1 : 0;
    return alive;
  }
  // The play button's collider stands for the whole screen here: it is off while a store covers
  // it.
  bool PlayTouchable() const {
    return screen->PlayBtn->object().GetComponent<platform::BoxCollider2D>()->enabled();
  }
};

TEST_F(PremiumScreenStoreTest, AClosingStoreRebuildsTheCardsWithTheFirstSelected) {
  Right();
  Right();
  // Two steps from card 0 lead to card 2, whose id is 13. Starting away from the first card makes
  // the later reset visible.
  ASSERT_EQ(UserPrefs::GameSettings.GameTypeSetting, 13);
  // The Refs are copied because the screen's own list is replaced; each copy turns false when its
  // card is destroyed.
  const std::vector<platform::Ref<PremiumScreenGameSelect>> before = screen->LevelsSelectors;

  screen->ShopBtnClicked("Addleaves");
  engine.RunFrames(1);
  ASSERT_NE(Store(), nullptr);
  EXPECT_EQ(Store()->ActiveButton, ShopScreen::ButtonActive::GRAPELEAVE);
  EXPECT_FALSE(PlayTouchable());
  CloseStore();

  EXPECT_TRUE(PlayTouchable());
  ASSERT_EQ(screen->LevelsSelectors.size(), 3u);
  EXPECT_EQ(Alive(before), 0) << "the old cards are gone";
  // The container must hold just the new cards; old ones left behind would make it 6.
  EXPECT_EQ(screen->RoomContainer->children().size(), 3u);
  EXPECT_EQ(screen->currentIndex, 0);
  // KeyPoints[2] is the place of the selected card, so card 0 has to sit there after the rebuild.
  EXPECT_FLOAT_EQ(Cards()[0]->transform().localPosition().x,
                  screen->KeyPoints[2]->transform().localPosition().x);
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, 11);
  // There is nothing to the left of the first card, so its scroll button is hidden.
  EXPECT_FALSE(screen->LeftScrollButton->object().activeSelf());
}

TEST_F(PremiumScreenStoreTest, TheSheeshaStoreLeavesTheTrackAsItWas) {
  // One step selects card 1 with id 12. A rebuild would fall back to card 0 and id 11 and so give
  // itself away.
  Right();
  const std::vector<platform::Ref<PremiumScreenGameSelect>> held = screen->LevelsSelectors;
  const std::vector<PremiumScreenGameSelect*> before = Cards();
  screen->ShishaSelectorClicked();
  engine.RunFrames(1);
  ASSERT_NE(Store(), nullptr);
  EXPECT_EQ(Store()->ActiveButton, ShopScreen::ButtonActive::SHISHA);
  EXPECT_FALSE(Store()->layerObj->activeSelf());
  CloseStore();

  // Checked before the pointers, since equal addresses prove nothing if the old cards were
  // destroyed.
  EXPECT_EQ(Alive(held), 3);
  EXPECT_EQ(Cards(), before);
  EXPECT_EQ(screen->currentIndex, 1);
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, 12);
  // The flag exempts one return only. If it stayed set, the store opened next would skip its
  // rebuild too.
  EXPECT_FALSE(screen->_isSheeshaClicked);

  // The next store rebuilds again.
  screen->ShopBtnClicked("Addcrystals");
  engine.RunFrames(1);
  CloseStore();
  EXPECT_EQ(screen->currentIndex, 0);
}

}  // namespace
