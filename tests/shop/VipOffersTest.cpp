// The two VIP offers under a "DialogueUI" root, one at a time each, and the decision to offer free
// VIP, remembered per member in the preference store.
#include "shop/VipOffers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "shop/ShopPopup.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

// Exercises the two offer popups and the rule that decides whether free VIP is offered. The rule
// reads the member record and the Premium room list in UserPrefs, together with a flag in Prefs
// kept under the member's id. Creating the free offer sets that flag, which turns the rule's
// answer to false for that member. Tests write this shared state directly, and those that depend
// on the flag clear Prefs first.
struct VipOffersTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;

  void SetUp() override {
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    dialogRoot = &testing_support::CreateDialogueRoot();
  }
};

TEST_F(VipOffersTest, TheSubscriptionOfferOpensOnceAtATimeAndAgainAfterItClosed) {
  EXPECT_FALSE(SubscriptionPopup::IsPopupVisible());
  ShopPopup* first = SubscriptionPopup::CreatePopup();
  ASSERT_NE(first, nullptr);
  // While the offer is open a further call hands back the same popup, and the child count proves
  // that no second one was built behind it.
  EXPECT_EQ(SubscriptionPopup::CreatePopup(), first);
  EXPECT_EQ(dialogRoot->GetComponentsInChildren<ShopPopup>(true).size(), 1U);
  EXPECT_TRUE(SubscriptionPopup::IsPopupVisible());
  EXPECT_EQ(first->TitleLbl->Text(), "VIP subscription");
  EXPECT_FALSE(first->LineLbl->Text().empty());
  EXPECT_EQ(first->CloseLbl->Text(), "Close");

  engine.Step(0.5);
  const Ref<SceneObject> shown(&first->object());
  ASSERT_TRUE(first->CloseBtn->Click());
  // One second covers the closing, after which the offer no longer counts as visible and a new one
  // may be created.
  engine.Step(1);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(SubscriptionPopup::IsPopupVisible());
  ShopPopup* second = SubscriptionPopup::CreatePopup();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(SubscriptionPopup::IsPopupVisible());
  EXPECT_FALSE(FreeVIPPopup::IsPopupVisible()) << "the other offer is apart";
}

TEST_F(VipOffersTest, NoOfferOpensWithoutADialogRoot) {
  platform::Destroy(dialogRoot);
  // The frame lets the destruction take effect before the factories look for the root.
  engine.RunFrames(1);
  EXPECT_EQ(SubscriptionPopup::CreatePopup(), nullptr);
  EXPECT_EQ(FreeVIPPopup::CreatePopup(), nullptr);
  EXPECT_FALSE(SubscriptionPopup::IsPopupVisible());
}

TEST_F(VipOffersTest, FreeVIPIsOfferedAtTheFirstVipRoomsLevelOncePerMember) {
  struct Case {
    const char* name;
    bool rooms;
    int memberId;
    bool vip;
    int level;
    bool offeredBefore;
    bool offer;
  };
  // The first row meets every condition, and each later row changes just one of them, so a failure
  // points at the condition in its name.
  const Case cases[] = {
      {"at the level", true, 7, false, 5, false, true},
      {"no VIP rooms", false, 7, false, 5, false, false},
      {"already VIP", true, 7, true, 5, false, false},
      {"below the level", true, 7, false, 4, false, false},
      {"above the level", true, 7, false, 6, false, false},
      {"offered before", true, 7, false, 5, true, false},
      {"no member record", true, 0, false, 5, false, false},
  };
  for (const Case& c : cases) {
    // Cases share member 7, so a flag left by one would otherwise decide the next.
    platform::Prefs::DeleteAll();
    UserPrefs::SetMemberId(c.memberId);
    UserPrefs::MemberInfo.Id = c.memberId;
    UserPrefs::MemberInfo.isPremium = c.vip;
    UserPrefs::MemberInfo.Level = c.level;
    // The first room in the list sets the level, not the lowest one. At level 4 no offer is
    // expected although the second room asks for 4, and level 6 gets none either, because the
    // level must equal the first room's 5.
    if (c.rooms) {
      GameDataBO first;
      first.MinQuorinLevel = 5;
      GameDataBO second;
      second.MinQuorinLevel = 4;
      UserPrefs::GameData.Premium = std::vector<GameDataBO>{first, second};
    } else {
      UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
    }
    // The flag is stored under the current member's id, so it is written after SetMemberId.
    FreeVIPTracker::SetHasOfferedBefore(c.offeredBefore);
    EXPECT_EQ(FreeVIPTracker::ShouldOfferVIP(), c.offer) << c.name;
  }
  // Premium is optional, and having no list at all is a different state from the empty list of the
  // "no VIP rooms" case.
  UserPrefs::GameData.Premium.reset();
  EXPECT_FALSE(FreeVIPTracker::ShouldOfferVIP()) << "no catalogue";
}

TEST_F(VipOffersTest, OpeningTheFreeOfferRemembersItForThatMemberInTheStore) {
  platform::Prefs::DeleteAll();
  UserPrefs::SetMemberId(7);
  UserPrefs::MemberInfo.Id = 7;
  UserPrefs::MemberInfo.Level = 5;
  GameDataBO room;
  room.MinQuorinLevel = 5;
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{room};
  ASSERT_TRUE(FreeVIPTracker::ShouldOfferVIP());

  // Creating the popup is what records the offer; the checks below find it recorded while the
  // popup is still open.
  ShopPopup* offer = FreeVIPPopup::CreatePopup();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(FreeVIPPopup::CreatePopup(), offer);
  EXPECT_TRUE(FreeVIPPopup::IsPopupVisible());
  EXPECT_EQ(offer->TitleLbl->Text(), "Free VIP");
  EXPECT_FALSE(FreeVIPTracker::ShouldOfferVIP());
  // The key is the member id followed by HasOfferedVIP, so member 7 gives "7HasOfferedVIP".
  EXPECT_EQ(platform::Prefs::GetInt("7HasOfferedVIP"), 1);
  platform::Prefs::Reload();
  EXPECT_TRUE(FreeVIPTracker::HasOfferedBefore()) << "kept in the stored file";

  // Only the id changes. Level 5 and the room remain from above, so the offer comes back because
  // member 8 has no flag of its own.
  UserPrefs::SetMemberId(8);
  UserPrefs::MemberInfo.Id = 8;
  EXPECT_TRUE(FreeVIPTracker::ShouldOfferVIP()) << "another member on the device";
}

}  // namespace
