/*
 * Runs the room carousel screen: it orders the rooms, builds a card for each, and leads the member
 * from the selected room to the table, the store or the booster panel. Awake claims the shared
 * Instance and CAROUSEL and adds the CarouselMotion that owns the selected index; Start then
 * builds the cards, which need both. gameData and gameEntries run in parallel, so one index names
 * a room and its card. A change of selection copies that room's fees into UserPrefs::GameSettings,
 * where PlayBtnClicked checks them before StartGame opens the table. Popups and the booster panel
 * are reached through ModesLink, and those calls are dropped when no link is set.
 */
#include "modes/LevelSelectorScreen.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ServicesLink.h"
#include "modes/CarouselMotion.h"
#include "modes/GameSelectionScreen.h"
#include "modes/MemberTopBar.h"
#include "modes/links/ModesLink.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/gestures/Gesture.h"
#include "platform/widgets/tween/Tween.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/widgets/BaseTransition.h"
#include "ui/widgets/PlayerProfile.h"
#include "ui/widgets/ScreenRatioUtils.h"
#include "ui/widgets/ScreenTransitionSystem.h"

namespace {

using GAME_MODE = GameSettingsBO::GAME_MODE;
using platform::Ref;
using platform::SceneObject;
using platform::Vector3;

constexpr std::string_view kPlayerProfileLayout = "MenusPrefab/PlayerProfile";
// Length of one leg. The tab animation goes out and back, so it lasts 0.5 seconds in all.
constexpr double kTabAnimSeconds = 0.25;
constexpr float kTabAnimRise = 18;
constexpr double kOnlineCountPeriod = 5;
constexpr double kTopBarPeriod = 2;

void Design(std::string_view name) {
  SendDesignEvent(name);
}

void ClickSound() {
  GameManager::PlayClickSound();
}

bool IsVip(const GameDataBO& room) {
  return room.gameMode == GAME_MODE::VIP;
}

bool Arabic() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
}

// Null when no link is set; the drop is then reported under `member` and `what`, and the caller
// skips its action.
ModesLink* Modes(std::string_view member, std::string_view what) {
  ModesLink* link = Link<ModesLink>::Get();
  if (!link) Link<ModesLink>::Drop(member, what);
  return link;
}

// With no link the answer is false, so an absent popup service never blocks the carousel.
bool AskModes(std::string_view member, bool (ModesLink::*ask)()) {
  ModesLink* link = Link<ModesLink>::Get();
  if (!link) {
    Link<ModesLink>::Drop(member, "the carousel's popup check");
    return false;
  }
  return (link->*ask)();
}

SceneObject& TopmostObject(SceneObject& object) {
  return object.Topmost();
}

void SetSprite(platform::Sprite* sprite, const std::string& name) {
  if (!sprite) return;
  sprite->SetSpriteName(name);
  // Comes after the name is set, because the size is taken from the new picture.
  sprite->MakePixelPerfect();
}

// Does nothing when the sprite is empty or has no child at `index`, so tab captions may come
// without these children.
void ShowChild(const Ref<platform::Sprite>& sprite, int index, bool shown) {
  if (!sprite || sprite->transform().childCount() <= index) return;
  sprite->transform().GetChild(index)->object().SetActive(shown);
}

// The tab's background: the first sprite under its caption's parent.
platform::Sprite* TabBackground(const Ref<platform::Sprite>& caption) {
  if (!caption) return nullptr;
  platform::Transform* parent = caption->transform().parent();
  return parent ? parent->object().GetComponentInChildren<platform::Sprite>(true) : nullptr;
}

void SetTabBackground(platform::Sprite* background, const std::string& name, Vector3 position, bool enabled) {
  if (!background) return;
  SetSprite(background, name);
  background->transform().SetLocalPosition(position);
  background->SetEnabled(enabled);
}

// Index of the room in a catalogue list, matched by its setting id; -1 when it is not there.
int IndexIn(const std::optional<std::vector<GameDataBO>>& list, const GameDataBO& room) {
  if (!list) return -1;
  for (std::size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].KolvisaGameTypeSettingsId == room.KolvisaGameTypeSettingsId) return static_cast<int>(i);
  return -1;
}

void FadeWidgets(SceneObject& root, float alpha, double seconds) {
  for (platform::Widget* widget : root.GetComponentsInChildren<platform::Widget>(false))
    platform::Tweens::Fade(*widget, alpha, seconds);
}

}  // namespace

// ---- Opening -----------------------------------------------------------------------------------

void LevelSelectorScreen::Awake() {
  // An Instance already marked for destruction does not count, so a new carousel can open while
  // the old one is still going away.
  if (Instance && Instance != this && !Instance->IsMarkedForDestroy()) {
    platform::Console::Warning("[LevelSelectorScreen] a room carousel is open already; this one closes");
    // Start, Update, FixedUpdate and OnDestroy return early on this flag, so the rejected screen
    // never touches the state of the one that stays.
    duplicate_ = true;
    platform::Scene::Destroy(&object());
    return;
  }
  Instance = this;
  LevelSelectorGameEntry::CAROUSEL = this;
  // After this component, so the fling and snap run after this screen's own frame work.
  CarouselMotion& track = object().AddComponent<CarouselMotion>();
  motion_ = &track;
  track.KeyPoints = KeyPoints;
  // A layout array is used only when its length equals that of the track's own; otherwise the
  // track keeps its values, so its arrays never change length here.
  const auto take = [](const auto& given, auto& used) {
    if (given.size() == used.size()) used = given;
  };
  take(keyPointsScale, track.keyPointsScale);
  take(keyPointsScaleFactor, track.keyPointsScaleFactor);
  take(keyPointsRotate, track.keyPointsRotate);
  take(keyPointsAlpha, track.keyPointsAlpha);
  take(keyPointsLblAlpha, track.keyPointsLblAlpha);
  take(keyPointsColors, track.keyPointsColors);
  track.HighlightFactor = HighlightFactor;
  track.AcelMax = AcelMax;
  track.FricCof = FricCof;
  track.MaxTimeAcel = MaxTimeAcel;
  // Keeps the fees in the settings in step with the centred room, which PlayBtnClicked relies on.
  track.onSelectionChanged = [this] { UpdateGameSettings(); };
  track.bestRoomIndex = [this] { return GetBestRoom(); };
  // Makes the track count as blocked while the profile panel or an offer popup is open.
  track.isBlockedElsewhere = [this] {
    return (playerProfile && playerProfile->profilePanel() != nullptr) || IsOfferPopupVisible();
  };
}

void LevelSelectorScreen::Start() {
  if (duplicate_) return;
  if (RoomPos) {
    RoomPos->SetActive(true);
    // RoomPos only marks a place: PlayOpenSheeshaPanelAnim reads its position as the chosen card's
    // target, and it stays hidden.
    RoomPos->SetActive(false);
    if (auto* sprite = RoomPos->GetComponent<platform::Sprite>()) sprite->MakePixelPerfect();
  }
  if (SheeshaScreen) SheeshaScreen->SetActive(false);
  // Starting at the full period makes the first FixedUpdate pass it and fill the top bar at once,
  // not two seconds later.
  _timeDataUpdate = static_cast<float>(kTopBarPeriod);

  // Room indexes on this screen, the remembered one included, are positions in this sorted list,
  // not room ids.
  gameData = RoomOrder(UserPrefs::GameData);

  if (platform::Sprite* background = TabBackground(Till31Sprite)) background->SetEnabled(false);
  UserPrefs::GameSettings.isPremiumAddKivras = 0;

  WireButtons();
  // Start begins on the single-round tab. The score goes first because SetGameTypeName derives the
  // name from it.
  UserPrefs::GameSettings.WinScore = 2;
  SetGameTypeName();
  if (Arabic()) {
    SetSprite(SingleGameSprite.get(), "SINGLE ROUND_AR");
    SetSprite(Till31Sprite.get(), "TILL 31 unselected_AR");
  }
  Design("GUI:LevelSelector:Loaded");
  WireTouchSurface();

  // Needed before the cards are made: the first card gets CurrentPositionIndex 2, the second 3,
  // and so on.
  startIndex = 2;
  if (motion_) motion_->MeasureStep();
  gameEntries.reserve(gameData.size());

  // A profile given by the layout is kept; one is created only when there is none and a pivot
  // exists to hold it.
  if (!playerProfile && AvatarPivot) {
    if (SceneObject* made = platform::Resources::Instantiate(kPlayerProfileLayout, AvatarPivot.get()))
      playerProfile = made->GetComponent<PlayerProfile>();
  }

  CreateRoomEntries();
  InitSheesha();

  if (GameManager::CurrentTutorialState() == GameManager::TutorialState::GameSelection_Play) {
    if (ModesLink* link = Modes("TutorialMoveNextStep", "the tutorial's step on the carousel"))
      link->TutorialMoveNextStep();
  }

  // Stays -1 when no room is asked for or the id is not found, and TweenToBestRoom then receives
  // -1.
  int forced = -1;
  if (UserPrefs::forceOpenRoomId != 0) {
    for (std::size_t i = 0; i < gameData.size(); ++i) {
      if (gameData[i].KolvisaGameTypeSettingsId == UserPrefs::forceOpenRoomId) {
        forced = static_cast<int>(i);
        break;
      }
    }
    if (forced < 0)
      platform::Console::Warning("[LevelSelectorScreen] the room " +
                                 std::to_string(UserPrefs::forceOpenRoomId) +
                                 " to open on is not in the carousel; it opens on the best room");
    // Cleared whether or not the room was found, so the request applies to this opening only.
    UserPrefs::forceOpenRoomId = 0;
  }
  if (motion_) {
    // With no rooms there is no card to move to, so the screen is marked as ready directly.
    if (gameData.empty())
      motion_->screenInited = true;
    else
      motion_->TweenToBestRoom(forced);
  }

  UpdateOnlineCounts();
  ApplyScreenRatio();
  // Brings back the tab used last. It has to follow the defaults above, as it replaces the score
  // of 2 with 31, and it skips the animation because no tab was pressed.
  if (platform::Prefs::GetInt(kLastSelectedTab, 0) == 1) Set31Game(true);
  for (const auto& entry : gameEntries)
    if (entry && entry->YellowRing) entry->YellowRing->SetActive(false);
}

// Orders the rooms from cheapest to dearest by coins, then crystals: fees of 100 with 5 crystals,
// 50, and 100 with none come out as 50, 100, then 100 with 5. The stable sort keeps FFA rooms
// ahead of Premium ones with equal fees. GetBestRoom depends on this order.
std::vector<GameDataBO> LevelSelectorScreen::RoomOrder(const GameDataTypeBO& catalogue) {
  std::vector<GameDataBO> rooms;
  if (catalogue.FFA) rooms.insert(rooms.end(), catalogue.FFA->begin(), catalogue.FFA->end());
  if (catalogue.Premium) {
    for (const GameDataBO& room : *catalogue.Premium) {
      // A VIP room without a picture is not offered.
      if (IsVip(room) && room.ThemeURLHi <= 0) continue;
      rooms.push_back(room);
    }
  }
  std::stable_sort(rooms.begin(), rooms.end(), [](const GameDataBO& a, const GameDataBO& b) {
    if (a.EntryGL != b.EntryGL) return a.EntryGL < b.EntryGL;
    return a.EntryCr < b.EntryCr;
  });
  return rooms;
}

void LevelSelectorScreen::WireButtons() {
  auto wire = [](const Ref<platform::Button>& button, std::function<void()> call) {
    if (button) button->onClick.Add(std::move(call));
  };
  wire(QuitBtn, [this] { QuitBtnClicked(); });
  for (const Ref<platform::Button>* shop : {&AddLeaves, &AddCrystals, &ShopBtn}) {
    if (!*shop) continue;
    // The handler keeps its own reference because `shop` ends with the loop. ShopBtnClicked
    // chooses the store page from the button's object name.
    const Ref<platform::Button> pressed = *shop;
    (*shop)->onClick.Add([this, pressed] {
      if (pressed) ShopBtnClicked(pressed->object().name());
    });
  }
  wire(AddVIP, [this] { OpenSubscriptionPopup(); });
  wire(BtnSingle, [this] { SetSingleGame(); });
  // A press passes false so that the animation plays; only the restore in Start skips it.
  wire(Btn31, [this] { Set31Game(false); });
  wire(InfoBtn, [this] { InfoBtnClicked(); });
  wire(ShishaSelectorBtn, [this] { ShishaSelectorClicked(); });
  wire(LeftBtn, [this] { OnButtonLeft(); });
  wire(RightBtn, [this] { OnButtonRight(); });
}

void LevelSelectorScreen::WireTouchSurface() {
  platform::Gesture* surface = TapGestureLevel.get();
  if (!surface) {
    platform::Console::Warning(
        "[LevelSelectorScreen] the track has no touch surface; only the cards drag it");
    return;
  }
  // The tokens are kept because OnDestroy needs them to take these handlers, which hold a raw
  // `this`, off again.
  surfaceBegan_ = surface->onBegan.Add([this, surface] { onTouchBegan(*surface); });
  surfaceChanged_ = surface->onChanged.Add([this, surface] { onTouchMoved(*surface); });
  surfaceEnded_ = surface->onEnded.Add([this, surface] { onTouchEnded(*surface); });
}

void LevelSelectorScreen::ApplyScreenRatio() {
  const float r =
      static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
  // A ratio of 2.165 gives h = 1. At 16:9 h is about 0.82, so the tabs are stretched to about 1.18
  // and the user data shrinks to about 0.96.
  const float h = r / 2.165f;
  if (topTabsBG) topTabsBG->transform().SetLocalScale({2 - h, 1, 1});
  if (UserData) UserData->transform().SetLocalScale(Vector3::One() * (h + 0.14f));
  if (r < 1.6f) {
    if (levelProgressBar) levelProgressBar->object().SetActive(false);
    if (BtnSingle && BtnSingle->transform().parent())
      BtnSingle->transform().parent()->SetLocalScale({0.9f, 1, 1});
  }
}

// ---- Cards -------------------------------------------------------------------------------------

void LevelSelectorScreen::CreateRoomEntries() {
  // A one-time skip set by ShishaSelectorClicked: the next call only clears the flag and leaves
  // the existing cards standing.
  if (_isSheeshaClicked) {
    _isSheeshaClicked = false;
    return;
  }
  if (!RoomContainer) {
    platform::Console::Error("[LevelSelectorScreen] the layout has no RoomContainer; no room cards");
    return;
  }
  // Loops over a copy of the child list, so that destroying children cannot disturb the iteration.
  for (platform::SceneObject* child : std::vector<SceneObject*>(RoomContainer->children()))
    platform::Scene::Destroy(child);
  // Ends the online count loop of an earlier build; without this the loop started at the end would
  // run beside it.
  StopAllRoutines();
  if (motion_) {
    motion_->StopAllRoutines();
    motion_->isSlidingByCoroutine = false;
    // The track holds its own list of the cards, which must be emptied and refilled together with
    // gameEntries.
    motion_->gameEntries.clear();
    motion_->selectedRoomIndex = 0;
  }
  gameEntries.clear();
  roomCount = 0;

  for (std::size_t i = 0; i < gameData.size(); ++i) {
    const GameDataBO& room = gameData[i];
    SceneObject* made =
        platform::Resources::Instantiate(LevelSelectorGameEntry::kLayout, RoomContainer.get());
    auto* card = made ? made->GetComponent<LevelSelectorGameEntry>() : nullptr;
    if (!card) {
      platform::Console::Error("[LevelSelectorScreen] the room card " +
                               std::string(LevelSelectorGameEntry::kLayout) +
                               " did not load; the carousel stops at " + std::to_string(i) + " rooms");
      if (made) platform::Scene::Destroy(made);
      // Cuts the room list to the cards made so far so both lists stay equally long: if the card
      // at index 5 fails, five rooms and five cards remain. `room` must not be used after this,
      // since it may refer to a removed element.
      gameData.resize(i);
      break;
    }
    gameEntries.emplace_back(card);
    card->CurrentPositionIndex = roomCount + startIndex;
    if (motion_) {
      motion_->gameEntries.emplace_back(card);
      motion_->PlaceNewCard(*card, roomCount);
    }
    made->SetName((IsVip(room) ? "PremiumRoom" : "CasualRoom") + std::to_string(roomCount));
    card->SetGameValue(room, static_cast<int>(i));
    roomCount += 1;
  }
  // The selection went back to 0 above, so the settings have to take the fees of the first room.
  UpdateGameSettings();
  StartRoutine(OnlineCountLoop());
}

// Without a track the first room counts as selected.
int LevelSelectorScreen::selectedRoomIndex() const {
  return motion_ ? motion_->selectedRoomIndex : 0;
}

// Null for an index out of range and for a card that no longer exists, so callers check the
// result.
LevelSelectorGameEntry* LevelSelectorScreen::Entry(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= gameEntries.size()) return nullptr;
  return gameEntries[static_cast<std::size_t>(index)].get();
}

void LevelSelectorScreen::UpdateGameSettings() {
  // Once play accepted a room, its fees stay in the settings whatever the track does.
  if (!starting_) CopyRoomSettings(selectedRoomIndex());
}

// An index out of range leaves the settings as they were. StartGame calls this directly, because
// UpdateGameSettings does nothing once a start is under way.
void LevelSelectorScreen::CopyRoomSettings(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= gameData.size()) return;
  const GameDataBO& room = gameData[static_cast<std::size_t>(index)];
  GameSettingsBO& settings = UserPrefs::GameSettings;
  settings.GameTypeSetting = room.KolvisaGameTypeSettingsId;
  settings.ThemeID = room.ThemeID;
  settings.EntryFeeCoins = room.EntryGL;
  settings.EntryFeeCrystals = room.EntryCr;
  settings.CoinsPrize = room.WinGL;
  settings.CrystalsPrize = room.WinCr;
}

// Only scores of 2 and 31 have a name; another score gives an empty one.
void LevelSelectorScreen::SetGameTypeName() {
  const int score = UserPrefs::GameSettings.WinScore;
  UserPrefs::GameSettings.gameTypeName = score == 2 ? "Single" : score == 31 ? "31" : "";
}

void LevelSelectorScreen::InitSheesha() {
  GameManager::EquipShesha();
  const int worn = UserPrefs::GameSettings.equipSheeshaID;
  if (worn != 0) {
    const auto& items = UserPrefs::ShishaItems;
    const bool held = items && std::any_of(items->begin(), items->end(),
                                           [worn](const ClosetItemsBO& item) { return item.Id == worn; });
    // When the worn id is missing from the member's items, the cards keep what SetGameValue drew.
    if (!held) return;
  }
  updateRoomEntires();
}

void LevelSelectorScreen::updateRoomEntires() {
  for (const auto& entry : gameEntries)
    if (entry) entry->SetupPrizeString();
}

void LevelSelectorScreen::updateCurrentEntry() {
  if (LevelSelectorGameEntry* card = Entry(selectedRoomIndex())) card->SetupPrizeString();
}

// The arguments are not used: each card reads the worn booster from the settings again.
void LevelSelectorScreen::SheshaSelector(const std::string& /*Name*/, int /*Equiped*/, int /*Id*/) {
  updateRoomEntires();
}

// ---- Best room and play ------------------------------------------------------------------------

namespace {
// Reaching a limit exactly is enough: 500 coins pay a fee of 500.
bool MeetsLevelAndFees(const GameDataBO& room) {
  const MemberBO& member = UserPrefs::MemberInfo;
  return member.Level >= room.MinQuorinLevel && member.GrapeLeaves >= room.EntryGL &&
         member.Crystals >= room.EntryCr;
}
}  // namespace

// Stricter than CanEnterRoom for VIP rooms: an active subscription without isPremium does not
// count. GetBestRoom uses this one.
bool LevelSelectorScreen::CanPlayInRoom(const GameDataBO& room) {
  if (IsVip(room) && !UserPrefs::MemberInfo.isPremium) return false;
  return MeetsLevelAndFees(room);
}

// Applies the same VIP, level and fee conditions as PlayBtnClicked, so a room that passes is not
// refused there while the settings hold its fees.
bool LevelSelectorScreen::CanEnterRoom(const GameDataBO& room) {
  const MemberBO& member = UserPrefs::MemberInfo;
  if (IsVip(room) && !member.isPremium && !member.PremiumSubscriptionActive) return false;
  return MeetsLevelAndFees(room);
}

// Searches from the dearest room down. With fees of 100, 500 and 2000 and a member holding 700
// coins, index 2 fails and index 1 is chosen. A remembered room wins over that if it can still be
// played. When no room can be played the last index is returned, and 0 for an empty list.
int LevelSelectorScreen::GetBestRoom() const {
  if (gameData.empty()) return 0;
  int best = -1;
  for (int i = static_cast<int>(gameData.size()) - 1; i >= 0; --i) {
    if (CanPlayInRoom(gameData[static_cast<std::size_t>(i)])) {
      best = i;
      break;
    }
  }
  if (best < 0) return static_cast<int>(gameData.size()) - 1;
  // A remembered 0 is the field's default, so it names no room.
  const int remembered = UserPrefs::lastSelectedRoomIndex;
  if (remembered >= 1 && static_cast<std::size_t>(remembered) < gameData.size() &&
      CanPlayInRoom(gameData[static_cast<std::size_t>(remembered)]))
    return remembered;
  return best;
}

// `dialogue` holds the last refill popup and `btn` the last level notice; either one still showing
// keeps play and the booster panel from opening.
bool LevelSelectorScreen::DialogOpen() const {
  if (dialogue && dialogue->activeInHierarchy()) return true;
  return btn && btn->isActiveAndEnabled();
}

// The checks run in the order VIP, level, coins, crystals, and the first that fails opens its own
// popup and ends the call. Nothing is remembered or started until they have passed.
void LevelSelectorScreen::PlayBtnClicked() {
  // Set before the checks, so even a refused press stops Update from treating later touches as the
  // tutorial's.
  dismissTutorial = true;
  if (DialogOpen()) return;
  const int index = selectedRoomIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= gameData.size()) return;
  // Once the start sequence runs, the room is on its way to the table.
  if (starting_) return;
  const GameDataBO& room = gameData[static_cast<std::size_t>(index)];
  const MemberBO& member = UserPrefs::MemberInfo;
  GameSettingsBO& settings = UserPrefs::GameSettings;

  Design("GUI:LevelSelector:PlayBtn");
  settings.PlayWithCrystal = room.EntryCr > 0;

  if (IsVip(room) && !member.isPremium && !member.PremiumSubscriptionActive) {
    Design("GUI:LevelSelector:VIPStore:PlayBtn");
    OpenSubscriptionPopup();
    return;
  }
  if (member.Level < room.MinQuorinLevel) {
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    btn = box;
    if (box)
      box->DialogueShow(platform::Localization::Get("ERROR"),
                        platform::Format(platform::Localization::Get("TXT_REACH_LEVEL"), room.MinQuorinLevel),
                        {GenericDialogueBox::ButtonType::OK});
    return;
  }
  // The fees come from the settings, not from `room`; they match because each change of selection
  // copies them there.
  if (member.GrapeLeaves < settings.EntryFeeCoins) {
    if (ModesLink* link = Modes("OpenCurrencyRefill", "the coin refill of a dear room"))
      dialogue = link->OpenCurrencyRefill(ModesLink::Currency::COINS, settings.EntryFeeCoins);
    return;
  }
  if (member.Crystals < settings.EntryFeeCrystals) {
    if (ModesLink* link = Modes("OpenCurrencyRefill", "the crystal refill of a dear room"))
      dialogue = link->OpenCurrencyRefill(ModesLink::Currency::CRYSTALS, settings.EntryFeeCrystals);
    return;
  }
  // Remembered for GetBestRoom the next time the carousel opens.
  UserPrefs::lastSelectedRoomIndex = index;
  starting_ = true;
  // Fixes the room now, since the selection could still move while StartGame waits for the
  // tutorial to hide.
  startingRoom_ = index;
  StartRoutine(StartGame());
}

platform::Routine LevelSelectorScreen::StartGame() {
  // The screen may be destroyed during the wait below, so members are touched again only after
  // this reference has been checked.
  const Ref<LevelSelectorScreen> self(this);
  if (GameManager::CurrentTutorialState() != GameManager::TutorialState::None) {
    if (ModesLink* link = Modes("TutorialHide", "the tutorial's hiding before a game"))
      co_await StartRoutine(link->TutorialHide());
  }
  if (!self) co_return;
  const int index = startingRoom_;
  // Checked again because the room list may have changed during the wait. Clearing starting_ lets
  // the member press play once more.
  if (index < 0 || static_cast<std::size_t>(index) >= gameData.size()) {
    starting_ = false;
    co_return;
  }
  const GameDataBO& room = gameData[static_cast<std::size_t>(index)];
  // Copies the fees again from the fixed room before the table screen is asked for.
  CopyRoomSettings(index);
  UserPrefs::LiveGame().GameReady = false;
  GameSettingsBO& settings = UserPrefs::GameSettings;
  settings.gameMode = room.gameMode;
  settings.isPremium = IsVip(room);
  settings.gameType =
      IsVip(room) ? GameSettingsBO::GAMETYPE::PREMIUM_PLAY : GameSettingsBO::GAMETYPE::PLAY_GAME;
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
  else
    platform::Console::Error("[LevelSelectorScreen] no game manager; the table screen cannot open");
  // The state change may already have removed this screen, so it is destroyed only if it still
  // exists and is not marked.
  if (self && !self->IsMarkedForDestroy()) platform::Scene::Destroy(&self->object());
}

// ---- Tabs --------------------------------------------------------------------------------------

void LevelSelectorScreen::SetSingleGame() {
  // Ignored while the booster panel is open or the tab animation runs; blockChange is cleared when
  // that animation ends.
  if (IsSheeshaPanelOpen() || blockChange) return;
  platform::Prefs::SetInt(kLastSelectedTab, 0);
  platform::Prefs::Save();
  ClickSound();
  Design("GUI:LevelSelector:SingleBtn");
  UserPrefs::GameSettings.WinScore = 2;
  SetGameTypeName();
  ApplyTab(true);
  // isSingle still holds the previous tab here, so pressing the tab already selected plays no
  // animation. It must be updated after this test.
  if (!isSingle) DoRoomChangeAnimation();
  isSingle = true;
}

void LevelSelectorScreen::Set31Game(bool skipAnim) {
  // The same guard as in SetSingleGame, so the two tabs cannot overlap their animations.
  if (IsSheeshaPanelOpen() || blockChange) return;
  platform::Prefs::SetInt(kLastSelectedTab, 1);
  platform::Prefs::Save();
  ClickSound();
  Design("GUI:LevelSelector:Bet_31Btn");
  UserPrefs::GameSettings.WinScore = 31;
  SetGameTypeName();
  ApplyTab(false);
  if (isSingle && !skipAnim) DoRoomChangeAnimation();
  isSingle = false;
}

// "Left" and "Right" in the background names do not follow the tab's side: whichever tab is
// selected gets "LeftTabSelected", and the other gets "RightTabUnselected" and is switched off.
// Child 0 of a caption shows while its tab is selected, child 1 while it is not.
void LevelSelectorScreen::ApplyTab(bool single) {
  // Added to the caption pictures only, as in "TILL 31 unselected_AR"; the backgrounds have one
  // picture for both scripts.
  const std::string s = Arabic() ? "_AR" : "";
  platform::Sprite* singleBg = TabBackground(SingleGameSprite);
  platform::Sprite* till31Bg = TabBackground(Till31Sprite);
  if (single) {
    SetTabBackground(singleBg, "LeftTabSelected", {-10, 12, 0}, true);
    SetTabBackground(till31Bg, "RightTabUnselected", {-14, 2, 0}, false);
  } else {
    SetTabBackground(till31Bg, "LeftTabSelected", {-9, 12, 0}, true);
    SetTabBackground(singleBg, "RightTabUnselected", {-10, 2, 0}, false);
  }
  SetSprite(SingleGameSprite.get(), (single ? "SINGLE ROUND" : "SINGLE ROUND unselected") + s);
  ShowChild(SingleGameSprite, 0, single);
  ShowChild(SingleGameSprite, 1, !single);
  SetSprite(Till31Sprite.get(), (single ? "TILL 31 unselected" : "TILL 31") + s);
  ShowChild(Till31Sprite, 0, !single);
  ShowChild(Till31Sprite, 1, single);
  SetSprite(topTabsBG.get(), single ? "top_tabs_BG" : "top_tabs_BG_2");
}

void LevelSelectorScreen::DoRoomChangeAnimation() {
  // Returns before blockChange is set, as without a container no animation would end and clear it.
  if (!RoomContainer) return;
  blockChange = true;
  platform::Transform& container = RoomContainer->transform();
  const Ref<LevelSelectorScreen> self(this);
  // Up by 18 and back in two legs. The target is worked out from the current position, so a second
  // run begun halfway would settle too high; blockChange keeps that from happening.
  platform::Tweens::LocalMove(container, container.localPosition() + Vector3{0, kTabAnimRise, 0},
                              kTabAnimSeconds)
      .SetLoops(2, platform::LoopType::PingPong)
      .OnComplete([self] {
        if (self) self->blockChange = false;
      });
  for (const auto& entry : gameEntries) {
    if (!entry) continue;
    for (SceneObject* child : entry->object().children()) {
      // Only direct children that are active fade out and back in.
      if (!child->activeSelf()) continue;
      if (auto* widget = child->GetComponent<platform::Widget>())
        platform::Tweens::Fade(*widget, 0, kTabAnimSeconds).SetLoops(2, platform::LoopType::PingPong);
    }
  }
}

// ---- Touches -----------------------------------------------------------------------------------

void LevelSelectorScreen::onTouchBegan(platform::Gesture& gesture) {
  if (motion_) motion_->onTouchBegan(gesture.screenPosition());
}

void LevelSelectorScreen::onTouchMoved(platform::Gesture& gesture) {
  if (motion_) motion_->onTouchMoved(gesture.screenPosition(), gesture.previousScreenPosition());
}

void LevelSelectorScreen::onTouchEnded(platform::Gesture& gesture) {
  if (motion_) motion_->onTouchEnded(gesture.screenPosition());
}

void LevelSelectorScreen::OnButtonLeft() {
  if (motion_) motion_->OnButtonLeft();
}

void LevelSelectorScreen::OnButtonRight() {
  if (motion_) motion_->OnButtonRight();
}

// Uses activity in the hierarchy, so a panel under a hidden parent counts as closed.
bool LevelSelectorScreen::IsSheeshaPanelOpen() const {
  return SheeshaScreen && SheeshaScreen->activeInHierarchy();
}

// Stops at the first popup found visible; the later ones are then not asked.
bool LevelSelectorScreen::IsOfferPopupVisible() const {
  return AskModes("DailyRewardsPopupVisible", &ModesLink::DailyRewardsPopupVisible) ||
         AskModes("FreeVIPPopupVisible", &ModesLink::FreeVIPPopupVisible) ||
         AskModes("SubscriptionPopupVisible", &ModesLink::SubscriptionPopupVisible);
}

// ---- Booster panel -----------------------------------------------------------------------------

void LevelSelectorScreen::OpenSheshaShop(const GameDataBO& room, int roomIndex) {
  if (DialogOpen()) return;
  LevelSelectorGameEntry* card = Entry(roomIndex);
  if (!SheeshaScreen || !card) {
    platform::Console::Warning("[LevelSelectorScreen] no booster panel or no card " +
                               std::to_string(roomIndex) + "; the booster panel stays closed");
    return;
  }
  // Activated first because CheckRoomNameAndColorVisibility below asks whether the panel is open.
  SheeshaScreen->SetActive(true);
  const Vector3 at = card->transform().position();
  // The card's place before any movement, to which OnSheesheShopClosed sends it back. Only x and y
  // are kept; the return uses z = 0.
  OldRoomPos = {at.x, at.y};
  if (ModesLink* link = Modes("SheeshaPanelInit", "the booster panel's card"))
    link->SheeshaPanelInit(*SheeshaScreen, room, card->object(), roomIndex);

  // A worn id above 1000 is taken off first, and the opening animation is then left to
  // onSheeshaUniquiped. Other ids, 0 included, go straight to the animation.
  if (UserPrefs::GameSettings.equipSheeshaID > 1000) {
    if (ModesLink* link = Modes("SheeshaPanelUnEquip", "the worn booster's take-off"))
      link->SheeshaPanelUnEquip(*SheeshaScreen);
    if (card->BonusCoinsLabel) card->BonusCoinsLabel->object().SetActive(false);
    if (platform::Sprite* booster = card->BoosterSprite.get()) {
      // The icon is invisible at 0.5 seconds, when the delayed call below swaps it for the default
      // one. It fades back in from 1.0 to 1.5, and the loading overlay is asked for at 1.12.
      platform::Tweens::Fade(*booster, 0, 0.5);
      platform::Tweens::Fade(*booster, 1, 0.5).SetDelay(1.0);
    }
    // The delayed calls hold references, not raw pointers, because the card or the panel may be
    // gone before they run.
    const Ref<LevelSelectorGameEntry> kept(card);
    Invoke(
        [kept] {
          if (kept) kept->ResetDefaultSheeshaIcon();
        },
        0.5);
    const Ref<SceneObject> panel(SheeshaScreen.get());
    Invoke(
        [panel] {
          if (!panel) return;
          if (ModesLink* link = Modes("SheeshaPanelCreateLoading", "the booster panel's loading overlay"))
            link->SheeshaPanelCreateLoading(*panel);
        },
        1.12);
  } else {
    PlayOpenSheeshaPanelAnim(roomIndex);
  }

  // The card's own gestures and the track's surface are both switched off, so nothing can drag the
  // track under the panel. OnSheesheShopClosed switches them on again.
  if (card->RoomGesture) card->RoomGesture->SetEnabled(false);
  if (card->BoosterGesture) card->BoosterGesture->SetEnabled(false);
  card->CheckRoomNameAndColorVisibility();
  if (TapGestureLevel) TapGestureLevel->object().SetActive(false);
}

void LevelSelectorScreen::onSheeshaUniquiped(int roomIndex) {
  PlayOpenSheeshaPanelAnim(roomIndex);
}

void LevelSelectorScreen::PlayOpenSheeshaPanelAnim(int roomIndex) {
  LevelSelectorGameEntry* chosen = Entry(roomIndex);
  if (!chosen) return;
  for (int i = 0; i < static_cast<int>(gameEntries.size()); ++i) {
    LevelSelectorGameEntry* card = Entry(i);
    if (!card || card == chosen) continue;
    // The direct neighbours fade for 0.2 seconds and are then deactivated; cards further away
    // vanish at once. With room 3 chosen, 2 and 4 fade while 0, 1 and 5 disappear.
    if (i == roomIndex - 1 || i == roomIndex + 1) {
      FadeWidgets(card->object(), 0, 0.2);
      const Ref<SceneObject> neighbour(&card->object());
      platform::Tweens::DelayedCall(0.2, [neighbour] {
        if (neighbour) neighbour->SetActive(false);
      });
    } else {
      card->object().SetActive(false);
    }
  }
  if (TrackTexture) {
    TrackTexture->SetAlpha(1);
    platform::Tweens::Fade(*TrackTexture, 0, 0.2);
  }
  const float r =
      static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
  // The narrower the screen, the smaller the card: 16:9 (about 1.78) gives 0.8, 3:2 gives 0.7 and
  // 4:3 gives 0.6. Exactly 1.6 falls into the 0.7 case.
  const float s = r > 1.6f ? 0.8f : r >= 1.4f ? 0.7f : 0.6f;
  const bool iphoneX = ScreenRatioUtils::isIphoneXRatio();
  if (RoomPos) {
    Vector3 target = RoomPos->transform().position();
    if (iphoneX) target.x += 0.1f;
    platform::Tweens::Move(chosen->transform(), target, 0.5);
  }
  platform::Tweens::Scale(chosen->transform(), Vector3{s, s, 0}, 0.5);
  if (SheeshaScreen) {
    if (auto* slide = SheeshaScreen->GetComponent<platform::TweenPosition>()) {
      // The end point follows the screen ratio: at 16:9 it is about 0.823 times -293, or -241. It
      // must be set before the slide is played.
      slide->to.x = r / 2.16f * (iphoneX ? -253.0f : -293.0f);
      slide->SetEnabled(true);
      slide->PlayForward();
    }
  }
}

void LevelSelectorScreen::OnSheesheShopClosed(SceneObject& currentRoom) {
  auto* card = currentRoom.GetComponent<LevelSelectorGameEntry>();
  // Holds the track still while the card travels back; `finish` releases it.
  if (motion_) motion_->blockCarrouselMovement = true;
  if (TrackTexture) {
    TrackTexture->object().SetActive(true);
    TrackTexture->SetAlpha(0);
    platform::Tweens::Fade(*TrackTexture, 1, 0.5);
  }
  for (const auto& entry : gameEntries) {
    if (!entry) continue;
    // Opening the panel deactivated the other cards, so they are switched on before being faded
    // in.
    entry->object().SetActive(true);
    FadeWidgets(entry->object(), 1, 0.5);
  }
  const Ref<LevelSelectorScreen> self(this);
  // Runs when the card's return move completes, or at once when there is no card to move. It
  // undoes the movement block and gives the track its touch surface back.
  auto finish = [self] {
    if (!self) return;
    if (self->motion_) self->motion_->blockCarrouselMovement = false;
    if (self->TapGestureLevel) self->TapGestureLevel->object().SetActive(true);
    // Each card takes its track look again: the panel's fades left every widget opaque.
    if (CarouselMotion* track = self->motion_.get()) {
      for (const auto& entry : self->gameEntries)
        if (entry) track->LayOutCard(*entry);
      track->UpdateLevelItems(Vector3::Zero());
    }
    // Must come before the refresh: SetupPrizeString asks whether the panel is open to choose the
    // name group and the slot's caption.
    if (self->SheeshaScreen) self->SheeshaScreen->SetActive(false);
    self->updateRoomEntires();
  };
  if (!card) {
    platform::Console::Warning("[LevelSelectorScreen] the booster panel closed over " + currentRoom.name() +
                               ", which is no room card");
    // With no card there is no move to complete, so without this call the track would stay
    // blocked.
    finish();
    return;
  }
  if (card->RoomGesture) card->RoomGesture->SetEnabled(true);
  if (card->BoosterGesture) card->BoosterGesture->SetEnabled(true);
  platform::Tweens::Move(card->transform(), Vector3{OldRoomPos.x, OldRoomPos.y, 0}, 0.5).OnComplete(finish);
  platform::Tweens::Scale(card->transform(), Vector3{1, 1, 0}, 0.5);
  if (motion_) motion_->FixGestureBug();
}

// ---- Store, offers and info --------------------------------------------------------------------

namespace {

// The store as a child of the carousel with a transition to it; null when it did not open.
SceneObject* OpenStore(LevelSelectorScreen& carousel, std::optional<ModesLink::StorePage> page, bool isShop,
                       std::function<void()> onClosing) {
  ModesLink* link = Modes("OpenStore", "the carousel's store");
  if (!link) return nullptr;
  ModesLink::StoreRequest request;
  request.page = page;
  request.isShop = isShop;
  // Handed over with the request. When no store opens, the callers do not wait for it and restore
  // their colliders themselves.
  request.onClosing = std::move(onClosing);
  SceneObject* store = link->OpenStore(carousel.object(), std::move(request));
  if (!store) return nullptr;
  ScreenTransitionSystem* system = ScreenTransitionSystem::Instance();
  auto* to = store->GetComponent<BaseTransition>();
  // With the transition system or the store's transition missing, the store is still returned as
  // open, only without the animated change.
  if (system && to) system->DoTransition(carousel.transition.get(), to, false);
  return store;
}

}  // namespace

void LevelSelectorScreen::ShopBtnClicked(std::string_view buttonName) {
  ClickSound();
  // The carousel must not take touches under the store. Colliders come back when the store closes,
  // or straight away below if it did not open.
  GameManager::EnableColliders(&object(), false);
  // Stays empty for the general shop button, which opens the store with isShop true and no page
  // chosen.
  std::optional<ModesLink::StorePage> page;
  bool isShop = true;
  // These are object names from the layout, so renaming a button there sends it to the general
  // shop branch.
  if (buttonName == "Addleaves") {
    Design("GUI:GameSelectionScreen:buycoinsBtn");
    isShop = false;
    page = ModesLink::StorePage::GRAPELEAVE;
  } else if (buttonName == "Addcrystals") {
    Design("GUI:GameSelectionScreen:buycrystalsBtn");
    isShop = false;
    page = ModesLink::StorePage::CRYSTAL;
  } else if (buttonName == "VipPanel" || buttonName == "AddVIP") {
    Design("GUI:GameSelectionScreen:goVIPBtn");
    isShop = false;
    page = ModesLink::StorePage::VIP;
  } else {
    Design("GUI:GameSelectionScreen:shopBtn");
  }
  const Ref<LevelSelectorScreen> self(this);
  auto onClosing = [self] {
    if (!self) return;
    GameManager::EnableColliders(&self->object(), true);
    // An open booster panel is hidden and shown again 0.35 seconds later. In between,
    // IsSheeshaPanelOpen answers false.
    if (!self->IsSheeshaPanelOpen()) return;
    // Shown again once the store's own closing has settled over it.
    self->SheeshaScreen->SetActive(false);
    self->Invoke(
        [self] {
          if (self && self->SheeshaScreen) self->SheeshaScreen->SetActive(true);
        },
        0.35);
  };
  if (!OpenStore(*this, page, isShop, onClosing)) GameManager::EnableColliders(&object(), true);
}

// Opens the VIP page as ShopBtnClicked does, with the same pairing of colliders off and on, but
// without handling an open booster panel.
void LevelSelectorScreen::ShowShop() {
  GameManager::EnableColliders(&object(), false);
  const Ref<LevelSelectorScreen> self(this);
  auto onClosing = [self] {
    if (self) GameManager::EnableColliders(&self->object(), true);
  };
  if (!OpenStore(*this, ModesLink::StorePage::VIP, false, onClosing))
    GameManager::EnableColliders(&object(), true);
}

void LevelSelectorScreen::InfoBtnClicked() {
  Design("GUI:LevelSelector:InfoBtn");
  ClickSound();
  // Members who are not premium get the VIP store in place of the information text.
  if (!UserPrefs::MemberInfo.isPremium) {
    Design("GUI:LevelSelector:VIPStore:InfoBtn");
    ShowShop();
    return;
  }
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  if (!box) return;
  box->DialogueShow(platform::Localization::Get("INFO"), platform::Localization::Get("VIP_INFO"),
                    {GenericDialogueBox::ButtonType::OK});
  const SceneObject* parent = object().parent();
  const SceneObject* grandparent = parent ? parent->parent() : nullptr;
  // Built now and copied into both handlers, so they need nothing from this screen when they run
  // later. A missing grandparent leaves its part of the name empty.
  const std::string event = "GUI:LevelSelector:" + (grandparent ? grandparent->name() : std::string()) +
                            ":DialogueBox:" + object().name();
  box->OKClickEvent.Add([event](GenericDialogueBox&) { Design(event); });
  box->QuitClickEvent.Add([event](GenericDialogueBox&) { Design(event); });
}

void LevelSelectorScreen::ShishaSelectorClicked() {
  Design("GUI:LevelSelector:SheeshaSelector");
  ClickSound();
  OpenStore(*this, ModesLink::StorePage::SHISHA, false, {});
  // Makes the next CreateRoomEntries call keep the current cards.
  _isSheeshaClicked = true;
}

void LevelSelectorScreen::OpenSubscriptionPopup() {
  // A member whose subscription is active gets no offer, so the call simply ends.
  if (UserPrefs::MemberInfo.PremiumSubscriptionActive) return;
  if (ModesLink* link = Modes("OpenSubscriptionPopup", "the VIP subscription offer"))
    link->OpenSubscriptionPopup();
}

// ---- Close -------------------------------------------------------------------------------------

void LevelSelectorScreen::QuitBtnClicked() {
  // With the booster panel open the button closes just the panel, and the carousel stays.
  if (IsSheeshaPanelOpen()) {
    if (ModesLink* link = Modes("SheeshaPanelClose", "the booster panel's close"))
      link->SheeshaPanelClose(*SheeshaScreen);
    return;
  }
  // A second press while the screen is already going away is ignored.
  if (object().IsMarkedForDestroy()) return;
  if (GameSelectionScreen* home = GameSelectionScreen::INSTANCE) {
    if (home->transform().childCount() > 0) home->transform().GetChild(0)->object().SetActive(true);
  }
  Design("GUI:LevelSelector:Close");
  ClickSound();
  // The home screen's transition is searched from the top of the tree, because it does not lie
  // under this screen. Colliders are switched on again for that whole tree.
  SceneObject& root = TopmostObject(object());
  GameManager::EnableColliders(&root, true);
  auto* homeTransition = root.GetComponentInChildren<GameSelectionTransition>(true);
  ScreenTransitionSystem* system = ScreenTransitionSystem::Instance();
  if (system && homeTransition && transition) {
    system->DoTransition(transition.get(), homeTransition, true);
  } else {
    // With a part of the transition missing, the screen still closes, only without the animation.
    platform::Scene::Destroy(&object());
  }
}

// ---- Per frame ---------------------------------------------------------------------------------

void LevelSelectorScreen::Update() {
  if (duplicate_) return;
  if (GameManager::CurrentTutorialState() == GameManager::TutorialState::RoomSelection_FirstRoom &&
      !dismissTutorial && platform::Input::pointerWentDown())
    TutorialTouch();
}

// The tutorial's touch plays the centred room its hand points at. The step buttons and the other
// cards answer the touch themselves, and a room play would refuse is left alone.
void LevelSelectorScreen::TutorialTouch() {
  // A touch that hits nothing, or something other than the step buttons and side cards, goes on to
  // play the centred room.
  if (platform::SceneObject* hit = platform::UIInput::HitTest(platform::Input::pointerPosition())) {
    const auto within = [hit](const platform::SceneObject* control) {
      return control && (hit == control || hit->IsChildOf(*control));
    };
    for (const Ref<platform::Button>* step : {&LeftBtn, &RightBtn})
      if (*step && within(&(*step)->object())) return;
    const int selected = selectedRoomIndex();
    for (int i = 0; i < static_cast<int>(gameEntries.size()); ++i)
      if (i != selected && gameEntries[static_cast<std::size_t>(i)] &&
          within(&gameEntries[static_cast<std::size_t>(i)]->object()))
        return;
  }
  const int index = selectedRoomIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= gameData.size()) return;
  // Without this check a refused room would open a refill, level or VIP popup in the middle of the
  // tutorial.
  if (!CanEnterRoom(gameData[static_cast<std::size_t>(index)])) return;
  // The centred card may ask for play again when the same touch ends; starting_ turns that second
  // call away.
  PlayBtnClicked();
}

void LevelSelectorScreen::FixedUpdate() {
  if (duplicate_) return;
  _timeDataUpdate += static_cast<float>(platform::Time::fixedDeltaTime());
  // Runs just after two seconds have built up, then counts from 0 again.
  if (_timeDataUpdate <= kTopBarPeriod) return;
  _timeDataUpdate = 0;
  UpdateTopBar();
}

// Reads the member's data afresh on each run, so a changed balance appears within about two
// seconds without a notification.
void LevelSelectorScreen::UpdateTopBar() {
  const MemberBO& member = UserPrefs::MemberInfo;
  if (GrapeLeavesLbl) GrapeLeavesLbl->SetText(StringExt::FormatDenominations(member.GrapeLeaves));
  if (CrystalLbl) CrystalLbl->SetText(StringExt::FormatDenominations(member.Crystals));
  if (VIPLbl) VIPLbl->SetText(member_top_bar::VipText(member));
  if (levelLbl) levelLbl->SetText(member_top_bar::LevelText(member.Level));
  member_top_bar::ShowExperience(levelProgressBar.get(), member);
  member_top_bar::BindSignedInMember(playerProfile.get(), object());
}

// Keys count from 1 by place in the catalogue's own list, not in the sorted gameData: the third
// FFA room is "FFA3". A VIP room missing from its list gives "VIP0", a missing FFA room plain
// "FFA".
std::string LevelSelectorScreen::OnlineKey(const GameDataBO& room) {
  if (IsVip(room)) return "VIP" + std::to_string(IndexIn(UserPrefs::GameData.Premium, room) + 1);
  const int index = IndexIn(UserPrefs::GameData.FFA, room);
  return index < 0 ? std::string("FFA") : "FFA" + std::to_string(index + 1);
}

void LevelSelectorScreen::UpdateOnlineCounts() {
  // Bounded by both lists, so a difference in their lengths cannot lead past the end of either.
  for (std::size_t i = 0; i < gameData.size() && i < gameEntries.size(); ++i) {
    if (LevelSelectorGameEntry* card = gameEntries[i].get())
      card->UpdatePlayersCount(UserPrefs::PlayersOnline.GetPlayersCountAtRoom(OnlineKey(gameData[i])));
  }
}

// Updates first and then waits five seconds, without an end of its own; StopAllRoutines in
// CreateRoomEntries stops it before a rebuild.
platform::Routine LevelSelectorScreen::OnlineCountLoop() {
  while (true) {
    UpdateOnlineCounts();
    co_await platform::Seconds{kOnlineCountPeriod};
  }
}

// ---- Leaving -----------------------------------------------------------------------------------

void LevelSelectorScreen::OnDestroy() {
  // A rejected duplicate wired nothing, and going on would clear the flags below while the other
  // carousel is still open.
  if (duplicate_) return;
  if (platform::Gesture* surface = TapGestureLevel.get()) {
    surface->onBegan.Remove(surfaceBegan_);
    surface->onChanged.Remove(surfaceChanged_);
    surface->onEnded.Remove(surfaceEnded_);
  }
  // Cleared only when they still point here, so a newer carousel that has taken over keeps its
  // place.
  if (Instance == this) Instance = nullptr;
  if (LevelSelectorGameEntry::CAROUSEL == this) LevelSelectorGameEntry::CAROUSEL = nullptr;
  UserPrefs::forceOpenVIP = false;
  UserPrefs::forceOpenRoomSel = false;
}

REGISTER_COMPONENT(LevelSelectorScreen, RoomPos, SheeshaScreen, transition, QuitBtn, BtnSingle, Btn31,
                   AddLeaves, AddCrystals, AddVIP, ShopBtn, InfoBtn, ShishaSelectorBtn, LeftBtn, RightBtn,
                   SingleGameSprite, Till31Sprite, topTabsBG, GrapeLeavesLbl, CrystalLbl, VIPLbl, levelLbl,
                   levelProgressBar, UserData, playerProfile, AvatarPivot, TapGestureLevel, RoomContainer,
                   TrackTexture, KeyPoints, keyPointsScale, keyPointsScaleFactor, keyPointsRotate,
                   keyPointsAlpha, keyPointsLblAlpha, keyPointsColors, HighlightFactor, AcelMax, FricCof,
                   MaxTimeAcel);
