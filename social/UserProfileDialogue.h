// The member profile panel ("MenusPrefab/NewPlayerProfilePanel") an avatar opens under the dialogs'
// root: the member's name, level, coins, games won and played beside an avatar of its own, and a
// close button. It has no report form, gifts or friend actions yet, so the button kinds it is
// given are not shown.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/ProfileButtonType.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "ui/widgets/UIAnims.h"

namespace platform {
class Button;
class Label;
class SceneObject;
}  // namespace platform
class PlayerProfile;

class UserProfileDialogue : public platform::Component, public DestroyAfterAnimTarget {
 public:
  using ButtonType = ::ProfileButtonType;

  static constexpr std::string_view kLayout = "MenusPrefab/NewPlayerProfilePanel";

  // Set in the layout.
  platform::Ref<platform::SceneObject> bg;
  platform::Ref<platform::SceneObject> panel;
  platform::Ref<platform::Label> NameLbl;
  platform::Ref<platform::Label> LevelLbl;
  platform::Ref<platform::Label> CoinsLbl;
  platform::Ref<platform::Label> GamesWonLbl;
  platform::Ref<platform::Label> GamesPlayedLbl;
  platform::Ref<platform::Button> CloseBtn;
  platform::Ref<platform::SceneObject> avatarPivot;
  platform::ResourceRef<platform::Layout> playerProfilePrefab;

  // Raised once, when the panel starts to close.
  platform::Event<> OnClose;

  // Adds the panel under `root`, named "PlayerProfile", shows `member` and calls `onClose` when it
  // closes; null, with a console line, when the layout does not build.
  static UserProfileDialogue* Open(platform::SceneObject& root, const MemberBO& member,
                                   std::function<void()> onClose);

  void SetProfileData(const MemberBO& member, const std::vector<ButtonType>& buttons = {});
  // Raises OnClose and slides the panel out; it is destroyed at the end of the move.
  void Close();

  const std::optional<MemberBO>& Member() const { return _member; }
  PlayerProfile* Avatar() const { return _avatar.get(); }
  bool Closing() const { return _closing; }

  void DestroyAfterAnim() override;

 protected:
  void Awake() override;

 private:
  std::optional<MemberBO> _member;
  platform::Ref<PlayerProfile> _avatar;
  bool _closing = false;
  bool _bound = false;
};
