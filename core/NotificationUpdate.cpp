/*
 * Builds JSON text with nlohmann::json, in compact form on a single line.
 */
#include "core/NotificationUpdate.h"

#include <nlohmann/json.hpp>

namespace {

// The service keeps the notification's own dates; these stand in for them.
constexpr std::string_view kCreateDate = "/Date(1458130239377+0000)/";
constexpr std::string_view kExpirationDate = "/Date(1458130239510+0000)/";

}  // namespace

std::string NotificationJsonString(std::string_view text) {
  // The replace handler matters: with the default strict one, dump throws on invalid UTF-8.
  // Non-ASCII characters stay as UTF-8.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string NotificationUpdateBody(int id, std::string_view content, int typeId) {
  // ordered_json writes members in insertion order, so the order of these assignments is part of
  // the output.
  nlohmann::ordered_json body;
  body["Content"] = std::string(content);
  body["CreateDate"] = std::string(kCreateDate);
  body["ExpirationDate"] = std::string(kExpirationDate);
  body["Id"] = id;
  body["IsActive"] = true;
  body["IsCompleted"] = false;
  body["IsRead"] = true;
  body["TypeId"] = typeId;
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
