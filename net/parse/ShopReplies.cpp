// Shop, closet and purchase replies: the store catalogue and its pages, the member's closet, the
// coin and crystal packs, and the results of purchases and of the VIP subscription checks.
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/RecordJson.h"
#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"

namespace {

namespace rr = reply_reading;
using nlohmann::json;
using reply_reading::FlagAt;
using reply_reading::IntAt;
using reply_reading::ServerDateAt;
using reply_reading::TextAt;

CategoriesBO ReadCategory(const json& element) {
  const json& object = rr::AsObject(element, "a category");
  CategoriesBO category;
  category.CreateDate = ServerDateAt(object, "CreateDate");
  category.DisplayOrder = IntAt(object, "DisplayOrder");
  category.Id = IntAt(object, "Id");
  category.ParentId = IntAt(object, "ParentId");
  category.ProductCount = IntAt(object, "ProductCount");
  category.StatusVal = IntAt(object, "StatusVal");
  category.ForMobile = FlagAt(object, "ForMobile");
  category.isActive = FlagAt(object, "IsActive");
  category.isDeleted = FlagAt(object, "IsDeleted");
  category.Name = TextAt(object, "Name");
  return category;
}

CategoriesItemBO ReadPack(const json& element) {
  const json& object = rr::AsObject(element, "a purchase option");
  CategoriesItemBO pack;
  pack.Amount = IntAt(object, "Amount");
  pack.Bonus = IntAt(object, "Bonus");
  pack.BonusType = TextAt(object, "BonusType");
  pack.Description = TextAt(object, "Description");
  pack.DescriptionAR = TextAt(object, "DescriptionAr");
  pack.Id = IntAt(object, "ID");
  pack.Image = TextAt(object, "Image");
  pack.Name = TextAt(object, "Name");
  pack.Price = rr::SingleAt(object, "Price");
  pack.Special = TextAt(object, "Special");
  pack.Type = TextAt(object, "Type");
  pack.UnitPrice = TextAt(object, "UnitPrice");
  pack.QuorinProductID = TextAt(object, "quorinProductID");
  return pack;
}

std::vector<ClosetItemsBO> ReadItems(const json& list) {
  std::vector<ClosetItemsBO> items;
  items.reserve(list.size());
  for (const json& element : list) items.push_back(ParseManager::ItemsT(element));
  return items;
}

// The store page a type text names; none for another text.
std::optional<std::vector<ClosetItemsBO>>* StorePage(std::string_view type) {
  if (type == "CRYSTAL") return &UserPrefs::CrystalItems;
  if (type == "GRAPELEAVE") return &UserPrefs::GLItems;
  if (type == "SHISHA") return &UserPrefs::ShishaItems;
  if (type == "VIP") return &UserPrefs::VIPItems;
  if (type == "TAUNT") return &UserPrefs::TauntItems;
  return nullptr;
}

// There is no stack trace to give: the handler and the start of the reply stand in for it.
std::string FailureContext(std::string_view handler, std::string_view reply) {
  return "at ParseManager::" + std::string(handler) + " reading \"" + rr::LineExcerpt(reply) + "\"";
}

// The two lines of a receipt or benefits answer that failed to read: the console's and the in-app
// log's.
void LogPurchaseFailure(std::string_view handler, std::string_view message, std::string_view reply) {
  const std::string context = FailureContext(handler, reply);
  platform::Console::Error("Exception : " + std::string(message) + " " + context);
  GameManager::addDataToString("Exception : " + std::string(message) + "   Stack: " + context, false);
}

ErrorBO MakeError(int number, std::string message) {
  ErrorBO error;
  error.ErrorNo = number;
  error.ErrorMessage = std::move(message);
  return error;
}

// The document of a reply the typed reader takes; a text that is not JSON is refused.
json TypedDocument(const std::string& reply) {
  json document = rr::Parse(reply);
  if (document.is_discarded()) throw RecordReadError("not a JSON document: \"" + rr::Excerpt(reply) + "\"");
  return document;
}

}  // namespace

void ParseManager::Categories(const std::string& response) {
  if (response.empty()) return;
  const json reply = rr::Parse(response);
  if (!reply.is_array() || reply.empty()) return;
  RunGuarded([&] {
    std::vector<CategoriesBO> read;
    read.reserve(reply.size());
    for (const json& element : reply) read.push_back(ReadCategory(element));
    UserPrefs::categories = std::move(read);
    // Only a list that was stored asks for its pages, so a refused list starts nothing.
    for (const CategoriesBO& category : *UserPrefs::categories) {
      if (category.Name == "quorinTaunts") {
        StartOnParser(NetworkManager::Request(Constants::GET_PRODUCT, category.Id), "the taunt products");
      } else if (category.Name == "quorinSheesha") {
        StartOnParser(NetworkManager::GETRequest(Constants::Address(Constants::GET_PRODUCT.path, category.Id),
                                                 ParserType::CATEGORIES_ITEMS_SHISHA, 0),
                      "the sheesha products");
      }
    }
  });
}

void ParseManager::CategoriesItems(const std::string& response, std::string_view type) {
  const json reply = rr::Parse(response);
  if (!reply.is_array() || reply.empty()) return;
  RunGuarded([&] {
    std::vector<ClosetItemsBO> items = ReadItems(reply);
    if (auto* page = StorePage(type)) *page = std::move(items);
  });
}

void ParseManager::Closet(const std::string& response) {
  const json reply = rr::Parse(response);
  if (!reply.is_object()) return;
  bool read = false;
  try {
    read = RunGuarded([&] {
      // Built aside: a closet that fails to read leaves the stored one whole.
      ClosetBO closet = UserPrefs::Closet;
      if (const json* id = rr::Find(reply, "Id")) closet.Id = rr::Int(*id);
      if (const json* items = rr::Find(reply, "Items"); items && !items->is_null()) {
        const json& list = rr::AsList(*items, "\"Items\"");
        platform::Console::Log("+++++----- CLOSET SIZE: " + std::to_string(list.size()));
        closet.ClosetItems = ReadItems(list);
      }
      UserPrefs::Closet = std::move(closet);
    });
  } catch (...) {
    // The closet screen reads the flag once its request ends, however it ended.
    UserPrefs::isSuccess = false;
    throw;
  }
  UserPrefs::isSuccess = read;
}

void ParseManager::buyLocal(const std::string& response) {
  platform::Console::Log("buy Local : " + rr::LineExcerpt(response));
  if (response.empty()) return;
  RunGuarded([&] {
    std::optional<std::int32_t> number;
    try {
      number = ParseInt(response);
    } catch (const std::invalid_argument&) {
    } catch (const std::overflow_error&) {
      // Beyond an inventory number: read as a word like any other text.
    }
    if (number) {
      UserPrefs::storePurchase.success = *number > 0;
      UserPrefs::storePurchase.inventryNo = *number;
    } else {
      UserPrefs::storePurchase.LocalSuccess = response == "\"Success\"";
    }
  });
}

void ParseManager::WearItem(const std::string& response) {
  // Wearing goes through the notification answers; this reply is only shown.
  platform::Console::Log("WearItem : " + rr::LineExcerpt(response));
}

void ParseManager::ListItem(const std::string& response) {
  if (response.empty()) return;
  const json reply = rr::Parse(response);
  if (!reply.is_array()) return;
  RunGuarded([&] {
    std::vector<CategoriesItemBO> packs;
    packs.reserve(reply.size());
    for (const json& element : reply) packs.push_back(ReadPack(element));
    UserPrefs::categoriesItem = std::move(packs);
  });
}

void ParseManager::ListItemCrystals(const std::string& response) {
  // Nothing is kept: the crystal store takes its packs from the platform store.
  if (response.empty() || rr::Parse(response).is_array()) return;
  platform::Console::Warning("[ParseManager] LIST_ITEM_CRYSTALS: the reply is not a list of packs: \"" +
                             rr::LineExcerpt(response) + "\"");
}

void ParseManager::QuorinTransactionVerify(const std::string& response) {
  ErrorBO error;
  try {
    const json reply = rr::Parse(response);
    const json* status = rr::Find(reply, "Status");
    if (reply.is_object() && status) {
      error.ErrorNo = rr::Int(*status);
      if (const json* message = rr::Find(reply, "Message")) error.ErrorMessage = rr::Text(*message);
    } else {
      // Only a status grants a purchase: an answer without one is as unreadable as no answer.
      error = MakeError(-1, response);
    }
  } catch (const std::exception& e) {
    LogPurchaseFailure("QuorinTransactionVerify", e.what(), response);
    error = MakeError(-2, e.what());
  }
  UserPrefs::Error = std::move(error);
}

void ParseManager::UpdateSubscriptionValidity(const std::string& response) {
  UserPrefs::SubscriptionValidity = SubscriptionValidityBO{};
  ErrorBO error;
  try {
    const json document = response.empty() ? json() : TypedDocument(response);
    if (document.is_null() || (document.is_object() && !record_json::FindKey(document, "Status"))) {
      // No status, no subscription: the fresh record stays.
      error = MakeError(-1, response);
    } else {
      auto answer = RecordJson::FromNode<DefaultResponseBO<SubscriptionValidityBO>>(document);
      error.ErrorNo = answer.Status;
      UserPrefs::SubscriptionValidity = answer.Data.value_or(SubscriptionValidityBO{});
    }
  } catch (const std::exception& e) {
    GameManager::addDataToString("Exception : " + std::string(e.what()) +
                                     "\njson:  " + rr::Excerpt(response) +
                                     "\nStack: " + FailureContext("UpdateSubscriptionValidity", response),
                                 true);
    error = MakeError(-100, e.what());
  }
  UserPrefs::Error = std::move(error);
}

void ParseManager::UpdateSubscriptionInfo(const std::string& response) {
  try {
    const json document = response.empty() ? json() : TypedDocument(response);
    if (document.is_null()) {
      // A failed request ends with no reply: the benefits already known stay.
      UserPrefs::Error = MakeError(-2, "The subscription info reply was empty");
      return;
    }
    UserPrefs::SubscriptionInfo = RecordJson::FromNode<SubscriptionInfoBO>(document);
    UserPrefs::Error = ErrorBO{};
  } catch (const std::exception& e) {
    LogPurchaseFailure("UpdateSubscriptionInfo", e.what(), response);
    UserPrefs::Error = MakeError(-2, e.what());
  }
}
