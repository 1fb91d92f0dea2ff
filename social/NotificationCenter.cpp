/*
 * Hides one notification in an order that matters. The id goes on the ignore list first, so it is
 * ignored even if no request can be started. NotificationManager then runs the request that
 * reports it as read, and last the stored copies lose their id. Awake and OnDestroy keep Instance,
 * but hiding needs no open centre.
 */
#include "social/NotificationCenter.h"

#include <string>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/SocialRecords.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "social/NotificationManager.h"

namespace {

// The read notification as the server takes it back; the two dates are the fixed texts the
// server expects, not the notification's own.
std::string ReadBody(const Items& item) {
  nlohmann::ordered_json body;
  body["Content"] = item.Content;
  body["CreateDate"] = "/Date(1458130239377+0000)/";
  body["ExpirationDate"] = "/Date(1458130239510+0000)/";
  body["Id"] = item.Id;
  body["IsActive"] = true;
  body["IsCompleted"] = false;
  body["IsRead"] = true;
  body["TypeId"] = static_cast<int>(item.IsType);
  // The default handler throws on invalid UTF-8; replace puts U+FFFD there, so odd text in Content
  // cannot stop the request.
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

void NotificationCenter::Awake() {
  Instance = this;
}

void NotificationCenter::OnDestroy() {
  // A newer centre may already have taken Instance, and destroying the older one must not clear
  // it.
  if (Instance == this) Instance = nullptr;
}

void NotificationCenter::hideNotificaiton(const Items& item) {
  // Copied because item may itself be one of the stored entries, whose Id the last loop sets to 0.
  const int id = item.Id;
  if (id <= 0) {
    platform::Console::Warning("[NotificationCenter] a notification without an id (" + std::to_string(id) +
                               ") cannot be hidden");
    return;
  }
  GeneralNotificationsBO& notifications = UserPrefs::generalNotifications;
  notifications.AddToIgnoreList(id, false, false, false);
  if (NotificationManager* host = NotificationManager::Instance())
    host->StartRoutine(
        NetworkManager::RequestWithBody(Constants::GENERAL_NOTIFICATION_RESPONSE, ReadBody(item), id));
  else
    platform::Console::Error("[NotificationCenter] no notification manager; notification " +
                             std::to_string(id) + " was not marked read");
  if (!notifications.items) return;
  for (Items& stored : *notifications.items)
    if (stored.Id == id) stored.Id = 0;
}

REGISTER_COMPONENT(NotificationCenter);
