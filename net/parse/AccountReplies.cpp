// Account replies: login, sign-up, password, picture upload, Facebook and upgrade answers. So far
// each accepts its reply and changes nothing.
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
