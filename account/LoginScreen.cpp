#include "account/LoginScreen.h"

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"

void LoginScreen::StartAnimation() {
  platform::Console::Log("LoginScreen: intro animation");
}

LoginScreen* LoginScreen::Find() {
  return platform::Scene::FindObjectOfType<LoginScreen>();
}

void LoginScreen::OnDestroy() {
  // Leaving without an account forgets the language, so the next start asks for it again.
  const bool signedUp = UserPrefs::SignUp && UserPrefs::SignUp->Success;
  if (signedUp || UserPrefs::MemberInfo.Id > 0) return;
  UserPrefs::LangType = UserPrefs::LangTypeEnum::None;
  UserPrefs::Save();
}

REGISTER_COMPONENT(LoginScreen);
