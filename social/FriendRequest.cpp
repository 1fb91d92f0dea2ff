/*
 * Runs the dialog that sends a friend request by nickname. Start binds the two buttons; Send trims
 * the typed name, drops an empty or guest name, and puts the encoded name into the request.
 */
#include "social/FriendRequest.h"

#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Ascii.h"
#include "platform/text/Localization.h"
#include "platform/text/Regex.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "services/GAManager.h"

REGISTER_COMPONENT(FriendRequest, CloseBtn, SendBtn, NameInput);

void FriendRequest::Start() {
  // The handlers hold a reference instead of `this`, so a click arriving after the dialog is
  // destroyed does nothing.
  platform::Ref<FriendRequest> self(this);
  if (platform::Button* close = CloseBtn.get())
    close->onClick.Add([self] {
      if (FriendRequest* dialog = self.get()) dialog->Close();
    });
  if (platform::Button* send = SendBtn.get())
    send->onClick.Add([self] {
      if (FriendRequest* dialog = self.get()) dialog->Send();
    });
}

bool FriendRequest::CheckGuestName(const std::string& name) {
  // Matched against a lower-case copy, so "Guest42" is refused like "guest42", while "guest"
  // without a digit passes.
  static const platform::Regex guest("guest[0-9]+");
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!guest.Search(lower)) return true;
  GAManager::DesignEvent("GUI:Userprofile:MemberClickToAddGuestAsFriend");
  UserPrefs::TopHoverNotification.push_back(platform::Localization::Get("INITIATE_FRIEND_GUEST_REQUEST"));
  return false;
}

std::string FriendRequest::EncodeName(std::string_view name) {
  // The service reads the name's ASCII bytes: a character outside ASCII goes out as "?", once per
  // character, whatever its length in UTF-8.
  std::string ascii;
  ascii.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 to 0xBF continue a character and are skipped; a lead byte from 0xC0 up
    // stands for the whole of it. "Zoë" becomes "Zo?", which encodes to "Wm8_".
    if (byte < 0x80)
      ascii.push_back(c);
    else if (byte >= 0xC0)
      ascii.push_back('?');
  }
  return platform::Base64Encode(ascii, platform::Base64Alphabet::UrlSafe, platform::Base64Padding::Without);
}

void FriendRequest::Close() {
  // The parent is reached through this object, so its colliders come back on before the destroy.
  GameManager::EnableColliders(object().parent(), true);
  platform::Destroy(&object());
}

void FriendRequest::Send() {
  platform::InputField* input = NameInput.get();
  if (!input) return;
  const std::string name(platform::TrimAsciiSpace(input->value()));
  if (name.empty() || !CheckGuestName(name)) return;
  UserPrefs::Sendname = name;
  StartRoutine(NetworkManager::Request(Constants::CREATE_FRIEND_REQUEST_BY_MEMBER_DISPLAY_NAME,
                                       UserPrefs::MemberId(), EncodeName(name), "false"));
  // Reached only when a request was started; a refused guest name stays in the field for the
  // player to edit.
  input->SetValue("");
}
