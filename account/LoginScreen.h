// The login screen: the only way into the game for a player not signed in on this device. On the
// first start it shows the language chooser; then guest play, the providers' sign-ins, the
// game-account panels, the language toggle, the sound button and (in developer mode) the
// developer switches. Every road that succeeds ends on the home screen; a new account also gets
// the welcome popup.
//
// The component sits on the panel "LoginPanel"; the sign-in and registration panels are its
// siblings under the screen's root.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "core/overlays/KolvisaBehaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Button;
class Camera;
class Label;
class SceneObject;
}  // namespace platform
class GenericDialogueBox;
class LanguageBG;

class LoginScreen : public KolvisaBehaviour {
 public:
  // Set in the layout.
  platform::Ref<platform::Label> langLbl;
  platform::Ref<platform::Label> langLbl2;
  platform::Ref<platform::Button> AppleBtn;
  platform::Ref<platform::Button> KolvisaLogin;  // opens the sign-in panel
  platform::Ref<platform::SceneObject> loginPanel;
  platform::Ref<platform::SceneObject> SignUpPanel;
  platform::Ref<platform::SceneObject> SignInPanel;
  platform::Ref<LanguageBG> LanguagePanel;
  platform::Ref<platform::Camera> cam;
  // The buttons bound to the handlers below (any may be left out of a layout).
  platform::Ref<platform::Button> GuestBtn;
  platform::Ref<platform::Button> FacebookBtn;
  platform::Ref<platform::Button> GoogleBtn;
  platform::Ref<platform::Button> SignUpBtn;
  platform::Ref<platform::Button> LanguageBtn;
  platform::Ref<platform::Button> SoundBtn;
  // The developer switches; shown only in developer mode.
  platform::Ref<platform::Button> isDevBtn;
  platform::Ref<platform::Button> isFriendsBtn;

  // A Google result waiting for the main thread: the three strings are written first, the flag
  // last (release); the frame reads the flag (acquire), clears it, then the strings.
  std::atomic<bool> hasGoogleData{false};
  std::string googleDisplayName;
  std::string googlePass;
  std::string googleEmail;

  void GuestBtnClicked();
  void FacebookBtnClicked();
  void GoogleBtnClicked();
  void AppleBtnClicked();
  void SignUpBtnClicked();
  void LoginBtnClicked();
  void LanguageBtnClicked();
  void SoundBtnClicked();
  void isDevClicked();
  void isFriendsModeClicked();
  // The first-start chooser's entrance, when the intro video ends.
  void StartAnimation();
  // Logs a provider account in, or registers it when the service has no such account.
  platform::Routine UserLoginOrCreate(std::string pass, std::string email, std::string displayName);
  // OK and close of every failure dialog of this screen.
  void okClick(GenericDialogueBox& dialog);

  // The provider results; the Google one may arrive on another thread.
  void OnGoogleLogedIn();
  void OnAppleLoggedIn();

  // The toggle names the other language.
  void SetLanguage();

  // The provider's three values an account of the service is made of.
  struct ProviderAccount {
    std::string email;
    std::string password;
    std::string displayName;
  };
  static ProviderAccount GoogleAccount(const std::string& userId, const std::string& displayName);
  // A name part the player did not share is absent; no name at all registers "Guest".
  static ProviderAccount AppleAccount(const std::string& userIdentifier,
                                      const std::optional<std::string>& givenName,
                                      const std::optional<std::string>& familyName);

  // The request bodies, members in the service's order.
  static std::string GuestSignUpBody();
  static std::string GuestLoginBody();
  static std::string ProviderLoginBody(const ProviderAccount& account);
  static std::string ProviderRegistrationBody(const ProviderAccount& account);

  // The login screen in the scene, if one is shown.
  static LoginScreen* Find();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  platform::Routine GuestPlay();
  platform::Routine LoginUser();
  // The own-member refresh, then (after a login) the closet.
  platform::Routine RefreshMember(int memberId, bool withCloset);
  void Bind(const platform::Ref<platform::Button>& button, void (LoginScreen::*handler)());
  void ShowPanel(platform::SceneObject* panel);
  float Width() const;
  platform::SceneObject* UiRoot();
  // "FAILED" and the message term, one OK; the dialog's root named "DialogueBox".
  void ShowFailure(std::string_view messageKey);
  void ShowFailureText(const std::string& message);
  void LoginFailureDialog();
  static void SetCaption(platform::Button& button, std::string_view text);

  platform::EventToken languageToken_ = 0;
  platform::EventToken googleToken_ = 0;
  platform::EventToken appleToken_ = 0;
};
