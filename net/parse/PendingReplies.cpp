// The reply handlers the client does not read yet. Each accepts its reply and changes nothing;
// the dispatcher's own work around them (caching, events, follow-up routines) already runs.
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

void ParseManager::Categories(const std::string&) {}
void ParseManager::CategoriesItems(const std::string&, std::string_view) {}
void ParseManager::Closet(const std::string&) {}
void ParseManager::buyLocal(const std::string&) {}
void ParseManager::WearItem(const std::string&) {}
void ParseManager::ListItem(const std::string&) {}
void ParseManager::ListItemCrystals(const std::string&) {}
void ParseManager::QuorinTransactionVerify(const std::string&) {}
void ParseManager::UpdateSubscriptionValidity(const std::string&) {}
void ParseManager::UpdateSubscriptionInfo(const std::string&) {}

void ParseManager::DailyBonus(const std::string&, ParserType) {}
void ParseManager::RandomReward(const std::string&) {}
void ParseManager::RotatingLives(const std::string&) {}
void ParseManager::DailyDeals(const std::string&) {}
void ParseManager::Rewards(const std::string&) {}
void ParseManager::RewardApplyResponse(const std::string&) {}
void ParseManager::ConsumeChest(const std::string&) {}
void ParseManager::ChestPlacements(const std::string&) {}
void ParseManager::UpdateLifeReward(const std::string&) {}
void ParseManager::DailyVideoReward(const std::string&) {}

void ParseManager::OnPromoDeal(const std::string&) {}

void ParseManager::WallOfFame(const std::string&) {}
void ParseManager::LeaderBoardDataParserUser(const std::string&) {}
void ParseManager::LeaderBoard(const std::string&, LeaderBoardType) {}
