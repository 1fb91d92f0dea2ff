// What the two chat panels' tests both build: the store's taunt packs, closet entries and the
// JSON answers of the loopback REST service.
#pragma once

#include <string>
#include <utility>

#include "core/records/ShopRecords.h"
#include "tests/support/LoopbackHttpServer.h"

namespace chat_fixtures {

// A taunt pack of the store: its id is also its product id.
inline ClosetItemsBO Pack(int id, const char* name, int price, int quantity, int productQuantity = 0) {
  ClosetItemsBO pack;
  pack.Id = id;
  pack.ProductId = id;
  pack.Name = name;
  pack.CrystalPrice = price;
  pack.Quantity = quantity;
  pack.ProductQuantity = productQuantity;
  return pack;
}

// A closet entry holding `quantity` of a product.
inline ClosetItemsBO Owned(int entry, int productId, int quantity) {
  ClosetItemsBO item;
  item.Id = entry;
  item.ProductId = productId;
  item.Quantity = quantity;
  return item;
}

inline testing_support::ScriptedReply Json(int status, std::string body) {
  testing_support::ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = "application/json";
  return reply;
}

}  // namespace chat_fixtures
