/*
 * Shows the dialog over a computer player's seat and, for the host, asks the server to empty that
 * seat. Start crops the picture, captions the second button by whether the local member is the
 * host, and binds both buttons. The caption is also the state: RemoveKivraClicked reads it back to
 * choose between sending the frame and merely closing. Both click handlers end in Close.
 */
#include "table_room/KivraProfileDialogue.h"

#include <memory>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Texture.h"
#include "services/GAManager.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(KivraProfileDialogue, SeatNo, CloseBtn, RemoveKivra, ProfilePic);

namespace {

// Gives null when the button, its child or the label component is missing, so both callers test
// the result.
platform::Label* RemoveLabel(const platform::Ref<platform::Button>& button) {
  platform::SceneObject* label = button ? button->object().Find("RemoveBtnLbl") : nullptr;
  return label ? label->GetComponent<platform::Label>() : nullptr;
}

// The picture cropped round, its centre and radius half its width in whole pixels; null (with the
// resources' own line) without it.
std::shared_ptr<platform::Image> RoundPicture() {
  const std::shared_ptr<const platform::Image> picture =
      platform::Resources::Load<platform::Image>(std::string(KivraProfileDialogue::kPicture));
  if (!picture) return nullptr;
  // Whole-number division: a width of 101 gives a centre and radius of 50. The same half serves as
  // x, y and radius, which fits a square picture.
  const int centre = picture->width() / 2;
  const auto half = static_cast<float>(centre);
  return GameManager::CircularTextureCrop(picture->height(), picture->width(), half, half, half, *picture);
}

}  // namespace

void KivraProfileDialogue::Start() {
  if (platform::SceneObject* pic = ProfilePic.get()) {
    if (auto* texture = pic->GetComponent<platform::Texture>()) {
      if (std::shared_ptr<platform::Image> round = RoundPicture()) texture->SetImage(std::move(round));
    } else {
      platform::Console::Warning("[KivraProfileDialogue] the picture's object has no texture");
    }
  }
  // The host is whoever sits in seat 0 of the live game.
  const bool host =
      UserPrefs::LiveGameOrEmpty().CurrentMembersDetail.Seat0MemberInfo.Id == UserPrefs::MemberId();
  if (platform::Label* label = RemoveLabel(RemoveKivra))
    label->SetText(std::string(host ? kRemoveLabel : kCloseLabel));
  const platform::Ref<KivraProfileDialogue> self(this);
  // The handlers hold a Ref and look the dialog up at click time, so a click that comes after its
  // destruction does nothing.
  if (platform::Button* close = CloseBtn.get())
    close->onClick.ReplaceAll([self] {
      if (KivraProfileDialogue* dialog = self.get()) dialog->CloseBtnClicked();
    });
  if (platform::Button* remove = RemoveKivra.get())
    remove->onClick.ReplaceAll([self] {
      if (KivraProfileDialogue* dialog = self.get()) dialog->RemoveKivraClicked();
    });
}

void KivraProfileDialogue::CloseBtnClicked() {
  GAManager::DesignEvent("GUI:KivraProfileDialogue:Close");
  Close();
}

void KivraProfileDialogue::RemoveKivraClicked() {
  GAManager::DesignEvent("GUI:KivraProfileDialogue:RemoveKivra");
  const platform::Label* label = RemoveLabel(RemoveKivra);
  // Only the remove caption leads to a frame. With no label found, the button just closes the
  // dialog.
  if (label && label->Text() == kRemoveLabel) {
    if (SeatNo.empty())
      platform::Console::Warning("[KivraProfileDialogue] no seat set; no seat emptied");
    else
      table_helpers::SendFrame("KivraProfileDialogue",
                               TableFrames::EmptySeat(UserPrefs::GameSettings.GameId, SeatNo));
  }
  Close();
}

void KivraProfileDialogue::Close() {
  // Colliders are switched back on from the topmost object, which is reached through this one, so
  // it comes before the destroy.
  GameManager::EnableColliders(&object().Topmost(), true);
  platform::Destroy(&object());
}
