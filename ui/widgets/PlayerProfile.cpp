/*
 * Shows one member as an avatar with picture, name, badges, borders, win-streak fire, voice
 * controls, a join balloon and a way to the full profile popup. Setup stores a copy of the member
 * and redraws the parts in an order where later steps override earlier ones; SetFindingPlayerState
 * turns the avatar back into an empty seat. Start binds the taps, which run routines or call other
 * parts of the game through the links. Update closes the volume popup, polls the voice controls,
 * rebinds the player's own avatar after a profile change and removes the loader. Avatars showing
 * the same name share mute and volume settings.
 */
#include "ui/widgets/PlayerProfile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/links/RankingLink.h"
#include "core/links/ScreensLink.h"
#include "core/links/ServicesLink.h"
#include "core/links/SocialLink.h"
#include "core/protocol/Constants.h"
#include "core/protocol/Rest.h"
#include "core/records/GameRecords.h"
#include "core/records/SocialRecords.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/text/Localization.h"
#include "platform/vendor/GalleryPicker.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/tween/Tween.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

constexpr std::string_view kDialogueRootTag = "DialogueUI";
constexpr std::string_view kBotPicture = "Images/KivraAvatar@2x";
constexpr std::string_view kDefaultPicture = "blankprofile";
constexpr std::string_view kEmptySeatPicture = "blankprofile2";
// How long the full member record may take before FillPanel's run is given up with an error
// dialogue.
constexpr double kPanelTimeoutSeconds = 5;
constexpr double kBalloonSeconds = 120;
constexpr float kVolumePopupSeconds = 3;
// The speaking level is the clip panel's vertical offset: -120 shows none, -40 a full bar.
constexpr float kSilentClipOffset = -120;
constexpr float kSpeakingClipOffset = -40;
// Room left and right of the name on its plate, in all.
constexpr int kNamePlatePadding = 28;

// The search goes on behind the inserted text. Replacing "http" with "https" finds the old text
// inside the new one, so searching again from the same place would never end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void SetLayerDeep(platform::SceneObject& object, int layer) {
  object.SetLayer(layer);
  for (platform::SceneObject* child : object.children()) SetLayerDeep(*child, layer);
}

// Accepts null and answers null for a missing child, so calls can be nested to walk down several
// levels without a check at each.
platform::SceneObject* ChildAt(platform::SceneObject* object, std::size_t index) {
  if (!object || index >= object->children().size()) return nullptr;
  return object->children()[index];
}

}  // namespace

// One table for all avatars, keyed by the name on the label, so a mute survives the avatar it was
// set on. A name without an entry counts as not muted.
std::map<std::string, bool>& PlayerProfile::MUTE_STATUS() {
  static std::map<std::string, bool> status;
  return status;
}

// Shared in the same way as the mute table; CheckVolumeStatus shows a name without an entry at
// 0.5.
std::map<std::string, float>& PlayerProfile::VOLUME_STATUS() {
  static std::map<std::string, float> status;
  return status;
}

// ---- Binding ------------------------------------------------------------------------------------

void PlayerProfile::Setup(PlayerProfile* profile, const MemberBO& member, platform::SceneObject* parent,
                          bool inGame) {
  if (!profile) {
    platform::Console::Warning("[PlayerProfile] Setup without an avatar; member " +
                               std::to_string(member.Id) + " not shown");
    return;
  }
  profile->Setup(member, parent, inGame);
}

void PlayerProfile::Setup(const MemberBO& member, platform::SceneObject* parent, bool inGame) {
  // The running download writes into the member it was given; a new member starts its own.
  if (_downloadPicture.valid() && !_downloadPicture.done()) StopRoutine(_downloadPicture);
  _downloadPicture = {};
  _member = member;
  // Id 0 stands for no member. Without that test an unset member would match an own record that is
  // not filled in yet.
  _isCurrentUserProfile = member.Id != 0 && member.Id == UserPrefs::MemberInfo.Id;
  _inGame = inGame;
  // Puts up a picture at once, the member's own or the default, so the previous member's face does
  // not stay while UpdatePhoto fetches the new one.
  if (playerPhotoTexture) {
    if (member.profileTexture)
      playerPhotoTexture->SetImage(member.profileTexture, "profile:" + std::to_string(member.Id));
    else
      SetDefaultProfileImage();
  }
  SetActive(gamePlayContainer.get(), inGame);
  SetActive(gamePlayShadow.get(), inGame);
  SetActive(selectPhotoBtn.get(), false);
  UpdateName();
  UpdateLocalBadge();
  UpdatePhoto();
  UpdateBorder();
  UpdateFire(false);
  UpdateLevel();
  // A null parent keeps the earlier one; the refreshes from Update and OnMemberUpdatedCallback
  // rely on that.
  if (parent) SetParentUI(parent);
  SetActive(gamePlayContainer.get(), inGame);
  SetActive(gamePlayShadow.get(), inGame);
  _canOpenProfile = true;
  SetNamePulse(false);
  // Has to follow UpdateLevel, which switches the tier badge on through UpdateBadge and would undo
  // the hiding.
  if (IsKivra()) {
    HideLevel();
    HideBadge();
  } else {
    ShowLevel();
  }
  // The mute and volume tables are looked up by the label's text, so this must come after
  // UpdateName has written the new name.
  if (UseMic()) {
    ChecMuteStatus(nameLabel ? nameLabel->Text() : std::string());
    CheckVolumeStatus();
  }
}

// The blocks run from general to specific and the last one that applies wins: an avatar that shows
// online state and is also in a game ends with the team colour and size 50. The plate's width is
// rounded up before the padding is added, so a name 120.3 wide gets 121 + 28 = 149.
void PlayerProfile::UpdateName() {
  if (!nameLabel) return;
  nameLabel->SetText(_member ? GameManager::ArabicFix(_member->ScreenName) : std::string());
  nameLabel->SetColor(findingPlayerNameColor);
  nameLabel->SetFontSize(namelabelFontSize);
  if (_showOnlineOfflineName) {
    // A state other than 1, 2 or 3, including the value 0, takes the online colour.
    switch (onlineStatus) {
      case 3:
        nameLabel->SetColor(inGameFriendNameColor);
        break;
      case 2:
        nameLabel->SetColor(creatingGameFriendNameColor);
        break;
      case 1:
        nameLabel->SetColor(offlineFriendNameColor);
        break;
      default:
        nameLabel->SetColor(onlineFriendNameColor);
        break;
    }
    nameLabel->object().SetActive(true);
    nameLabel->SetFontSize(40);
  }
  if (_inGame) {
    nameLabel->SetColor(_team == Team::Blue ? blueTeamPlayerNameColor : redTeamPlayerNameColor);
    nameLabel->object().SetActive(true);
    nameLabel->SetFontSize(50);
    _showNameBG = true;
  }
  SetActive(nameBG.get(), _showNameBG);
  // The plate hugs the name, whatever its length.
  if (_showNameBG && nameBG)
    if (auto* plate = nameBG->GetComponent<platform::Widget>())
      plate->SetWidth(static_cast<int>(std::ceil(nameLabel->naturalSize().x)) + kNamePlatePadding);
  // On the gameplay screen the name and its plate are put at a fixed place, whatever position the
  // layout gave them.
  if (GameManager::CurrentGameState() == GameManager::GameState::GAMEPLAYSCCREEN)
    RepositionNameLbl({0, -136, 0});
}

// Position 0 stands for no local ranking and hides the badge. Positions 1 to 3 have a sprite each
// and 4 to 10 share one: 2 gives "BadgeFlag2", 7 gives "BadgeFlag10", and 11 hides it.
void PlayerProfile::UpdateLocalBadge() {
  int position = 0;
  if (_member && !IsKivra() && _member->TopRankAchievement && _member->TopRankAchievement->LocalAchievement)
    position = _member->TopRankAchievement->LocalAchievement->Position;
  const bool shown = position >= 1 && position <= 10;
  if (shown) {
    if (localBadgeSprite)
      localBadgeSprite->SetSpriteName(position <= 3 ? "BadgeFlag" + std::to_string(position) : "BadgeFlag10");
    if (localBadgeFlagSprite) localBadgeFlagSprite->SetSpriteName(_member->CountryCode);
  }
  if (localBadgeSprite) localBadgeSprite->object().SetActive(shown);
}

// Besides choosing the sprite this switches the badge on, so a caller that wants it hidden must
// hide it afterwards.
void PlayerProfile::UpdateBadge(int tier) {
  const std::string base =
      Link<RankingLink>::Ask("GetBadgeImageName", "the avatar's tier badge", std::string(),
                             [tier](RankingLink& r) { return r.GetBadgeImageName(tier); });
  if (!tierBadgeGO) return;
  if (auto* sprite = tierBadgeGO->GetComponent<platform::Sprite>()) sprite->SetSpriteName(base + "_empty");
  tierBadgeGO->SetActive(true);
}

// Shows the tier badge first, then lets a recent entry in the member's achievement history replace
// it with the master reward badge.
void PlayerProfile::UpdateLevel() {
  SetActive(masterRewardBadgeGO.get(), false);
  if (!_member) {
    if (levelLabel) levelLabel->SetText(std::string());
    return;
  }
  UpdateBadge(_member->Tier);
  if (_member->TopTieredRankAchievement) {
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::LocalNow());
    for (const TopTieredRankAchievementData& entry : _member->TopTieredRankAchievement->History) {
      // The cast drops the part of a day: an entry 13 days and 23 hours old counts as 13 and still
      // shows, while one exactly 14 days old is skipped. With several recent entries the last in
      // the list decides the sprite, as each pass overwrites the one before.
      const auto days = std::chrono::duration_cast<std::chrono::days>(now - entry.Reference).count();
      if (days > 13) continue;
      SetActive(tierBadgeGO.get(), false);
      if (!masterRewardBadgeGO) continue;
      if (auto* sprite = masterRewardBadgeGO->GetComponent<platform::Sprite>())
        sprite->SetSpriteName("MasterReward" + std::to_string(entry.Position) + "_empty");
      masterRewardBadgeGO->SetActive(true);
    }
  }
  if (levelLabel) levelLabel->SetText(std::to_string(_member->Level));
}

void PlayerProfile::HideBadge() {
  SetActive(tierBadgeGO.get(), false);
  SetActive(masterRewardBadgeGO.get(), false);
}

// The level number sits on a plate, its parent below the widget: the two show and hide together.
platform::SceneObject* PlayerProfile::LevelGroup() const {
  if (!levelLabel) return nullptr;
  platform::SceneObject* plate = levelLabel->object().parent();
  // When the label hangs directly under the avatar its parent is the avatar itself, and hiding
  // that would hide everything. The label alone is used then.
  return plate && plate != &object() ? plate : &levelLabel->object();
}

void PlayerProfile::HideLevel() {
  SetActive(LevelGroup(), false);
}

void PlayerProfile::ShowLevel() {
  SetActive(LevelGroup(), true);
  // The label may have been switched off by itself, and showing its plate would not bring it back.
  if (levelLabel) levelLabel->object().SetActive(true);
}

void PlayerProfile::HideAll() {
  HideBadge();
  HideLevel();
  if (localBadgeSprite) localBadgeSprite->object().SetActive(false);
  SetActive(MicBtn.get(), false);
  // UpdateFire switches the effect container off a second later; the next line does it at once,
  // which also takes any sparkles away.
  UpdateFire(true);
  SetActive(VFX.get(), false);
}

// ---- Picture ------------------------------------------------------------------------------------

void PlayerProfile::UpdatePhoto() {
  if (!playerPhotoTexture) return;
  if (IsKivra()) {
    KivraProfileImage();
    return;
  }
  if (_isCurrentUserProfile && UserPrefs::MemberInfo.profileTexture) {
    playerPhotoTexture->SetImage(UserPrefs::MemberInfo.profileTexture,
                                 "profile:" + std::to_string(UserPrefs::MemberInfo.Id));
    return;
  }
  std::string url = PhotoUrl(*_member);
  // Without an address the picture Setup has just put up stays.
  if (url.empty()) return;
  if (!playerPhotoTexture->image()) SetDefaultProfileImage();
  // One download at a time per avatar, so an older one cannot finish late and overwrite the newer
  // picture.
  if (_downloadPicture.valid() && !_downloadPicture.done()) StopRoutine(_downloadPicture);
  // The routine is given a pointer into _member, which is why it must be stopped before _member is
  // replaced or reset and before the avatar goes.
  _downloadPicture =
      StartRoutine(GameManager::DownloadProfilePic(std::move(url), playerPhotoTexture, true, &*_member));
}

// Prefers FBImageURL over MemberImage, moves the address to https and fills in the size
// placeholders. An empty result means the member has no picture.
std::string PlayerProfile::PhotoUrl(const MemberBO& member) {
  std::string url = !member.FBImageURL.empty() ? member.FBImageURL : member.MemberImage;
  if (url.empty()) return url;
  // The test is needed because "http" is also the start of "https", and replacing it there would
  // give "httpss".
  if (url.find("https") == std::string::npos) ReplaceAll(url, "http", "https");
  if (url.find("facebook") != std::string::npos)
    ReplaceAll(url, "?width=$0&height=$1", "?width=215&height=215");
  else
    ReplaceAll(url, "?width=$0&height=$1&gender=$2", "?width=profile&height=profile&gender=");
  return url;
}

void PlayerProfile::SetDefaultProfileImage() {
  if (playerPhotoTexture) playerPhotoTexture->SetPicture(std::string(kDefaultPicture));
}

void PlayerProfile::KivraProfileImage() {
  if (playerPhotoTexture) playerPhotoTexture->SetPicture(std::string(kBotPicture));
}

void PlayerProfile::FindingPlayerProfileImage() {
  if (playerPhotoTexture) playerPhotoTexture->SetPicture(std::string(kEmptySeatPicture));
}

// ---- Borders, fire, marker, timer -------------------------------------------------------------

void PlayerProfile::UpdateBorder() {
  // Outside a game the borders are left as the layout or SetTeam set them.
  if (!_inGame) return;
  if (vipBorder) vipBorder->object().SetActive(false);
  SetActive(redBorder.get(), _team == Team::Red);
  SetActive(blueBorder.get(), _team == Team::Blue);
}

// The borders change at once, but the name takes the team's colour only at the next UpdateName.
// Calling this before Setup gets both right in one pass.
void PlayerProfile::SetTeam(Team team) {
  _team = team;
  SetActive(redBorder.get(), team == Team::Red);
  SetActive(blueBorder.get(), team == Team::Blue);
}

// Brings the fire in line with the member's streak: two or more wins in a row light it, while
// fewer, no member or forceStop put it out. Calls that change nothing return early, so this can be
// repeated freely.
void PlayerProfile::UpdateFire(bool forceStop) {
  if (!fireFX) return;
  if (forceStop || !_member || _member->ConsecutiveWins < 2) {
    if (!fireFX->isEmitting()) return;
    fireFX->Stop(false, platform::ParticleStopBehavior::StopEmittingAndClear);
    // The flame's picture stands for its live particles: cleared, it goes with them.
    fireFX->object().SetActive(false);
    if (_vfxOffCall != 0) CancelInvoke(_vfxOffCall);
    // The delayed call holds a Ref to the container rather than the avatar, so it can still run
    // after the avatar has been destroyed.
    const platform::Ref<platform::SceneObject> container = VFX;
    _vfxOffCall = Invoke(
        [container] {
          if (container) container->SetActive(false);
        },
        1.0, platform::TimeBase::Real);
    return;
  }
  if (fireFX->isEmitting()) return;
  // A switch-off left from a stop less than a second ago would otherwise hide the container while
  // the new fire burns.
  if (_vfxOffCall != 0) CancelInvoke(_vfxOffCall);
  _vfxOffCall = 0;
  SetActive(VFX.get(), true);
  // Stopping switched the flame's object off, so it has to be active again before Play.
  fireFX->object().SetActive(true);
  fireFX->Play();
}

void PlayerProfile::PlaySparkles() {
  SetActive(VFX.get(), true);
  if (sparkleFX) sparkleFX->Play();
}

// Does not move the avatar in the scene; it remembers the owner and copies the owner's layer to
// the fire.
void PlayerProfile::SetParentUI(platform::SceneObject* parent) {
  _parentGO = platform::Ref<platform::SceneObject>(parent);
  // The fire draws with the owner's layer, so it sorts with the owner's screen.
  if (parent && fireFX) SetLayerDeep(fireFX->object(), parent->layer());
}

void PlayerProfile::RepositionNameLbl(platform::Vector3 position) {
  if (nameLabel) nameLabel->transform().SetLocalPosition(position);
  // The background is the name's own plate: it lies behind the name wherever the name goes.
  if (nameBG) nameBG->transform().SetLocalPosition(position);
}

void PlayerProfile::ShowOnlineOffLineName(bool withBackground) {
  _showOnlineOfflineName = true;
  _showNameBG = withBackground;
  UpdateName();
}

// The state colours the name only once ShowOnlineOffLineName has been called; until then the value
// is just stored.
void PlayerProfile::SetOnlineState(int state) {
  onlineStatus = state;
  UpdateName();
}

// A negative fraction hides the timer and leaves its fill as it was. Zero still shows it, with an
// empty fill.
void PlayerProfile::SetTimer(float fraction) {
  if (fraction >= 0 && timerFillerSprite) timerFillerSprite->SetFillAmount(fraction);
  SetActive(timerGO.get(), fraction >= 0);
}

// The suit's text is used directly as the sprite name for both marker and border. "d" and "h" tint
// the marker red and other suits black; the border keeps its own colour. An empty suit hides both.
void PlayerProfile::SetKolvisa(const std::string& suit) {
  if (!kolvisaSprite) return;
  // The marker's border is the marker's frame: the two show and hide together.
  platform::SceneObject* frame = kolvisaBorderSprite ? &kolvisaBorderSprite->object() : nullptr;
  if (suit.empty()) {
    kolvisaSprite->object().SetActive(false);
    SetActive(frame, false);
    return;
  }
  kolvisaSprite->SetSpriteName(suit);
  if (kolvisaBorderSprite) kolvisaBorderSprite->SetSpriteName(suit);
  const bool red = suit == "d" || suit == "h";
  kolvisaSprite->SetColor(red ? platform::Color{1, 0, 0, 1} : platform::Color{0, 0, 0, 1});
  kolvisaSprite->object().SetActive(true);
  SetActive(frame, true);
}

void PlayerProfile::SetSearching(bool searching) {
  SetActive(searchingGO.get(), searching);
}

void PlayerProfile::SetNamePulse(bool on) {
  if (!nameTween) return;
  nameTween->SetEnabled(on);
  // A pulse stopped halfway would leave the name partly transparent.
  if (!on && nameLabel) nameLabel->SetAlpha(1);
}

// Clears the bound member and dresses the avatar as a seat still waiting for a player. A later
// Setup stops the pulse and allows taps again, but it does not switch the searching marker off;
// that takes SetSearching(false).
void PlayerProfile::SetFindingPlayerState() {
  // Must come before the reset below, since the running download points into _member.
  if (_downloadPicture.valid() && !_downloadPicture.done()) StopRoutine(_downloadPicture);
  _downloadPicture = {};
  _member.reset();
  FindingPlayerProfileImage();
  if (nameLabel) {
    nameLabel->SetText(GameManager::ArabicFix(platform::Localization::Get("searching")));
    nameLabel->SetColor(findingPlayerNameColor);
    nameLabel->object().SetActive(true);
    nameLabel->SetFontSize(30);
  }
  SetActive(nameBG.get(), false);
  SetNamePulse(true);
  if (localBadgeSprite) localBadgeSprite->object().SetActive(false);
  HideLevel();
  HideBadge();
  _canOpenProfile = false;
  if (vipBorder) vipBorder->object().SetActive(false);
  SetActive(glowBorder.get(), false);
  // With neither team chosen the borders keep their present state.
  if (_team == Team::Red || _team == Team::Blue) {
    SetActive(redBorder.get(), _team == Team::Red);
    SetActive(blueBorder.get(), _team == Team::Blue);
  }
  UpdateFire(true);
  SetActive(VFX.get(), false);
  SetActive(gamePlayContainer.get(), true);
  SetActive(gamePlayShadow.get(), false);
  SetSearching(true);
  SetActive(entryCostGO.get(), false);
}

// The amount follows the currency's name, compared in lower case, so "Crystals" picks the crystal
// fee and a missing currency the coin fee. The icon is chosen separately, from PlayWithCrystal and
// a coin fee of zero.
void PlayerProfile::UpdateEntryCost() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char may hold.
  std::string currency = settings.EntryCurrency.value_or("");
  std::transform(currency.begin(), currency.end(), currency.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const int fee = currency == "crystals" ? settings.EntryFeeCrystals : settings.EntryFeeCoins;
  if (entryCostLabel) {
    entryCostLabel->SetText(StringExt::FormatAmount(fee));
    entryCostLabel->SetOverflow(platform::Overflow::ResizeFreely);
  }
  // Set either way: a seat's avatar may show a crystal table and then a coin one.
  if (entryCostIcon) {
    const bool crystals = settings.PlayWithCrystal && settings.EntryFeeCoins == 0;
    entryCostIcon->SetSpriteName(crystals ? "Crystal@2x~ipad" : "coin_small");
    entryCostIcon->MakePixelPerfect();
  }
  SetActive(entryCostGO.get(), true);
  SetNamePulse(false);
  SetActive(glowBorder.get(), true);
}

// ---- Profile popup ------------------------------------------------------------------------------

void PlayerProfile::OpenProfileBtn() {
  if (!_canOpenProfile) return;
  _canOpenProfile = false;
  if (_fillPanel.valid() && !_fillPanel.done()) return;
  _fillPanel = StartRoutine(FillPanel());
}

// Shows a loader, fetches the full member record if needed and opens the popup. A delayed call
// races the fetch; whichever comes first settles the run through gotData or timeout.
platform::Routine PlayerProfile::FillPanel() {
  platform::SceneObject* root = platform::Scene::FindWithTag(kDialogueRootTag);
  if (!root) {
    platform::Console::Warning("[PlayerProfile] no UI root tagged \"DialogueUI\"; no profile shown");
    _canOpenProfile = true;
    _fillPanel = {};
    co_return;
  }
  const platform::Ref<platform::SceneObject> dialogRoot(root);
  // An abandoned run may have left its loader behind; it goes before a new one is made.
  if (_loader) platform::Scene::Destroy(_loader.get());
  _loader =
      platform::Ref<platform::SceneObject>(platform::Resources::Instantiate("MenusPrefab/Loader", root));
  gotData = false;
  timeout = false;
  // A tap after a time-out starts a new load; the abandoned one must not open a second popup.
  const int run = ++_panelRun;
  if (_panelTimeoutCall != 0) CancelInvoke(_panelTimeoutCall);
  _panelTimeoutCall = Invoke([this] { OnPopupTimeout(); }, kPanelTimeoutSeconds, platform::TimeBase::Real);

  // The bot's popup needs no request, nor does the player's own once the full list is loaded.
  const bool needsLoad = !IsKivra() && (!_isCurrentUserProfile || !UserPrefs::MemberInfo.fullListLoaded);
  if (needsLoad) co_await LoadMemberFullDetail();
  // The flag alone is not enough. Say run 1 times out and a second tap starts run 2, which sets
  // timeout back to false; when run 1 resumes it finds _panelRun at 2 and ends here.
  if (timeout || run != _panelRun) co_return;

  CancelInvoke(_panelTimeoutCall);
  _panelTimeoutCall = 0;
  gotData = true;
  // Update removes the loader on its next pass.
  destroyLoader = true;
  GameManager::PlayClickSound();
  // The dialogue root may have been destroyed during the wait, so it is tested again before use.
  if (!dialogRoot) {
    _canOpenProfile = true;
    _fillPanel = {};
    co_return;
  }
  // Taps under the root are blocked while the popup is up. Each way out from here must switch the
  // colliders on again: the close callback, or the branch for a popup that did not open.
  GameManager::EnableColliders(dialogRoot.get(), false);
  const platform::Ref<PlayerProfile> self(this);
  // A copy, because _member can be replaced or reset while the popup is being set up.
  const MemberBO shown = _member ? *_member : MemberBO{};
  platform::SceneObject* panel =
      Link<SocialLink>::Ask("OpenUserProfile", "the member's profile popup",
                            static_cast<platform::SceneObject*>(nullptr), [&](SocialLink& s) {
                              // The popup may close after the avatar is gone, so the colliders are
                              // restored before self is tested.
                              return s.OpenUserProfile(*dialogRoot, shown, [self, dialogRoot] {
                                if (dialogRoot) GameManager::EnableColliders(dialogRoot.get(), true);
                                if (!self) return;
                                self->_profilePanel.Reset();
                                self->_canOpenProfile = true;
                              });
                            });
  if (panel) {
    // Remembered so that Update can refill the open popup and OnDestroy can remove it.
    _profilePanel = platform::Ref<platform::SceneObject>(panel);
  } else {
    // Nothing will close a popup that never opened.
    GameManager::EnableColliders(dialogRoot.get(), true);
    _canOpenProfile = true;
  }
  _fillPanel = {};
}

// The awaited request only tells when to go on; the record itself arrives through the listener,
// which binds it with Setup. The listener is added before the request is sent, so the answer
// cannot come too early.
platform::Routine PlayerProfile::LoadMemberFullDetail() {
  // A request that was abandoned may have left its listener, and at most one may be registered
  // under the single token.
  StopListeningForMember();
  NetworkLink* network = Link<NetworkLink>::Get();
  if (!network) {
    Link<NetworkLink>::Drop("Request", "the avatar's full member record");
    co_return;
  }
  const platform::Ref<PlayerProfile> self(this);
  _memberUpdatedToken = network->AddMemberUpdated([self](const MemberBO& member) {
    if (self) self->OnMemberUpdatedCallback(member);
  });
  const int id = _member ? _member->Id : 0;
  co_await Rest::Request(Constants::GET_MEMBER_BY_ID.As(ParserType::MEMBER_FULL_INFO), id, "False", "True",
                         "Private", "True", _isCurrentUserProfile ? "True" : "False");
}

void PlayerProfile::OnMemberUpdatedCallback(const MemberBO& member) {
  // The event carries updates for other members too. The first one for this avatar's member ends
  // the listening.
  if (!_member || member.Id != _member->Id) return;
  StopListeningForMember();
  Setup(member, nullptr, _inGame);
}

// Token 0 means no listener, which makes repeated calls harmless. It is cleared even if the
// network link has gone.
void PlayerProfile::StopListeningForMember() {
  if (_memberUpdatedToken == 0) return;
  if (NetworkLink* network = Link<NetworkLink>::Get()) network->RemoveMemberUpdated(_memberUpdatedToken);
  _memberUpdatedToken = 0;
}

// The running FillPanel is not stopped here. Dropping its handle lets a new tap start another run,
// and the old one ends by itself when it sees the timeout flag or a newer run number.
void PlayerProfile::OnPopupTimeout() {
  _panelTimeoutCall = 0;
  if (gotData) return;
  _fillPanel = {};
  _canOpenProfile = true;
  timeout = true;
  destroyLoader = true;
  ShowErrorDialogue("TXT_TRY_AGAIN_LATER");
}

void PlayerProfile::ShowErrorDialogue(const std::string& messageKey) {
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  if (!box) return;
  box->DialogueShow(GameManager::ArabicFix(platform::Localization::Get("ERROR")),
                    GameManager::ArabicFix(platform::Localization::Get(messageKey)),
                    {GenericDialogueBox::ButtonType::OK});
}

// ---- Choose photo -------------------------------------------------------------------------------

void PlayerProfile::EnableChoosePhoto() {
  SetActive(selectPhotoBtn.get(), true);
}

// Opens the gallery straight away if reading is already granted, asks first if the player has not
// decided, and otherwise shows the refusal. The answer to the request may come later, so it goes
// through a Ref.
void PlayerProfile::SelectPhotoBtn() {
  SendDesignEvent("GUI:UserProfile:SelectPhoto");
  const auto picker = platform::Vendor<platform::GalleryPicker>::Get();
  const platform::GalleryPermission permission = picker->ReadPermission();
  if (permission == platform::GalleryPermission::ShouldAsk) {
    const platform::Ref<PlayerProfile> self(this);
    picker->RequestReadPermission([self](platform::GalleryPermission answer) {
      if (!self) return;
      if (answer == platform::GalleryPermission::Granted)
        self->OpenGallery();
      else
        self->ShowErrorDialogue("GALLERY_PERMISSION_DENIED");
    });
    return;
  }
  if (permission == platform::GalleryPermission::Granted)
    OpenGallery();
  else
    ShowErrorDialogue("GALLERY_PERMISSION_DENIED");
}

void PlayerProfile::OpenGallery() {
  // An empty path means no image was chosen and is ignored. The callback captures nothing of the
  // avatar, so it works even if the avatar has gone meanwhile.
  platform::Vendor<platform::GalleryPicker>::Get()->PickImage("image/*", "", [](const std::string& path) {
    if (!path.empty()) GameManager::ImagePicked(path);
  });
}

// ---- Join-game balloon --------------------------------------------------------------------------

void PlayerProfile::ShowJoinGamePopup(const std::string& text) {
  SendDesignEvent("FriendStatus:MatchingReceived:BallonShown");
  // Restarts the countdown for a new invitation: one at 0 s and another at 100 s keep the balloon
  // up until 220 s, where the first timer would have hidden it at 120 s.
  if (_popupTimeout.valid() && !_popupTimeout.done()) StopRoutine(_popupTimeout);
  SetActive(joinGamePopup.get(), true);
  if (joinGamePopupLabel) joinGamePopupLabel->SetText(text);
  if (joinGameCollider) joinGameCollider->SetEnabled(true);
  _popupTimeout = StartRoutine(PopupTimeoutRoutine());
}

platform::Routine PlayerProfile::PopupTimeoutRoutine() {
  co_await platform::Seconds{kBalloonSeconds};
  SetActive(joinGamePopup.get(), false);
}

void PlayerProfile::HideJoinGamePopup() {
  if (_popupTimeout.valid() && !_popupTimeout.done()) StopRoutine(_popupTimeout);
  _popupTimeout = {};
  SetActive(joinGamePopup.get(), false);
}

void PlayerProfile::SetJoinGamePopupScale(platform::Vector3 scale) {
  if (joinGamePopup) joinGamePopup->transform().SetLocalScale(scale);
}

// Tells the listeners first, whether or not the member turns out to be a friend. Then it looks the
// member up in the friend list and opens the screen for the game mode of that friend's room.
void PlayerProfile::JoinGamePressed() {
  SendDesignEvent("FriendStatus:MatchingReceived:BallonShownAccepted");
  OnJoinGamePressed.Raise(*this);
  if (!_member || !UserPrefs::FriendCollection.FriendDataContract) return;
  for (const FriendDataContract& f : *UserPrefs::FriendCollection.FriendDataContract) {
    if (f.Member.Id != _member->Id) continue;
    using Mode = GameSettingsBO::GAME_MODE;
    const int room = f.gameTypeSetting;
    switch (GameSettingsBO::GameTypeToGameMode(room)) {
      case Mode::CASUAL:
      case Mode::VIP:
        // Stored before the call, so the room is already set when the level selector opens.
        UserPrefs::forceOpenRoomId = room;
        Link<ScreensLink>::Call("HomeScreenLevelSelector", "the friend's room",
                                [](ScreensLink& s) { s.HomeScreenLevelSelector(); });
        break;
      case Mode::ROTATING:
        Link<ScreensLink>::Call("HomeScreenRotationMode", "the friend's arena",
                                [](ScreensLink& s) { s.HomeScreenRotationMode(); });
        break;
      case Mode::FRIENDS:
        Link<ScreensLink>::Call("HomeScreenPlayWithFriends", "the friendly room",
                                [](ScreensLink& s) { s.HomeScreenPlayWithFriends(); });
        break;
      default:
        break;
    }
    return;
  }
}

// ---- Voice controls -----------------------------------------------------------------------------

bool PlayerProfile::UseMic() const {
  if (!MicBtn || !haveMic) return false;
  return Link<ScreensLink>::Ask("VoiceChatEnabled", "the avatar's voice controls", false,
                                [](ScreensLink& s) { return s.VoiceChatEnabled(); });
}

// Expects a fixed layout: the microphone icon is the first child of the button's first child, and
// the mute mark is the button's second child. Just one of the two is shown.
void PlayerProfile::ChecMuteStatus(const std::string& name) {
  platform::SceneObject* icon = ChildAt(ChildAt(MicBtn.get(), 0), 0);
  platform::SceneObject* mark = ChildAt(MicBtn.get(), 1);
  const auto found = MUTE_STATUS().find(name);
  const bool muted = found != MUTE_STATUS().end() && found->second;
  SetActive(mark, muted);
  SetActive(icon, !muted);
}

void PlayerProfile::CheckVolumeStatus() {
  auto* slider = VolumeManager ? VolumeManager->GetComponentInChildren<platform::Slider>(true) : nullptr;
  if (!slider) return;
  const std::string name = nameLabel ? nameLabel->Text() : std::string();
  const auto found = VOLUME_STATUS().find(name);
  slider->SetValue(found != VOLUME_STATUS().end() ? found->second : 0.5f);
}

// Places the volume popup below the avatar and turns its pointer round. Rotate adds to the present
// angle, so a second call would turn the pointer back.
void PlayerProfile::InvertVolumeManager() {
  if (!VolumeManager) return;
  VolumeManager->transform().SetLocalPosition({0, -244, 0});
  if (platform::SceneObject* pointer = ChildAt(VolumeManager.get(), 4)) {
    pointer->transform().Rotate({0, 0, 180});
    pointer->transform().SetLocalPosition({0, 20, 0});
  }
}

void PlayerProfile::HideVolumePopup() {
  SetActive(MicBtn.get(), false);
  SetActive(VolumeManager.get(), false);
}

platform::Panel* PlayerProfile::MicClipPanel() const {
  return MicBtn ? MicBtn->GetComponentInChildren<platform::Panel>(true) : nullptr;
}

// Sets the starting alpha first, so the fade does not begin from whatever an earlier one left. A
// widget on the popup is preferred and a panel is the fallback.
void PlayerProfile::FadeVolumePopup(float from, float to, double seconds) {
  if (!VolumeManager) return;
  if (auto* widget = VolumeManager->GetComponent<platform::Widget>()) {
    widget->SetAlpha(from);
    platform::Tweens::Fade(*widget, to, seconds);
  } else if (auto* panel = VolumeManager->GetComponent<platform::Panel>()) {
    panel->SetAlpha(from);
    platform::Tweens::Fade(*panel, to, seconds);
  }
}

// On the player's own avatar a tap just toggles the mute. On another player's, with the popup
// closed, it opens the volume popup, lifting a mute first if there is one; a second tap while the
// popup is open mutes the player and closes it.
void PlayerProfile::OnMicClicked() {
  if (DisableMicInteraction) return;
  const std::string name = nameLabel ? nameLabel->Text() : std::string();
  const bool own = name == UserPrefs::MemberInfo.ScreenName;
  platform::SceneObject* mark = ChildAt(MicBtn.get(), 1);
  if (mark && mark->activeSelf()) {
    MuteMic();
    if (own) return;
  }
  // canFade is true while the popup is open. Setting the timer to zero makes the next Update fade
  // it out.
  if (canFade || own) {
    fadeTimer = 0;
    MuteMic();
    return;
  }
  if (!VolumeManager) return;
  // Both move to the dialogue root so they lie with the dialogues rather than inside the avatar.
  // Update hands the microphone back on closing, while the volume popup stays there.
  if (platform::SceneObject* root = platform::Scene::FindWithTag(kDialogueRootTag)) {
    VolumeManager->SetParent(root);
    if (MicBtn) MicBtn->SetParent(root);
  }
  VolumeManager->SetActive(true);
  FadeVolumePopup(0, 1, 0.25);
  // The avatar takes no taps behind its open popup; Update enables the collider again.
  if (auto* box = GetComponent<platform::BoxCollider2D>()) box->SetEnabled(false);
  fadeTimer = kVolumePopupSeconds;
  canFade = true;
}

// A toggle that reads the present state from the mute mark, then updates the picture, the shared
// table and the voice service in turn. The player's own name mutes the microphone itself; another
// name is muted for this player only.
void PlayerProfile::MuteMic() {
  if (DisableMicInteraction || !MicBtn) return;
  platform::SceneObject* mark = ChildAt(MicBtn.get(), 1);
  platform::SceneObject* icon = ChildAt(ChildAt(MicBtn.get(), 0), 0);
  const bool unmuting = mark && mark->activeSelf();
  if (unmuting)
    if (platform::Panel* clip = MicClipPanel())
      clip->SetClipOffset({clip->clipOffset().x, kSilentClipOffset});
  const bool muted = !unmuting;
  SetActive(mark, muted);
  SetActive(icon, !muted);
  const std::string name = nameLabel ? nameLabel->Text() : std::string();
  MUTE_STATUS()[name] = muted;
  if (name == UserPrefs::MemberInfo.ScreenName)
    Link<SocialLink>::Call("VoiceMuteMyself", "the own microphone",
                           [muted](SocialLink& s) { s.VoiceMuteMyself(muted); });
  else
    Link<SocialLink>::Call("VoiceLocalMuteOther", name,
                           [&name, muted](SocialLink& s) { s.VoiceLocalMuteOther(name, muted); });
}

void PlayerProfile::OnVolumeSlider(float value) {
  // Moving the slider starts the three seconds again, so the popup does not fade under the finger.
  fadeTimer = kVolumePopupSeconds;
  const std::string name = nameLabel ? nameLabel->Text() : std::string();
  VOLUME_STATUS()[name] = value;
  Link<SocialLink>::Call("VoiceAdjustPlayerVolume", name,
                         [&name, value](SocialLink& s) { s.VoiceAdjustPlayerVolume(value, name); });
}

void PlayerProfile::OnClickedOutside() {
  canFade = true;
  fadeTimer = 0;
}

// Listens for speech once. micActive is set only when the link took the call, so Update tries
// again a second later if the link was not there yet.
void PlayerProfile::OnActivateMic() {
  if (micActive) return;
  const platform::Ref<PlayerProfile> self(this);
  const bool added =
      Link<SocialLink>::Call("AddSpeechDetected", "the speaking indicator", [&](SocialLink& s) {
        _speechToken =
            s.AddSpeechDetected([self](const std::string& user, const std::string& channel, bool speaking) {
              if (self) self->OnSpeechDetected(user, channel, speaking);
            });
      });
  micActive = added;
}

void PlayerProfile::OnSpeechDetected(const std::string& userName, const std::string& /*channel*/,
                                     bool speaking) {
  // Speech events name their speaker, and those for other players are dropped by comparing with
  // the label.
  if (!nameLabel || userName != nameLabel->Text()) return;
  platform::Panel* clip = MicClipPanel();
  if (!clip) return;
  const float x = clip->clipOffset().x;
  // Speaking bounces the level up over one second and silence lets it sink in half a second. The
  // horizontal offset is kept.
  if (speaking)
    platform::Tweens::ClipOffset(*clip, {x, kSpeakingClipOffset}, 1.0).SetEase(platform::Ease::BounceIn);
  else
    platform::Tweens::ClipOffset(*clip, {x, kSilentClipOffset}, 0.5).SetEase(platform::Ease::Linear);
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void PlayerProfile::Start() {
  SetLayerDeep(object(), object().layer());
  // Without a container set in the layout, the first child is taken as the effects container.
  if (!VFX && !object().children().empty())
    VFX = platform::Ref<platform::SceneObject>(object().children()[0]);
  // The avatar, its choose-photo button and its join balloon take their taps here.
  const platform::Ref<PlayerProfile> self(this);
  // Hosts that are missing or carry no button are skipped, so layouts may leave parts out. The Ref
  // keeps a late tap from reaching a destroyed avatar.
  const auto bind = [&self](platform::SceneObject* host, void (PlayerProfile::*tap)()) {
    if (auto* button = host ? host->GetComponent<platform::Button>() : nullptr)
      button->onClick.Add([self, tap] {
        if (self) (self.get()->*tap)();
      });
  };
  bind(&object(), &PlayerProfile::OpenProfileBtn);
  bind(selectPhotoBtn.get(), &PlayerProfile::SelectPhotoBtn);
  bind(joinGameCollider ? &joinGameCollider->object() : nullptr, &PlayerProfile::JoinGamePressed);
  if (!MicBtn) return;
  if (auto* button = MicBtn->GetComponentInChildren<platform::Button>(true)) {
    button->onClick.Add([self] {
      if (self) self->OnMicClicked();
    });
  }
  if (!VolumeManager) return;
  if (auto* slider = VolumeManager->GetComponentInChildren<platform::Slider>(true)) {
    slider->onChange.Add([self](float value) {
      if (self) self->OnVolumeSlider(value);
    });
  }
  // The popup's sixth child is the area around it, and a tap there closes the popup.
  if (platform::SceneObject* outside = ChildAt(VolumeManager.get(), 5))
    if (auto* button = outside->GetComponent<platform::Button>()) {
      button->onClick.Add([self] {
        if (self) self->OnClickedOutside();
      });
    }
}

void PlayerProfile::Update() {
  const auto dt = static_cast<float>(platform::Time::deltaTime());
  fadeTimer -= dt;
  // The timer goes on falling below zero, so canFade is what limits the closing to a single time
  // per opening.
  if (fadeTimer <= 0 && canFade) {
    FadeVolumePopup(1, 0, 0.15);
    if (auto* box = GetComponent<platform::BoxCollider2D>()) box->SetEnabled(true);
    // Undoes the move to the dialogue root made when the popup opened.
    if (MicBtn) MicBtn->SetParent(&object());
    canFade = false;
  }
  _timeDataUpdate += dt;
  // Voice chat can become available after the avatar was set up, so the controls are brought up to
  // date about once a second rather than just in Setup.
  if (_timeDataUpdate > 1) {
    _timeDataUpdate = 0;
    if (UseMic()) {
      // Off first and on again for anyone but the bot, which leaves the bot's microphone hidden.
      MicBtn->SetActive(false);
      if (!IsKivra()) MicBtn->SetActive(true);
      ChecMuteStatus(nameLabel ? nameLabel->Text() : std::string());
      if (!IsKivra()) OnActivateMic();
    }
  }
  // The player's own record has changed: the avatar is bound to it afresh, then the open popup is
  // refilled, and the flag is cleared last.
  if (UserPrefs::UpdateProfile && _member && _isCurrentUserProfile) {
    Setup(UserPrefs::MemberInfo, nullptr, _inGame);
    if (_profilePanel)
      Link<SocialLink>::Call("RefillUserProfile", "the open profile popup", [this](SocialLink& s) {
        s.RefillUserProfile(*_profilePanel, UserPrefs::MemberInfo);
      });
    UserPrefs::UpdateProfile = false;
  }
  // FillPanel and the timeout only raise the flag; the loader is destroyed here, in one place for
  // both.
  if (destroyLoader) {
    destroyLoader = false;
    if (_loader) platform::Scene::Destroy(_loader.get());
    _loader.Reset();
  }
}

// Cleans up what would outlive the avatar: objects under the dialogue root, listeners, running
// routines and the popup. On quitting nothing is done.
void PlayerProfile::OnDestroy() {
  if (_appQuiting) return;
  // The microphone and the volume popup may hang under the dialogue root and would then not go
  // with the avatar.
  if (MicBtn) platform::Scene::Destroy(MicBtn.get());
  if (VolumeManager) platform::Scene::Destroy(VolumeManager.get());
  StopListeningForMember();
  if (micActive)
    if (SocialLink* social = Link<SocialLink>::Get()) social->RemoveSpeechDetected(_speechToken);
  micActive = false;
  if (_fillPanel.valid() && !_fillPanel.done()) StopRoutine(_fillPanel);
  if (_profilePanel) platform::Scene::Destroy(_profilePanel.get());
  if (_loader) platform::Scene::Destroy(_loader.get());
  // The download writes through a pointer into _member, which ends with this object.
  if (_downloadPicture.valid() && !_downloadPicture.done()) StopRoutine(_downloadPicture);
}

REGISTER_COMPONENT(PlayerProfile, fireFX, sparkleFX, VFX, selectPhotoBtn, MicBtn, DisableMicInteraction,
                   levelLabel, vipBadgeGO, tierBadgeGO, masterRewardBadgeGO, localBadgeSprite,
                   localBadgeFlagSprite, playerPhotoTexture, vipBorder, redBorder, blueBorder, VolumeManager,
                   glowBorder, gamePlayContainer, kolvisaSprite, kolvisaBorderSprite, timerGO,
                   timerFillerSprite, searchingGO, gamePlayShadow, entryCostGO, entryCostLabel, entryCostIcon,
                   nameLabel, nameBG, nameTween, offlineFriendNameColor, onlineFriendNameColor,
                   creatingGameFriendNameColor, inGameFriendNameColor, findingPlayerNameColor,
                   blueTeamPlayerNameColor, redTeamPlayerNameColor, joinGamePopup, joinGamePopupLabel,
                   joinGameCollider, haveMic, namelabelFontSize);
