/*
 * Runs the arena event screen: it fills the tier slots from the catalogue event of the chosen day,
 * counts down to that event's end or start, and turns a play press into game settings and a
 * started game. Opening loads the data and connects the buttons; after that, page changes, dialogs
 * and ad results drive it. Catalogue, wallet and lives live in the shared UserPrefs state, so new
 * values appear because Update and WalletLoop read them again, not because someone passes them in.
 * Callbacks hold a Ref to the screen and test it first, since they may run after it is gone.
 */
#include "modes/ArenaScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ServicesLink.h"
#include "core/protocol/Constants.h"
#include "modes/GameSelectionScreen.h"
#include "modes/links/ModesLink.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "services/AdsManager.h"
#include "services/GAManager.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/widgets/BaseTransition.h"
#include "ui/widgets/ScreenRatioUtils.h"
#include "ui/widgets/ScreenTransitionSystem.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using platform::Vector3;
using RewardType = RewardBO::RewardType;

// Compared with an event's GameFor and kept in shownDay_, so the spelling must match the
// catalogue's.
constexpr std::string_view kCurrent = "Current";
constexpr std::string_view kNext = "Next";
// Coins have one name as a fee and another as a prize: an entry currency is compared with
// kCoinFee, a prize currency with kCoinPrize. In a slot, any other name gets the crystal picture.
constexpr std::string_view kCoinFee = "quorinCoins";
constexpr std::string_view kCoinPrize = "coins";
constexpr std::string_view kCrystalSprite = "Crystal@2x~ipad";
// Both pauses are in seconds.
constexpr double kWalletPause = 2;
constexpr double kHideUnderStore = 0.4;

bool Arabic() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
}

// A day's event: the last entry of the catalogue for that "GameFor" day.
const GameDataBO* EventOf(std::string_view day) {
  const GameDataBO* found = nullptr;
  if (!UserPrefs::GameData.Rotating) return nullptr;
  for (const GameDataBO& event : *UserPrefs::GameData.Rotating)
    if (event.GameFor == day) found = &event;
  return found;
}

// The pointer leads into the shared catalogue, so it is used at once and not kept across a
// co_await, after which the list may have been replaced.
const GameDataBO* TodaysEvent() {
  return EventOf(kCurrent);
}

// An unassigned label is skipped, which lets the filling code run on a layout that lacks some of
// them.
void SetText(const Ref<platform::Label>& label, std::string text) {
  if (label) label->SetText(std::move(text));
}

// Null both when the path leads nowhere and when the object there has no such component, so
// callers need a single test.
template <typename T>
T* Part(SceneObject& slot, std::string_view path) {
  SceneObject* found = slot.Find(path);
  return found ? found->GetComponent<T>() : nullptr;
}

void Show(SceneObject& slot, std::string_view path, bool shown) {
  if (SceneObject* found = slot.Find(path)) found->SetActive(shown);
}

// The sprite keeps its height and takes its picture's proportions; false without a picture.
bool KeepPictureAspect(platform::Sprite& sprite) {
  if (!sprite.sprite()) {
    platform::Console::Warning("[ArenaScreen] no reward picture \"" + sprite.spriteName() + "\" in \"" +
                               sprite.atlasName() + "\"");
    return false;
  }
  const platform::Vector2 natural = sprite.naturalSize();
  // A sprite 90 high with a 200 by 100 picture becomes 180 wide. The tests keep out a division by
  // zero, and the lower bound of 1 keeps a very narrow picture from rounding to no width at all.
  if (natural.y > 0 && sprite.height() > 0)
    sprite.SetWidth(std::max(
        1, static_cast<int>(std::lround(static_cast<float>(sprite.height()) * natural.x / natural.y))));
  return true;
}

// A missing link has already been reported through Drop when null comes back, so callers just
// return.
ModesLink* Modes(std::string_view member, std::string_view what) {
  ModesLink* link = Link<ModesLink>::Get();
  if (!link) Link<ModesLink>::Drop(member, what);
  return link;
}

// The panel's left edge moves; its width stays.
void MoveLeftAnchor(platform::Widget* widget, int left) {
  if (!widget) return;
  // Measured before the left offset changes. Offsets 510 and 700 moved to 450 become 450 and 640.
  const int width = widget->rightAnchor.absolute - widget->leftAnchor.absolute;
  widget->leftAnchor.absolute = left;
  widget->rightAnchor.absolute = left + width;
}

// An empty optional leaves that side where it is.
void SetAnchorOffsets(platform::Widget* widget, std::optional<int> left, std::optional<int> right) {
  if (!widget) return;
  if (left) widget->leftAnchor.absolute = *left;
  if (right) widget->rightAnchor.absolute = *right;
}

void Click() {
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::SoundState::BUTTONCLICKSOUND);
}

}  // namespace

namespace {

// Holds copies, not references to the sprite, so what a day's filling does to the sprite cannot
// alter the saved look.
struct SlotPicture {
  std::string atlas;
  std::string sprite;
  Vector3 scale{1, 1, 1};
  Vector3 position;
  int width = 0;
  int height = 0;
};

// A missing sprite gives a default picture; Restore skips a missing sprite as well, so the default
// is not applied to anything.
SlotPicture Capture(platform::Sprite* sprite) {
  SlotPicture picture;
  if (!sprite) return picture;
  picture.atlas = sprite->atlasName();
  picture.sprite = sprite->spriteName();
  picture.scale = sprite->transform().localScale();
  picture.position = sprite->transform().localPosition();
  picture.width = sprite->width();
  picture.height = sprite->height();
  return picture;
}

// Puts back what SetupReward, SetupRewardSprite and KeepPictureAspect change: atlas, picture name,
// scale, position and width. A new kind of change to a slot's sprite has to be added to
// SlotPicture too, or it will carry over to the next day shown.
void Restore(platform::Sprite* sprite, const SlotPicture& picture) {
  if (!sprite) return;
  sprite->SetAtlas(picture.atlas);
  sprite->SetSpriteName(picture.sprite);
  sprite->transform().SetLocalScale(picture.scale);
  sprite->transform().SetLocalPosition(picture.position);
  sprite->SetDimensions(picture.width, picture.height);
}

}  // namespace

// What a reused tier slot looks like in the layout, so a day's filling starts from it again.
struct ArenaScreen::SlotLook {
  SlotPicture mascot, prizeIcon, feeIcon;
  Vector3 amountPosition;
};

// Constructor and destructor are defined after SlotLook because destroying slotLooks_ needs the
// complete type.
ArenaScreen::ArenaScreen() = default;
ArenaScreen::~ArenaScreen() = default;

ArenaScreen* ArenaScreen::Find() {
  return platform::Scene::FindObjectOfType<ArenaScreen>();
}

// Gives the lives dialog only while it can still be closed. A box already closing or marked for
// destruction counts as none, so PayCrystals and EarnLife do not destroy it twice.
GenericDialogueBox* ArenaScreen::livesDialog() const {
  GenericDialogueBox* box = _dialogue.get();
  return box && !box->object().IsMarkedForDestroy() && !box->isClosing() ? box : nullptr;
}

// ---- Opening ------------------------------------------------------------------------------------

void ArenaScreen::Awake() {
  // StartGame and BuyMoreGLBtnClicked look up the screen to destroy by this tag.
  object().SetTag(std::string(kTag));
  slotLooks_.clear();
  for (int i = 0; i < kTierSlots; ++i) {
    // A slot the layout lacks still gets a default entry, so entry i of slotLooks_ stays the look
    // of child i of LowerPanel. This must happen before the first filling, which changes the
    // sprites.
    SlotLook look;
    if (LowerPanel && i < LowerPanel->transform().childCount()) {
      SceneObject& slot = LowerPanel->transform().GetChild(i)->object();
      look.mascot = Capture(Part<platform::Sprite>(slot, "PrizeContainer/PrizeMascot"));
      look.prizeIcon = Capture(Part<platform::Sprite>(slot, "PrizeIcon"));
      look.feeIcon = Capture(Part<platform::Sprite>(slot, "PlayBtn/FeeAmt/FeeIcon"));
      if (SceneObject* amount = slot.Find("PrizeAmount"))
        look.amountPosition = amount->transform().localPosition();
    }
    slotLooks_.push_back(look);
  }
}

// A routine, because the opening has to wait for the network halfway through.
void ArenaScreen::Start() {
  StartRoutine(Opening());
}

// The adjustments are tested one after another, so several can apply to the same device and the
// last one wins. On an iPhone 4 the left edge of LivesObj first goes to 450 or 510 and ends at
// 410; MoveLeftAnchor keeps the width through both moves.
void ArenaScreen::ApplyScreenRatio() {
  const float ratio = ScreenRatioUtils::Ratio();
  // The constant is 4/3 as a float, so a ratio of exactly 4:3 counts as narrow.
  const bool narrow = ratio <= 1.3333334f;
  if (_bg) {
    const std::string& shown = narrow ? _bg4to3 : _bg16to9;
    // An empty name keeps the picture the layout came with.
    if (!shown.empty()) _bg->SetPicture(shown);
  }
  if (LivesObj && !LivesObj->pictureName().empty()) MoveLeftAnchor(LivesObj.get(), narrow ? 450 : 510);
  if (ScreenRatioUtils::isIpad2Ratio() && GetLivesButton) {
    GetLivesButton->transform().SetLocalScale({0.8f, 0.8f, 1});
    if (auto* sprite = GetLivesButton->object().GetComponent<platform::Sprite>()) {
      sprite->leftAnchor.absolute = -219;
      sprite->rightAnchor.absolute = 35;
      sprite->bottomAnchor.absolute = -127;
      sprite->topAnchor.absolute = -9;
    }
  }
  if (ScreenRatioUtils::isIphone4OrLower() && LowerPanel) {
    // Left and right offsets of the slots. Right less left is 274 in each row, as in 309 - 35 and
    // 134 - (-140); changing one number alone would give that slot a different width from the
    // others.
    constexpr int kOffsets[kTierSlots][2] = {{35, 309}, {-140, 134}, {-319, -45}};
    for (int i = 0; i < kTierSlots && i < LowerPanel->transform().childCount(); ++i) {
      SceneObject& slot = LowerPanel->transform().GetChild(i)->object();
      slot.transform().SetLocalScale({0.8f, 0.8f, 1});
      // The scale multiplies with the slot's own: 0.8 times 0.94 makes this child 0.752 of its
      // former size. The count is tested because index 5 needs six children.
      if (slot.transform().childCount() > 5) slot.transform().GetChild(5)->SetLocalScale({0.94f, 0.94f, 1});
      SetAnchorOffsets(slot.GetComponent<platform::Widget>(), kOffsets[i][0], kOffsets[i][1]);
    }
    if (ScreenRatioUtils::isIphone4() && LivesObj) MoveLeftAnchor(LivesObj.get(), 410);
  }
}

platform::Routine ArenaScreen::Opening() {
  ApplyScreenRatio();
  StartRoutine(WalletLoop());
  // Set before the first wait. Otherwise Update could take the still unknown end time for an ended
  // event and start a second UpdateData beside the one awaited below.
  updateVal = true;
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::ROTATING;
  // Holds until PlayBtnClicked replaces it with the length of the chosen event.
  UserPrefs::GameSettings.WinScore = 21;
  const Ref<ArenaScreen> self(this);
  // Paging and Back are connected before the data is awaited, so the player can leave during a
  // slow load. The buttons further down get their handlers only once UpdateData has finished.
  if (EventList) {
    EventList->onCenter.Add([self](SceneObject* page) {
      if (self && page) self->UICenterOnChildClicked(page->name());
    });
  }
  if (BackBtn)
    BackBtn->onClick.Add([self] {
      if (self) self->QuitBtnClicked();
    });

  co_await StartRoutine(UpdateData());

  // The four buttons share one handler, which tells them apart by object name, so the names in the
  // layout must match the ones Btnclicked compares.
  for (const Ref<platform::Button>* button : {&Addleaves, &AddCrystals, &PreviousBtn, &NextBtn}) {
    if (!*button) continue;
    platform::Button* pressed = button->get();
    pressed->onClick.Add([self, pressed] {
      if (self) self->Btnclicked(pressed->object().name());
    });
  }
  if (GetLivesButton)
    GetLivesButton->onClick.Add([self] {
      if (self) self->ShowLifesMessage();
    });
  if (LoadingScreen) platform::Scene::Destroy(LoadingScreen.get());
  updateVal = false;
  SendDesignEvent("GUI:RotatingPrepareScreen:Loaded");
  // AdsFinished belongs to AdsManager, not to this screen, so the handle is kept for OnDestroy to
  // remove.
  adsFinished_ = AdsManager::AdsFinished.Add([self] {
    if (self) self->AdsCallBackFinished();
  });
  adsSubscribed_ = true;
}

void ArenaScreen::OnDestroy() {
  // The screen can be destroyed while Opening still waits for the data, before adsFinished_ holds
  // a handle; the flag tells the two cases apart.
  if (adsSubscribed_) AdsManager::AdsFinished.Remove(adsFinished_);
  adsSubscribed_ = false;
}

// Polls the shared wallet, so a purchase or a paid fee shows within about two seconds without
// anyone notifying the screen. The loop has no exit of its own.
platform::Routine ArenaScreen::WalletLoop() {
  while (true) {
    SetText(Crystals, StringExt::FormatAmount(UserPrefs::MemberInfo.Crystals));
    SetText(Coins, StringExt::FormatAmount(UserPrefs::MemberInfo.GrapeLeaves));
    co_await platform::Seconds{kWalletPause};
  }
}

// ---- Refresh ------------------------------------------------------------------------------------

platform::Routine ArenaScreen::UpdateData() {
  // A list that already has entries is used as it stands; the request goes out only when there is
  // none or it is empty.
  if (!UserPrefs::GameData.Rotating || UserPrefs::GameData.Rotating->empty())
    co_await StartRoutine(NetworkManager::Request(Constants::GAME_DATA_URL));
  if (!UserPrefs::GameData.Rotating) {
    platform::Console::Warning("[ArenaScreen] no arena events in the catalogue");
    if (object().FindChild("Loading")) platform::Scene::Destroy(&object());
    // Each way out of this routine clears updateVal. Left set, it would keep Update from ever
    // starting another refresh.
    updateVal = false;
    co_return;
  }
  // Cleared first, so that without an event today the lives request carries 0 and not the id of an
  // earlier event.
  eventRoomId_ = 0;
  if (const GameDataBO* today = TodaysEvent()) {
    timetoEnd_ = today->EndDate;
    eventRoomId_ = today->KolvisaGameTypeSettingsId;
  }
  TakeTodaysLifeRules();
  if (LowerPanel) LowerPanel->SetActive(true);
  // Filled before the lives are requested, so the tiers do not wait for that reply; the new count
  // then reaches the labels through Update.
  AddDataLower(kCurrent);
  const int room = eventRoomId_;
  co_await StartRoutine(
      NetworkManager::Request(Constants::ROTATING_GAME_DATA_LIVES, room, UserPrefs::MemberId()));
  updateVal = false;
}

// Returns at once while the refresh goes on as a routine. The argument makes no difference.
void ArenaScreen::UpdateArenaScreenData(bool /*enable*/) {
  StartRoutine(UpdateData());
}

void ArenaScreen::TakeTodaysLifeRules() {
  // Lives belong to today's event whichever page is centred.
  const GameDataBO* today = TodaysEvent();
  // Without an event today all three fall back to "not offered", 0 and 0, so nothing of an earlier
  // event's rules remains.
  _allowCrystal = today && today->AllowExtraLife;
  _crystalAmount = today ? today->LifeCrystalCost : 0;
  _rotatingId = today ? today->KolvisaGameTypeSettingsId : 0;
}

void ArenaScreen::EnableDescription(bool enable) {
  if (RtlDescription) RtlDescription->object().SetActive(enable);
}

// ---- Day filling --------------------------------------------------------------------------------

void ArenaScreen::AddDataLower(std::string_view day) {
  if (!UserPrefs::GameData.Rotating) return;
  // Copied: a catalogue reply may replace the list while a dialog of this filling is open.
  const std::vector<GameDataBO> events = *UserPrefs::GameData.Rotating;
  // Every matching entry is written over the one before it, so the last one stays on screen, which
  // agrees with the choice EventOf makes.
  for (const GameDataBO& event : events) {
    if (event.GameFor != day) continue;
    std::string title;
    std::string description;
    if (Arabic()) {
      title = platform::ArabicShaper::Shape(event.TitleAR);
      // The server's format; one it cannot fill is shown as it came.
      description = platform::Format(event.descriptionAR, UserPrefs::RotatingLives.Lives);
    } else {
      title = event.TitleEN;
      description = event.descriptionEN;
    }
    if (LivesObj) LivesObj->object().SetActive(true);
    SetText(LivesLabel, std::to_string(UserPrefs::RotatingLives.Lives));
    // One label serves each writing direction. The other is emptied, or its earlier text would
    // stay visible beside the new one.
    if (Arabic()) {
      SetText(RtlDescription, GameManager::ArabicFix(description));
      SetText(DescriptionLabel, "");
    } else {
      SetText(RtlDescription, "");
      SetText(DescriptionLabel, description);
    }
    SetText(TitleLabel, StringExt::ToUpperAscii(title));
    if (Detail) Detail->SetActive(true);
    // ShowCountdown chooses what to count down to by this name, so it has to change together with
    // the slots.
    shownDay_ = std::string(day);
    // Lives are got for today's event only: the other days' events offer none.
    if (GetLivesButton) GetLivesButton->object().SetActive(day == kCurrent);
    TakeTodaysLifeRules();
    FillTierSlots(event, day);
  }
}

// Goes over every child of the panel, not just the first kTierSlots; SetupReward switches the
// slots in use on again.
void ArenaScreen::HideTierSlots() {
  if (!LowerPanel) return;
  for (int i = 0; i < LowerPanel->transform().childCount(); ++i)
    LowerPanel->transform().GetChild(i)->object().SetActive(false);
}

void ArenaScreen::FillTierSlots(const GameDataBO& event, std::string_view day) {
  using Type = GameDataBO::EventType;
  // A day shows only its own tiers: what an earlier day set up goes first.
  HideTierSlots();
  if (!LowerPanel) return;
  // Takes the place of an absent tier list, so the cases below need to test only for an empty one.
  const std::vector<RotatingGames> none;
  const std::vector<RotatingGames>& tiers = event.rotatingGames ? *event.rotatingGames : none;
  // Null past the panel's last child, so a layout with fewer slots simply shows fewer tiers.
  auto slotAt = [this](int index) -> SceneObject* {
    if (index >= LowerPanel->transform().childCount()) return nullptr;
    return &LowerPanel->transform().GetChild(index)->object();
  };
  switch (event.eventType) {
    case Type::None:
      platform::Console::Error("Event type not set!");
      break;
    case Type::OneTier:
    case Type::OneTierDynamic: {
      if (tiers.empty()) break;
      // A single tier goes into the slot at index 1 and is numbered 1. A list of two or more
      // supplies its second entry, a list of one its first.
      const RotatingGames& tier = tiers.size() > 1 ? tiers[1] : tiers[0];
      if (SceneObject* slot = slotAt(1)) SetupReward(*slot, event, tier, day, 1);
      break;
    }
    case Type::ThreeTier:
    case Type::ThreeTierDynamic: {
      // Tiers beyond kTierSlots are left out. With only two tiers the later slots stay hidden, as
      // HideTierSlots left them.
      const int count = std::min<int>(kTierSlots, static_cast<int>(tiers.size()));
      for (int i = 0; i < count; ++i)
        if (SceneObject* slot = slotAt(i))
          SetupReward(*slot, event, tiers[static_cast<std::size_t>(i)], day, i);
      break;
    }
    default:
      break;
  }
}

// Builds a slot up from its layout look: restore, then tier name, prize, fee and finally the play
// button. Slots are reused for every day, so the restore must come first; without it an icon
// enlarged to 1.4 or a moved amount would carry over to a day that does not set them. tierNumber
// is the slot's index and ends up in gameTypeName, as in "Tier1".
void ArenaScreen::SetupReward(SceneObject& slot, const GameDataBO& event, const RotatingGames& tier,
                              std::string_view day, int tierNumber) {
  slot.SetActive(true);
  int index = -1;
  // The slot is looked up by address to get its child index, which is also its index in
  // slotLooks_. A slot that is not a direct child of the panel is filled without a restore.
  for (int i = 0; LowerPanel && i < LowerPanel->transform().childCount(); ++i)
    if (&LowerPanel->transform().GetChild(i)->object() == &slot) index = i;
  if (index >= 0 && index < static_cast<int>(slotLooks_.size())) {
    const SlotLook& look = slotLooks_[static_cast<std::size_t>(index)];
    Restore(Part<platform::Sprite>(slot, "PrizeContainer/PrizeMascot"), look.mascot);
    Restore(Part<platform::Sprite>(slot, "PrizeIcon"), look.prizeIcon);
    Restore(Part<platform::Sprite>(slot, "PlayBtn/FeeAmt/FeeIcon"), look.feeIcon);
    if (SceneObject* amount = slot.Find("PrizeAmount"))
      amount->transform().SetLocalPosition(look.amountPosition);
  }
  // An earlier filling may have hidden these, either for a prize list or for a reward with a
  // picture of its own.
  for (std::string_view part : {"PrizeIcon", "PrizeLbl", "PrizeAmount"}) Show(slot, part, true);
  Show(slot, "PrizeList", false);

  if (auto* label = Part<platform::Label>(slot, "Tier")) {
    if (Arabic()) {
      label->SetText(platform::ArabicShaper::Shape(StringExt::ToUpperAscii(tier.tierAr)));
    } else {
      std::string name = StringExt::ToUpperAscii(tier.tierEn);
      // The search starts from the front again after each erase, since joining the two ends can
      // form the word anew; every pass removes four characters, so it ends. "TIER 1" becomes " 1",
      // with its space.
      for (std::size_t at = name.find("TIER"); at != std::string::npos; at = name.find("TIER"))
        name.erase(at, 4);
      label->SetText(name);
    }
  }
  int amount = tier.winAmount;
  const int fee = tier.entryAmount;
  auto* mascot = Part<platform::Sprite>(slot, "PrizeContainer/PrizeMascot");
  // Says whether the prize's currency decides the pictures. It turns false once a list or a
  // reward's own picture is in place, which the crystal pictures below would otherwise overwrite.
  bool currencyPicture = true;
  if (tier.rewards.size() > 1) {
    if (mascot) SetupRewardSprite(*mascot, static_cast<int>(RewardType::Mutliple), 0);
    amount = tier.rewards.front().Quantity;
    // One amount cannot say what several prizes are: each is listed with its picture.
    ListPrizes(slot, tier);
    currencyPicture = false;
  } else if (tier.rewards.size() == 1) {
    const RewardBO& reward = tier.rewards.front();
    if (mascot) SetupRewardSprite(*mascot, static_cast<int>(reward.rewardType), reward.ProductID);
    amount = reward.Quantity;
    // With an ID the reward's own picture says what it is, so the currency icon goes and the
    // amount moves to a fixed spot. Without one the amount still comes from the reward, but a
    // prize currency other than coins replaces the mascot below.
    if (reward.rewardID > 0) {
      Show(slot, "PrizeIcon", false);
      if (SceneObject* shown = slot.Find("PrizeAmount")) shown->transform().SetLocalPosition({10, 75, 0});
      currencyPicture = false;
    }
  }
  if (currencyPicture && tier.winCurrency != kCoinPrize) {
    if (mascot) {
      mascot->SetAtlas(_atlas_one);
      mascot->SetSpriteName("Big Crystal");
      mascot->transform().SetLocalScale({0.58f, 0.58f, 0.58f});
    }
    if (auto* icon = Part<platform::Sprite>(slot, "PrizeIcon")) {
      icon->SetSpriteName(std::string(kCrystalSprite));
      icon->transform().SetLocalScale({1.4f, 1.4f, 1.4f});
    }
  }
  // With several rewards ListPrizes has normally hidden this label. In a slot without "PrizeList"
  // it stays visible and shows the first reward's quantity.
  if (auto* label = Part<platform::Label>(slot, "PrizeAmount")) {
    std::string text = StringExt::FormatDenominations(amount);
    if (!tier.rewards.empty() && tier.rewards.front().rewardType == RewardType::VIP) text += " VIP Days";
    label->SetText(text);
  }
  if (auto* label = Part<platform::Label>(slot, "PlayBtn/FeeAmt"))
    label->SetText(StringExt::FormatDenominations(fee));
  if (tier.entryCurrency != kCoinFee) {
    if (auto* icon = Part<platform::Sprite>(slot, "PlayBtn/FeeAmt/FeeIcon")) {
      icon->SetSpriteName(std::string(kCrystalSprite));
      icon->transform().SetLocalScale({1.4f, 1.4f, 1.4f});
    }
  }

  SceneObject* play = slot.Find("PlayBtn");
  if (!play) return;
  const bool today = day == kCurrent;
  // Other days can be looked at but not played, so their button is hidden and its handler left
  // alone.
  play->SetActive(today);
  auto* button = play->GetComponent<platform::Button>();
  if (!today || !button) return;
  // winAmount is passed on as coins or as crystals, not both: 500 in "coins" becomes a coin prize
  // of 500 and a crystal prize of 0.
  const bool coinPrize = tier.winCurrency == kCoinPrize;
  const Ref<ArenaScreen> self(this);
  // Replaces instead of adding, because a slot is filled again on every page change and refresh;
  // added handlers would pile up and one press would start them all. The values are captured as
  // copies since event and tier belong to the list in AddDataLower, which is gone when that method
  // returns.
  button->onClick.ReplaceAll([self, id = event.KolvisaGameTypeSettingsId, sub = tier.rotatingGameSubID,
                              currency = tier.entryCurrency, theme = event.ThemeID, tierNumber, fee,
                              coins = coinPrize ? tier.winAmount : 0,
                              crystals = coinPrize ? 0 : tier.winAmount, rewards = tier.rewards,
                              length = event.length] {
    if (self)
      self->PlayBtnClicked(id, sub, currency, theme, tierNumber, fee, coins, rewards, crystals, length);
  });
}

// Gives the atlas choice and the sprite name for a reward. Sheesha and taunt pictures are named by
// product id, so id 12 looks for a sprite "12", the former in the second atlas and the latter in
// the first; the other types ignore the id.
ArenaScreen::RewardPicture ArenaScreen::RewardPictureOf(int rewardType, int id) {
  switch (static_cast<RewardType>(rewardType)) {
    case RewardType::Crystals:
      return {false, "Big Crystal"};
    case RewardType::VIP:
      return {false, "vip-icon"};
    case RewardType::Coins:
      return {false, "coin_shiny"};
    case RewardType::Sheesha:
      return {true, std::to_string(id)};
    case RewardType::Taunts:
      return {false, std::to_string(id)};
    case RewardType::Mutliple:
      return {false, "15"};
  }
  // Reached when the number matches no enumerator, which is possible because the type arrives as a
  // plain int.
  return {false, ""};
}

void ArenaScreen::SetupRewardSprite(platform::Sprite& sprite, int rewardType, int id) const {
  const auto type = static_cast<RewardType>(rewardType);
  const RewardPicture picture = RewardPictureOf(rewardType, id);
  sprite.SetAtlas(picture.sheeshaAtlas ? _atlas_two : _atlas_one);
  sprite.SetSpriteName(picture.sprite);
  // Only height and depth are set below; x stays as it was. Crystals keep their y too, so the
  // result relies on SetupReward having restored the layout position beforehand.
  Vector3 at = sprite.transform().localPosition();
  switch (type) {
    case RewardType::Crystals:
      break;
    case RewardType::VIP:
      sprite.transform().SetLocalScale({0.7f, 0.7f, 0.7f});
      at.y = 0;
      break;
    case RewardType::Coins:
    case RewardType::Mutliple:
      at.y = 0;
      break;
    case RewardType::Sheesha:
      at.y = 65;
      break;
    case RewardType::Taunts:
      at.y = 5;
      break;
  }
  at.z = 0;
  sprite.transform().SetLocalPosition(at);
  // Comes after the atlas and name are set, because the proportions are those of the picture now
  // chosen.
  KeepPictureAspect(sprite);
}

// Collects the currency prize, if there is one, and then the rewards in order, and lays them out
// as one centred row. The single-prize parts are hidden only after "PrizeList" has been found, so
// a slot without it still shows something.
void ArenaScreen::ListPrizes(SceneObject& slot, const RotatingGames& tier) const {
  struct Prize {
    RewardPicture picture;
    std::string amount;
  };
  std::vector<Prize> prizes;
  if (tier.winAmount > 0)
    prizes.push_back({{false, tier.winCurrency == kCoinPrize ? "coin_small" : std::string(kCrystalSprite)},
                      StringExt::FormatDenominations(tier.winAmount)});
  for (const RewardBO& reward : tier.rewards) {
    // For a quantity of 1 or less the picture alone is enough. VIP is the exception below: its
    // number counts days, so it is written for any quantity.
    std::string amount = reward.Quantity > 1 ? StringExt::FormatDenominations(reward.Quantity) : "";
    if (reward.rewardType == RewardType::VIP)
      amount = StringExt::FormatDenominations(reward.Quantity) + " VIP Days";
    prizes.push_back(
        {RewardPictureOf(static_cast<int>(reward.rewardType), reward.ProductID), std::move(amount)});
  }
  SceneObject* list = slot.Find("PrizeList");
  if (!list) {
    platform::Console::Warning("[ArenaScreen] a tier slot without \"PrizeList\"; its prizes are not listed");
    return;
  }
  for (std::string_view part : {"PrizeIcon", "PrizeAmount"}) Show(slot, part, false);
  Show(slot, "PrizeLbl", true);
  list->SetActive(true);
  const int room = list->transform().childCount();
  if (static_cast<int>(prizes.size()) > room)
    platform::Console::Warning("[ArenaScreen] " + std::to_string(prizes.size()) + " prizes and room for " +
                               std::to_string(room) + "; the first are listed");
  // Each entry is its picture and, right of it, its amount; the row is centred on the slot.
  constexpr float kAmountGap = 4;
  constexpr float kEntryGap = 18;
  std::vector<SceneObject*> entries;
  std::vector<float> widths;
  for (int i = 0; i < room; ++i) {
    SceneObject& entry = list->transform().GetChild(i)->object();
    const bool listed = i < static_cast<int>(prizes.size());
    // Entries are reused between fillings, so those past the end of this list are switched off.
    entry.SetActive(listed);
    if (!listed) continue;
    const Prize& prize = prizes[static_cast<std::size_t>(i)];
    auto* icon = Part<platform::Sprite>(entry, "Icon");
    auto* amount = Part<platform::Label>(entry, "Amount");
    if (!icon || !amount) continue;
    icon->SetAtlas(prize.picture.sheeshaAtlas ? _atlas_two : _atlas_one);
    icon->SetSpriteName(prize.picture.sprite);
    // Must run before the width is read below, because it sets that width.
    KeepPictureAspect(*icon);
    amount->object().SetActive(!prize.amount.empty());
    amount->SetText(prize.amount);
    const float pictureWidth = static_cast<float>(icon->width());
    // An empty label counts as no width, and the gap is left out with it, so a picture alone sits
    // exactly in the middle of its entry.
    const float amountWidth = prize.amount.empty() ? 0 : amount->naturalSize().x;
    const float width = pictureWidth + (prize.amount.empty() ? 0 : kAmountGap + amountWidth);
    // Positions are centres. A picture 40 wide and an amount 30 wide make 40 + 4 + 30 = 74: the
    // picture goes to -17 and the amount to 22, which leaves the gap of 4 between their edges.
    icon->transform().SetLocalPosition({-width / 2 + pictureWidth / 2, 0, 0});
    amount->transform().SetLocalPosition({width / 2 - amountWidth / 2, 0, 0});
    // Entries and widths are appended together, so the same index in both means the same entry in
    // the last loop.
    entries.push_back(&entry);
    widths.push_back(width);
  }
  float total = 0;
  for (float width : widths) total += width;
  // One gap fewer than entries. The test for an empty list is needed because size() - 1 would wrap
  // around to a huge number.
  total += kEntryGap * static_cast<float>(widths.empty() ? 0 : widths.size() - 1);
  // Widths 74 and 60 with one gap of 18 total 152, so the row starts at -76 and the entries are
  // centred at -39 and 46.
  float left = -total / 2;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i]->transform().SetLocalPosition({left + widths[i] / 2, 0, 0});
    left += widths[i] + kEntryGap;
  }
}

// ---- Day pages ----------------------------------------------------------------------------------

void ArenaScreen::UICenterOnChildClicked(std::string_view pageName) {
  // Translates the layout's page names into the catalogue's day names. An unknown page returns
  // before anything has changed.
  std::string_view day;
  if (pageName == "Today")
    day = kCurrent;
  else if (pageName == "Yesterday")
    day = "Previous";
  else if (pageName == "Tomorrow")
    day = kNext;
  else
    return;
  // Btnclicked steps from this page, so it follows swipes as well as button presses.
  centredPage_ = std::string(pageName);
  if (LowerPanel) LowerPanel->SetActive(true);
  AddDataLower(day);
}

// Either way the day gets filled: with an EventList through the onCenter handler that Opening
// added, without one by the direct call.
void ArenaScreen::CentrePage(const Ref<SceneObject>& page) {
  if (!page) return;
  if (EventList)
    EventList->CenterOn(*page);
  else
    UICenterOnChildClicked(page->name());
}

// The pages lie in a row, Yesterday, Today, Tomorrow, with no way round: a press beyond either end
// sends its event but moves nothing. Names are compared exactly, including the small letter in
// "Addcrystals" and "Addleaves".
void ArenaScreen::Btnclicked(std::string_view buttonName) {
  if (buttonName == "PreviousBtn") {
    SendDesignEvent("GUI:RotatingPrepareScreen:Previous");
    if (centredPage_ == "Today")
      CentrePage(Yesterday);
    else if (centredPage_ == "Tomorrow")
      CentrePage(Today);
  } else if (buttonName == "NextBtn") {
    SendDesignEvent("GUI:RotatingPrepareScreen:Next");
    if (centredPage_ == "Today")
      CentrePage(Tomorrow);
    else if (centredPage_ == "Yesterday")
      CentrePage(Today);
  } else if (buttonName == "Addcrystals" || buttonName == "Addleaves") {
    EnableDescription(false);
    OpenStore(static_cast<int>(buttonName == "Addcrystals" ? ModesLink::StorePage::CRYSTAL
                                                           : ModesLink::StorePage::GRAPELEAVE),
              false);
  }
}

// page is a ModesLink::StorePage passed as an int. watchClose is for the store that PayCrystals
// opens: only then does closing it bring back the child that HideFirstChildLater hid.
void ArenaScreen::OpenStore(int page, bool watchClose) {
  ModesLink* link = Modes("OpenStore", "the arena's store");
  if (!link) return;
  ModesLink::StoreRequest request;
  request.page = static_cast<ModesLink::StorePage>(page);
  request.isShop = true;
  if (watchClose) {
    const Ref<ArenaScreen> self(this);
    // Set before the store is opened, so that a closing callback, however early, runs after it and
    // has the last word.
    storeOverArena_ = true;
    request.onClosing = [self] {
      if (!self) return;
      self->storeOverArena_ = false;
      // Nothing is held here if the store closed within the pause; HideFirstChildLater then finds
      // the flag cleared and hides nothing.
      if (SceneObject* hidden = self->hiddenChild_.get()) hidden->SetActive(true);
      self->hiddenChild_.Reset();
    };
  }
  SceneObject* store = link->OpenStore(object(), std::move(request));
  if (!store) {
    platform::Console::Warning("[ArenaScreen] the store did not open");
    return;
  }
  ScreenTransitionSystem* system = ScreenTransitionSystem::Instance();
  auto* to = store->GetComponent<BaseTransition>();
  if (system && to) system->DoTransition(transition.get(), to, false);
}

// ---- Per frame ----------------------------------------------------------------------------------

std::string ArenaScreen::TimeLeftText(std::chrono::seconds remaining) {
  std::string text = GameSelectionScreen::CountdownText(remaining);
  // The search goes on three characters further because the replacement contains a colon itself;
  // starting at the same place would find it again without end. "01:02:03" becomes "01 : 02 : 03".
  for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 3))
    text.replace(at, 1, " : ");
  return text;
}

void ArenaScreen::Update() {
  if (!UserPrefs::GameData.Rotating) return;
  // The lives labels are rewritten from the shared state on every call, which is how the reply to
  // a lives request becomes visible without a callback.
  const RotatingLivesBO& lives = UserPrefs::RotatingLives;
  if (GetLiveslabel) {
    const std::string text =
        platform::Format(platform::Localization::Get("Get Lives"),
                         std::to_string(lives.Purchased) + "/" + std::to_string(lives.MaxExtra));
    GetLiveslabel->SetText(UserPrefs::LangType == UserPrefs::LangTypeEnum::EN ? text
                                                                              : GameManager::ArabicFix(text));
  }
  SetText(LivesLabel, std::to_string(lives.Lives) + "/1");
  // With no end time known the earliest date stands in, which counts as past and so leads to a
  // refresh.
  const platform::DateTime end = timetoEnd_.value_or(MinimumDateTime);
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::LocalNow());
  // The cast cuts off fractions, so the event counts as ended during its last partial second: 900
  // ms left gives 0.
  const auto remaining = std::chrono::duration_cast<std::chrono::seconds>(end - now);
  if (remaining.count() <= 0) {
    // Today's event has ended (or none is known): one refresh at a time.
    if (!updateVal) {
      updateVal = true;
      StartRoutine(UpdateData());
    }
    return;
  }
  ShowCountdown(now, end - now);
}

void ArenaScreen::ShowCountdown(platform::DateTime now, std::chrono::milliseconds todayLeft) {
  // Today's page counts down to its end and tomorrow's to its start; yesterday's event is over.
  std::optional<std::chrono::milliseconds> left;
  const bool tomorrow = shownDay_ == kNext;
  if (shownDay_ == kCurrent) {
    left = todayLeft;
  } else if (tomorrow) {
    const GameDataBO* next = EventOf(kNext);
    // When tomorrow's event is missing or has already begun, left stays empty and both captions
    // and the clock are hidden.
    if (next && next->StartDate > now) left = next->StartDate - now;
  }
  // At most one caption shows at a time, and neither without a time to go with it.
  if (EndsInCaption) EndsInCaption->SetActive(left && !tomorrow);
  if (StartsInCaption) StartsInCaption->SetActive(left && tomorrow);
  if (TimeLeft) TimeLeft->object().SetActive(left.has_value());
  if (left) SetText(TimeLeft, TimeLeftText(std::chrono::duration_cast<std::chrono::seconds>(*left)));
}

// ---- Play ---------------------------------------------------------------------------------------

void ArenaScreen::PlayBtnClicked(int ID, int SubID, const std::string& CurrencyType, int themeID, int TierId,
                                 int EntryFee, int coinsPrize, const std::vector<RewardBO>& rewards,
                                 int crystalPrize, int winscore) {
  // starting_ blocks a second press while the chest offer is open or the game is starting. It is
  // set only after the wallet and lives checks, so a refused press can be tried again.
  if (starting_ || object().IsMarkedForDestroy()) return;
  SendDesignEvent("GUI:RotatingPrepareScreen:Play_" + std::to_string(ID) + ":" + std::to_string(SubID));
  // The settings are filled before the checks because the checks read the fees from them. A
  // refused press leaves them filled, and the next press writes them again.
  GameSettingsBO& settings = UserPrefs::GameSettings;
  settings.gameTypeName = "Tier" + std::to_string(TierId);
  settings.PlayWithCrystal = CurrencyType != kCoinFee;
  settings.ThemeID = themeID;
  // The fee goes into one field and the other is zeroed. A fee of 200 in "Crystals" sets
  // EntryFeeCrystals to 200 and EntryFeeCoins to 0, so a coin balance of 0 still passes its test
  // and the crystals decide.
  if (StringExt::ToLowerAscii(CurrencyType) == "crystals") {
    settings.EntryFeeCrystals = EntryFee;
    settings.EntryFeeCoins = 0;
  } else {
    settings.EntryFeeCoins = EntryFee;
    settings.EntryFeeCrystals = 0;
  }
  settings.rewards = rewards;
  settings.CoinsPrize = coinsPrize;
  settings.CrystalsPrize = crystalPrize;
  settings.EntryCurrency = CurrencyType;
  settings.WinScore = winscore;

  // Each fee is tested against its own wallet, whatever the currency's name.
  if (UserPrefs::MemberInfo.GrapeLeaves < settings.EntryFeeCoins) {
    if (ModesLink* link = Modes("OpenCurrencyRefill", "the arena's coin refill"))
      link->OpenCurrencyRefill(ModesLink::Currency::COINS, settings.EntryFeeCoins);
    return;
  }
  if (UserPrefs::MemberInfo.Crystals < settings.EntryFeeCrystals) {
    if (ModesLink* link = Modes("OpenCurrencyRefill", "the arena's crystal refill"))
      link->OpenCurrencyRefill(ModesLink::Currency::CRYSTALS, settings.EntryFeeCrystals);
    return;
  }
  // Checked after the wallets, so a player short of both the fee and lives sees the refill first.
  if (UserPrefs::RotatingLives.Lives <= 0) {
    ShowLifesMessage();
    return;
  }
  UserPrefs::LiveGame().GameReady = false;
  settings.gameType = GameSettingsBO::GAMETYPE::ROTATING_GAME;
  settings.RotatingSubID = SubID;
  settings.RotatingGameID = ID;

  // Fetched directly and not through Modes(), because the chest offer is optional: without a link
  // the game just starts.
  ModesLink* link = Link<ModesLink>::Get();
  if (link && link->ChestShouldShow(AdsPlacement::beforeGame) && AdsManager::IsAdsAvailable()) {
    const Ref<ArenaScreen> self(this);
    // The game starts when the offer closes, whatever the player chose in it.
    if (link->OpenChestReward(AdsPlacement::beforeGame, [self] {
          if (self) self->StartGame();
        })) {
      // Set only when the offer did open. StartGame then comes from its closing callback, so this
      // press must not start the game itself.
      starting_ = true;
      return;
    }
    platform::Console::Warning("[ArenaScreen] the chest offer did not open; the game starts at once");
  }
  starting_ = true;
  StartGame();
}

void ArenaScreen::StartGame() {
  // The chest callback can arrive when something else has already marked the screen for
  // destruction.
  if (object().IsMarkedForDestroy()) return;
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
  else
    platform::Console::Error("[ArenaScreen] no game manager; the table screen cannot open");
  // The state change is requested first and the arena removed afterwards, found by the tag from
  // Awake; an object already marked is left alone.
  SceneObject* tagged = platform::Scene::FindWithTag(kTag);
  if (tagged && !tagged->IsMarkedForDestroy()) platform::Scene::Destroy(tagged);
}

// ---- Lives --------------------------------------------------------------------------------------

void ArenaScreen::ShowLifesMessage() {
  const RotatingLivesBO& lives = UserPrefs::RotatingLives;
  // Once the extra lives are used up, for example 3 of 3, there is only a notice to show. Below
  // the limit the offer of a video or a crystal purchase follows.
  if (lives.Purchased >= lives.MaxExtra) {
    // The screen's colliders are off while the notice is open. Each way out, OK, quit or a dialog
    // that could not be created, has to switch them on again, or the arena would no longer react
    // to touches.
    GameManager::EnableColliders(&object(), false);
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    if (!box) {
      platform::Console::Error("[ArenaScreen] the no-more-lives dialog did not open");
      GameManager::EnableColliders(&object(), true);
      return;
    }
    box->object().SetName("DialogueBox");
    box->DialogueShow(platform::Localization::Get("No More Lives"),
                      platform::Localization::Get("You can play again tomorrow"),
                      {GenericDialogueBox::ButtonType::OK});
    const Ref<ArenaScreen> self(this);
    auto closed = [self](GenericDialogueBox& /*dialog*/) {
      SendDesignEvent("GUI:RotatingPrepareScreen:DialogueBox:No");
      if (self) GameManager::EnableColliders(&self->object(), true);
    };
    box->OKClickEvent.Add(closed);
    box->QuitClickEvent.Add(closed);
    return;
  }
  _crystalsRevenue = 0;
  // Read again here because the catalogue may have been replaced since the slots were last filled.
  TakeTodaysLifeRules();
  // Captured by value below, so the price shown in the offer is the price PayCrystals compares,
  // even if the rules change while the dialog is open.
  const int price = _allowCrystal ? _crystalAmount : 0;
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  if (!box) {
    platform::Console::Error("[ArenaScreen] the lives offer did not open");
    return;
  }
  // Kept so that PayCrystals and EarnLife can close the offer later, when the purchase or the
  // video is through.
  _dialogue = Ref<GenericDialogueBox>(box);
  const Ref<ArenaScreen> self(this);
  box->ShowExtraLives(
      [self] {
        if (!self) return;
        if (AdsManager::IsAdsAvailable()) {
          SendDesignEvent("ADS:Events:Success");
          // Marks the next AdsFinished as the result of this offer. It is set before the video is
          // shown, so even an immediate finish is counted.
          self->videoForLife_ = true;
          AdsManager::ShowRV(AdsPlacement::freecoins, 0);
        } else {
          SendDesignEvent("ADS:Events:NoFill");
          AdsManager::ShowNoFillMsg();
        }
      },
      [self, price] {
        if (self) self->PayCrystals(price);
      },
      price);
}

void ArenaScreen::PayCrystals(int price) {
  // A balance equal to the price is enough. Otherwise the offer closes and the crystal store opens
  // over the arena.
  if (UserPrefs::MemberInfo.Crystals >= price) {
    _crystalsRevenue = price;
    GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Crystals", price, "Video_Replacement",
                             "Event_ExtraLives");
    EarnLife();
    return;
  }
  if (GenericDialogueBox* box = livesDialog()) box->DestroyDialogue();
  _dialogue.Reset();
  EnableDescription(false);
  OpenStore(static_cast<int>(ModesLink::StorePage::CRYSTAL), true);
  // Started after OpenStore, since the routine depends on storeOverArena_, which that call sets.
  StartRoutine(HideFirstChildLater());
}

platform::Routine ArenaScreen::HideFirstChildLater() {
  co_await platform::Seconds{kHideUnderStore};
  // A store closed within the pause leaves the arena as it is.
  if (!storeOverArena_ || object().transform().childCount() == 0) co_return;
  SceneObject& first = object().transform().GetChild(0)->object();
  first.SetActive(false);
  // Remembered for the store's closing callback, which shows the child again and lets go of it.
  hiddenChild_ = Ref<SceneObject>(&first);
}

void ArenaScreen::AdsCallBackFinished() {
  // AdsFinished can also report ads that were not started from the lives offer; those must not
  // earn a life. Clearing the flag before EarnLife makes one video worth one life.
  if (!videoForLife_) return;
  videoForLife_ = false;
  EarnLife();
}

void ArenaScreen::EarnLife() {
  TakeTodaysLifeRules();
  // With today's event id 7 the body is {"RotatingGameId":7,"Lives":1}. The id was refreshed just
  // above, so the life goes to today's event whichever page is shown.
  const std::string body = "{\"RotatingGameId\":" + std::to_string(_rotatingId) + ",\"Lives\":1}";
  const Endpoint& endpoint = Constants::UPDATE_ROTATING_LIVES;
  // One attempt: a life the server may have granted is never asked for twice.
  StartRoutine(NetworkManager::PostRequest(body, Constants::Address(endpoint.path, UserPrefs::MemberId()),
                                           endpoint.kind, endpoint.securityHeader, NetworkManager::MAX_RETRY,
                                           endpoint.timeoutTimer));
  // The offer closes without waiting for the reply. livesDialog() gives null if the player has
  // closed it in the meantime.
  if (GenericDialogueBox* box = livesDialog()) box->DestroyDialogue();
  _dialogue.Reset();
}

// ---- Leaving ------------------------------------------------------------------------------------

void ArenaScreen::QuitBtnClicked() {
  // Further presses while the screen is already on its way out are ignored.
  if (object().IsMarkedForDestroy()) return;
  SendDesignEvent("GUI:RotatingPrepareScreen:exitBackBtn");
  Click();
  SceneObject& root = object().Topmost();
  // Applied from the topmost object, so the screen being returned to accepts touches again as
  // well.
  GameManager::EnableColliders(&root, true);
  BaseTransition* home = nullptr;
  for (BaseTransition* found : root.GetComponentsInChildren<BaseTransition>(true)) {
    // The arena's own transition and those inside it are skipped; otherwise the screen could be
    // asked to move to itself. The first one outside it is taken as the way back.
    if (&found->object() == &object() || found->object().IsChildOf(object())) continue;
    home = found;
    break;
  }
  ScreenTransitionSystem* system = ScreenTransitionSystem::Instance();
  if (system && home && transition) {
    system->DoTransition(transition.get(), home, true);
  } else {
    // With nothing to animate to, or nothing to animate with, the arena is removed directly and
    // uncovers what lies beneath.
    platform::Scene::Destroy(&object());
  }
}

void ArenaScreen::BuyMoreGLBtnClicked() {
  if (object().IsMarkedForDestroy()) return;
  SendDesignEvent("GUI:RotatingPrepareScreen:BuyMoreGL");
  Click();
  GameManager::EnableColliders(&object(), true);
  // The store goes under the arena's parent, unlike in OpenStore, because this method destroys the
  // arena at the end and a store inside it would be destroyed too.
  SceneObject* parent = object().parent();
  ModesLink* link = Modes("OpenStore", "the arena's coin store");
  if (parent && link) {
    ModesLink::StoreRequest request;
    request.page = ModesLink::StorePage::GRAPELEAVE;
    if (SceneObject* store = link->OpenStore(*parent, std::move(request))) {
      ScreenTransitionSystem* system = ScreenTransitionSystem::Instance();
      auto* to = store->GetComponent<BaseTransition>();
      if (system && to) system->DoTransition(transition.get(), to, false);
    }
  }
  SceneObject* tagged = platform::Scene::FindWithTag(kTag);
  platform::Scene::Destroy(tagged ? tagged : &object());
}

// The listed members are assigned nowhere in the code above. They are set from outside, and one
// may stay empty, which is why the methods test them before use.
REGISTER_COMPONENT(ArenaScreen, transition, LoadingScreen, EventList, Today, Yesterday, Tomorrow, Detail,
                   LowerPanel, BackBtn, Addleaves, AddCrystals, GetLivesButton, PreviousBtn, NextBtn,
                   TimeLeft, Crystals, Coins, DescriptionLabel, TitleLabel, LivesLabel, GetLiveslabel,
                   RtlDescription, EndsInCaption, StartsInCaption, LivesObj, _bg, _atlas_one, _atlas_two,
                   _bg16to9, _bg4to3);
