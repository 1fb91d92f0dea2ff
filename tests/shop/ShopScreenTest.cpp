// The store built from its real layout inside a screen: the page it opens on, its chooser, its
// back button by kind (one page or the general store) with OnClosingShop, and the screen under it
// touchable again, with an open arena's description shown again, once it closes.
#include "shop/ShopScreen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/widgets/BaseTransition.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;
using Page = ShopScreen::ButtonActive;

// Opens the store as a child of a plain screen, clicks its buttons and reads its public fields to
// follow it from chooser to page and back until it closes. Tests go through Open, which turns the
// screen's colliders off, creates the store and runs one frame. The collider in screenButton then
// tells whether the screen can be touched: off while the store is up, on again once it has closed.
struct ShopScreenTest : ::testing::Test {
  TestEngine engine;
  SceneObject* screen = nullptr;
  platform::BoxCollider2D* screenButton = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    platform::Localization::Reset();
    ASSERT_TRUE(platform::Localization::SetLanguage("English"));
    screen = &SceneObject::Create("RoomChoiceScreen");
    SceneObject& button = SceneObject::Create("PlayBtn");
    button.SetParent(screen);
    screenButton = &button.AddComponent<platform::BoxCollider2D>();
  }
  void TearDown() override { UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN); }

  // The store over the screen, whose own colliders its opener turned off.
  ShopScreen* Open(std::optional<Page> page, bool isShop, bool hideLayer = false) {
    // This reaches colliders on child objects, since screenButton sits on a child of the screen.
    // It therefore comes before the store is attached as another child, so that the store's own
    // buttons are not turned off with the rest.
    GameManager::EnableColliders(screen, false);
    ShopScreen* store = ShopScreen::Open(*screen, page, isShop, hideLayer);
    engine.RunFrames(1);
    return store;
  }
  static std::string Title(const ShopScreen& store) { return store.TitleLbl->Text(); }
};

TEST_F(ShopScreenTest, OpensOnTheAskedPageWithItsTitleAndATransitionForItsOpener) {
  struct Case {
    // No value means that no page was asked for, which leads to the chooser.
    std::optional<Page> page;
    bool isShop;
    const char* title;
    bool chooser;
  };
  // The VIP case shows that isShop alone does not bring up the chooser: the general store asked
  // for a page opens right on it.
  for (const Case c :
       {Case{Page::SHISHA, false, "Sheesha", false}, Case{Page::TAUNT, false, "Taunts", false},
        Case{Page::CRYSTAL, false, "Crystals", false}, Case{Page::GRAPELEAVE, false, "Coins", false},
        Case{Page::VIP, true, "VIP", false}, Case{std::nullopt, true, "Store", true}}) {
    ShopScreen* store = Open(c.page, c.isShop);
    ASSERT_NE(store, nullptr) << c.title;
    EXPECT_EQ(store->object().parent(), screen);
    EXPECT_EQ(store->object().name(), "ShopScreen");
    EXPECT_EQ(store->isShop, c.isShop);
    EXPECT_EQ(Title(*store), c.title);
    EXPECT_EQ(store->Chooser->activeSelf(), c.chooser) << c.title;
    EXPECT_TRUE(store->layerObj->activeSelf());
    EXPECT_NE(store->object().GetComponent<BaseTransition>(), nullptr);
    platform::Destroy(&store->object());
    engine.RunFrames(1);
  }
}

TEST_F(ShopScreenTest, TheBackButtonClosesOnePageAtOnceAndTheGeneralStoreFromItsChooser) {
  struct Case {
    const char* name;
    std::optional<Page> page;
    bool isShop;
    // The general store opened on a page needs two presses, the first back to the chooser and the
    // second to close. A single page, or the chooser itself, needs one.
    int pressesToClose;
  };
  for (const Case c : {Case{"one page", Page::CRYSTAL, false, 1}, Case{"one VIP page", Page::VIP, false, 1},
                       Case{"general store on a page", Page::GRAPELEAVE, true, 2},
                       Case{"general store's chooser", std::nullopt, true, 1}}) {
    ShopScreen* store = Open(c.page, c.isShop);
    ASSERT_NE(store, nullptr) << c.name;
    int closings = 0;
    std::vector<bool> descriptions;
    // Set again for each case, because the lambda records into that case's own vector.
    testing_support::Fake<testing_support::FakeScreens>().enableArenaDescription = [&](bool shown) {
      descriptions.push_back(shown);
    };
    // The order matters to listeners: the screen's colliders must already be on when OnClosingShop
    // fires, so the check sits inside the callback and not after the close.
    store->OnClosingShop.Add([&] {
      ++closings;
      EXPECT_TRUE(screenButton->enabled()) << c.name << ": the screen is touchable when the close is told";
    });
    const Ref<SceneObject> shown(&store->object());
    // Runs pressesToClose - 1 times, so not at all for a value of 1 and once for 2. These presses
    // must leave the store open, the screen untouchable and the listeners untold.
    for (int press = 1; press < c.pressesToClose; ++press) {
      ASSERT_TRUE(store->BackBtn->Click()) << c.name;
      engine.RunFrames(1);
      ASSERT_TRUE(shown) << c.name;
      EXPECT_EQ(Title(*store), "Store") << c.name << ": back to the chooser";
      EXPECT_TRUE(store->Chooser->activeSelf()) << c.name;
      EXPECT_EQ(closings, 0) << c.name;
      EXPECT_TRUE(descriptions.empty()) << c.name;
      EXPECT_FALSE(screenButton->enabled()) << c.name;
    }
    ASSERT_TRUE(store->BackBtn->Click()) << c.name;
    // A second press on a closing store changes nothing.
    store->BackBtn->Click();
    // Both presses happen before this frame, yet the checks below expect one closing and one
    // description call, with true.
    engine.RunFrames(1);
    EXPECT_FALSE(shown) << c.name;
    EXPECT_EQ(closings, 1) << c.name;
    EXPECT_EQ(descriptions, std::vector<bool>{true}) << c.name;
    EXPECT_TRUE(screenButton->enabled()) << c.name;
  }
}

TEST_F(ShopScreenTest, TheChooserOpensEachPageAndTheLayerMayBeHidden) {
  ShopScreen* store = Open(std::nullopt, true, true);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->layerObj->activeSelf());
  ASSERT_EQ(store->PageBtns.size(), 5U);
  const char* titles[] = {"Sheesha", "Taunts", "Crystals", "Coins", "VIP"};
  // The index serves as button position and as page number at once, so PageBtns, the enum and the
  // titles must keep the same order, from Sheesha at 0 to VIP at 4.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(store->PageBtns[static_cast<std::size_t>(i)]->Click());
    EXPECT_EQ(static_cast<int>(store->ActiveButton), i);
    EXPECT_EQ(Title(*store), titles[i]);
    EXPECT_FALSE(store->Chooser->activeSelf());
    // No frame runs inside this loop, so the click itself must have switched the title, the
    // chooser and this line.
    EXPECT_EQ(store->PageLbl->Text(), "Nothing is on sale here yet.");
    // The store was opened as the general one, so back returns to the chooser, ready for the next
    // page button.
    ASSERT_TRUE(store->BackBtn->Click());
    EXPECT_TRUE(store->Chooser->activeSelf());
  }
}

TEST_F(ShopScreenTest, AnUnknownPageNumberOpensTheChooserAndArabicTitlesShow) {
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  ShopScreen* store = Open(static_cast<Page>(42), false);
  ASSERT_NE(store, nullptr);
  // A number that matches no page falls back to MAINBUTTON, even though isShop is false here.
  EXPECT_EQ(store->ActiveButton, Page::MAINBUTTON);
  EXPECT_EQ(Title(*store), GameManager::ArabicFix(platform::Localization::Get("SHOP_TITLE")));
  // The expected title above comes from the same lookup as the shown one, so the two would also
  // agree on English or empty text. These checks rule out both.
  EXPECT_NE(Title(*store), "Store");
  EXPECT_FALSE(Title(*store).empty());
}

}  // namespace
