// Shop, closet and reward records: their defaults, case-blind whole-record reads of the store's
// replies, and the pack order of the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/records/RecordJson.h"
#include "core/records/RewardRecords.h"
#include "core/records/ShopRecords.h"
#include "tests/support/Dates.h"

namespace {

using testing_support::UtcTime;

using namespace std::chrono;

// Each record is built fresh, written out and compared with exact text, so the test pins key
// spelling and key order as well as values. Renaming or reordering a written field fails here even
// when its default stays the same.
TEST(ShopRecordsDefaults, FreshRecordsHoldTheirDefaults) {
  // Subscription owner -1 and deals status -1 come first: screens test them for "not loaded".
  struct Case {
    // Held as a std::string because the record it is written from is a temporary that is gone
    // before the loop runs.
    std::string engineJson;
    const char* expected;
  };
  // The expected text also shows the kind of each field. An absent list or optional date is null,
  // a plain date is the 1970 epoch, whole numbers print as 0 and fractional ones as 0.0. A nested
  // record such as SpecialAttributes is written out in full with its own defaults instead of null.
  const Case cases[] = {
      {RecordJson::ToEngineJson(SubscriptionValidityBO{}),
       R"({"ProductActive":false,"SubscriptionOwner":-1})"},
      {RecordJson::ToEngineJson(DailyDealsBO{}), R"({"Status":-1,"Message":"","Data":null})"},
      {RecordJson::ToEngineJson(ClosetItemsBO{}),
       R"({"ArticleTypeId":0,"BuildTime":0,"GarageSpace":0,"Gender":0,"Id":0,"Prestige":0,"ProductId":0,)"
       R"("ProductQuantity":0,"Quantity":0,"CrystalPrice":0,"PurchaseDate":null,"ServerTime":null,)"
       R"("Description":"","Name":"","Description_AR":"","Name_AR":"","Consumable":false,"IsActive":false,)"
       R"("IsWearing":false,"SpecialAttributes":{"XPBoostVal":0,"GLBoostVal":0,"fixedBoostVal":0},)"
       R"("BoostData":{"Class":0,"MatchingCoins":0.0,"MatchingXP":0.0,"OtherCoins":0.0,"OtherXP":0.0},)"
       R"("Attributes":null,"shopType":{"Id":0,"Description":"","Name":""}})"},
      {RecordJson::ToEngineJson(DataDailyDeals{}),
       R"({"CoinsAmount":0,"CrystalsAmount":0,"PurchaseOptionId":0,"ImageURL":"","ImageURLAr":"",)"
       R"("NormalPrice":0.0,"OfferPrice":0.0,"ShopProductAndroid":"","ShopProductIOS":"",)"
       R"("StartDate":"1970-01-01T00:00:00.000Z","EndDate":"1970-01-01T00:00:00.000Z","TextAr":"",)"
       R"("TextEn":"","TitleAr":"","TitleEn":""})"},
      {RecordJson::ToEngineJson(CategoriesBO{}),
       R"({"CreateDate":null,"DisplayOrder":0,"ForMobile":false,"Id":0,"isActive":false,"isDeleted":false,)"
       R"("Name":"","ParentId":0,"ProductCount":0,"StatusVal":0})"},
      {RecordJson::ToEngineJson(CategoriesItemBO{}),
       R"({"Amount":0,"Bonus":0,"BonusType":"","Description":"","DescriptionAR":"","Id":0,"Image":"",)"
       R"("Name":"","Price":0.0,"Special":"","Type":"","UnitPrice":"","QuorinProductID":""})"},
      {RecordJson::ToEngineJson(ClosetBO{}), R"({"Id":0,"ClosetItems":null})"},
      {RecordJson::ToEngineJson(ClosetAttributesBO{}), R"({"Id":0,"Name":"","ColorCode":""})"},
      {RecordJson::ToEngineJson(PurchaseStoreBO{}),
       R"({"inventryNo":0,"success":false,"LocalSuccess":false})"},
      {RecordJson::ToEngineJson(IAPdataBO{}),
       R"({"receiptData":"","environment":"","receipt_type":"","bundle_id":"","application_version":"",)"
       R"("Payment_Method":"","In_App":null})"},
      {RecordJson::ToEngineJson(in_app{}),
       R"({"product_id":"","transaction_id":0,"purchase_date_ms":0,"Amount":0,"Price":0.0,"unitPrice":""})"},
      {RecordJson::ToEngineJson(RewardBO{}),
       R"({"rewardID":0,"Name":"","Description":"","DescriptionAr":"","PurchaseOptionID":0,"ProductID":0,)"
       R"("Quantity":0,"BundleID":0,"Day":0,"rewardType":0})"},
      {RecordJson::ToEngineJson(ChestRewardBO{}),
       R"({"rewardType":0,"amount":0,"productId":0,"purchaseOptionId":0})"},
      {RecordJson::ToEngineJson(ChestPlacementBO{}), R"({"percentage":0,"crystalCost":0,"placement":0})"},
      {RecordJson::ToEngineJson(BonusBO{}), R"({"NextTime":"","Status":"","Coins":0,"Data":null})"},
      {RecordJson::ToEngineJson(DailyVideoRewardBO{}), R"({"Coins":0,"Crystals":0})"},
      {RecordJson::ToEngineJson(DailyRewardBO{}),
       R"({"currentReward":0,"nextReward":0,"timeLeftToNext":"00:00:00","rewards":null})"},
      {RecordJson::ToEngineJson(RandomRewardsBO{}), R"({"ReasonId":0,"Bundle":null,"Token":""})"},
      {RecordJson::ToEngineJson(RandomRewardsBundleBO{}), R"({"Item":"","Quantity":0})"},
      {RecordJson::ToEngineJson(RetryResponseBO{}), R"({"Status":0,"Crystals":0,"Coins":0,"ProductId":0})"},
      {RecordJson::ToEngineJson(SubscriptionInfoBO{}),
       R"({"DailyCrystalsReward":0,"InitialCrystalsReward":0,"DailyFreeRetries":0})"},
  };
  // The rows carry no label; a failure prints both texts, and their keys tell which record
  // differs.
  for (const auto& c : cases) EXPECT_EQ(c.engineJson, c.expected);
  // The two texture pointers do not appear in the deal's JSON above, so the table cannot cover
  // them and they are checked directly.
  const DataDailyDeals deal;
  EXPECT_EQ(deal.texture, nullptr);
  EXPECT_EQ(deal.textureAr, nullptr);
  // In the JSON both enums are only the number 0. These two checks tie that 0 to its enumerator,
  // so inserting a new first value would be noticed.
  EXPECT_EQ(ChestPlacementBO{}.placement, AdsPlacement::None);
  EXPECT_EQ(ChestRewardBO{}.rewardType, RewardBO::RewardType::Crystals);
}

// CompareTo is reversed on purpose of the order: the larger amount returns a negative result, so
// an ordinary ascending sort puts the largest pack first.
TEST(ShopRecordsCategories, PacksSortLargestAmountFirst) {
  // The amounts 100, 5000, 1200 are in neither ascending nor descending order, so leaving the list
  // alone or merely reversing it would not pass.
  std::vector<CategoriesItemBO> packs(3);
  packs[0].Amount = 100;
  packs[1].Amount = 5000;
  packs[2].Amount = 1200;
  // The test must be "< 0" and not "<= 0": std::sort needs a comparison that is false for equal
  // elements. It also gives no promise about the order of packs with equal amounts.
  std::sort(packs.begin(), packs.end(),
            [](const CategoriesItemBO& a, const CategoriesItemBO& b) { return a.CompareTo(&b) < 0; });
  EXPECT_EQ(packs[0].Amount, 5000);
  EXPECT_EQ(packs[1].Amount, 1200);
  EXPECT_EQ(packs[2].Amount, 100);

  struct Case {
    int self;
    int other;
    int sign;
  };
  // The sign is seen from self: 100 against 5000 gives 1 because the smaller pack goes later, and
  // 5000 against 100 gives -1. Negative amounts follow the same rule, so -5 lands after 0. The
  // results are compared as exactly 1, -1 and 0, not merely by sign.
  const Case cases[] = {{100, 5000, 1}, {5000, 100, -1}, {700, 700, 0}, {-5, 0, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    CategoriesItemBO self, other;
    self.Amount = c.self;
    other.Amount = c.other;
    EXPECT_EQ(self.CompareTo(&other), c.sign) << c.self << " vs " << c.other;
  }
  // A null argument is accepted and gives 1, the same answer as against a larger pack.
  EXPECT_EQ(CategoriesItemBO{}.CompareTo(nullptr), 1);
}

// Shared by the reading test and the refusal test below, so a change here affects both. The first
// item mixes key case, quoted numbers and booleans, two date notations and a key the record lacks
// (imageUrl); the second is sparse and sets its nested records to null.
constexpr const char* kClosetJson = R"({
  "ID": 88123,
  "closetitems": [
    {"articletypeid": 3, "ID": 551, "PRODUCTID": 301, "quantity": 1, "crystalprice": "40",
     "purchasedate": "/Date(1709251200000+0300)/", "servertime": "2024-03-01T10:30:00Z",
     "name": "Golden sheesha", "NAME_AR": "شيشة ذهبية", "description_ar": "تعزيز", "Consumable": "False",
     "isactive": true, "ISWEARING": "True",
     "specialattributes": {"xpboostval": 10, "GLBOOSTVAL": 5, "FixedBoostVal": 2},
     "boostdata": {"class": 2, "matchingcoins": 1.5, "MatchingXp": 2, "othercoins": "1.25", "otherxp": 1},
     "attributes": [{"id": 1, "name": "Gold", "colorcode": "#FFD700"}],
     "SHOPTYPE": {"id": 4, "name": "sheesha", "description": "Sheesha boosters"},
     "imageUrl": "https://cdn.example/sheesha.png"},
    {"ProductId": 12, "Quantity": 3, "SpecialAttributes": null, "BoostData": null, "ShopType": null,
     "Attributes": null}
  ],
  "owner": {"id": 1}
})";

// One read has to match keys in any case at each level: the closet, its items, and the records
// nested inside an item.
TEST(ShopRecordsCloset, ReadsAClosetWithItemsWithoutRegardToCase) {
  const auto closet = RecordJson::Read<ClosetBO>(kClosetJson);
  EXPECT_EQ(closet.Id, 88123);
  // These are ASSERTs because the code below dereferences the optional list and indexes into it;
  // going on after a failure would be undefined behaviour.
  ASSERT_TRUE(closet.ClosetItems.has_value());
  ASSERT_EQ(closet.ClosetItems->size(), 2u);

  const ClosetItemsBO& worn = (*closet.ClosetItems)[0];
  EXPECT_EQ(worn.ArticleTypeId, 3);
  EXPECT_EQ(worn.Id, 551);
  EXPECT_EQ(worn.ProductId, 301);
  // The document holds the text "40"; a quoted number is accepted for an integer field.
  EXPECT_EQ(worn.CrystalPrice, 40);
  // 1709251200000 milliseconds is already midnight UTC on 1 March 2024. The +0300 suffix must not
  // move that instant; applying it would shift the result by three hours.
  EXPECT_EQ(worn.PurchaseDate, UtcTime(2024, 3, 1));
  EXPECT_EQ(worn.ServerTime, UtcTime(2024, 3, 1, 10, 30));
  EXPECT_EQ(worn.Name, "Golden sheesha");
  EXPECT_EQ(worn.Name_AR, "شيشة ذهبية");
  EXPECT_EQ(worn.Description_AR, "تعزيز");
  EXPECT_FALSE(worn.Consumable);
  EXPECT_TRUE(worn.IsActive);
  // The quoted text "True" counts as a boolean. Since the default is false, this value can only
  // have come from the document.
  EXPECT_TRUE(worn.IsWearing);
  EXPECT_EQ(worn.SpecialAttributes.XPBoostVal, 10);
  EXPECT_EQ(worn.SpecialAttributes.GLBoostVal, 5);
  EXPECT_EQ(worn.SpecialAttributes.fixedBoostVal, 2);
  EXPECT_EQ(worn.BoostData.Class, 2);
  EXPECT_FLOAT_EQ(worn.BoostData.MatchingCoins, 1.5f);
  // OtherCoins arrives as the text "1.25", so quoted numbers work for fractional fields too.
  EXPECT_FLOAT_EQ(worn.BoostData.OtherCoins, 1.25f);
  ASSERT_TRUE(worn.Attributes.has_value());
  EXPECT_EQ((*worn.Attributes)[0].ColorCode, "#FFD700");
  EXPECT_EQ(worn.shopType.Id, 4);
  EXPECT_EQ(worn.shopType.Description, "Sheesha boosters");

  // Null nested records arrive as fresh ones, so readers never meet them absent.
  const ClosetItemsBO& plain = (*closet.ClosetItems)[1];
  EXPECT_EQ(plain.Quantity, 3);
  // Comparing the written form with that of a fresh record covers all the written fields at once,
  // without needing an equality operator on the record.
  EXPECT_EQ(RecordJson::ToEngineJson(plain.SpecialAttributes),
            RecordJson::ToEngineJson(ClosetSpecialAttributesBO{}));
  EXPECT_EQ(RecordJson::ToEngineJson(plain.BoostData), RecordJson::ToEngineJson(BoostDataBO{}));
  EXPECT_EQ(RecordJson::ToEngineJson(plain.shopType), RecordJson::ToEngineJson(ClosetShopTypeBO{}));
  // Attributes is an optional list, so null leaves it absent, unlike the nested records above.
  // PurchaseDate ends up absent as well, here because its key is missing from the item.
  EXPECT_FALSE(plain.Attributes.has_value());
  EXPECT_FALSE(plain.PurchaseDate.has_value());
}

// Reading is all or nothing: when TryRead returns false, the target still holds what it held
// before the call.
TEST(ShopRecordsCloset, ARefusedDocumentLeavesTheClosetUntouched) {
  ClosetBO target = RecordJson::Read<ClosetBO>(kClosetJson);
  // Taken from a filled closet, so both a cleared field and a half-applied document would show up
  // as a difference.
  const std::string before = RecordJson::ToEngineJson(target);
  struct Case {
    const char* json;
    // Text the error message must contain: the path to the bad value, with list positions counted
    // from zero, so ClosetItems[1] is the second item.
    const char* where;
  };
  // The documents start with a valid Id of 5 while the target holds 88123, so writing fields
  // straight into the target would be caught. The fourth row gives an object where a list is
  // expected. The last is cut off mid-list and names no path; an empty string is found in any
  // message, so only the refusal and the unchanged target count there.
  const Case cases[] = {
      {R"({"Id":5,"ClosetItems":[{"Id":1},{"IsWearing":"maybe"}]})", "ClosetItems[1].IsWearing"},
      {R"({"Id":5,"ClosetItems":[{"BoostData":{"OtherXP":"lots"}}]})", "ClosetItems[0].BoostData.OtherXP"},
      {R"({"Id":5,"ClosetItems":[{"PurchaseDate":"yesterday"}]})", "ClosetItems[0].PurchaseDate"},
      {R"({"Id":5,"ClosetItems":{"Id":1}})", "ClosetItems"},
      {R"({"Id":5,"ClosetItems":[)", ""},
  };
  // All rows share one target and one snapshot, so damage done by one document would also fail the
  // rows after it.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(RecordJson::TryRead(c.json, target, &error)) << c.json;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    EXPECT_EQ(RecordJson::ToEngineJson(target), before) << c.json;
  }
}

TEST(ShopRecordsPurchases, NumbersTooLargeForTheirFieldsAreOverflows) {
  // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold. The error type
  // must survive from inside a list within the receipt.
  EXPECT_THROW(RecordJson::Read<IAPdataBO>(R"({"In_App":[{"transaction_id":9223372036854775808}]})"),
               RecordOverflowError);
  // 2147483648 is 2^31, one past the signed 32-bit maximum of 2147483647.
  EXPECT_THROW(RecordJson::Read<ClosetBO>(R"({"ClosetItems":[{"Quantity":2147483648}]})"),
               RecordOverflowError);
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so it must be refused
  // and not turned into infinity.
  EXPECT_THROW(RecordJson::Read<CategoriesItemBO>(R"({"Price":1e39})"), RecordOverflowError);
  // 4294967296 is 2^32. Cutting it down to 32 bits would give 0, a believable coin count, which is
  // why it has to be an error.
  EXPECT_THROW(RecordJson::Read<BonusBO>(R"({"Data":{"Coins":4294967296}})"), RecordOverflowError);

  const auto receipt = RecordJson::Read<IAPdataBO>(
      R"({"RECEIPTDATA":"MIIT...","Environment":"Production","in_app":[{"PRODUCT_ID":"kolvisa.crystals.100",)"
      R"("Transaction_Id":"1000000123456789","purchase_date_ms":1709251200000,"amount":100,"price":0.99,)"
      R"("UnitPrice":"USD"}]})");
  EXPECT_EQ(receipt.receiptData, "MIIT...");
  ASSERT_TRUE(receipt.In_App.has_value());
  // The identifier comes as quoted text and is far beyond 32 bits, so it must be parsed at full
  // 64-bit width.
  EXPECT_EQ((*receipt.In_App)[0].transaction_id, 1000000123456789L);
  // Unlike the date fields of other records, this one stays a plain count of milliseconds.
  EXPECT_EQ((*receipt.In_App)[0].purchase_date_ms, 1709251200000L);
  // 0.99 has no exact binary form, so the check allows the usual small float tolerance.
  EXPECT_FLOAT_EQ((*receipt.In_App)[0].Price, 0.99f);
  EXPECT_EQ((*receipt.In_App)[0].unitPrice, "USD");
}

TEST(ShopRecordsRewards, ReadsTheDailyDealsAnswerWithoutRegardToCase) {
  // Not const, because the same object becomes the target of the refused read at the end.
  DailyDealsBO deals = RecordJson::Read<DailyDealsBO>(R"({
    "STATUS": 0, "message": "OK",
    "data": [
      {"coinsamount": 50000, "CRYSTALSAMOUNT": 25, "purchaseoptionid": 77, "imageurl": "https://cdn.example/d1.png",
       "IMAGEURLAR": "https://cdn.example/d1-ar.png", "normalprice": 4.99, "OfferPrice": "1.99",
       "shopproductandroid": "kolvisa.deal.1", "ShopProductIos": "com.kolvisa.deal1",
       "startdate": "/Date(1709251200000)/", "ENDDATE": "2024-03-02T00:00:00Z",
       "textar": "عرض", "TextEN": "Deal", "titlear": "عرض اليوم", "TitleEn": "Today's deal",
       "texture": "ignored", "badge": "new"},
      {"PurchaseOptionId": 78}
    ],
    "serverTime": 1709251200
  })");
  // A fresh record has Status -1, so 0 shows that the reply was really read.
  EXPECT_EQ(deals.Status, 0);
  EXPECT_EQ(deals.Message, "OK");
  ASSERT_TRUE(deals.Data.has_value());
  ASSERT_EQ(deals.Data->size(), 2u);
  const DataDailyDeals& deal = (*deals.Data)[0];
  EXPECT_EQ(deal.CoinsAmount, 50000);
  EXPECT_EQ(deal.CrystalsAmount, 25);
  EXPECT_EQ(deal.PurchaseOptionId, 77);
  EXPECT_EQ(deal.ImageURLAr, "https://cdn.example/d1-ar.png");
  EXPECT_FLOAT_EQ(deal.NormalPrice, 4.99f);
  EXPECT_FLOAT_EQ(deal.OfferPrice, 1.99f);
  EXPECT_EQ(deal.ShopProductAndroid, "kolvisa.deal.1");
  EXPECT_EQ(deal.ShopProductIOS, "com.kolvisa.deal1");
  // The start uses the /Date(...)/ notation and the end uses ISO text; both must yield the same
  // kind of UTC value.
  EXPECT_EQ(deal.StartDate, UtcTime(2024, 3, 1));
  EXPECT_EQ(deal.EndDate, UtcTime(2024, 3, 2));
  EXPECT_EQ(deal.TitleAr, "عرض اليوم");
  EXPECT_EQ(deal.TitleEn, "Today's deal");
  // The reply contains a "texture" key, yet the pointer stays null: it is not filled from JSON.
  // Keys the records do not have, such as badge and serverTime, are passed over without an error.
  EXPECT_EQ(deal.texture, nullptr);
  // The second deal sends no dates. EndDate is not optional, so a missing one reads as the 1970
  // epoch and not as absent.
  EXPECT_EQ((*deals.Data)[1].EndDate, platform::DateTime{});

  const std::string before = RecordJson::ToEngineJson(deals);
  // The error argument may be left out. Status 2 is valid and comes before the bad date, but it
  // must not reach deals either.
  EXPECT_FALSE(RecordJson::TryRead(R"({"Status":2,"Data":[{"StartDate":"soon"}]})", deals));
  EXPECT_EQ(RecordJson::ToEngineJson(deals), before);
}

// An enum field accepts its enumerator's name in any case or its number, and the key itself is
// also matched without regard to case.
TEST(ShopRecordsRewards, ReadsRewardKindsAndPlacementsByNameOrNumber) {
  struct Case {
    const char* json;
    RewardBO::RewardType type;
  };
  const Case rewards[] = {{R"({"RewardType":"sheesha","Amount":1})", RewardBO::RewardType::Sheesha},
                          {R"({"rewardtype":"MUTLIPLE"})", RewardBO::RewardType::Mutliple},
                          {R"({"rewardType":1})", RewardBO::RewardType::VIP}};
  for (const auto& c : rewards)
    EXPECT_EQ(RecordJson::Read<ChestRewardBO>(c.json).rewardType, c.type) << c.json;

  struct PlacementCase {
    const char* json;
    AdsPlacement placement;
  };
  // The number 4 selects beforeGame, while "X2CasualGameWinCoins" finds an enumerator written
  // entirely in lower case.
  const PlacementCase placements[] = {
      {R"({"Placement":"freegift"})", AdsPlacement::freegift},
      {R"({"placement":4})", AdsPlacement::beforeGame},
      {R"({"placement":"X2CasualGameWinCoins"})", AdsPlacement::x2casualgamewincoins}};
  for (const auto& c : placements) {
    EXPECT_EQ(RecordJson::Read<ChestPlacementBO>(c.json).placement, c.placement) << c.json;
  }
  // An unknown name is an error. Falling back to None would make a bad reply look like a fresh
  // record.
  EXPECT_THROW(RecordJson::Read<ChestPlacementBO>(R"({"placement":"lobby"})"), RecordReadError);
}

TEST(ShopRecordsRewards, ReadsWholeRewardRepliesWithoutRegardToCase) {
  const auto gift = RecordJson::Read<RandomRewardsBO>(
      R"({"reasonid":3,"BUNDLE":[{"item":"coins","QUANTITY":500},{"Item":"crystals","Quantity":"5"}],"token":"abc"})");
  EXPECT_EQ(gift.ReasonId, 3);
  EXPECT_EQ(gift.Token, "abc");
  ASSERT_TRUE(gift.Bundle.has_value());
  ASSERT_EQ(gift.Bundle->size(), 2u);
  EXPECT_EQ((*gift.Bundle)[0].Item, "coins");
  EXPECT_EQ((*gift.Bundle)[1].Quantity, 5);
  // A bundle built through the two-argument constructor must equal one read from JSON, where the
  // quantity 5 was quoted.
  const RandomRewardsBundleBO made("crystals", 5);
  EXPECT_EQ(RecordJson::ToEngineJson(made), RecordJson::ToEngineJson((*gift.Bundle)[1]));

  const auto bonus =
      RecordJson::Read<BonusBO>(R"({"status":"OK","coins":9000000000,"DATA":{"coins":250,"crystals":2}})");
  // 9000000000 does not fit 32 bits, so the outer Coins needs the wider type. The Coins inside
  // Data is narrower, as the overflow test above shows.
  EXPECT_EQ(bonus.Coins, 9000000000L);
  ASSERT_TRUE(bonus.Data.has_value());
  EXPECT_EQ(bonus.Data->Coins, 250);
  EXPECT_EQ(bonus.Data->Crystals, 2);

  const auto daily = RecordJson::Read<DailyRewardBO>(
      R"({"CurrentReward":2,"NEXTREWARD":3,"timelefttonext":"05:30:00",)"
      R"("Rewards":[{"rewardid":70,"Day":1,"RewardType":"VIP","quantity":3}]})");
  // The text is hours, minutes and seconds: "05:30:00" becomes 19800000 milliseconds.
  EXPECT_EQ(daily.timeLeftToNext, milliseconds{5h + 30min});
  ASSERT_TRUE(daily.rewards.has_value());
  EXPECT_EQ((*daily.rewards)[0].rewardID, 70);
  EXPECT_EQ((*daily.rewards)[0].rewardType, RewardBO::RewardType::VIP);

  const auto retry =
      RecordJson::Read<RetryResponseBO>(R"({"status":1,"CRYSTALS":10,"coins":0,"productid":5})");
  EXPECT_EQ(retry.Status, 1);
  EXPECT_EQ(retry.Crystals, 10);
  EXPECT_EQ(retry.ProductId, 5);

  const auto validity =
      RecordJson::Read<SubscriptionValidityBO>(R"({"productactive":"True","subscriptionowner":42})");
  // Both values differ from the defaults of false and -1, so a skipped key could not pass.
  EXPECT_TRUE(validity.ProductActive);
  EXPECT_EQ(validity.SubscriptionOwner, 42);
  const auto info = RecordJson::Read<SubscriptionInfoBO>(
      R"({"dailycrystalsreward":5,"INITIALCRYSTALSREWARD":50,"DailyFreeRetries":3,"tier":"gold"})");
  EXPECT_EQ(info.DailyCrystalsReward, 5);
  EXPECT_EQ(info.InitialCrystalsReward, 50);
  EXPECT_EQ(info.DailyFreeRetries, 3);
}

}  // namespace
