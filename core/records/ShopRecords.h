// Shop records: store categories and packs, the member's closet and the store pages of items, and
// purchases with coins, crystals or the platform store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/JsonFields.h"
#include "platform/text/Format.h"

struct CategoriesBO {
  std::optional<platform::DateTime> CreateDate;
  int DisplayOrder = 0;
  bool ForMobile = false;
  int Id = 0;
  bool isActive = false;
  bool isDeleted = false;
  std::string Name;
  int ParentId = 0;
  int ProductCount = 0;
  int StatusVal = 0;

  JSON_FIELDS(CategoriesBO, CreateDate, DisplayOrder, ForMobile, Id, isActive, isDeleted, Name, ParentId,
              ProductCount, StatusVal)
};

// A coin or crystal pack.
struct CategoriesItemBO {
  int Amount = 0;
  int Bonus = 0;
  std::string BonusType;
  std::string Description;
  std::string DescriptionAR;
  int Id = 0;
  std::string Image;
  std::string Name;
  float Price = 0;
  std::string Special;
  std::string Type;
  std::string UnitPrice;
  // The platform store's product id.
  std::string QuorinProductID;

  // Reversed on Amount, so a sort puts the larger packs first; 1 against no item.
  int CompareTo(const CategoriesItemBO* comparePart) const;

  JSON_FIELDS(CategoriesItemBO, Amount, Bonus, BonusType, Description, DescriptionAR, Id, Image, Name, Price,
              Special, Type, UnitPrice, QuorinProductID)
};

struct ClosetSpecialAttributesBO {
  int XPBoostVal = 0;
  int GLBoostVal = 0;
  int fixedBoostVal = 0;

  JSON_FIELDS(ClosetSpecialAttributesBO, XPBoostVal, GLBoostVal, fixedBoostVal)
};

struct BoostDataBO {
  int Class = 0;
  float MatchingCoins = 0;
  float MatchingXP = 0;
  float OtherCoins = 0;
  float OtherXP = 0;

  JSON_FIELDS(BoostDataBO, Class, MatchingCoins, MatchingXP, OtherCoins, OtherXP)
};

// A colour attribute.
struct ClosetAttributesBO {
  int Id = 0;
  std::string Name;
  std::string ColorCode;

  JSON_FIELDS(ClosetAttributesBO, Id, Name, ColorCode)
};

// The store page of an item.
struct ClosetShopTypeBO {
  int Id = 0;
  std::string Description;
  std::string Name;

  JSON_FIELDS(ClosetShopTypeBO, Id, Description, Name)
};

// An item of the closet or of a store page: ProductId names the product, Id the owned copy,
// IsWearing the equipped sheesha. The nested records are always there, also after a null in a
// reply.
struct ClosetItemsBO {
  int ArticleTypeId = 0;
  int BuildTime = 0;
  int GarageSpace = 0;
  int Gender = 0;
  int Id = 0;
  int Prestige = 0;
  int ProductId = 0;
  int ProductQuantity = 0;
  int Quantity = 0;
  int CrystalPrice = 0;
  std::optional<platform::DateTime> PurchaseDate;
  std::optional<platform::DateTime> ServerTime;
  std::string Description;
  std::string Name;
  std::string Description_AR;
  std::string Name_AR;
  bool Consumable = false;
  bool IsActive = false;
  bool IsWearing = false;
  ClosetSpecialAttributesBO SpecialAttributes;
  ::BoostDataBO BoostData;
  std::optional<std::vector<ClosetAttributesBO>> Attributes;
  ClosetShopTypeBO shopType;

  JSON_FIELDS(ClosetItemsBO, ArticleTypeId, BuildTime, GarageSpace, Gender, Id, Prestige, ProductId,
              ProductQuantity, Quantity, CrystalPrice, PurchaseDate, ServerTime, Description, Name,
              Description_AR, Name_AR, Consumable, IsActive, IsWearing, SpecialAttributes, BoostData,
              Attributes, shopType)
};

// The member's owned items.
struct ClosetBO {
  int Id = 0;
  std::optional<std::vector<ClosetItemsBO>> ClosetItems;

  JSON_FIELDS(ClosetBO, Id, ClosetItems)
};

// The last purchase with coins or crystals; the buying screens read `success` once their request
// ends.
struct PurchaseStoreBO {
  int inventryNo = 0;
  bool success = false;
  bool LocalSuccess = false;

  JSON_FIELDS(PurchaseStoreBO, inventryNo, success, LocalSuccess)
};

// One product of a platform purchase.
struct in_app {
  std::string product_id;
  long transaction_id = 0;
  long purchase_date_ms = 0;
  int Amount = 0;
  float Price = 0;
  std::string unitPrice;

  JSON_FIELDS(in_app, product_id, transaction_id, purchase_date_ms, Amount, Price, unitPrice)
};

// Platform purchase data; the last receipt text goes in receiptData.
struct IAPdataBO {
  std::string receiptData;
  std::string environment;
  std::string receipt_type;
  std::string bundle_id;
  std::string application_version;
  std::string Payment_Method;
  std::optional<std::vector<in_app>> In_App;

  JSON_FIELDS(IAPdataBO, receiptData, environment, receipt_type, bundle_id, application_version,
              Payment_Method, In_App)
};
