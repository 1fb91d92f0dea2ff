// Shop, closet and purchase replies. Not read yet: each accepts its reply and changes nothing.
#include "net/parse/ParseManager.h"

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
