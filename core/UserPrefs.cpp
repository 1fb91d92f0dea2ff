#include "core/UserPrefs.h"

#include "platform/engine/StaticReset.h"
#include "platform/storage/Prefs.h"

namespace {

const bool kResetsForEachTest = platform::StaticReset::Register("UserPrefs", [] {
  UserPrefs::LangType = UserPrefs::LangTypeEnum::None;
  UserPrefs::MemberInfo = {};
  UserPrefs::FriendCollection = {};
  UserPrefs::GameSettings = {};
  UserPrefs::CurrentGame.reset();
  UserPrefs::GameData = {};
  UserPrefs::LevelsInfo.reset();
  UserPrefs::NotificationIDs.clear();
});

}  // namespace

void UserPrefs::SaveNotificationIDs() {
  platform::Prefs::SetString("NotificationIDs", NotificationIDs);
  platform::Prefs::Save();
}
