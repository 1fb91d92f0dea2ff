// The circular avatar of one member, used wherever a player is shown: picture, name, level, the
// local-ranking flag badge, the tier or recent-top-tier badge, team borders, the win-streak fire,
// the trump-suit marker, the turn-timer ring, the empty-seat look and the table's entry cost. A
// tap opens the member's profile popup; friend avatars carry a join-game balloon and, at a table
// with voice chat, a microphone button with a per-player mute, a volume popup and a speaking
// indicator. The owner instantiates "MenusPrefab/PlayerProfile", positions it, calls Setup with
// a member and then the state operations.
//
// Calls up: the profile popup and the voice service through SocialLink, the badge names through
// RankingLink, the home screen's openers and the friendly room's voice flag through ScreensLink.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/overlays/KolvisaBehaviour.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class BoxCollider2D;
class Label;
class Panel;
class ParticleSystem;
class SceneObject;
class Sprite;
class Texture;
class TweenAlpha;
class Widget;
}  // namespace platform

class PlayerProfile : public KolvisaBehaviour {
 public:
  enum class Team { none = 0, Blue = 1, Red = 2 };

  // The built-in computer player.
  static constexpr int kKivraId = 404;

  // Set in the avatar layout.
  platform::Ref<platform::ParticleSystem> fireFX;
  platform::Ref<platform::ParticleSystem> sparkleFX;
  // The effects' container; the widget's first child when the layout leaves it empty.
  platform::Ref<platform::SceneObject> VFX;
  platform::Ref<platform::SceneObject> selectPhotoBtn;
  // May be absent: no voice controls.
  platform::Ref<platform::SceneObject> MicBtn;
  bool DisableMicInteraction = false;
  platform::Ref<platform::Label> levelLabel;
  platform::Ref<platform::SceneObject> vipBadgeGO;
  platform::Ref<platform::SceneObject> tierBadgeGO;
  platform::Ref<platform::SceneObject> masterRewardBadgeGO;
  platform::Ref<platform::Sprite> localBadgeSprite;
  platform::Ref<platform::Sprite> localBadgeFlagSprite;
  platform::Ref<platform::Texture> playerPhotoTexture;
  platform::Ref<platform::Widget> vipBorder;
  platform::Ref<platform::SceneObject> redBorder;
  platform::Ref<platform::SceneObject> blueBorder;
  platform::Ref<platform::SceneObject> VolumeManager;
  platform::Ref<platform::SceneObject> glowBorder;
  platform::Ref<platform::SceneObject> gamePlayContainer;
  platform::Ref<platform::Sprite> kolvisaSprite;
  platform::Ref<platform::Sprite> kolvisaBorderSprite;
  platform::Ref<platform::SceneObject> timerGO;
  platform::Ref<platform::Sprite> timerFillerSprite;
  platform::Ref<platform::SceneObject> searchingGO;
  platform::Ref<platform::SceneObject> gamePlayShadow;
  platform::Ref<platform::SceneObject> entryCostGO;
  platform::Ref<platform::Label> entryCostLabel;
  platform::Ref<platform::Sprite> entryCostIcon;
  platform::Ref<platform::Label> nameLabel;
  platform::Ref<platform::SceneObject> nameBG;
  // The pulse of the "searching" text: an alpha tween component on the name.
  platform::Ref<platform::TweenAlpha> nameTween;
  platform::Color offlineFriendNameColor = Rgb(93, 93, 93);
  platform::Color onlineFriendNameColor = Rgb(66, 219, 40);
  platform::Color creatingGameFriendNameColor = Rgb(225, 227, 0);
  platform::Color inGameFriendNameColor = Rgb(0, 97, 255);
  platform::Color findingPlayerNameColor = Rgb(255, 255, 255);
  platform::Color blueTeamPlayerNameColor = Rgb(0, 255, 255);
  platform::Color redTeamPlayerNameColor = Rgb(255, 0, 0);
  platform::Ref<platform::SceneObject> joinGamePopup;
  platform::Ref<platform::Label> joinGamePopupLabel;
  platform::Ref<platform::BoxCollider2D> joinGameCollider;
  // Set by owners whose avatars get voice controls (table seats, the friendly room).
  bool haveMic = false;
  int namelabelFontSize = 30;
  // 0 online, 1 offline, 2 creating a game, 3 in a game.
  int onlineStatus = 0;

  // Muted flag and voice volume (0 to 1) per shown name, for the whole run.
  static std::map<std::string, bool>& MUTE_STATUS();
  static std::map<std::string, float>& VOLUME_STATUS();

  platform::Event<PlayerProfile&> OnJoinGamePressed;

  // Binds the widget to the member and redraws it; `parent` is the owner's object (may be none).
  // A missing widget is logged and nothing changes.
  static void Setup(PlayerProfile* profile, const MemberBO& member, platform::SceneObject* parent,
                    bool inGame);
  void Setup(const MemberBO& member, platform::SceneObject* parent, bool inGame);

  const std::optional<MemberBO>& Member() const { return _member; }
  // No member, or the built-in computer player.
  bool IsKivra() const { return !_member || _member->Id == kKivraId; }
  void UpdateName();
  void UpdateLevel();
  void UpdatePhoto();
  // The address the member's picture is downloaded from; empty when it has none.
  static std::string PhotoUrl(const MemberBO& member);
  void UpdateBorder();
  void UpdateLocalBadge();
  void UpdateBadge(int tier);
  void HideBadge();
  void HideLevel();
  void ShowLevel();
  void HideAll();
  void UpdateFire(bool forceStop);
  void PlaySparkles();
  void SetParentUI(platform::SceneObject* parent);
  void RepositionNameLbl(platform::Vector3 position);
  void ShowOnlineOffLineName(bool withBackground);
  void SetOnlineState(int state);
  void SetTeam(Team team);
  Team getTeam() const { return _team; }
  void SetTimer(float fraction);
  void SetKolvisa(const std::string& suit);
  void SetSearching(bool searching);
  void SetFindingPlayerState();
  void UpdateEntryCost();
  void SetDefaultProfileImage();
  void KivraProfileImage();
  void FindingPlayerProfileImage();
  void OpenProfileBtn();
  void DisableOpenProfile() { _canOpenProfile = false; }
  bool canOpenProfile() const { return _canOpenProfile; }
  void EnableChoosePhoto();
  void SelectPhotoBtn();
  void ShowJoinGamePopup(const std::string& text);
  void HideJoinGamePopup();
  void SetJoinGamePopupScale(platform::Vector3 scale);
  void JoinGamePressed();

  // Voice controls.
  void OnMicClicked();
  void MuteMic();
  void OnVolumeSlider(float value);
  void OnClickedOutside();
  bool UseMic() const;
  void ChecMuteStatus(const std::string& name);
  void CheckVolumeStatus();
  void InvertVolumeManager();
  void HideVolumePopup();
  void OnActivateMic();
  void OnSpeechDetected(const std::string& userName, const std::string& channel, bool speaking);
  void SetupKivra() {}

  // The open profile popup and its loading overlay; null while none.
  platform::SceneObject* profilePanel() const { return _profilePanel.get(); }
  platform::SceneObject* loader() const { return _loader.get(); }
  bool volumePopupUp() const { return canFade; }
  float volumeFadeTimer() const { return fadeTimer; }

 protected:
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override { _appQuiting = true; }
  void OnDestroy() override;

 private:
  static constexpr platform::Color Rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            1};
  }

  platform::Routine FillPanel();
  platform::Routine LoadMemberFullDetail();
  platform::Routine PopupTimeoutRoutine();
  void OnMemberUpdatedCallback(const MemberBO& member);
  void OnPopupTimeout();
  void StopListeningForMember();
  void ShowErrorDialogue(const std::string& messageKey);
  void OpenGallery();
  void SetNamePulse(bool on);
  platform::SceneObject* LevelGroup() const;
  platform::Panel* MicClipPanel() const;
  void FadeVolumePopup(float from, float to, double seconds);

  bool _appQuiting = false;
  bool _showOnlineOfflineName = false;
  bool _showNameBG = false;
  std::optional<MemberBO> _member;
  platform::Ref<platform::SceneObject> _parentGO;
  bool _isCurrentUserProfile = false;
  bool _inGame = false;
  Team _team = Team::none;
  platform::Ref<platform::SceneObject> _loader;
  platform::Ref<platform::SceneObject> _profilePanel;
  bool _canOpenProfile = false;
  platform::RoutineHandle _popupTimeout;
  platform::RoutineHandle _downloadPicture;
  platform::RoutineHandle _fillPanel;
  std::uint64_t _panelTimeoutCall = 0;
  int _panelRun = 0;
  std::uint64_t _vfxOffCall = 0;
  bool canFade = false;
  float fadeTimer = 0;
  bool gotData = false;
  bool timeout = false;
  bool destroyLoader = false;
  float _timeDataUpdate = 0;
  bool micActive = false;
  int _speechToken = 0;
  platform::EventToken _memberUpdatedToken = 0;
};
