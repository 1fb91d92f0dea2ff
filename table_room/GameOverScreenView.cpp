/*
 * Builds the game-over sheet and turns its button presses into events. Start scales the sheet and
 * fills in the four players, and on a win with coins also loads a hidden ranking panel. Initialize
 * takes the outcome flags, picks the row of the level table, binds the main buttons and starts the
 * prize animation. A press on leave, play again or retry is passed on as an event, while continue
 * goes through the ranking panel first when there is one. Handlers that run later hold a Ref to
 * the view and do nothing once it is gone.
 */
#include "table_room/GameOverScreenView.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/MemberRecords.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Layout.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/text/Regex.h"
#include "platform/vendor/Browser.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/Widget.h"
#include "ranking/RankScreen.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "social/FriendRequest.h"
#include "table_room/GameOverPanels.h"
#include "ui/widgets/PlayerProfile.h"
#include "ui/widgets/ScreenRatioUtils.h"

REGISTER_COMPONENT(GameOverScreenView, playerProfilePrefab, profilePivots, profileNames, interactionPanels,
                   _fadePanel, panelTeamW, panelTeamL, _victoryBgTexture, _scorePanel, _victorySprites,
                   _defeatSprite, Winners, Losers, _leaguePrize, _gamePrize, _sheeshaCoinsPrize,
                   _experiencePrize, _itemPrize, _levelLabel, _rewardHeader, _earnedExperienceLabel,
                   _progressParticles, _levelProgressBar, _playAgainButton, _leaveButton, _okButton,
                   _retryButton, _retryBtnLabel, socialButton, _genericAtlas2, rankScreenLayout);

namespace {

// Every language other than EN takes the "ar" pictures, so a new language needs its own case here.
std::string LanguageSuffix() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::EN ? "en" : "ar";
}

void ClickSound() {
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::SoundState::BUTTONCLICKSOUND);
}

// The sprite name doubles as the record of a press: onGoodGame and onAddFriend compare
// normalSprite with the "sent" name to ignore a second press. Changing the name here without those
// checks would let requests repeat.
void SetButtonSprites(platform::Button& button, const std::string& sprite) {
  button.normalSprite = sprite;
  button.hoverSprite = sprite;
  button.pressedSprite = sprite;
  if (auto* look = dynamic_cast<platform::Sprite*>(button.target())) look->SetSpriteName(sprite);
}

void HideChild(platform::Button& button, int index) {
  if (platform::Transform* child = button.object().transform().GetChild(index))
    child->object().SetActive(false);
}

void OpenAddress(const std::string& address) {
  if (auto browser = platform::Vendor<platform::Browser>::Get()) browser->OpenUrl(address);
}

// An own id of 0 matches no seat; without that test a seat whose member id is also 0 would count
// as the player's own.
bool IsOwnSeatMember(const MemberBO& member) {
  return UserPrefs::MemberId() != 0 && member.Id == UserPrefs::MemberId();
}

}  // namespace

RankScreen* GameOverScreenView::rankScreen() const {
  return _rankScreen.get();
}

void GameOverScreenView::Start() {
  FitToScreen();
  OpenView();
}

void GameOverScreenView::FitToScreen() {
  // The sheet is laid out for 16:9: a narrower screen shows all of it, smaller.
  constexpr float kLaidOutFor = 16.0F / 9.0F;
  // A ratio of 4:3 gives 1.333 / 1.778 = 0.75, so the sheet shrinks to three quarters. A ratio of
  // 20:9 would give 1.25 and is held at 1, so the sheet is never enlarged.
  const float scale = std::min(1.0F, ScreenRatioUtils::Ratio() / kLaidOutFor);
  object().transform().SetLocalScale({scale, scale, 1});
}

void GameOverScreenView::OpenView() {
  AppEventsManager::SetScreenAndClass("GameOverScreen", "GameOverScreenView");
  const GameMemberInfoBO& detail = UserPrefs::LiveGame().OriginalMembersDetail;
  const std::array<const MemberBO*, 4> seats = detail.GetMembersSeatsInfo();
  // The own seat by member id: screen names are not unique, ids are.
  int own = 0;
  // If no seat matches, own stays 0 and the sheet is built as seen from seat 0.
  for (int seat = 0; seat < 4; ++seat)
    if (IsOwnSeatMember(*seats[static_cast<std::size_t>(seat)])) own = seat;

  const std::string language = LanguageSuffix();
  if (platform::Sprite* winners = Winners.get()) winners->SetSpriteName("winners_" + language);
  if (platform::Sprite* losers = Losers.get()) losers->SetSpriteName("losers_" + language);

  // Own seat, partner, then the two opponents: partners sit two seats apart. With own = 1 the
  // order is 1, 3, 2, 0. The loop below relies on the first two entries being the own team.
  const std::array<int, 4> order{own, (own + 2) % 4, (own + 1) % 4, (own + 3) % 4};
  // A loser's team goes to the losers' panel: the places are taken in the order 2, 3, 0, 1.
  std::array<std::size_t, 4> place{0, 1, 2, 3};
  // place[i] is the pivot taken by the i-th player of order. After a loss the player goes to pivot
  // 2 and the partner to 3, while the opponents take 0 and 1.
  if (!UserPrefs::LiveGame().GameOverSheet.isWIN) place = {2, 3, 0, 1};
  if (profilePivots.size() >= 4 && interactionPanels.size() >= 4) {
    // From here interactionPanels is indexed by player, like order, while profilePivots and
    // profileNames are still reached through place. The copy keeps entries from being overwritten
    // before they are read. The swap undoes itself if applied twice, so it must run once per
    // sheet.
    std::vector<platform::Ref<platform::SceneObject>> panels(4);
    for (std::size_t i = 0; i < 4; ++i) panels[i] = interactionPanels[place[i]];
    for (std::size_t i = 0; i < 4; ++i) interactionPanels[i] = panels[i];
  }
  const platform::Ref<GameOverScreenView> self(this);
  for (std::size_t i = 0; i < 4 && i < profilePivots.size(); ++i) {
    platform::SceneObject* pivot = profilePivots[place[i]].get();
    if (!pivot) continue;
    const MemberBO& member = *seats[static_cast<std::size_t>(order[i])];
    const auto layout = playerProfilePrefab.Get();
    platform::SceneObject* copy = layout ? platform::Resources::Instantiate(layout, pivot) : nullptr;
    PlayerProfile* avatar = copy ? copy->GetComponent<PlayerProfile>() : nullptr;
    // Without an avatar the seat is skipped whole: its name label and interaction panel stay as
    // the layout has them, and its good-game button gets no handler.
    if (!avatar) {
      platform::Console::Warning("GameOverScreenView: no avatar from \"" + playerProfilePrefab.path() + "\"");
      continue;
    }
    avatar->haveMic = true;
    avatar->DisableMicInteraction = true;
    copy->transform().SetLocalScale({0.55f, 0.55f, 0.55f});
    // The partnership keeps its table colour: the player's own blue, the opponents red.
    const bool ownTeam = i < 2;
    avatar->SetTeam(ownTeam ? PlayerProfile::Team::Blue : PlayerProfile::Team::Red);
    avatar->Setup(member, &object(), false);
    if (platform::SceneObject* blue = avatar->blueBorder.get()) blue->SetActive(ownTeam);
    if (platform::SceneObject* red = avatar->redBorder.get()) red->SetActive(!ownTeam);
    // The label is read after Setup, so the larger name matches whatever text the avatar ended up
    // with; the plain screen name serves when the avatar has no label.
    std::string shownName = member.ScreenName;
    if (platform::Label* avatarName = avatar->nameLabel.get()) {
      shownName = avatarName->Text();
      // The panel's own label shows the name, larger; the avatar's would repeat it.
      avatarName->object().SetActive(false);
    }
    if (place[i] < profileNames.size())
      if (platform::Label* name = profileNames[place[i]].get()) name->SetText(shownName);
    platform::SceneObject* panel = i < interactionPanels.size() ? interactionPanels[i].get() : nullptr;
    if (!panel) continue;
    // The player cannot send a good game to themselves or to a Kivra, so the panel is hidden and
    // no handler is added.
    if (IsOwnSeatMember(member) || avatar->IsKivra()) {
      panel->SetActive(false);
      continue;
    }
    platform::Transform* first = panel->transform().GetChild(0);
    platform::Button* button = first ? first->object().GetComponent<platform::Button>() : nullptr;
    if (!button) continue;
    const platform::Ref<platform::Button> buttonRef(button);
    // The id and name are copied into the handler because the press comes long after this loop,
    // when the member reference may no longer hold the same data.
    button->onClick.Add([self, buttonRef, id = member.Id, name = member.ScreenName] {
      if (GameOverScreenView* view = self.get()) view->onGoodGame(id, buttonRef.get(), name);
    });
  }

  if (platform::Button* social = socialButton.get())
    social->onClick.Add([self] {
      if (GameOverScreenView* view = self.get()) view->onSocialButtonClicked();
    });

  // The panel is loaded early and kept inactive until OnContinueClicked shows it. That method
  // tests the same two conditions, coins and a win, so the two must change together.
  if (UserPrefs::LiveGame().GameOverSheet.totalCoins > 0 && UserPrefs::LiveGame().GameOverSheet.isWIN) {
    platform::SceneObject* panel = platform::Resources::Instantiate(rankScreenLayout, object().parent());
    RankScreen* rank = panel ? panel->GetComponentInChildren<RankScreen>(true) : nullptr;
    if (rank) {
      _rankScreen = platform::Ref<RankScreen>(rank);
      rank->LoadData();
      if (platform::Panel* depth = panel->GetComponent<platform::Panel>()) depth->SetDepth(0);
      panel->SetActive(false);
    } else {
      platform::Console::Warning("GameOverScreenView: no ranking panel from \"" + rankScreenLayout + "\"");
    }
  }
}

void GameOverScreenView::Initialize(bool showPlayAgain, bool isWinner, bool showRetry) {
  try {
    _showPlayAgain = showPlayAgain;
    _isWinner = isWinner;
    _showRetry = showRetry;
    // The bar starts from the experience held before this game.
    _currentExperience = UserPrefs::LiveGame().GameOverSheet.beforeXP;
    // A level outside the table takes its nearest row; without a table the bar stays as it is.
    _hasLevels = UserPrefs::LevelsInfo && !UserPrefs::LevelsInfo->empty();
    if (_hasLevels) {
      const std::vector<LevelInfoBO>& rows = *UserPrefs::LevelsInfo;
      const auto last = static_cast<long>(rows.size()) - 1;
      const auto index =
          static_cast<std::size_t>(std::clamp(static_cast<long>(UserPrefs::MemberInfo.Level) - 1, 0L, last));
      // Levels count from 1 and rows from 0. With 50 rows, level 7 gives index 6, and 6 + 1
      // matches, so nothing is logged. Level 60 is clamped to index 49, and 50 differs from 60, so
      // the warning names the row used instead.
      if (index + 1 != static_cast<std::size_t>(UserPrefs::MemberInfo.Level))
        platform::Console::Warning(
            "GameOverScreenView: level " + std::to_string(UserPrefs::MemberInfo.Level) +
            " is outside the level table; showing level " + std::to_string(rows[index].QuorinLevel));
      _currentLevel = rows[index];
      _previousLevel = _currentLevel;
      _nextLevel = LevelInfoBO::GetNextLevel(rows[index]);
    } else {
      platform::Console::Warning("GameOverScreenView: no level table; the experience bar stays as it is");
    }
    if (platform::Label* header = _rewardHeader.get())
      header->SetText(GameManager::ArabicFix(platform::Localization::Get("Rewards_earned")));
    Reset();
    const platform::Ref<GameOverScreenView> self(this);
    // One helper serves all four buttons through a member pointer. The handler keeps its own copy
    // of the Ref, since the local one ends with this call, and a button absent from the layout is
    // skipped.
    auto bind = [&self](const platform::Ref<platform::Button>& ref, void (GameOverScreenView::*press)()) {
      platform::Button* button = ref.get();
      if (!button) return;
      button->onClick.AddOnce([self, press] {
        if (GameOverScreenView* view = self.get()) (view->*press)();
      });
    };
    bind(_leaveButton, &GameOverScreenView::OnLeaveClicked);
    bind(_playAgainButton, &GameOverScreenView::OnPlayAgainClicked);
    bind(_okButton, &GameOverScreenView::OnContinueClicked);
    bind(_retryButton, &GameOverScreenView::OnRetryClicked);
    // Started last, once the flags, level rows and starting experience are set.
    StartRoutine(StartAnimation());
  } catch (const std::exception& failure) {
    // An exception earlier in the set-up ends here, logged; the steps after it, including the
    // animation's start, do not run.
    platform::Console::Warning(std::string("GameOverScreenView: set-up stopped: ") + failure.what());
  }
}

// At zero or below the label still shows the count and the button is disabled. A later positive
// count changes the text only; nothing here enables the button again.
void GameOverScreenView::UpdateRetryBtnLabel() {
  const int left = UserPrefs::MemberInfo.PremiumSubscriptionRetryCount;
  if (platform::Label* label = _retryBtnLabel.get())
    label->SetText(platform::Format(platform::Localization::Get("retry_btn"), left));
  if (left <= 0) DisableRetryButton();
}

void GameOverScreenView::EnableRVRetryButton(bool /*isWin*/) {
  platform::Button* retry = _retryButton.get();
  if (retry) retry->SetIsEnabled(true);
  if (platform::Label* label = _retryBtnLabel.get()) {
    // Only the left and right anchors change, to 80 and -70; the label's own bottom and top
    // offsets are passed back so its height stays.
    if (retry)
      label->SetAnchor(retry->object(), 80, label->bottomAnchor.absolute, -70, label->topAnchor.absolute);
    label->SetText(platform::Localization::Get("Reimburse"));
  }
  if (retry)
    if (platform::Transform* mark = retry->object().transform().GetChild(2)) mark->object().SetActive(true);
}

void GameOverScreenView::DisableRetryButton() {
  if (platform::Button* retry = _retryButton.get()) {
    retry->disabledColor = platform::Color{0.3f, 0.3f, 0.3f, 0.6f};
    retry->SetIsEnabled(false);
  }
}

bool GameOverScreenView::IsVip() {
  const MemberBO& member = UserPrefs::MemberInfo;
  return member.isPremium || member.PremiumSubscriptionActive || member.PremiumRemainingDays > 0;
}

// Only the first occurrence of the name is coloured: "You liked Sam" becomes "You liked
// [fcc472]Sam[-]". An empty name, or one not found in the text, leaves the banner plain, but it is
// still queued.
void GameOverScreenView::ShowBanner(const std::string& text, const std::string& name) {
  std::string highlighted = text;
  if (!name.empty())
    if (const auto at = highlighted.find(name); at != std::string::npos)
      highlighted.replace(at, name.size(), "[fcc472]" + name + "[-]");
  UserPrefs::TopHoverNotification.push_back(highlighted);
}

// The button is marked as sent before the request starts and the reply is not looked at here, so a
// failed request does not bring the button back.
void GameOverScreenView::onGoodGame(int player, platform::Button* button, const std::string& name) {
  if (!button || button->normalSprite == "sent_btn") return;
  ClickSound();
  HideChild(*button, 0);
  GAManager::DesignEvent("GUI:GameOverScreenView:MemberClickOnGoodGame");
  ShowBanner(platform::Format(platform::Localization::Get("YOU_LIKED_GAME"), name), name);
  SetButtonSprites(*button, "sent_btn");
  StartRoutine(NetworkManager::Request(Constants::GOOD_GAME, UserPrefs::MemberInfo.Id,
                                       UserPrefs::GameSettings.GameId, player));
}

void GameOverScreenView::onAddFriend(const std::string& userName, platform::Button* button) {
  if (!button || button->normalSprite == "add_friend_sent") return;
  HideChild(*button, 0);
  SetButtonSprites(*button, "add_friend_sent");
  ClickSound();
  // For a guest the button still turns to its sent look, but only a notice is queued and no
  // request goes out.
  if (MemberBO::IsGuestScreenName(userName)) {
    GAManager::DesignEvent("GUI:GameOverScreenView:MemberClickToAddGuestAsFriend");
    UserPrefs::TopHoverNotification.push_back(
        GameManager::ArabicFix(platform::Localization::Get("INITIATE_FRIEND_GUEST_REQUEST")));
    return;
  }
  SendFriendRequest(userName);
}

void GameOverScreenView::SendFriendRequest(const std::string& userName) {
  // A name refused here leaves no banner, no request and no change to Sendname.
  if (!FriendRequest::CheckGuestName(userName)) return;
  ShowBanner(platform::Format(platform::Localization::Get("INITIATE_FRIEND_REQUEST"), userName), userName);
  StartRoutine(NetworkManager::Request(Constants::CREATE_FRIEND_REQUEST_BY_MEMBER_DISPLAY_NAME,
                                       UserPrefs::MemberId(), FriendRequest::EncodeName(userName), "False"));
  UserPrefs::Sendname = userName;
}

// The app link is tried first. If the app has not been paused within one second, the flag is still
// set and the web page opens instead; a pause in that time clears the flag and the timer does
// nothing.
void GameOverScreenView::onSocialButtonClicked() {
  openInstagramApp = true;
  GAManager::DesignEvent("GUI:GameOverScreenView:OpenInstagramPage");
  OpenAddress(platform::Settings::Text("SocialPageAppLink"));
  const platform::Ref<GameOverScreenView> self(this);
  Invoke(
      [self] {
        GameOverScreenView* view = self.get();
        if (!view || !view->openInstagramApp) return;
        view->openInstagramApp = false;
        OpenAddress(platform::Settings::Text("SocialPageWebUrl"));
      },
      1.0);
}

void GameOverScreenView::OnApplicationPause(bool paused) {
  // The app link opened the social app: the web page is not wanted any more.
  if (paused) openInstagramApp = false;
}

void GameOverScreenView::OnPlayAgainClicked() {
  OnPlayAgainClickedEvent.Raise(*this);
}

void GameOverScreenView::OnLeaveClicked() {
  OnLeaveClickedEvent.Raise(*this);
}

void GameOverScreenView::OnRetryClicked() {
  OnRetryClickedEvent.Raise(*this);
}

// With a ranking panel, the OK event is not raised: the panel's two callbacks raise play again or
// leave on this view instead.
void GameOverScreenView::OnContinueClicked() {
  RankScreen* rank = _rankScreen.get();
  if (UserPrefs::LiveGame().GameOverSheet.totalCoins > 0 && _isWinner && rank) {
    const platform::Ref<GameOverScreenView> self(this);
    rank->SetupCallbacks(
        [self] {
          if (GameOverScreenView* view = self.get()) view->OnPlayAgainClickedEvent.Raise(*view);
        },
        [self] {
          if (GameOverScreenView* view = self.get()) view->OnLeaveClickedEvent.Raise(*view);
        });
    rank->object().SetActive(true);
    // OpenView switched off the root of the loaded layout, and the RankScreen may sit deeper
    // inside it, so activating the component's own object is not enough. The climb stops at the
    // object that shares this sheet's parent, or at the top if there is none.
    platform::SceneObject* root = &rank->object();
    while (root->parent() && root->parent() != object().parent()) root = root->parent();
    root->SetActive(true);
    rank->InitAnimations();
  } else {
    // A winner whose ranking panel did not load still goes on.
    OnOkClickedEvent.Raise(*this);
  }
  // The sheet is hidden, not destroyed, so the ranking callbacks can still reach it. The ranking
  // panel is its sibling rather than its child and stays visible.
  object().SetActive(false);
}
