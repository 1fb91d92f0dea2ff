// Reward, chest, deal and lives replies. Not read yet: each accepts its reply and changes nothing.
#include "net/parse/ParseManager.h"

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
