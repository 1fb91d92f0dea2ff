// The shop, closet and purchase replies: what each kind stores (and what it leaves alone), the
// purchase and subscription codes with their log lines, and the product requests a category list
// starts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/RecordJson.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "services/store/IAPStoreFactory.h"
#include "tests/net/parse/ReplyFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using nlohmann::json;
using platform::ConsoleCapture;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;
namespace fx = reply_fixtures;

// The path without its query, as the test server records it. It has to agree with the service
// address set in SetUp, because it serves both to script the answer and to find the requests.
constexpr char kProductsPath[] = "/v0.1/products/";

// A category in the mixed forms the reader must take: the parent id is text, and the flags are
// words with and without a capital. The date is milliseconds since the epoch, here the start of
// 2025 in UTC.
json Category(int id, const std::string& name) {
  return {{"CreateDate", "/Date(1735689600000+0000)/"},
          {"DisplayOrder", 2},
          {"Id", id},
          {"ParentId", "1"},
          {"ProductCount", 14},
          {"StatusVal", 1},
          {"ForMobile", "True"},
          {"IsActive", "true"},
          {"IsDeleted", "False"},
          {"Name", name}};
}

// A pack of coins. Bonus is a number in quotes and Special is null, which must be stored as 10 and
// as an empty text. The product id ends in the amount, so two packs with different amounts can be
// told apart.
json Pack(int id, int amount) {
  return {{"Amount", amount},
          {"Bonus", "10"},
          {"BonusType", "percent"},
          {"Description", "A pile of coins"},
          {"DescriptionAr", "كومة"},
          {"ID", id},
          {"Image", "https://cdn.example/pack.png"},
          {"Name", "Pile"},
          {"Price", 4.99},
          {"Special", nullptr},
          {"Type", "coins"},
          {"UnitPrice", "$"},
          {"quorinProductID", "com.kolvisa.coins." + std::to_string(amount)}};
}

// The shared fixture with its own product id. The id is what shows which reply filled which page,
// since the rest of the item is the same everywhere.
json StoreItem(int productId) {
  json item = fx::StoreItem();
  item["ProductId"] = productId;
  return item;
}

// Takes json so that callers can write a reply in braces. For a list of a single item they use
// json::array, because braces around one json value may also be read as that value itself.
std::string Text(const json& reply) {
  return reply.dump();
}

// The shop's stores as they are before each reply: a previous catalogue, closet and purchase.
void StorePreviousState() {
  // The values are chosen to differ from those in the replies. The table test recognises a written
  // store by its changed content, so a reply that repeats one of these values would look as if it
  // had stored nothing.
  CategoriesBO old;
  old.Id = 1;
  old.Name = "old";
  UserPrefs::categories = std::vector<CategoriesBO>{old};
  CategoriesItemBO pack;
  pack.Id = 2;
  pack.Amount = 100;
  UserPrefs::categoriesItem = std::vector<CategoriesItemBO>{pack};
  ClosetItemsBO item;
  item.ProductId = 3;
  // All five pages receive the same item. A product reply that lands on the wrong page therefore
  // shows twice: its own page is unchanged and another one is not.
  for (auto* page : {&UserPrefs::ShishaItems, &UserPrefs::CrystalItems, &UserPrefs::TauntItems,
                     &UserPrefs::GLItems, &UserPrefs::VIPItems}) {
    *page = std::vector<ClosetItemsBO>{item};
  }
  UserPrefs::Closet.Id = 4;
  UserPrefs::Closet.ClosetItems = std::vector<ClosetItemsBO>{item};
  // Both flags start as true, so a reply that fails a purchase is visible as a change to false.
  UserPrefs::storePurchase = {.inventryNo = 5, .success = true, .LocalSuccess = true};
  // Assigning a blank record first gives the optional a value, which the two lines below need
  // before they can write through it.
  UserPrefs::Error = ErrorBO{};
  UserPrefs::Error->ErrorNo = 6;
  UserPrefs::Error->ErrorMessage = "previous";
  // An active subscription with a known owner, so that a reply which grants nothing can be seen to
  // clear it to inactive and -1.
  UserPrefs::SubscriptionValidity = {.ProductActive = true, .SubscriptionOwner = 77};
  UserPrefs::SubscriptionInfo = {
      .DailyCrystalsReward = 7, .InitialCrystalsReward = 70, .DailyFreeRetries = 1};
  // Starts as true because the failing closet replies are expected to turn it false, while a
  // closet that reads leaves it true.
  UserPrefs::isSuccess = true;
}

// Every store a shop reply may write, in its engine form.
std::map<std::string, std::string> Stores() {
  // Turning each store into text lets one loop compare records of different types. The keys are
  // the names used in a row's set of changes. A name misspelled there does not match, and its
  // store is then required to stay the same.
  return {{"categories", RecordJson::ToEngineJson(UserPrefs::categories)},
          {"categoriesItem", RecordJson::ToEngineJson(UserPrefs::categoriesItem)},
          {"ShishaItems", RecordJson::ToEngineJson(UserPrefs::ShishaItems)},
          {"CrystalItems", RecordJson::ToEngineJson(UserPrefs::CrystalItems)},
          {"TauntItems", RecordJson::ToEngineJson(UserPrefs::TauntItems)},
          {"GLItems", RecordJson::ToEngineJson(UserPrefs::GLItems)},
          {"VIPItems", RecordJson::ToEngineJson(UserPrefs::VIPItems)},
          {"Closet", RecordJson::ToEngineJson(UserPrefs::Closet)},
          {"storePurchase", RecordJson::ToEngineJson(UserPrefs::storePurchase)},
          {"Error", RecordJson::ToEngineJson(UserPrefs::Error)},
          {"SubscriptionValidity", RecordJson::ToEngineJson(UserPrefs::SubscriptionValidity)},
          {"SubscriptionInfo", RecordJson::ToEngineJson(UserPrefs::SubscriptionInfo)},
          {"isSuccess", UserPrefs::isSuccess ? "true" : "false"}};
}

// Returns the whole log, not just what a reply added. The table test expects it to be empty for
// most replies, so the set-up must not write to it.
std::string InAppLog() {
  return UserPrefs::DataToEmail.Text();
}

// Checks the number and the exact message. The rows whose message comes from a failed conversion
// look at the parts themselves, because they know just a fragment of that text.
void ExpectError(int number, const std::string& message) {
  ASSERT_TRUE(UserPrefs::Error);
  EXPECT_EQ(UserPrefs::Error->ErrorNo, number);
  EXPECT_EQ(UserPrefs::Error->ErrorMessage, message);
}

// The pair false and -1 stands for "no subscription" in the rows below, which is different from
// the active owner 77 stored beforehand.
void ExpectValidity(bool active, int owner) {
  EXPECT_EQ(UserPrefs::SubscriptionValidity.ProductActive, active);
  EXPECT_EQ(UserPrefs::SubscriptionValidity.SubscriptionOwner, owner);
}

// The page must hold the new item alone, so the earlier product 3 has to be gone and not merely
// joined. "Punch" is the name the shared fixture gives its item.
void ExpectOnePage(const std::optional<std::vector<ClosetItemsBO>>& page, int productId) {
  ASSERT_TRUE(page);
  ASSERT_EQ(page->size(), 1u);
  EXPECT_EQ(page->front().ProductId, productId);
  EXPECT_EQ(page->front().Name, "Punch");
}

// Rows name their fields, and C++ requires those names in the order of declaration, so moving a
// field here means reordering the rows that use it.
struct ShopCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  std::string name;
  Kind kind;
  std::string reply;
  // The stores the reply changes; every other one keeps its previous value.
  std::set<std::string> changed = {};
  // Sets a previous value the reply is to change.
  std::function<void()> prepare = [] {};
  // What is stored.
  std::function<void()> check = [] {};
  // Texts the console shows, and the in-app log ("" for a log left empty).
  std::vector<std::string> console = {};
  // Unlike the console texts, this is a strict check when empty: the log must then have no
  // content. Otherwise it is a fragment to be found in it.
  std::string inAppLog = "";
  // The reply ends its request (a value the handler cannot take).
  bool refused = false;
};

// GoogleTest uses this to print a parameter. Without it a failing row would be described by the
// bytes of the structure instead of its name.
std::ostream& operator<<(std::ostream& out, const ShopCase& shopCase) {
  return out << shopCase.name;
}

// The owner 42 differs from the previous owner 77, so a subscription that was read cannot be
// mistaken for the one already stored.
const json kSubscriber = {{"ProductActive", true}, {"SubscriptionOwner", 42}};

std::vector<ShopCase> Cases() {
  // Placed second in its list, this category fails after a good one was read. That shows whether
  // the list is stored as a whole or entry by entry.
  json categoryWithoutName = Category(9, "Coins");
  categoryWithoutName.erase("Name");
  json overflowingItem = StoreItem(300);
  // The quantity is larger than a 32-bit integer can hold, which makes the item unreadable
  // although its JSON is well formed. It also stands after a good item in its lists.
  overflowingItem["Quantity"] = 99999999999LL;
  return {
      {.name = "ACategoryListReplacesTheCategories",
       .kind = Kind::CATEGORIES,
       .reply = Text({Category(8, "Coins"), Category(9, "VIP")}),
       .changed = {"categories"},
       .check =
           [] {
             ASSERT_TRUE(UserPrefs::categories);
             // The count shows that the new list replaces the old one: the previous category is
             // gone, not followed by two more.
             ASSERT_EQ(UserPrefs::categories->size(), 2u);
             const CategoriesBO& first = UserPrefs::categories->front();
             // The number inside the date text is counted in milliseconds from the epoch, with a
             // zone offset of zero, so it is added to the epoch unchanged.
             EXPECT_EQ(first.CreateDate, platform::DateTime{} + std::chrono::milliseconds{1735689600000});
             EXPECT_EQ(first.DisplayOrder, 2);
             EXPECT_EQ(first.Id, 8);
             EXPECT_EQ(first.ParentId, 1);
             EXPECT_EQ(first.ProductCount, 14);
             EXPECT_EQ(first.StatusVal, 1);
             // "True", "true" and "False" were sent as text. The capital letter must not matter,
             // and a non-empty "False" must still be read as false.
             EXPECT_TRUE(first.ForMobile);
             EXPECT_TRUE(first.isActive);
             EXPECT_FALSE(first.isDeleted);
             EXPECT_EQ(first.Name, "Coins");
             EXPECT_EQ((*UserPrefs::categories)[1].Name, "VIP");
           }},
      {.name = "AnEmptyCategoryListKeepsThePreviousOne", .kind = Kind::CATEGORIES, .reply = "[]"},
      {.name = "NoCategoryReplyKeepsThePreviousOne", .kind = Kind::CATEGORIES, .reply = ""},
      {.name = "ACategoryListFailingMidwayKeepsThePreviousOne",
       .kind = Kind::CATEGORIES,
       .reply = Text({Category(8, "Coins"), categoryWithoutName}),
       .refused = true},
      {.name = "SheeshaProductsFillTheirPage",
       .kind = Kind::CATEGORIES_ITEMS_SHISHA,
       .reply = Text(json::array({StoreItem(201)})),
       .changed = {"ShishaItems"},
       .check = [] { ExpectOnePage(UserPrefs::ShishaItems, 201); }},
      {.name = "CrystalProductsFillTheirPage",
       .kind = Kind::CATEGORIES_ITEMS_CRYSTAL,
       .reply = Text(json::array({StoreItem(202)})),
       .changed = {"CrystalItems"},
       .check = [] { ExpectOnePage(UserPrefs::CrystalItems, 202); }},
      {.name = "TauntProductsFillTheirPage",
       .kind = Kind::CATEGORIES_ITEMS_TAUNT,
       .reply = Text(json::array({StoreItem(203)})),
       .changed = {"TauntItems"},
       .check = [] { ExpectOnePage(UserPrefs::TauntItems, 203); }},
      {.name = "GrapeLeaveProductsFillTheirPage",
       .kind = Kind::CATEGORIES_ITEMS_GRAPELEAVE,
       .reply = Text(json::array({StoreItem(204)})),
       .changed = {"GLItems"},
       .check = [] { ExpectOnePage(UserPrefs::GLItems, 204); }},
      {.name = "VipProductsFillTheirPage",
       .kind = Kind::CATEGORIES_ITEMS_VIP,
       .reply = Text(json::array({StoreItem(205)})),
       .changed = {"VIPItems"},
       .check = [] { ExpectOnePage(UserPrefs::VIPItems, 205); }},
      {.name = "AnEmptyProductListKeepsThePage", .kind = Kind::CATEGORIES_ITEMS_TAUNT, .reply = "[]"},
      {.name = "AProductListFailingMidwayKeepsThePage",
       .kind = Kind::CATEGORIES_ITEMS_SHISHA,
       .reply = Text({StoreItem(201), overflowingItem}),
       .inAppLog = "Exception : "},
      {.name = "AClosetReplacesTheOwnedItems",
       .kind = Kind::CLOSET,
       .reply = Text({{"Id", 12}, {"Items", {StoreItem(206), StoreItem(207)}}}),
       .changed = {"Closet"},
       .check =
           [] {
             EXPECT_EQ(UserPrefs::Closet.Id, 12);
             // The items arrive under the key "Items" and are kept as ClosetItems. Two new ones
             // take the place of the single previous item.
             ASSERT_TRUE(UserPrefs::Closet.ClosetItems);
             ASSERT_EQ(UserPrefs::Closet.ClosetItems->size(), 2u);
             EXPECT_EQ((*UserPrefs::Closet.ClosetItems)[1].ProductId, 207);
             EXPECT_TRUE(UserPrefs::isSuccess);
           },
       .console = {"+++++----- CLOSET SIZE: 2"}},
      {.name = "AClosetWithoutItemsUpdatesItsIdOnly",
       .kind = Kind::CLOSET,
       .reply = R"({"Id":12})",
       .changed = {"Closet"},
       .check =
           [] {
             // The id is taken even if the reply has no items. Product 3 is still there, so a
             // missing list is not treated as an empty closet.
             EXPECT_EQ(UserPrefs::Closet.Id, 12);
             ASSERT_TRUE(UserPrefs::Closet.ClosetItems);
             EXPECT_EQ(UserPrefs::Closet.ClosetItems->front().ProductId, 3) << "the items stay";
             EXPECT_TRUE(UserPrefs::isSuccess);
           }},
      {.name = "AClosetThatIsNoObjectChangesNothing", .kind = Kind::CLOSET, .reply = "Failed"},
      {.name = "AClosetWithAnItemBeyondItsFieldsKeepsTheClosetAndFails",
       .kind = Kind::CLOSET,
       .reply = Text({{"Id", 12}, {"Items", {StoreItem(206), overflowingItem}}}),
       .changed = {"isSuccess"},
       .check = [] { EXPECT_FALSE(UserPrefs::isSuccess); },
       .inAppLog = "Exception : "},
      {.name = "AClosetWhoseItemsAreNoListEndsTheRequestAndFails",
       .kind = Kind::CLOSET,
       .reply = R"({"Id":12,"Items":"none"})",
       .changed = {"isSuccess"},
       .check = [] { EXPECT_FALSE(UserPrefs::isSuccess); },
       .refused = true},
      {.name = "AZeroInventoryNumberIsAFailedPurchase",
       .kind = Kind::BUY_LOCAL,
       .reply = "0",
       .changed = {"storePurchase"},
       .check =
           [] {
             // The reply is a bare number, the inventory number of the bought item. Zero stands
             // for no item, so it is stored but marks the purchase as failed.
             EXPECT_FALSE(UserPrefs::storePurchase.success);
             EXPECT_EQ(UserPrefs::storePurchase.inventryNo, 0);
             EXPECT_TRUE(UserPrefs::storePurchase.LocalSuccess) << "left alone";
           },
       .console = {"buy Local : 0"}},
      {.name = "AnInventoryNumberIsABoughtItem",
       .kind = Kind::BUY_LOCAL,
       .reply = "417",
       .changed = {"storePurchase"},
       .check =
           [] {
             // The success flag was true already; it is the number going from 5 to 417 that makes
             // the store differ.
             EXPECT_TRUE(UserPrefs::storePurchase.success);
             EXPECT_EQ(UserPrefs::storePurchase.inventryNo, 417);
           }},
      {.name = "TheQuotedSuccessIsALocalSuccess",
       .kind = Kind::BUY_LOCAL,
       .reply = "\"Success\"",
       .changed = {"storePurchase"},
       .prepare = [] { UserPrefs::storePurchase.LocalSuccess = false; },
       .check =
           [] {
             // The flag is cleared in the row's preparation. If it kept its previous true, the
             // reply would change nothing and the table could not see that it was written.
             EXPECT_TRUE(UserPrefs::storePurchase.LocalSuccess);
             EXPECT_TRUE(UserPrefs::storePurchase.success) << "left alone";
             EXPECT_EQ(UserPrefs::storePurchase.inventryNo, 5) << "left alone";
           },
       .console = {"buy Local : \"Success\""}},
      {.name = "TheBareWordSuccessIsNoLocalSuccess",
       .kind = Kind::BUY_LOCAL,
       .reply = "Success",
       .changed = {"storePurchase"},
       .check =
           [] {
             // The quotation marks belong to the answer that counts as success. The same word
             // without them turns the flag off and leaves the other two fields alone.
             EXPECT_FALSE(UserPrefs::storePurchase.LocalSuccess);
             EXPECT_TRUE(UserPrefs::storePurchase.success) << "left alone";
             EXPECT_EQ(UserPrefs::storePurchase.inventryNo, 5) << "left alone";
           }},
      {.name = "ANumberBeyondAnInventoryNumberIsNoLocalSuccess",
       .kind = Kind::BUY_LOCAL,
       .reply = "99999999999",
       .changed = {"storePurchase"},
       .check = [] { EXPECT_FALSE(UserPrefs::storePurchase.LocalSuccess); }},
      {.name = "NoPurchaseReplyChangesNothing",
       .kind = Kind::BUY_LOCAL,
       .reply = "",
       .console = {"buy Local : "}},
      {.name = "AWornItemIsOnlyShown",
       .kind = Kind::WEAR_ITEM,
       .reply = R"({"Id":9001})",
       .console = {R"(WearItem : {"Id":9001})"}},
      {.name = "PurchaseOptionsReplaceThePacks",
       .kind = Kind::LIST_ITEM,
       .reply = Text({Pack(31, 5000), Pack(32, 1200)}),
       .changed = {"categoriesItem"},
       .check =
           [] {
             ASSERT_TRUE(UserPrefs::categoriesItem);
             // The first pack keeps its place ahead of the second even though its amount is
             // larger, so the packs stay in the reply's order.
             ASSERT_EQ(UserPrefs::categoriesItem->size(), 2u);
             const CategoriesItemBO& pack = UserPrefs::categoriesItem->front();
             EXPECT_EQ(pack.Amount, 5000);
             EXPECT_EQ(pack.Bonus, 10);
             EXPECT_EQ(pack.BonusType, "percent");
             EXPECT_EQ(pack.Description, "A pile of coins");
             EXPECT_EQ(pack.DescriptionAR, "كومة");
             EXPECT_EQ(pack.Id, 31);
             EXPECT_EQ(pack.Image, "https://cdn.example/pack.png");
             EXPECT_EQ(pack.Name, "Pile");
             EXPECT_FLOAT_EQ(pack.Price, 4.99F);
             // A null in the reply becomes an empty text, not an error and not the word "null".
             EXPECT_EQ(pack.Special, "");
             EXPECT_EQ(pack.Type, "coins");
             EXPECT_EQ(pack.UnitPrice, "$");
             EXPECT_EQ(pack.QuorinProductID, "com.kolvisa.coins.5000");
             EXPECT_EQ((*UserPrefs::categoriesItem)[1].Id, 32);
           }},
      {.name = "AnEmptyPurchaseOptionListEmptiesThePacks",
       .kind = Kind::LIST_ITEM,
       .reply = "[]",
       .changed = {"categoriesItem"},
       .check =
           [] {
             // Here an empty list is stored and removes the previous pack. The categories and the
             // closet pages behave differently: an empty list leaves them as they were.
             ASSERT_TRUE(UserPrefs::categoriesItem);
             EXPECT_TRUE(UserPrefs::categoriesItem->empty());
           }},
      {.name = "PurchaseOptionsThatAreNoListKeepThePacks", .kind = Kind::LIST_ITEM, .reply = "Failed"},
      {.name = "CrystalPacksStoreNothing",
       .kind = Kind::LIST_ITEM_CRYSTALS,
       .reply = Text(json::array({Pack(33, 50)}))},
      {.name = "AGrantedReceiptIsNoError",
       .kind = Kind::QUORIN_TRANSACTION_VERIFY,
       .reply = R"({"Status":0,"Message":"Done"})",
       .changed = {"Error"},
       .check = [] { ExpectError(0, "Done"); }},
      {.name = "AReceiptStatusAndMessageAreTheError",
       .kind = Kind::QUORIN_TRANSACTION_VERIFY,
       .reply = R"({"Status":3,"Message":"x"})",
       .changed = {"Error"},
       .check = [] { ExpectError(3, "x"); }},
      {.name = "AFailedReceiptPostIsUnreadable",
       .kind = Kind::QUORIN_TRANSACTION_VERIFY,
       .reply = "Failed",
       .changed = {"Error"},
       .check = [] { ExpectError(-1, "Failed"); }},
      {.name = "AReceiptAnswerWithoutStatusGrantsNothing",
       .kind = Kind::QUORIN_TRANSACTION_VERIFY,
       .reply = R"({"Message":"queued"})",
       .changed = {"Error"},
       .check = [] { ExpectError(-1, R"({"Message":"queued"})"); }},
      {.name = "NoReceiptAnswerIsUnreadable",
       .kind = Kind::QUORIN_TRANSACTION_VERIFY,
       .reply = "",
       .changed = {"Error"},
       .check = [] { ExpectError(-1, ""); }},
      {.name = "AReceiptStatusThatIsNoNumberIsAFailureWhileReading",
       .kind = Kind::QUORIN_TRANSACTION_VERIFY,
       .reply = R"({"Status":"granted"})",
       .changed = {"Error"},
       .check =
           [] {
             ASSERT_TRUE(UserPrefs::Error);
             // A status that is present but unreadable gives -2, apart from the -1 of a reply with
             // no status at all. The message must mention the offending text, and the failure goes
             // to both logs.
             EXPECT_EQ(UserPrefs::Error->ErrorNo, -2);
             EXPECT_NE(UserPrefs::Error->ErrorMessage.find("granted"), std::string::npos);
           },
       .console = {"Exception : ", " at ParseManager::QuorinTransactionVerify"},
       .inAppLog = "   Stack: at ParseManager::QuorinTransactionVerify"},
      {.name = "AValidSubscriptionIsStored",
       .kind = Kind::SUBSCRIPTION_VALIDITY,
       .reply = Text({{"Status", 0}, {"Message", ""}, {"Data", kSubscriber}}),
       .changed = {"Error", "SubscriptionValidity"},
       .check =
           [] {
             ExpectError(0, "");
             // Status 0 lets the Data through, and the previous owner 77 gives way to 42.
             ExpectValidity(true, 42);
           }},
      {.name = "AValidityAnswerWithoutDataLeavesNoSubscription",
       .kind = Kind::SUBSCRIPTION_VALIDITY,
       .reply = R"({"Status":0,"Message":"none"})",
       .changed = {"Error", "SubscriptionValidity"},
       .check =
           [] {
             // The reply's own message, "none", is not taken over: the stored error has an empty
             // text. With no Data the earlier subscription is cleared, although the status reports
             // no error.
             ExpectError(0, "");
             ExpectValidity(false, -1);
           }},
      {.name = "AValidityAnswerWithoutStatusGrantsNothing",
       .kind = Kind::SUBSCRIPTION_VALIDITY,
       .reply = Text({{"Data", kSubscriber}}),
       .changed = {"Error", "SubscriptionValidity"},
       .check =
           [] {
             // Without a status the reply counts as unreadable and is kept whole as the message.
             // Its Data names an active subscriber, but that must not be stored.
             ExpectError(-1, Text({{"Data", kSubscriber}}));
             ExpectValidity(false, -1);
           }},
      {.name = "NoValidityAnswerIsUnreadable",
       .kind = Kind::SUBSCRIPTION_VALIDITY,
       .reply = "",
       .changed = {"Error", "SubscriptionValidity"},
       .check =
           [] {
             // The message is the reply itself, which is empty here. The previous subscription
             // does not outlive a missing answer.
             ExpectError(-1, "");
             ExpectValidity(false, -1);
           }},
      {.name = "AFailedValidityPostIsAFailureWhileReading",
       .kind = Kind::SUBSCRIPTION_VALIDITY,
       .reply = "Failed",
       .changed = {"Error", "SubscriptionValidity"},
       .check =
           [] {
             ASSERT_TRUE(UserPrefs::Error);
             // Text that is not JSON gives -100, which sets it apart from the -1 of an empty reply
             // or one without a status. The subscription is cleared in this case too.
             EXPECT_EQ(UserPrefs::Error->ErrorNo, -100);
             ExpectValidity(false, -1);
           },
       .console = {"\njson:  Failed\nStack: at ParseManager::UpdateSubscriptionValidity"},
       .inAppLog = "\njson:  Failed\nStack: at ParseManager::UpdateSubscriptionValidity"},
      {.name = "SubscriptionBenefitsAreStored",
       .kind = Kind::SUBSCRIPTION_INFO,
       .reply = R"({"DailyCrystalsReward":5,"InitialCrystalsReward":50,"DailyFreeRetries":2})",
       .changed = {"Error", "SubscriptionInfo"},
       .check =
           [] {
             // This reply has no status, yet reading it resets the previous error 6 to 0 with an
             // empty text.
             ExpectError(0, "");
             EXPECT_EQ(UserPrefs::SubscriptionInfo.DailyCrystalsReward, 5);
             EXPECT_EQ(UserPrefs::SubscriptionInfo.InitialCrystalsReward, 50);
             EXPECT_EQ(UserPrefs::SubscriptionInfo.DailyFreeRetries, 2);
           }},
      {.name = "AnEmptyBenefitsReplyKeepsTheBenefits",
       .kind = Kind::SUBSCRIPTION_INFO,
       .reply = "",
       .changed = {"Error"},
       .check = [] { ExpectError(-2, "The subscription info reply was empty"); }},
      {.name = "AFailedBenefitsRequestKeepsTheBenefits",
       .kind = Kind::SUBSCRIPTION_INFO,
       .reply = "Failed",
       .changed = {"Error"},
       .check =
           [] {
             ASSERT_TRUE(UserPrefs::Error);
             // The same number as for an empty reply, but this one comes from a failure while
             // reading and is therefore logged with its place. The benefits are not among the
             // changed stores, so they must stay as they were.
             EXPECT_EQ(UserPrefs::Error->ErrorNo, -2);
           },
       .console = {"Exception : ", " at ParseManager::UpdateSubscriptionInfo"},
       .inAppLog = "   Stack: at ParseManager::UpdateSubscriptionInfo"},
  };
}

class ShopRepliesTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::Settings::Override("RestSigningKey", "0123456789abcdef0123456789abcdef");
    // Points the game at the local test server, so the product requests that a category list may
    // start are recorded there. The path ends in "/v0.1/" to match kProductsPath.
    Constants::SetSERVICE_URL(server.Url("/v0.1/"));
    IAPStoreFactory::Create();
    UserPrefs::MemberInfo.Id = 77;
    // The launch scene builds these: the parser runs the product requests, the REST client them.
    platform::SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
  }

  // Filters what the server has recorded so far by path. Requests still under way are not in it,
  // so callers first let the engine run.
  std::vector<testing_support::RecordedRequest> ProductRequests() const {
    std::vector<testing_support::RecordedRequest> found;
    for (const auto& request : server.Requests())
      if (request.path == kProductsPath) found.push_back(request);
    return found;
  }

  // Members are built in this order and destroyed in reverse: the engine exists before the server
  // and outlives it.
  TestEngine engine;
  LoopbackHttpServer server;
};

// Gives each row the fixture's own engine, server and set-up, and reports it as a test of its own,
// while the two tests at the end use the fixture without a table.
class ShopReplyTable : public ShopRepliesTest, public testing::WithParamInterface<ShopCase> {};

TEST_P(ShopReplyTable, StoresWhatItsKindReadsAndNothingElse) {
  const ShopCase& shopCase = GetParam();
  StorePreviousState();
  shopCase.prepare();
  // Taken after the row's preparation, so that what the preparation changed counts as the previous
  // state and not as the work of the reply.
  const std::map<std::string, std::string> before = Stores();
  ConsoleCapture console;

  // A refused reply throws out of ParseResponse to its caller. The other failures in the table
  // stay inside and show in the stores or the log. The checks below run in both cases, so a
  // refused reply must also leave its stores as listed.
  if (shopCase.refused) {
    EXPECT_THROW(ParseManager::ParseResponse(shopCase.reply, shopCase.kind), std::invalid_argument);
  } else {
    EXPECT_NO_THROW(ParseManager::ParseResponse(shopCase.reply, shopCase.kind));
  }

  shopCase.check();
  const std::map<std::string, std::string> after = Stores();
  for (const auto& [store, previous] : before) {
    // Works in both directions: a listed store has to differ and an unlisted one has to be equal.
    // A row thus also catches a reply that writes more than its kind should.
    if (shopCase.changed.contains(store)) {
      EXPECT_NE(after.at(store), previous) << store << " is written";
    } else {
      EXPECT_EQ(after.at(store), previous) << store << " is left alone";
    }
  }
  for (const std::string& text : shopCase.console) EXPECT_TRUE(console.Contains(text)) << text;
  if (shopCase.inAppLog.empty()) {
    EXPECT_EQ(InAppLog(), "");
  } else {
    EXPECT_NE(InAppLog().find(shopCase.inAppLog), std::string::npos) << InAppLog();
  }
  // Gives a request that was wrongly started some frames to reach the server before the list of
  // requests is checked.
  engine.RunFrames(3);
  EXPECT_TRUE(ProductRequests().empty()) << "no reply here names a product category";
}

// The rows are copied into the test parameters, and the lambda names each test after its row in
// place of a running number.
INSTANTIATE_TEST_SUITE_P(EveryShopKind, ShopReplyTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ShopCase>& row) { return row.param.name; });

TEST_F(ShopRepliesTest, ASheeshaCategoryAsksForItsProductsOnce) {
  ScriptedReply products;
  products.body = Text(json::array({StoreItem(208)}));
  server.Reply("GET", kProductsPath, products);
  int sheeshaReplies = 0;
  // Counts the answers that come back as sheesha products. The list parsed below arrives as
  // another kind and does not raise the count.
  ParseManager::OnResponse.Add([&](const std::string&, Kind kind) {
    if (kind == Kind::CATEGORIES_ITEMS_SHISHA) ++sheeshaReplies;
  });

  // Only the second category has the name that starts a product request. The first shows that an
  // ordinary category in the same list adds none.
  ParseManager::ParseResponse(Text({Category(8, "Coins"), Category(12, "quorinSheesha")}), Kind::CATEGORIES);
  // Waits for both conditions, since the answer has to be handled and no transfer may remain open.
  // The limit keeps a request that never comes from hanging the test.
  ASSERT_TRUE(engine.RunUntil([&] { return sheeshaReplies > 0 && platform::Http::activeCount() == 0; }, 5));
  // These extra frames leave time for a second request, which the count of exactly one would then
  // reveal.
  engine.RunFrames(10);

  const auto requests = ProductRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().method, "GET");
  // The query carries the Id of the matching category, 12, and not the 8 of the one before it.
  EXPECT_EQ(requests.front().target, "/v0.1/products/?CategoryId=12");
  EXPECT_EQ(sheeshaReplies, 1);
  ExpectOnePage(UserPrefs::ShishaItems, 208);
  // This test does not store a previous state, so a page that no answer filled is still without a
  // value.
  EXPECT_FALSE(UserPrefs::TauntItems) << "the answer fills the sheesha page only";
}

TEST_F(ShopRepliesTest, ACategoryListWithoutSheeshaOrTauntsAsksForNoProducts) {
  // The second name merely begins with the one that starts a request, so this fixes that the whole
  // name must match.
  ParseManager::ParseResponse(Text({Category(8, "Coins"), Category(9, "quorinSheeshaOld")}),
                              Kind::CATEGORIES);
  // Checked directly after the parse, before a frame has run, so a request started at once would
  // still be open and counted here.
  EXPECT_EQ(platform::Http::activeCount(), 0) << "no request was started";
  ASSERT_TRUE(engine.RunUntil([&] { return platform::Http::activeCount() == 0; }, 5));
  engine.RunFrames(10);

  // Looks at the complete record, not just the product path, so a request to another address would
  // fail the test too.
  EXPECT_TRUE(server.Requests().empty());
  ASSERT_TRUE(UserPrefs::categories);
  // Asking for no products does not stop the list itself from being stored.
  EXPECT_EQ(UserPrefs::categories->size(), 2u);
}

}  // namespace
