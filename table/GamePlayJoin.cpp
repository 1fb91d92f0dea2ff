// Joining the table, the set-up time-out, rejoining, themes, the screen's buttons, pause and
// resume, and the end of the table screen.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/DownloadableResourcesManager.h"
#include "core/EventUtils.h"
#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/image/Image.h"
#include "platform/settings/Settings.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Analytics.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "ranking/LeaderboardController.h"
#include "services/AdsManager.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/LogglyLogging.h"
#include "services/RemoteConfigurationManager.h"
#include "social/VoiceChatManager.h"
#include "table/CardsController.h"
#include "table/GamePlay.h"
#include "table/GamePlayBetting.h"
#include "table/GamePlayScreenScores.h"
#include "table/GamePlayTimer.h"
#include "table/KolvisaUILayer.h"
#include "table/PrevGame.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "table/links/TableRoomLink.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using Mode = GameSettingsBO::GAME_MODE;
using GameType = GameSettingsBO::GAMETYPE;
using UI = COMMConstants::UIMessages;

constexpr double kLoadingCoverSeconds = 3;
constexpr float kChatFadeSeconds = 0.55F;
// One long frame (a stall, a debugger) counts no more than the engine lets a frame's time grow.
constexpr double kLongestCountedFrame = 1.0 / 3.0;
constexpr const char* kWho = "GamePlay";

void Log(const std::string& line) {
  GameManager::addDataToString(line, false);
}

void GoHome() {
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
}

void ShutdownVoice() {
  if (VoiceChatManager* voice = VoiceChatManager::Instance()) voice->Shutdown();
}

// The casual or VIP room of this game's type setting, or null.
const GameDataBO* RoomOfTypeSetting() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  const std::optional<std::vector<GameDataBO>>* rooms = nullptr;
  if (settings.gameMode == Mode::VIP) rooms = &UserPrefs::GameData.Premium;
  if (settings.gameMode == Mode::CASUAL) rooms = &UserPrefs::GameData.FFA;
  // Modes other than VIP and casual leave rooms null, and a list that has not been filled is an
  // empty optional; both end as null. The pointer returned further down points into
  // UserPrefs::GameData, so don't keep it across a change of that list.
  if (!rooms || !rooms->has_value()) return nullptr;
  for (const GameDataBO& room : **rooms)
    if (room.KolvisaGameTypeSettingsId == settings.GameTypeSetting) return &room;
  return nullptr;
}

// A ThemeURLHi of -1 means the room has no theme of its own. With a fallback of 1, a room holding
// 7 gives 7, while a room holding -1, or no room at all, gives 1.
int RoomThemeOr(int fallback) {
  const GameDataBO* room = RoomOfTypeSetting();
  return room && room->ThemeURLHi != -1 ? room->ThemeURLHi : fallback;
}

void SetAnchors(platform::Widget* widget, int left, int right) {
  if (!widget) return;
  widget->leftAnchor.absolute = left;
  widget->rightAnchor.absolute = right;
}

}  // namespace

// The order matters. FindTableParts has to run before JoinTable, because the rejoin path calls
// GameBegin on cardsController and silently skips it while that is null. Subscribe comes before
// JoinTable sends its first frame.
void GamePlay::Awake() {
  msgConsumed = true;
  Subscribe();
  FindTableParts();
  JoinTable();
  LayoutByAspectRatio();
}

void GamePlay::Start() {
  AdsManager::LoadInterstitial();
  UserPrefs::GameSettings.UserInGame = true;
  // The handlers hold a Ref and look the screen up on each call, so a click that arrives after the
  // screen is gone does nothing.
  platform::Ref<GamePlay> self(this);
  if (platform::Toggle* chat = ChatBtn.get())
    chat->onValueChanged.Add([self](bool) {
      // A null button is how btnClicked recognises the chat toggle.
      if (GamePlay* play = self.get()) play->btnClicked(nullptr);
    });
  for (platform::Ref<platform::Button>* ref : {&scoresBtn, &settingsBtn, &debugChangeBGBtn}) {
    platform::Button* button = ref->get();
    if (!button) continue;
    platform::Ref<platform::Button> pressed(button);
    button->onClick.Add([self, pressed] {
      if (GamePlay* play = self.get()) play->btnClicked(pressed.get());
    });
  }
  // The debug background exists only for developers.
  if (platform::Button* debug = debugChangeBGBtn.get()) debug->object().SetActive(GameManager::isDevMode());
  if (UserPrefs::ReconnectRequest.GameID <= 0) SetupThemeSettings();
  UpdatePlayerSheesha(UserPrefs::LiveGame().PlayerSeat);
}

// Each part stays unset when its holder object is missing from the layout, so code using these
// references has to test them first, as JoinTable's rejoin path does.
void GamePlay::FindTableParts() {
  if (platform::SceneObject* players = PlayersObject.get()) Timer = players->GetComponent<GamePlayTimer>();
  if (platform::SceneObject* hand = cardHolderGO.get())
    cardsController = hand->GetComponent<CardsController>();
  if (platform::SceneObject* scores = ScreenScoreObject.get())
    ScreenScores = scores->GetComponent<GamePlayScreenScores>();
  // Inside this class the member GamePlayBetting hides the class of the same name; the leading ::
  // reaches the class.
  if (platform::SceneObject* labels = BetLblGameObject.get())
    GamePlayBetting = labels->GetComponent<::GamePlayBetting>();
}

// Picks one of three ways in, and the order decides. Friends mode is tested first, so a friendly
// game goes neither through the rejoin below nor under the set-up time-out. A pending reconnect
// comes next, and only then a fresh join with the waiting room.
void GamePlay::JoinTable() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  // This screen's own root: while it replaces another table screen, both are in the scene.
  platform::SceneObject& screen = object().Topmost();
  if (settings.gameMode == Mode::FRIENDS) {
    table_helpers::OpenFriendlyRoom(kWho, screen);
    // Just a player joining someone's room sends a join frame; for other game types in friends
    // mode, opening the room is all that happens here.
    if (settings.gameType == GameType::JOIN_GAME) {
      GAManager::AttributionEvent(GAManager::AttributionEventsDescription::ATTRIBUTION_EVENT_GAME_START);
      SendFriendlyJoin();
    }
    return;
  }
  if (UserPrefs::ReconnectRequest.GameID >= 1) {
    RejoinGameSetup();
    return;
  }
  // A missing waiting room is only logged: the join frame still goes out and the time-out still
  // runs.
  platform::SceneObject* front = screen.Find("FrontUIRoot");
  if (!front || !platform::Resources::Instantiate("GamePlay/MatchingScreen", front))
    platform::Console::Warning(
        "GamePlay: no waiting room shown (no \"FrontUIRoot\" or no \"GamePlay/MatchingScreen\")");
  switch (settings.gameType) {
    case GameType::PLAY_GAME:
    case GameType::PREMIUM_PLAY:
      SendAttributionStartGameEvents();
      SendCasualJoin();
      break;
    case GameType::ROTATING_GAME:
      SendAttributionStartGameEvents();
      SendArenaJoin();
      break;
    default:
      break;
  }
  // The count lives in a member, so it is set back to zero before the routine that adds to it
  // starts.
  setupTimeoutElapsed_ = 0;
  setupTimeoutRoutine = StartRoutine(SetupTimeout());
}

void GamePlay::SendCasualJoin() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  // Fast matching is asked for during the tutorial, whatever the level, and otherwise up to and
  // including the configured level: with a limit of 3, a level 3 player gets it and a level 4
  // player doesn't.
  const bool fast = GameManager::CurrentTutorialState() != GameManager::TutorialState::None ||
                    RemoteConfigurationManager::MATCHING_FAST_MATCHING_LEVEL >=
                        static_cast<std::int64_t>(UserPrefs::MemberInfo.Level);
  table_helpers::SendFrame(
      kWho, TableFrames::CasualJoin(static_cast<int>(settings.gameType), UserPrefs::MemberId(),
                                    settings.WinScore, settings.isPremiumAddKivras, settings.MinLevel,
                                    settings.GameTypeSetting, fast));
}

void GamePlay::SendArenaJoin() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  const std::string currency = settings.EntryCurrency.value_or("");
  TableFrames::ArenaEntry entry;
  entry.rotatingGameId = settings.RotatingGameID;
  entry.rotatingSubId = settings.RotatingSubID;
  // Case is ignored here, so "Crystals" and "crystals" both take the crystal fee. Other text, or
  // no currency at all, takes the coin fee.
  entry.entryFee =
      StringExt::ToLowerAscii(currency) == "crystals" ? settings.EntryFeeCrystals : settings.EntryFeeCoins;
  entry.currencyFlag = currency == "quorinCoins" ? "0" : "1";
  entry.coinsPrize = settings.CoinsPrize;
  entry.crystalsPrize = settings.CrystalsPrize;
  const std::size_t rewards = settings.rewards ? settings.rewards->size() : 0;
  // One reward is sent by its own id, several by the bundle id of the first, so at most one of the
  // two fields is filled. Three rewards whose first has BundleID 12 give rewardId 0 and bundleId
  // 12; no rewards give 0 for both.
  entry.rewardId = rewards == 1 ? settings.rewards->front().rewardID : 0;
  entry.bundleId = rewards > 1 ? settings.rewards->front().BundleID : 0;
  entry.winScore = settings.WinScore;
  table_helpers::SendFrame(kWho, TableFrames::ArenaJoin(UserPrefs::MemberId(), entry));
}

void GamePlay::SendFriendlyJoin() {
  table_helpers::SendFrame(
      kWho, TableFrames::FriendlyJoin(UserPrefs::MemberId(), UserPrefs::GameSettings.JoinGameId));
}

// Raises up to three kinds of event: the game start, a level milestone, and one for the kind of
// room. The level is matched exactly, so level 5 raises its event at each start made on that level
// and level 6 raises none.
void GamePlay::SendAttributionStartGameEvents() {
  using Event = GAManager::AttributionEventsDescription;
  GAManager::AttributionEvent(Event::ATTRIBUTION_EVENT_GAME_START);
  switch (UserPrefs::MemberInfo.Level) {
    case 2:
      GAManager::AttributionEvent(Event::ATTRIBUTION_EVENT_LEVEL_2);
      break;
    case 3:
      GAManager::AttributionEvent(Event::ATTRIBUTION_EVENT_LEVEL_3);
      break;
    case 4:
      GAManager::AttributionEvent(Event::ATTRIBUTION_EVENT_LEVEL_4);
      break;
    case 5:
      GAManager::AttributionEvent(Event::ATTRIBUTION_EVENT_LEVEL_5);
      break;
    case 10:
      GAManager::AttributionEvent(Event::ATTRIBUTION_EVENT_LEVEL_10);
      break;
    case 20:
      GAManager::AttributionEvent(Event::ATTRIBUTION_EVENT_LEVEL_20);
      break;
    case 50:
      GAManager::AttributionEvent(Event::ATTRIBUTION_EVENT_LEVEL_50);
      break;
    case 100:
      GAManager::AttributionEvent(Event::ATTRIBUTION_EVENT_LEVEL_100);
      break;
    default:
      break;
  }
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  const GameDataBO* room = settings.GetGameData();
  // Without room data the start and level events have already gone out; just the room event is
  // left out.
  if (!room) return;
  switch (room->gameMode) {
    case Mode::LEAGUE:
      GAManager::AttributionEvent(Event::LEAGUE);
      return;
    case Mode::FRIENDS:
      GAManager::AttributionEvent(Event::FRIENDS);
      return;
    case Mode::ROTATING:
      if (settings.gameTypeName == "Tier0") GAManager::AttributionEvent(Event::ROTATING1);
      if (settings.gameTypeName == "Tier1") GAManager::AttributionEvent(Event::ROTATING2);
      if (settings.gameTypeName == "Tier2") GAManager::AttributionEvent(Event::ROTATING3);
      return;
    // Modes without a fixed event leave the switch and are matched by room title below.
    default:
      break;
  }
  // The room events are named after the rooms' English titles, whatever the player's language.
  const std::string english = platform::Localization::GetIn("English", room->RoomType);
  for (Event event : GAManager::GetAllEvents()) {
    std::string name = GAManager::Name(event);
    // Event names use underscores where titles have spaces: a name like "Big_Room" would match the
    // title "Big Room". The comparison respects case, so a retitled room stops raising its event
    // until the two agree again.
    std::replace(name.begin(), name.end(), '_', ' ');
    if (name == english) GAManager::AttributionEvent(event);
  }
}

// Moves the side panels and chat for very wide or nearly square screens. 2400x1080 (2.22) takes
// the first branch, 2280x1080 (2.11) the second and 2048x1536 (1.33) the last. 1920x1080 (1.78)
// matches none and keeps the layout's own positions.
void GamePlay::LayoutByAspectRatio() {
  const int height = platform::Screen::height();
  // Guards the division below.
  if (height <= 0) return;
  const double ratio = static_cast<double>(platform::Screen::width()) / height;
  platform::SceneObject* chat = chatPanel.get();
  // The start and end widgets of the right-hand tween get the same anchors, so both ends of the
  // slide shift together.
  auto anchorAll = [&](int left, int right, int historyLeft, int historyRight, int tweenLeft,
                       int tweenRight) {
    SetAnchors(LeftPanelWidget.get(), left, right);
    SetAnchors(TurnHistoryWidget.get(), historyLeft, historyRight);
    SetAnchors(RightTweenStartWidget.get(), tweenLeft, tweenRight);
    SetAnchors(RightTweenEndWidget.get(), tweenLeft, tweenRight);
  };
  if (ratio > 2.16) {
    anchorAll(132, 544, 154, 296, -403, -303);
    if (chat) chat->transform().SetLocalPosition({-113.31F, 100, 0});
  } else if (ratio > 2.05) {
    anchorAll(102, 514, 124, 266, -361, -261);
    if (chat) chat->transform().SetLocalPosition({-78, 100, 0});
  } else if (ratio < 1.4) {
    // Either entry may be null, as the chat panel and the settings button are both optional.
    for (platform::SceneObject* object : {chat, settingsBtn ? &settingsBtn->object() : nullptr}) {
      if (!object) continue;
      const platform::Vector3 scale = object->transform().localScale();
      object->transform().SetLocalScale({0.9F, 0.9F, scale.z});
    }
    if (chat) chat->transform().SetLocalPosition({78, 17, chat->transform().localPosition().z});
  }
}

// Gives up on the join when the wait runs out. removeLoading stops this routine, so the error box
// and the return home are reached just when that didn't happen in time.
platform::Routine GamePlay::SetupTimeout() {
  // Unscaled running time: the replay's time scale must not cut the wait short, and time spent
  // paused is not time the server had to answer.
  while (setupTimeoutElapsed_ < kSetupTimeoutSeconds) {
    co_await platform::Frames{1};
    // A stall of 5 seconds adds only a third of a second, so the real wait can be longer than
    // kSetupTimeoutSeconds. Frames run while paused add nothing.
    if (!appPaused_)
      setupTimeoutElapsed_ += std::min(platform::Time::unscaledDeltaTime(), kLongestCountedFrame);
  }
  GenericDialogueBox::ShowLocalized("Error", "Error_Setting_Up_Game", {GenericDialogueBox::ButtonType::OK});
  LogglyLogging::Log("COMM 13 from EXE", std::to_string(UserPrefs::CurrentGameId()));
  GAManager::ErrorEvent(platform::ErrorSeverity::Error, "COMM 13 from EXE");
  GoHome();
  ShutdownVoice();
}

// Ends the wait for the server as well as the cover: both the set-up time-out and the loading
// picture go. Clearing LoadingScreen makes a second call harmless to the cover.
void GamePlay::removeLoading() {
  if (!setupTimeoutRoutine.done()) StopRoutine(setupTimeoutRoutine);
  if (platform::SceneObject* cover = LoadingScreen.get()) platform::Destroy(cover);
  LoadingScreen = nullptr;
}

platform::Routine GamePlay::RemoveLoadingAfterWait() {
  if (platform::SceneObject* cover = LoadingScreen.get()) cover->SetActive(true);
  co_await platform::Seconds{kLoadingCoverSeconds};
  removeLoading();
}

void GamePlay::RejoinGameSetup() {
  // The reconnect flag outlives this method: it makes SetupThemeSettings use the saved theme,
  // keeps the chat from being hidden there, and stops the GAME_MODE message from choosing the
  // theme again.
  firstRound = true;
  reconnect = true;
  const ReconnectRequestBO request = UserPrefs::ReconnectRequest;
  // The saved record is used only if it belongs to the table being rejoined; otherwise another
  // game's fees, prize and mode would be copied into the settings.
  if (const std::optional<PrevGame> prev = PrevGame::GetPrev(); prev && prev->ID == request.GameID) {
    GameSettingsBO& settings = UserPrefs::GameSettings;
    settings.EntryFeeCoins = prev->EntryFee;
    settings.CoinsPrize = prev->Prize;
    settings.WinScore = prev->WinScore;
    settings.GameTypeSetting = prev->GameTypeSetting;
    // The mode was saved as its name by OnGameStateTrue. Parsing into a local keeps the current
    // mode when the name isn't known, for example after a mode has been renamed.
    if (Mode mode = Mode::NONE; EnumExtensions::TryParse(Mode{}, prev->GameMode, mode))
      settings.gameMode = mode;
    else
      platform::Console::Warning("GamePlay: the last table's mode \"" + prev->GameMode + "\" is not a mode");
  }
  loadingCoverRoutine = StartRoutine(RemoveLoadingAfterWait());
  if (CardsController* cards = cardsController.get()) cards->GameBegin();
  // The answer and the seat command are joined into one send, the answer first.
  table_helpers::SendFrame(
      kWho, ReconnectionManager::RejoinAnswer(true) + ReconnectionManager::RejoinSeatCommand());
  // Cleared only after the rejoin text has been built and sent. Later tests of ReconnectRequest
  // see a default request, so from here on the reconnect member is what marks this as a rejoin.
  UserPrefs::ReconnectRequest = ReconnectRequestBO{};
  StartRoutine(UpdateAllSheeshaAfterWait());
}

// Chooses the theme number, then hands it to the overload that applies it. Some branches also
// store the number in the settings and others don't, which matters because the method can run
// several times for one table.
void GamePlay::SetupThemeSettings() {
  GameSettingsBO& settings = UserPrefs::GameSettings;
  platform::Console::Log(std::to_string(settings.ThemeID) + "\tID");
  int themeId = settings.ThemeID;
  const std::optional<PrevGame> prev = reconnect ? PrevGame::GetPrev() : std::nullopt;
  // On a rejoin the saved theme wins over the mode rules below; -1 in the record means none was
  // saved, and the current setting is used.
  if (prev) {
    themeId = prev->ThemeId != -1 ? prev->ThemeId : settings.ThemeID;
  } else if (settings.ThemeID == 0 && settings.gameMode != Mode::FRIENDS) {
    // Zero means no theme has been chosen yet. This branch comes before the mode switch and stores
    // 1, so the first call for a casual room of theme 7 shows 1, and the next call, now finding 1,
    // goes through the switch and shows 7.
    settings.ThemeID = themeId = 1;
  } else {
    switch (settings.gameMode) {
      case Mode::FRIENDS:
        settings.ThemeID = themeId = 4;
        break;
      case Mode::VIP:
      case Mode::CASUAL:
        // The room's theme isn't stored: settings.ThemeID stays as it was and serves as the second
        // choice if the room's picture can't be loaded.
        themeId = RoomThemeOr(settings.ThemeID);
        break;
      case Mode::LEAGUE:
        settings.ThemeID = themeId = 900;
        break;
      default:
        break;
    }
  }
  SetupThemeSettings(themeId);
}

void GamePlay::SetupThemeSettings(int themeId) {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  if (platform::Texture* background = BGTexture.get()) {
    std::string name = "BG/" + std::to_string(themeId);
    std::shared_ptr<const platform::Image> picture = platform::Resources::Load<platform::Image>(name);
    // Theme 12 without a "BG/12" picture falls back to the theme in the settings, say "BG/1". If
    // that is missing too, the background already on screen stays.
    if (!picture) {
      name = "BG/" + std::to_string(settings.ThemeID);
      picture = platform::Resources::Load<platform::Image>(name);
    }
    if (picture)
      background->SetImage(picture, name);
    else
      platform::Console::Warning("GamePlay: no background picture for theme " + std::to_string(themeId));
  }
  // The league picture comes from a download and may arrive much later, so the theme's picture set
  // above covers the time until then.
  if (settings.gameMode == Mode::LEAGUE) LoadLeagueBackground();
  if (!reconnect) HideChatButtons();
  const GameDataBO* room = settings.GetGameData();
  platform::SceneObject* chat = chatPanel.get();
  // The three restrictions below are independent, and a room may get more than one. They are only
  // ever applied here; nothing in this method lifts them again.
  if (!room || !chat) return;
  if (room->HasChatCooldown)
    Link<TableRoomLink>::Call("EnableChatCooldown", "the room's chat cooldown",
                              [&](TableRoomLink& l) { l.EnableChatCooldown(*chat); });
  if (!room->AllowChat)
    Link<TableRoomLink>::Call("DisableChatAndEmoji", "the room without chat",
                              [&](TableRoomLink& l) { l.DisableChatAndEmoji(*chat); });
  if (!room->AllowTaunt)
    Link<TableRoomLink>::Call("DisableTaunt", "the room without taunts",
                              [&](TableRoomLink& l) { l.DisableTaunt(*chat); });
}

void GamePlay::LoadLeagueBackground() {
  const auto& league = UserPrefs::GameData.League;
  // Each level of the league data is optional. A gap at one of them gives an empty address, and
  // the method then leaves the theme's background alone.
  const std::string url = league && league->LeagueData && league->LeagueData->parameters
                              ? league->LeagueData->parameters->gameBackgroundURL
                              : std::string();
  DownloadableResourcesManager* cache = DownloadableResourcesManager::Instance();
  if (url.empty() || !cache) return;
  // Climbs to the root so that the loader hangs from the whole screen and not from this
  // component's own object.
  platform::SceneObject* screen = &object();
  while (screen->parent()) screen = screen->parent();
  platform::Ref<platform::SceneObject> loader(platform::Resources::Instantiate("MenusPrefab/Loader", screen));
  platform::Ref<GamePlay> self(this);
  cache->LoadOrDownloadTexture2D(
      url, [self, loader](bool success, std::shared_ptr<const platform::Image> picture) {
        // The loader goes before the result is looked at, so a failed download, or a table that
        // has since closed, doesn't leave it turning.
        if (platform::SceneObject* shown = loader.get()) platform::Destroy(shown);
        GamePlay* play = self.get();
        // A missing or failed picture leaves the theme's in place.
        if (!play || !success || !picture) return;
        if (platform::Texture* background = play->BGTexture.get()) background->SetImage(std::move(picture));
      });
}

// Shows or hides the sheesha beside one seat. seatNo is the table's seat number, 0 to 3; the place
// on screen comes from localSeats.
void GamePlay::UpdatePlayerSheesha(int seatNo) {
  platform::SceneObject* container = platform::Scene::FindWithTag("SheeshaContainer");
  if (!container || seatNo < 0 || seatNo > 3) return;
  // The same seat can be drawn at a different place for each player: if localSeats holds 0 for
  // seat 2, the container's first child is used.
  const int local = UserPrefs::LiveGame().CurrentMembersDetail.localSeats[static_cast<std::size_t>(seatNo)];
  // A negative or too large place is skipped, as it would index past the container's children.
  if (local < 0 || static_cast<std::size_t>(local) >= container->children().size()) return;
  platform::SceneObject* place = container->children()[static_cast<std::size_t>(local)];
  const GameMemberInfoBO& members = UserPrefs::LiveGame().CurrentMembersDetail;
  const bool own = seatNo == UserPrefs::LiveGame().PlayerSeat;
  // The player's own wardrobe is read from UserPrefs::MemberInfo, and the other seats' from the
  // details of the current game.
  const MemberBO& member = own ? UserPrefs::MemberInfo : *members.GetMemberForSeat(seatNo);
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  // Nothing to wear, or a rotating or friends game, switches the place off. This has to come
  // before the exception for the signed-in member, which leaves the place untouched.
  if (!member.Wardrobe.Items || member.Wardrobe.Items->empty() || settings.gameMode == Mode::ROTATING ||
      settings.gameMode == Mode::FRIENDS) {
    place->SetActive(false);
    return;
  }
  // The signed-in member without an equipped sheesha keeps the place as it is: the booster worn
  // into the game is forgotten locally when the game starts, and still shows.
  if (own && member.Id == UserPrefs::MemberId() && settings.equipSheeshaID == 0) return;
  // Hidden first and shown again only on a match, so a member who wears no listed sheesha, or a
  // catalogue that isn't loaded, leaves the place empty.
  place->SetActive(false);
  if (!UserPrefs::ShishaItems) return;
  // The first worn item found in the sheesha catalogue is shown and the search ends there; other
  // kinds of item are passed over.
  for (const ItemsBO& worn : *member.Wardrobe.Items) {
    const auto offer = std::find_if(UserPrefs::ShishaItems->begin(), UserPrefs::ShishaItems->end(),
                                    [&](const ClosetItemsBO& item) { return item.Id == worn.ProductId; });
    if (offer == UserPrefs::ShishaItems->end()) continue;
    platform::Console::Log("Attempting to load sheesha: " + std::to_string(worn.ProductId));
    place->SetActive(true);
    if (auto* sprite = place->GetComponent<platform::Sprite>()) {
      // The sprite name joins the product and the place on screen: product 31 at place 2 needs a
      // sprite called "31-2". The size is adjusted afterwards, when the new sprite is set.
      sprite->SetSpriteName(std::to_string(worn.ProductId) + "-" + std::to_string(local));
      sprite->MakePixelPerfect();
    }
    return;
  }
}

platform::Routine GamePlay::UpdateAllSheeshaAfterWait() {
  // True once the members of all four seats appear in the details list. With three of them known
  // it stays false, so the seats are drawn together and not one by one.
  auto detailsArrived = [] {
    const CurrentGameBO& game = UserPrefs::LiveGame();
    const GameMemberInfoBO& members = game.CurrentMembersDetail;
    for (const MemberBO* member : {&members.Seat0MemberInfo, &members.Seat1MemberInfo,
                                   &members.Seat2MemberInfo, &members.Seat3MemberInfo}) {
      const bool known =
          std::any_of(game.MinimumMemebersDetail.begin(), game.MinimumMemebersDetail.end(),
                      [&](const MinMemberDataBO& details) { return details.memberID == member->Id; });
      if (!known) return false;
    }
    return true;
  };
  // This wait has no time limit of its own; until the details are complete, none of the four seats
  // is refreshed by this routine.
  co_await platform::Until{detailsArrived};
  for (int seat = 0; seat < 4; ++seat) UpdatePlayerSheesha(seat);
}

void GamePlay::HandleAtOnce(int message) {
  switch (static_cast<UI>(message)) {
    case UI::GAME_MODE:
      ShowChatButtons();
      if (!reconnect) SetupThemeSettings();
      break;
    case UI::THEME_ID:
      SetupThemeSettings();
      break;
    case UI::GAME_STATE_FALSE:
      // This also stops the set-up time-out, so a table that got this far is no longer sent home
      // by it.
      removeLoading();
      break;
    case UI::GAME_STATE_TRUE:
      OnGameStateTrue();
      break;
    case UI::ENTRY_FEE_PAID:
      OnEntryFeePaid();
      break;
    case UI::RECONNECT_GAME_FINISHED:
      GenericDialogueBox::ShowLocalized("ERROR", "RECONNECT_GAME_FINISHED",
                                        {GenericDialogueBox::ButtonType::OK});
      GoHome();
      ShutdownVoice();
      break;
    case UI::ENABLE_VOICE:
      if (VoiceChatManager* voice = VoiceChatManager::Instance()) {
        // A repeated message would otherwise add a second handler, and the token of the first
        // would be lost.
        UnsubscribeVoiceChat();
        platform::Ref<GamePlay> self(this);
        // Added before LoginAndInit, so that a login which completes at once is still heard.
        voiceLoggedToken_ = voice->OnUserLoggedInEvent.Add([self] {
          if (GamePlay* play = self.get()) play->OnVoiceChatLogged();
        });
        voice->LoginAndInit();
      }
      break;
    default:
      break;
  }
}

void GamePlay::OnGameStateTrue() {
  const int gameId = UserPrefs::CurrentGameId();
  const std::optional<PrevGame> prev = PrevGame::GetPrev();
  // The record is written once per game id. Coming back to the same game keeps the fees, prize and
  // theme stored when it began, which RejoinGameSetup relies on.
  if (!prev || prev->ID != gameId) {
    const GameSettingsBO& settings = UserPrefs::GameSettings;
    const bool roomMode = settings.gameMode == Mode::VIP || settings.gameMode == Mode::CASUAL;
    // The theme saved is the one in effect: casual and VIP games store the room's own theme, since
    // settings.ThemeID may still hold just the fallback.
    const int roomId = roomMode ? RoomThemeOr(settings.ThemeID) : settings.ThemeID;
    PrevGame::SetPrev(PrevGame(gameId, settings.EntryFeeCoins, settings.CoinsPrize, settings.WinScore,
                               settings.isPremium, EnumExtensions::GetName(settings.gameMode),
                               settings.GameTypeSetting, roomId));
  }
  if (CardsController* cards = cardsController.get()) cards->GameBegin();
  if (platform::SceneObject* players = PlayersObject.get())
    Link<TableRoomLink>::Call("CheckVolumeStatus", "the avatars' voice volumes",
                              [&](TableRoomLink& l) { l.CheckVolumeStatus(*players); });
  if (platform::SceneObject* speaker = SpeakerFeedback.get())
    speaker->SetActive(Link<ScreensLink>::Ask("VoiceChatEnabled", "the speaker indicator", false,
                                              [](ScreensLink& l) { return l.VoiceChatEnabled(); }));
}

void GamePlay::OnEntryFeePaid() {
  // The message may come more than once on one screen; the flag keeps the fee from being reported
  // twice.
  if (paidEntryFree) return;
  paidEntryFree = true;
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  bool crystals = settings.EntryFeeCrystals > 0;
  bool coins = settings.EntryFeeCoins > 0;
  std::string itemId;
  if (settings.gameMode == Mode::LEAGUE) {
    itemId = "League";
    const auto& league = UserPrefs::GameData.League;
    // In a league the league's own parameters decide which currencies were charged. If they are
    // missing, neither currency is reported.
    const LeagueGameParameters* fees = league && league->LeagueData && league->LeagueData->gameParameters
                                           ? &*league->LeagueData->gameParameters
                                           : nullptr;
    crystals = fees && fees->crystalsEntryFee > 0;
    coins = fees && fees->coinsEntryFee > 0;
  } else {
    itemId = AppEventsManager::ConvertRoomTypeToRoomName(settings.GetGameTypeWithRoom());
  }
  // The two currencies are tested separately, so a game charging both reports two events. Outside
  // a league, a fee of 5 crystals and 0 coins reports just the crystals; a free game reports
  // neither but still registers the GameStart event below.
  if (crystals)
    GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Crystals", settings.EntryFeeCrystals,
                             "EntryFee", itemId);
  if (coins)
    GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Coins", settings.EntryFeeCoins, "EntryFee",
                             itemId);
  EventUtils::RegisterGameplayEvent("GameStart", "");
}

void GamePlay::OnVoiceChatLogged() {
  Link<ScreensLink>::Call("SetVoiceChatEnabled", "voice chat switched on",
                          [](ScreensLink& l) { l.SetVoiceChatEnabled(true); });
}

void GamePlay::UnsubscribeVoiceChat() {
  // Zero stands for no subscription. Resetting the token below lets this be called both before a
  // new subscription and from OnDestroy without removing anything twice.
  if (voiceLoggedToken_ == 0) return;
  if (VoiceChatManager* voice = VoiceChatManager::Instance())
    voice->OnUserLoggedInEvent.Remove(voiceLoggedToken_);
  voiceLoggedToken_ = 0;
}

void GamePlay::OnApplicationPause(bool paused) {
  if (paused)
    AppPaused();
  else
    AppResumed();
}

void GamePlay::AppPaused() {
  // Stops SetupTimeout from counting while the app is away.
  appPaused_ = true;
  if (UserPrefs::CurrentGameId() > 0)
    table_helpers::SendFrame(kWho,
                             TableFrames::Pause(UserPrefs::CurrentGameId(), UserPrefs::MemberId(), true));
  Log("APP MINIMIZED");
  appCloseTime = static_cast<float>(platform::Time::realtimeSinceStartupNow());
  // A pause in the middle of a replay ends it here, and the time scale returns to 1. AppResumed
  // starts a new one from the length of the new absence.
  StopSpeedUp();
}

// Decides between three outcomes by the length of the absence: leaving the table, staying put, or
// a fast replay of what was missed. The server is told of the return in each case that has a game.
void GamePlay::AppResumed() {
  appPaused_ = false;
  if (UserPrefs::CurrentGameId() > 0)
    table_helpers::SendFrame(kWho,
                             TableFrames::Pause(UserPrefs::CurrentGameId(), UserPrefs::MemberId(), false));
  Log("APP RESUMED");
  const double now = platform::Time::realtimeSinceStartupNow();
  const double away = now - appCloseTime;
  // An absence of exactly the limit still gets the replay. Once the game-over screen is up, the
  // length no longer matters and the player isn't sent home.
  if (away > kAwayLimitSeconds && !gameOverScreen) {
    // A friendly room that hasn't started has no turns to miss, so the player stays in it, without
    // a replay.
    if (UserPrefs::GameSettings.gameMode == Mode::FRIENDS && !gameStarted) return;
    BootAfterAbsence();
    return;
  }
  Log("Returned within 60 seconds, resuming with action replay");
  // An older replay still running would set the time scale back to 1 in the middle of the new one.
  StopSpeedUp();
  speedUpCoroutine = StartRoutine(SpeedUpTime(static_cast<float>(away)));
}

// The steps are in order: the leave frame needs the current game id, so it goes out before
// ResetValues, and the subscription and queue are dropped first so that waiting messages don't act
// on values that have been reset.
void GamePlay::BootAfterAbsence() {
  Log("Left for too long. Booting to main menu!");
  StopSpeedUp();
  if (UserPrefs::CurrentGameId() != 0)
    table_helpers::SendFrame(kWho, TableFrames::Leave(UserPrefs::CurrentGameId(), UserPrefs::MemberId()));
  Unsubscribe();
  ClearQueue();
  UserPrefs::ResetValues();
  GenericDialogueBox::ShowLocalized("ERROR", "TXT_MISSED_TURNS", {GenericDialogueBox::ButtonType::OK});
  ShutdownVoice();
  GoHome();
}

// Puts the time scale back to 1 only when it runs to its end. Whoever stops it early must do that
// too, which is why it is stopped through StopSpeedUp.
platform::Routine GamePlay::SpeedUpTime(float secondsToSpeedUp) {
  platform::Time::SetTimeScale(kReplayTimeScale);
  co_await platform::Seconds{secondsToSpeedUp};
  platform::Time::SetTimeScale(1);
}

void GamePlay::StopSpeedUp() {
  // The time scale is touched only if a replay was running.
  if (!speedUpCoroutine.done()) {
    StopRoutine(speedUpCoroutine);
    platform::Time::SetTimeScale(1);
  }
}

void GamePlay::btnClicked(platform::Button* pressed) {
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::SoundState::BUTTONCLICKSOUND);
  if (!pressed) {
    if (platform::Toggle* toggle = ChatBtn.get(); toggle && chatPanel)
      Link<TableRoomLink>::Call("SetActiveChatPanel", "the chat toggle", [&](TableRoomLink& l) {
        l.SetActiveChatPanel(*chatPanel, toggle->value(), false);
      });
    return;
  }
  // The object's name in the layout selects the action, so renaming a button there makes it play
  // the click sound and do nothing else.
  const std::string& name = pressed->object().name();
  if (name == "ScoreBoardBtn") {
    GAManager::DesignEvent("GUI:GamePlay:ScoreBoardBtn");
    ShowScoreboard();
  } else if (name == "SettingsBtn") {
    GAManager::DesignEvent("GUI:GamePlay:SettingsBtn");
    ShowSettings();
  } else if (name == "DebugChangeBGBtn" && GameManager::isDevMode()) {
    GAManager::DesignEvent("(GUI:GamePlay:DebugChangeBGBtn)");
    UpdateBGFromDropbox();
  }
}

void GamePlay::ShowScoreboard() {
  // The search uses the name given to an instantiated copy, and removing an open sheet keeps two
  // from lying on top of each other.
  if (platform::SceneObject* open = platform::Scene::Find("ScoreSheet(Clone)")) platform::Destroy(open);
  // The sheet is modal: its close button gives the table its touches back.
  GameManager::EnableColliders(&object(), false);
  // Without a sheet there is no close button to switch the colliders back on, so it is done here;
  // otherwise the table would stay dead to touch.
  if (!platform::Resources::Instantiate("GamePlay/ScoreSheet", &object())) {
    platform::Console::Warning("GamePlay: no score sheet layout");
    GameManager::EnableColliders(&object(), true);
  }
}

void GamePlay::ShowSettings() {
  GameManager::EnableColliders(&object(), false);
  if (platform::SceneObject* open = platform::Scene::Find("InGameSettingScreen(Clone)"))
    platform::Destroy(open);
  if (!platform::Resources::Instantiate("MenusPrefab/InGameSettingScreen", &object()))
    platform::Console::Warning("GamePlay: no in-game settings layout");
}

void GamePlay::UpdateBGFromDropbox() {
  if (!GameManager::isDevMode()) return;
  const std::string address = platform::Settings::Text("DebugBackgroundUrl");
  if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) {
    platform::Console::Warning("GamePlay: the debug background address is not http(s); nothing fetched");
    return;
  }
  DownloadableResourcesManager* cache = DownloadableResourcesManager::Instance();
  if (!cache) return;
  platform::Ref<GamePlay> self(this);
  cache->LoadOrDownloadTexture2D(
      address, [self](bool success, std::shared_ptr<const platform::Image> picture) {
        GamePlay* play = self.get();
        if (!play || !success || !picture) {
          platform::Console::Warning("GamePlay: the debug background did not arrive");
          return;
        }
        if (platform::Texture* background = play->BGTexture.get()) background->SetImage(std::move(picture));
      });
}

// The chat stays live while invisible: only its alpha changes.
void GamePlay::ShowChatButtons() {
  if (platform::SceneObject* chat = chatPanel.get()) {
    // Starting from 0 makes the whole fade visible each time, even when the chat was already
    // showing.
    if (auto* widget = chat->GetComponent<platform::Widget>()) widget->SetAlpha(0);
    platform::TweenAlpha::Begin(*chat, kChatFadeSeconds, 1);
  }
}

void GamePlay::HideChatButtons() {
  if (platform::SceneObject* chat = chatPanel.get()) {
    // The alpha is already 0 when the tween to 0 begins, so the chat vanishes at once instead of
    // fading out.
    if (auto* widget = chat->GetComponent<platform::Widget>()) widget->SetAlpha(0);
    platform::TweenAlpha::Begin(*chat, kChatFadeSeconds, 0);
  }
}

// Takes down what could outlive the screen: queued messages, the subscriptions and the suit
// display. After BootAfterAbsence the queue and the subscription are cleared here a second time.
void GamePlay::OnDestroy() {
  ClearQueue();
  Unsubscribe();
  UnsubscribeVoiceChat();
  if (LeaderboardController* leaderboards = LeaderboardController::Instance()) leaderboards->UpdateAll();
  if (platform::SceneObject* display = suitAnimGO.get()) platform::Destroy(display);
  // The time scale is shared by the whole app, so a replay cut off by closing the table must not
  // leave the next screen running fast.
  platform::Time::SetTimeScale(1);
}
