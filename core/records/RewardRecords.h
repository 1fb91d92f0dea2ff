// Reward records: daily, video, free gifts, chests, deals, arena tiers, league and game-over items.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/records/AdsPlacement.h"
#include "core/records/JsonFields.h"
#include "platform/text/Format.h"

namespace platform {
class Image;
}

struct RewardBO {
  enum class RewardType { Crystals = 0, VIP = 1, Coins = 2, Sheesha = 3, Taunts = 4, Mutliple = 5 };

  int rewardID = 0;
  std::string Name;
  std::string Description;
  std::string DescriptionAr;
  int PurchaseOptionID = 0;
  int ProductID = 0;
  int Quantity = 0;
  int BundleID = 0;
  int Day = 0;
  RewardType rewardType = RewardType::Crystals;

  JSON_FIELDS(RewardBO, rewardID, Name, Description, DescriptionAr, PurchaseOptionID, ProductID, Quantity,
              BundleID, Day, rewardType)
};

constexpr auto EnumNames(RewardBO::RewardType) {
  using R = RewardBO::RewardType;
  return std::array{std::pair{R::Crystals, "Crystals"}, std::pair{R::VIP, "VIP"},
                    std::pair{R::Coins, "Coins"},       std::pair{R::Sheesha, "Sheesha"},
                    std::pair{R::Taunts, "Taunts"},     std::pair{R::Mutliple, "Mutliple"}};
}

// The content of an opened chest.
struct ChestRewardBO {
  RewardBO::RewardType rewardType = RewardBO::RewardType::Crystals;
  int amount = 0;
  int productId = 0;
  int purchaseOptionId = 0;

  JSON_FIELDS(ChestRewardBO, rewardType, amount, productId, purchaseOptionId)
};

// A chest offer at one placement: its chance in percent and its crystal price.
struct ChestPlacementBO {
  int percentage = 0;
  int crystalCost = 0;
  AdsPlacement placement = AdsPlacement::None;

  JSON_FIELDS(ChestPlacementBO, percentage, crystalCost, placement)
};

// The amounts of a video reward.
struct DailyVideoRewardBO {
  int Coins = 0;
  int Crystals = 0;

  JSON_FIELDS(DailyVideoRewardBO, Coins, Crystals)
};

// Daily or video bonus state.
struct BonusBO {
  std::string NextTime;
  std::string Status;
  long Coins = 0;
  std::optional<DailyVideoRewardBO> Data;

  JSON_FIELDS(BonusBO, NextTime, Status, Coins, Data)
};

// The daily reward calendar.
struct DailyRewardBO {
  int currentReward = 0;
  int nextReward = 0;
  std::chrono::milliseconds timeLeftToNext{0};
  std::optional<std::vector<RewardBO>> rewards;

  JSON_FIELDS(DailyRewardBO, currentReward, nextReward, timeLeftToNext, rewards)
};

// One deal. The pictures are downloaded by the client and never travel in JSON.
struct DataDailyDeals {
  int CoinsAmount = 0;
  int CrystalsAmount = 0;
  int PurchaseOptionId = 0;
  std::string ImageURL;
  std::string ImageURLAr;
  float NormalPrice = 0;
  float OfferPrice = 0;
  std::string ShopProductAndroid;
  std::string ShopProductIOS;
  platform::DateTime StartDate{};
  platform::DateTime EndDate{};
  std::string TextAr;
  std::string TextEn;
  std::string TitleAr;
  std::string TitleEn;
  std::shared_ptr<platform::Image> texture;
  std::shared_ptr<platform::Image> textureAr;

  JSON_FIELDS(DataDailyDeals, CoinsAmount, CrystalsAmount, PurchaseOptionId, ImageURL, ImageURLAr,
              NormalPrice, OfferPrice, ShopProductAndroid, ShopProductIOS, StartDate, EndDate, TextAr, TextEn,
              TitleAr, TitleEn)
};

// The daily deals answer; Status -1 until one has been read.
struct DailyDealsBO {
  int Status = -1;
  std::string Message;
  std::optional<std::vector<DataDailyDeals>> Data;

  JSON_FIELDS(DailyDealsBO, Status, Message, Data)
};

// One item of a free gift.
struct RandomRewardsBundleBO {
  std::string Item;
  int Quantity = 0;

  RandomRewardsBundleBO() = default;
  RandomRewardsBundleBO(std::string item, int quantity) : Item(std::move(item)), Quantity(quantity) {}

  JSON_FIELDS(RandomRewardsBundleBO, Item, Quantity)
};

// A free-gift reward.
struct RandomRewardsBO {
  int ReasonId = 0;
  std::optional<std::vector<RandomRewardsBundleBO>> Bundle;
  std::string Token;

  JSON_FIELDS(RandomRewardsBO, ReasonId, Bundle, Token)
};

// The answer to a subscriber's paid retry after a game.
struct RetryResponseBO {
  int Status = 0;
  int Crystals = 0;
  int Coins = 0;
  int ProductId = 0;

  JSON_FIELDS(RetryResponseBO, Status, Crystals, Coins, ProductId)
};

// The VIP subscription's benefits.
struct SubscriptionInfoBO {
  int DailyCrystalsReward = 0;
  int InitialCrystalsReward = 0;
  int DailyFreeRetries = 0;

  JSON_FIELDS(SubscriptionInfoBO, DailyCrystalsReward, InitialCrystalsReward, DailyFreeRetries)
};

// The VIP subscription check: whether it is active and which member owns it (-1: nobody yet).
struct SubscriptionValidityBO {
  bool ProductActive = false;
  int SubscriptionOwner = -1;

  JSON_FIELDS(SubscriptionValidityBO, ProductActive, SubscriptionOwner)
};
