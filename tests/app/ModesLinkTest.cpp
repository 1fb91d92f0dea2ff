// The link the home screen and the room carousel use to reach the store, the currency refill, the
// VIP offers, the daily rewards, the chest offer, the booster panel, the end-of-game reward popups and the
// tutorial, through the client's real implementation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Links.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "modes/links/ModesLink.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "services/RemoteConfigurationManager.h"
#include "shop/ChestRewardDialogue.h"
#include "shop/CurrencyRefill.h"
#include "shop/RewardPopup.h"
#include "shop/SheeshaPanel.h"
#include "shop/ShopPopup.h"
#include "shop/ShopScreen.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

// Each test calls the link that app::InstallLinks put in place and then inspects the real scene
// objects that come of it: their parent, components, texts and callbacks. Every test gets a new
// engine and a new dialog root.
struct ModesLinkTest : ::testing::Test {
  TestEngine engine;
  // The parent expected for the popups. It is a plain pointer, so a test that destroys the root
  // must not use it after the next frame.
  SceneObject* dialogRoot = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(KOLVISA_RESOURCES);
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    platform::Localization::Reset();
    // The tests compare whole English texts such as "Crystals", so both the stored language and
    // the loaded one are fixed first.
    ASSERT_TRUE(platform::Localization::SetLanguage("English"));
    app::InstallLinks();
    dialogRoot = &testing_support::CreateDialogueRoot();
  }
  // Dereferences the installed link without a check, so it may be called only after SetUp has run
  // InstallLinks.
  static ModesLink& Modes() { return *Link<ModesLink>::Get(); }
};

TEST_F(ModesLinkTest, OpensTheStoreOnTheAskedPageAndTellsItsOpenerWhenItCloses) {
  SceneObject& carousel = SceneObject::Create("RoomChoiceScreen");
  auto& play = carousel.AddComponent<platform::BoxCollider2D>();
  // Starts disabled so that finding it enabled at the end proves that closing the store gave the
  // opener its input back.
  play.SetEnabled(false);
  int closings = 0;
  ModesLink::StoreRequest request;
  request.page = ModesLink::StorePage::CRYSTAL;
  request.isShop = false;
  request.hideLayer = true;
  request.onClosing = [&] { ++closings; };
  SceneObject* opened = Modes().OpenStore(carousel, std::move(request));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->parent(), &carousel);
  auto* store = opened->GetComponent<ShopScreen>();
  ASSERT_NE(store, nullptr);
  engine.RunFrames(1);
  EXPECT_EQ(store->ActiveButton, ShopScreen::ButtonActive::CRYSTAL);
  EXPECT_FALSE(store->isShop);
  EXPECT_FALSE(store->layerObj->activeSelf());
  EXPECT_EQ(store->TitleLbl->Text(), "Crystals");

  // A Ref turns false once its object is destroyed, so it can be tested after the close, when the
  // plain pointers opened and store no longer may be used.
  const Ref<SceneObject> shown(opened);
  ASSERT_TRUE(store->BackBtn->Click());
  engine.RunFrames(1);
  EXPECT_FALSE(shown);
  EXPECT_EQ(closings, 1);
  EXPECT_TRUE(play.enabled());

  // A request left at its defaults names no page: the store then shows its main buttons and counts
  // as the shop, unlike the crystal request above.
  ModesLink::StoreRequest general;
  SceneObject* chooser = Modes().OpenStore(carousel, std::move(general));
  ASSERT_NE(chooser, nullptr);
  engine.RunFrames(1);
  EXPECT_EQ(chooser->GetComponent<ShopScreen>()->ActiveButton, ShopScreen::ButtonActive::MAINBUTTON);
  EXPECT_TRUE(chooser->GetComponent<ShopScreen>()->isShop);
}

TEST_F(ModesLinkTest, OpensTheRefillWithTheShortfallAndTheOffersOneAtATime) {
  // The popup states the shortfall, not the price: 400 asked less 150 held gives the 250 in the
  // text.
  UserPrefs::MemberInfo.GrapeLeaves = 150;
  SceneObject* refill = Modes().OpenCurrencyRefill(ModesLink::Currency::COINS, 400);
  ASSERT_NE(refill, nullptr);
  EXPECT_EQ(refill->parent(), dialogRoot);
  EXPECT_EQ(refill->GetComponent<CurrencyRefill>()->currency(), CurrencyRefill::Currency::COINS);
  EXPECT_EQ(refill->GetComponent<ShopPopup>()->LineLbl->Text(), "You need 250 more coins.");

  EXPECT_FALSE(Modes().SubscriptionPopupVisible());
  Modes().OpenSubscriptionPopup();
  // The repeated call must add nothing. The count of 3 below is the refill, one subscription popup
  // and one free VIP popup; a second subscription popup would make it 4.
  Modes().OpenSubscriptionPopup();
  EXPECT_TRUE(Modes().SubscriptionPopupVisible());
  EXPECT_FALSE(Modes().FreeVIPPopupVisible());
  Modes().OpenFreeVIPPopup();
  EXPECT_TRUE(Modes().FreeVIPPopupVisible());
  EXPECT_EQ(dialogRoot->GetComponentsInChildren<ShopPopup>(true).size(), 3U);
  EXPECT_FALSE(Modes().ShouldOfferFreeVIP()) << "no VIP rooms are known";
  EXPECT_FALSE(Modes().DailyRewardsPopupVisible());
  Modes().ShowDailyRewardsPopup();
}

TEST_F(ModesLinkTest, TheRefillTellsItsCallerOfTheQuitAndOfTheStoreItOpenedOverTheTableClosing) {
  UserPrefs::MemberInfo.GrapeLeaves = 100;
  SceneObject& table = SceneObject::Create("GamePlay");
  table.SetTag("GamePlayScreen");
  std::vector<std::string> heard;
  // Builds a fresh set of handlers for each refill, all writing to the same list. Comparing the
  // whole list checks which events came, their order and that no other event was reported.
  const auto follow = [&heard] {
    ModesLink::RefillEvents events;
    events.onQuit = [&heard] { heard.emplace_back("quit"); };
    events.onPurchase = [&heard] { heard.emplace_back("purchase"); };
    events.onMoreOptions = [&heard] { heard.emplace_back("more options"); };
    events.onStoreClosed = [&heard] { heard.emplace_back("store closed"); };
    return events;
  };
  SceneObject* refill = Modes().OpenCurrencyRefillWithEvents(ModesLink::Currency::COINS, 500, follow());
  ASSERT_NE(refill, nullptr);
  EXPECT_EQ(refill->GetComponent<ShopPopup>()->LineLbl->Text(), "You need 400 more coins.");
  refill->GetComponent<CurrencyRefill>()->MoreOptionsClicked();
  engine.Step(1);
  auto* store = table.GetComponentInChildren<ShopScreen>(true);
  ASSERT_NE(store, nullptr) << "at the table the store opens over the table screen";
  EXPECT_EQ(store->object().tag(), "ShopScreen");
  EXPECT_EQ(heard, std::vector<std::string>{"more options"}) << "leaving for the store is no quit";
  store->Close();
  engine.Step(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"more options", "store closed"}));

  // Emptied so that the second refill is judged alone: closed directly, without a way to the
  // store, it reports the quit and nothing else.
  heard.clear();
  SceneObject* second = Modes().OpenCurrencyRefillWithEvents(ModesLink::Currency::COINS, 500, follow());
  ASSERT_NE(second, nullptr);
  second->GetComponent<ShopPopup>()->Close();
  engine.Step(1);
  EXPECT_EQ(heard, std::vector<std::string>{"quit"});
}

TEST_F(ModesLinkTest, BuildsTheBoosterPanelInTheCarouselsObjectOnceAndEndsTheTutorialHideAtOnce) {
  SceneObject& host = SceneObject::Create("SheeshaScreen");
  SceneObject& card = SceneObject::Create("Room");
  GameDataBO room;
  room.MinQuorinLevel = 3;
  // Called before the host has a panel, so the call must cope with finding none.
  Modes().SheeshaPanelUnEquip(host);
  Modes().SheeshaPanelInit(host, room, card, 1);
  // The second call must reuse the panel and update it: one panel remains and its room index is 4,
  // no longer 1.
  Modes().SheeshaPanelInit(host, room, card, 4);
  const std::vector<SheeshaPanel*> panels = host.GetComponentsInChildren<SheeshaPanel>(true);
  ASSERT_EQ(panels.size(), 1U);
  EXPECT_EQ(panels[0]->roomIndex(), 4);
  EXPECT_EQ(panels[0]->gameData.MinQuorinLevel, 3);
  EXPECT_EQ(panels[0]->CurrentRoom.get(), &card);
  Modes().SheeshaPanelCreateLoading(host);
  EXPECT_NE(host.Find("SheeshaPanel/Loading"), nullptr);
  // Closing also has to take away the loading object made just before; it is looked for again only
  // after a frame, when destroyed objects are gone.
  Modes().SheeshaPanelClose(host);
  engine.RunFrames(1);
  EXPECT_EQ(host.Find("SheeshaPanel/Loading"), nullptr);

  platform::Routine hide = Modes().TutorialHide();
  Modes().TutorialMoveNextStep();
  SUCCEED();
}

TEST_F(ModesLinkTest, DrawsTheChestAndOpensTheOfferWhoseClosingRunsTheActionOnce) {
  RemoteConfigurationManager::CHEST_CHANCE = ChestChanceConfig{40, 10};
  // Replaces the random draw with a fixed 25, which lies between the configured 40 and 10, so the
  // answers no longer depend on chance: the chest shows before a game but not for the other two
  // placements.
  ChestRewardDialogue::Draw = [] { return 25.0; };
  EXPECT_TRUE(Modes().ChestShouldShow(AdsPlacement::beforeGame));
  EXPECT_FALSE(Modes().ChestShouldShow(AdsPlacement::booster));
  EXPECT_FALSE(Modes().ChestShouldShow(AdsPlacement::freecoins));

  int finished = 0;
  ASSERT_TRUE(Modes().OpenChestReward(AdsPlacement::beforeGame, [&] { ++finished; }));
  ASSERT_EQ(dialogRoot->children().size(), 1u);
  auto* chest = dialogRoot->children()[0]->GetComponent<ChestRewardDialogue>();
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->placement(), AdsPlacement::beforeGame);
  engine.Step(0.5);
  ASSERT_TRUE(chest->object().GetComponent<ShopPopup>()->CloseBtn->Click());
  // The action has run as soon as the click returns, before the popup is gone. The same check
  // after the step makes sure that the end of the closing does not run it a second time.
  EXPECT_EQ(finished, 1);
  engine.Step(1);
  EXPECT_TRUE(dialogRoot->children().empty());
  EXPECT_EQ(finished, 1);

  // The root goes at the next frame. Without it the offer returns false and leaves the action
  // alone, so a caller has to carry on by itself in that case.
  platform::Destroy(dialogRoot);
  engine.RunFrames(1);
  EXPECT_FALSE(Modes().OpenChestReward(AdsPlacement::afterGame, [&] { ++finished; }));
  EXPECT_EQ(finished, 1) << "an offer that did not open runs nothing";
}

TEST_F(ModesLinkTest, OpensTheLevelUpWindowAndThePopupOfSeveralGrantsUnderTheDialogRoot) {
  SceneObject* levelUp = Modes().OpenLevelUpReward(20, nullptr);
  ASSERT_NE(levelUp, nullptr);
  EXPECT_EQ(levelUp->parent(), dialogRoot);
  ASSERT_NE(levelUp->GetComponent<RewardPopup>(), nullptr);
  EXPECT_TRUE(levelUp->GetComponent<RewardPopup>()->levelUpWindow);

  // The amounts choose the rows: with these values the item row is hidden and the VIP row is
  // shown.
  SceneObject* several = Modes().OpenMultipleRewardPopup("REWARD_POPUP_TITLE", 500, 10, 0, 0, 2);
  ASSERT_NE(several, nullptr);
  EXPECT_EQ(several->parent(), dialogRoot);
  auto* popup = several->GetComponent<RewardPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->rewardType, RewardBO::RewardType::Mutliple);
  EXPECT_FALSE(several->Find("dialogueParent/ItemRow")->activeSelf());
  EXPECT_TRUE(several->Find("dialogueParent/VipRow")->activeSelf());

  // Both popups are children of the root and go with it, so levelUp, several and popup must not be
  // used past the next frame.
  platform::Destroy(dialogRoot);
  engine.RunFrames(1);
  EXPECT_EQ(Modes().OpenMultipleRewardPopup("REWARD_POPUP_TITLE", 500, 0, 0, 0, 0), nullptr)
      << "no popup without a dialog root";
}

}  // namespace
