// The account, notification and friend reply handlers the client does not read yet. Each accepts
// its reply and changes nothing; the dispatcher's own work around them (caching, events,
// follow-up routines) already runs.
#include "net/parse/ParseManager.h"

void ParseManager::LoginDataResponse(const std::string&) {}
void ParseManager::SignUpDataResponse(const std::string&) {}
void ParseManager::ForgotPasswordResponse(const std::string&) {}
void ParseManager::ChangePasswordResponse(const std::string&) {}
void ParseManager::PhotoUploadResponse(const std::string&) {}
void ParseManager::FacebookVerify(const std::string&) {}
void ParseManager::Success(const std::string&) {}
void ParseManager::EmailExist(const std::string&) {}
void ParseManager::AssociateFBid(const std::string&) {}
void ParseManager::UpgradeUser(const std::string&) {}

void ParseManager::GeneralNotifications(const std::string&) {}
void ParseManager::GeneralNotificationResponse(const std::string&) {}
void ParseManager::FriendNotificationResponse(const std::string&) {}

void ParseManager::FriendResponse(const std::string&) {}
platform::Routine ParseManager::FriendResponsePostUpdate() {
  co_return;
}
void ParseManager::TransferGL(const std::string&) {}
void ParseManager::AddFriendByName(const std::string&) {}
void ParseManager::InviteUserByAPI(const std::string&) {}
void ParseManager::FacebookFriendList(const std::string&) {}
