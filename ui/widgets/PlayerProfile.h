// The circular avatar of one member. This form shows the member's screen name and level only: it
// has no picture, borders, badges, table decorations or voice controls, and a tap opens nothing.
#pragma once

#include <optional>

#include "core/overlays/KolvisaBehaviour.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Object.h"

namespace platform {
class Label;
class SceneObject;
}  // namespace platform

class PlayerProfile : public KolvisaBehaviour {
 public:
  // Set in the avatar layout.
  platform::Ref<platform::Label> nameLabel;
  platform::Ref<platform::Label> levelLabel;

  // Binds the widget to the member and redraws it; `parent` is the owner's object (may be none).
  // A missing widget is logged and nothing changes.
  static void Setup(PlayerProfile* profile, const MemberBO& member, platform::SceneObject* parent,
                    bool inGame);

  const std::optional<MemberBO>& Member() const { return _member; }
  // No member, or the built-in computer player.
  bool IsKivra() const { return !_member || _member->Id == 404; }
  void UpdateName();
  void UpdateLevel();

 private:
  std::optional<MemberBO> _member;
  platform::Ref<platform::SceneObject> _parentGO;
  bool _isCurrentUserProfile = false;
  bool _inGame = false;
};
