#include "ui/widgets/PlayerProfile.h"

#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"

void PlayerProfile::Setup(PlayerProfile* profile, const MemberBO& member, platform::SceneObject* parent,
                          bool inGame) {
  if (!profile) {
    platform::Console::Warning("[PlayerProfile] Setup without an avatar; member " +
                               std::to_string(member.Id) + " not shown");
    return;
  }
  profile->_member = member;
  profile->_parentGO = platform::Ref<platform::SceneObject>(parent);
  profile->_inGame = inGame;
  profile->_isCurrentUserProfile = member.Id != 0 && member.Id == UserPrefs::MemberInfo.Id;
  profile->UpdateName();
  profile->UpdateLevel();
}

void PlayerProfile::UpdateName() {
  if (!nameLabel) return;
  nameLabel->SetText(_member ? GameManager::ArabicFix(_member->ScreenName) : std::string());
}

void PlayerProfile::UpdateLevel() {
  if (!levelLabel) return;
  levelLabel->SetText(_member ? std::to_string(_member->Level) : std::string());
}

REGISTER_COMPONENT(PlayerProfile, nameLabel, levelLabel);
