// The currency refill built from its real layout under a "DialogueUI" root: the shortfall it names
// in either language, its close button, and its way to the store's page of the currency over the
// open carousel.
#include "shop/CurrencyRefill.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/LevelSelectorScreen.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "shop/ShopPopup.h"
#include "shop/ShopScreen.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;
using Currency = CurrencyRefill::Currency;

struct CurrencyRefillTest : ::testing::Test {
  TestEngine engine;
  // The scene owns the root; the fixture only points to it, and the last test destroys it on
  // purpose.
  SceneObject* dialogRoot = nullptr;

  void SetUp() override {
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    dialogRoot = &testing_support::CreateDialogueRoot();
    // Each shortfall below is counted from these two balances: 200 for COINS and 50 for CRYSTALS.
    UserPrefs::MemberInfo.GrapeLeaves = 200;
    UserPrefs::MemberInfo.Crystals = 50;
  }
  // Puts the static language back even when a test stops inside its Arabic row.
  void TearDown() override { UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN); }

  // The line, title and close button belong to the ShopPopup on the same object. Callers assert
  // the refill is not null before they come here.
  static ShopPopup& Popup(CurrencyRefill& refill) { return *refill.object().GetComponent<ShopPopup>(); }
};

TEST_F(CurrencyRefillTest, NamesTheShortfallOfTheCurrencyInEitherLanguage) {
  struct Case {
    UserPrefs::LangTypeEnum language;
    Currency currency;
    int amount;
    int shortfall;
    const char* key;
    const char* shown;  // the shortfall as the line writes it
  };
  // The shortfall is the amount minus the balance, but at least 0: 500 - 200 = 300 and 65 - 50 =
  // 15, while 40 - 50 and -10 - 200 both give 0. A currency value outside the named ones counts as
  // coins, so 7 with 260 gives 260 - 200 = 60. From a thousand up the text is grouped: 25200 - 200
  // is written "25,000".
  const Case cases[] = {
      {UserPrefs::LangTypeEnum::EN, Currency::COINS, 500, 300, "COINS_NEEDED", "300"},
      {UserPrefs::LangTypeEnum::EN, Currency::CRYSTALS, 65, 15, "CRYSTALS_NEEDED", "15"},
      {UserPrefs::LangTypeEnum::EN, Currency::CRYSTALS, 40, 0, "CRYSTALS_NEEDED", "0"},
      {UserPrefs::LangTypeEnum::EN, Currency::COINS, -10, 0, "COINS_NEEDED", "0"},
      {UserPrefs::LangTypeEnum::EN, static_cast<Currency>(7), 260, 60, "COINS_NEEDED", "60"},
      {UserPrefs::LangTypeEnum::AR, Currency::COINS, 1200, 1000, "COINS_NEEDED", "1,000"},
      {UserPrefs::LangTypeEnum::EN, Currency::COINS, 25200, 25000, "COINS_NEEDED", "25,000"},
  };
  for (const Case& c : cases) {
    UserPrefs::ChangeLanguage(c.language);
    CurrencyRefill* refill = CurrencyRefill::CreateDialogue();
    ASSERT_NE(refill, nullptr);
    EXPECT_EQ(refill->object().parent(), dialogRoot);
    // CreateDialogue leaves currency and amount open; the shortfall and the line are read only
    // after SetDialogue.
    refill->SetDialogue(c.currency, c.amount);
    EXPECT_EQ(refill->shortfall(), c.shortfall) << c.amount;
    // The number goes into the sentence first and ArabicFix runs over the whole result, so the
    // expected text needs the same order as the label.
    const std::string expected =
        GameManager::ArabicFix(platform::Format(platform::Localization::Get(c.key), c.shown));
    EXPECT_EQ(Popup(*refill).LineLbl->Text(), expected) << c.amount;
    // The digits have to come through ArabicFix unreversed: in the Arabic row "1,000" must still
    // be found in exactly this order.
    EXPECT_NE(Popup(*refill).LineLbl->Text().find(c.shown), std::string::npos);
    for (const auto& offer : refill->OfferLbls) EXPECT_FALSE(offer->Text().empty());
    platform::Destroy(&refill->object());
    engine.RunFrames(1);
  }
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  CurrencyRefill* refill = CurrencyRefill::CreateDialogue();
  ASSERT_NE(refill, nullptr);
  refill->SetDialogue(Currency::COINS, 500);
  // Literal English texts check the wording itself, since the loop builds its expectation from the
  // same localization data as the dialog.
  EXPECT_EQ(Popup(*refill).LineLbl->Text(), "You need 300 more coins.");
  EXPECT_EQ(Popup(*refill).TitleLbl->Text(), "Coins");
}

TEST_F(CurrencyRefillTest, TheCloseButtonRaisesOnQuitClickedAndTheDialogGoes) {
  CurrencyRefill* refill = CurrencyRefill::CreateDialogue();
  ASSERT_NE(refill, nullptr);
  refill->SetDialogue(Currency::CRYSTALS, 80);
  int quits = 0;
  int more = 0;
  refill->OnQuitClicked.Add([&] { ++quits; });
  // Both events are counted, so that closing is seen to raise the quit event alone.
  refill->OnMoreOptionClicked.Add([&] { ++more; });
  engine.Step(0.5);
  const Ref<SceneObject> shown(&refill->object());
  ASSERT_TRUE(Popup(*refill).CloseBtn->Click());
  // The engine has not run since the first press, so the dialog is still there to be pressed; the
  // second press must not raise the event again.
  Popup(*refill).CloseBtn->Click();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(more, 0);
  engine.Step(1);
  EXPECT_FALSE(shown);
}

TEST_F(CurrencyRefillTest, MoreOptionsOpensTheCurrencysPageOverTheCarouselThenRaisesItsEvent) {
  for (const auto& [currency, page] : {std::pair{Currency::COINS, ShopScreen::ButtonActive::GRAPELEAVE},
                                       std::pair{Currency::CRYSTALS, ShopScreen::ButtonActive::CRYSTAL}}) {
    // This object plays the open carousel. The selector registers itself as Instance within the
    // next frame, and the collider beside it shows whether the carousel can be touched.
    SceneObject& carousel = SceneObject::Create("RoomChoiceScreen");
    carousel.AddComponent<LevelSelectorScreen>();
    auto& play = carousel.AddComponent<platform::BoxCollider2D>();
    engine.RunFrames(1);
    ASSERT_EQ(LevelSelectorScreen::Instance, carousel.GetComponent<LevelSelectorScreen>());

    CurrencyRefill* refill = CurrencyRefill::CreateDialogue();
    ASSERT_NE(refill, nullptr);
    // 1000 is above both balances, so both currencies have a real shortfall, 800 coins or 950
    // crystals.
    refill->SetDialogue(currency, 1000);
    int quits = 0;
    bool storeOpenWhenTold = false;
    refill->OnQuitClicked.Add([&] { ++quits; });
    // The handler looks for the store at the moment it is called. The flag would stay false if the
    // event came before the store was opened.
    refill->OnMoreOptionClicked.Add([&] { storeOpenWhenTold = carousel.FindChild("ShopScreen") != nullptr; });
    const Ref<SceneObject> shown(&refill->object());
    ASSERT_TRUE(refill->MoreOptionsBtn->Click());
    EXPECT_TRUE(storeOpenWhenTold);
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(play.enabled()) << "the carousel is inert under the store";
    SceneObject* storeObject = carousel.FindChild("ShopScreen");
    ASSERT_NE(storeObject, nullptr);
    ShopScreen* store = storeObject->GetComponent<ShopScreen>();
    // The dialog needs engine time to go away, while the store it opened has to outlive it and
    // keep the page of the currency.
    engine.Step(1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(store->ActiveButton, page);
    EXPECT_FALSE(store->isShop);
    // Going back removes the store and must enable the collider again, or the carousel would stay
    // dead to touches.
    ASSERT_TRUE(store->BackBtn->Click());
    engine.RunFrames(1);
    EXPECT_EQ(carousel.FindChild("ShopScreen"), nullptr);
    EXPECT_TRUE(play.enabled());
    // Without this the second pass would find the first carousel still registered as Instance and
    // the assertion near the top of the loop would fail.
    platform::Destroy(&carousel);
    engine.RunFrames(1);
    EXPECT_EQ(LevelSelectorScreen::Instance, nullptr);
  }
}

TEST_F(CurrencyRefillTest, WithoutAScreenUnderItMoreOptionsOpensNoStoreAndWithoutARootNoDialog) {
  CurrencyRefill* refill = CurrencyRefill::CreateDialogue();
  ASSERT_NE(refill, nullptr);
  int more = 0;
  refill->OnMoreOptionClicked.Add([&] { ++more; });
  // There is no LevelSelectorScreen here to carry a store, so the call opens nothing and does not
  // raise its event either.
  refill->MoreOptionsClicked();
  EXPECT_EQ(more, 0);
  EXPECT_EQ(platform::Scene::Find("ShopScreen"), nullptr);

  // The open refill hangs under the root and goes with it. After the frame CreateDialogue finds no
  // root and returns null.
  platform::Destroy(dialogRoot);
  engine.RunFrames(1);
  EXPECT_EQ(CurrencyRefill::CreateDialogue(), nullptr);
}

}  // namespace
