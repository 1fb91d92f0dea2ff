/*
 * Builds the profile panel from its layout, fills it from a member record and takes it down again.
 * Open creates and fills the panel and adds the caller's close handler last. Close tells the
 * listeners and starts the slide out, and DestroyAfterAnim removes the object. The flags _bound
 * and _closing keep the button binding and the closing from happening twice.
 */
#include "social/UserProfileDialogue.h"

#include <string>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "ui/dialogs/DialogueSlide.h"
#include "ui/widgets/PlayerProfile.h"

UserProfileDialogue* UserProfileDialogue::Open(platform::SceneObject& root, const MemberBO& member,
                                               std::function<void()> onClose) {
  platform::SceneObject* added = platform::Resources::Instantiate(kLayout, &root);
  UserProfileDialogue* dialogue = added ? added->GetComponent<UserProfileDialogue>() : nullptr;
  if (!dialogue) {
    platform::Console::Error("[UserProfileDialogue] the layout " + std::string(kLayout) +
                             " did not build a profile panel; member " + std::to_string(member.Id) +
                             " not shown");
    // The layout came up without the component, so nothing could fill or close it; it must not
    // stay under the root.
    if (added) platform::Scene::Destroy(added);
    return nullptr;
  }
  added->SetName("PlayerProfile");
  dialogue->SetProfileData(member);
  if (onClose) dialogue->OnClose.Add(std::move(onClose));
  return dialogue;
}

void UserProfileDialogue::Awake() {
  // Guarded by _bound, since a second handler on the button would call Close twice for one click.
  if (CloseBtn && !_bound) {
    _bound = true;
    CloseBtn->onClick.Add([this] { Close(); });
  }
  DialogueSlide::In(bg.get(), panel.get());
}

void UserProfileDialogue::SetProfileData(const MemberBO& member, const std::vector<ButtonType>& /*buttons*/) {
  _member = member;
  SetText(NameLbl, GameManager::ArabicFix(member.ScreenName));
  SetText(LevelLbl, std::to_string(member.Level));
  SetText(CoinsLbl, StringExt::FormatAmount(member.GrapeLeaves));
  SetText(GamesWonLbl, StringExt::FormatAmount(member.GamesWon));
  SetText(GamesPlayedLbl, StringExt::FormatAmount(member.GamesStarted));
  // The avatar is built once and kept, so showing another member only sets it up again. After a
  // failed build _avatar stays empty and the next call tries again.
  if (!_avatar) {
    const auto layout = playerProfilePrefab.Get();
    platform::SceneObject* avatar =
        layout && avatarPivot ? platform::Resources::Instantiate(layout, avatarPivot.get()) : nullptr;
    if (PlayerProfile* profile = avatar ? avatar->GetComponent<PlayerProfile>() : nullptr) {
      _avatar = platform::Ref<PlayerProfile>(profile);
    } else {
      platform::Console::Warning("[UserProfileDialogue] no avatar layout \"" + playerProfilePrefab.path() +
                                 "\" with a PlayerProfile under the avatar pivot");
      if (avatar) platform::Scene::Destroy(avatar);
    }
  }
  if (_avatar) PlayerProfile::Setup(_avatar.get(), member, &object(), false);
}

void UserProfileDialogue::Close() {
  // Set before OnClose is raised, so a listener that calls Close again returns here instead of
  // raising the event a second time.
  if (_closing) return;
  _closing = true;
  GameManager::PlayClickSound();
  OnClose.Raise();
  DialogueSlide::Out(bg.get(), panel.get(), object());
}

void UserProfileDialogue::DestroyAfterAnim() {
  // The object may already be marked, for instance when its parent went first, and is then left
  // alone.
  if (!object().IsMarkedForDestroy()) platform::Scene::Destroy(&object());
}

REGISTER_COMPONENT(UserProfileDialogue, bg, panel, NameLbl, LevelLbl, CoinsLbl, GamesWonLbl, GamesPlayedLbl,
                   CloseBtn, avatarPivot, playerProfilePrefab);
