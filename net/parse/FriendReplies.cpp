// Friend and transfer replies. So far each accepts its reply and changes nothing.
#include "net/parse/ParseManager.h"

void ParseManager::FriendResponse(const std::string&) {}
platform::Routine ParseManager::FriendResponsePostUpdate() {
  co_return;
}
void ParseManager::TransferGL(const std::string&) {}
void ParseManager::AddFriendByName(const std::string&) {}
void ParseManager::InviteUserByAPI(const std::string&) {}
void ParseManager::FacebookFriendList(const std::string&) {}
