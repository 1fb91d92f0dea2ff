// Notification replies. So far each accepts its reply and changes nothing.
#include "net/parse/ParseManager.h"

void ParseManager::GeneralNotifications(const std::string&) {}
void ParseManager::GeneralNotificationResponse(const std::string&) {}
void ParseManager::FriendNotificationResponse(const std::string&) {}
