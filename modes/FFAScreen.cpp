/*
 * Fills the shared game settings with a single game in the first casual room, then lets the
 * buttons adjust them until Play hands them to the table. Start writes the defaults and the fee
 * that Play later compares with the player's coins. Play goes to StartGame either directly or
 * through the closing callback of a chest offer, and StartGame ends by destroying the whole layout
 * this screen hangs in. Callbacks given to dialogs and offers hold a handle to the screen and test
 * it, since they can run after the screen is gone.
 */
#include "modes/FFAScreen.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ServicesLink.h"
#include "modes/GameSelectionScreen.h"
#include "modes/links/ModesLink.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "services/AdsManager.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::Ref;
using platform::SceneObject;

constexpr std::string_view kEmptySheesha = "sheesha_empty";
// The table's quick-play setting for the casual room.
constexpr int kCasualGameTypeSetting = 3;

// Null when the room list is absent or empty. The pointer leads into the stored list itself, so
// look the room up again after anything that may replace that list instead of keeping the pointer.
const GameDataBO* FirstCasualRoom() {
  const std::optional<std::vector<GameDataBO>>& rooms = UserPrefs::GameData.FFA;
  if (!rooms || rooms->empty()) return nullptr;
  return &rooms->front();
}

SceneObject& TopmostObject(SceneObject& object) {
  SceneObject* top = &object;
  while (top->parent()) top = top->parent();
  return *top;
}

void SetLabel(const Ref<platform::Label>& label, std::string text) {
  if (label) label->SetText(std::move(text));
}

void SetShown(const Ref<platform::Label>& label, bool shown) {
  if (label) label->object().SetActive(shown);
}

// A missing link is reported through Drop with the member and purpose given here; the caller still
// receives null and has to give up the action itself.
ModesLink* Modes(std::string_view member, std::string_view what) {
  ModesLink* link = Link<ModesLink>::Get();
  if (!link) Link<ModesLink>::Drop(member, what);
  return link;
}

struct SheeshaPlacement {
  float x = 0;
  float y = 0;
  // Zero: the picture's own pixel size.
  int width = 0;
  int height = 0;
};

// Each picture of the second atlas sits on the stand at its own place.
std::optional<SheeshaPlacement> PlacementOf(int productId) {
  switch (productId) {
    case 213:
      return SheeshaPlacement{-5, 85, 0, 0};
    case 214:
    case 215:
      return SheeshaPlacement{5, 55, 0, 0};
    case 216:
      return SheeshaPlacement{0, 42, 0, 0};
    // A fixed size stretches the picture: 217 is drawn 224 by 362 at (0, 5), while 213 above has
    // zeros and takes its size from the picture.
    case 217:
      return SheeshaPlacement{0, 5, 224, 362};
    case 218:
      return SheeshaPlacement{0, -15, 224, 362};
    // Without a placement SheshaSelector shows the empty stand, so a new product needs a case here
    // as well as a picture in the atlas.
    default:
      return std::nullopt;
  }
}

}  // namespace

void FFAScreen::Start() {
  GameSettingsBO& settings = UserPrefs::GameSettings;
  settings.PlayWithCrystal = false;
  settings.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  GameManager::EquipShesha();
  // An id of zero or below counts as nothing worn.
  SheshaSelector(settings.equipSheeshaID, settings.equipSheeshaID > 0);
  // The same values that the button named "0" sets, so a player who presses neither target button
  // gets a single game. The Selector marks are not touched here and show as the layout has them
  // until the first press.
  settings.MinLevel = 1;
  settings.WinScore = 2;
  settings.gameTypeName = "Single";

  if (const GameDataBO* room = FirstCasualRoom()) {
    SetLabel(entryFee, StringExt::FormatAmount(room->EntryGL));
    SetLabel(prizeFee, StringExt::FormatAmount(room->WinGL));
    // Exactly one of playFee and playLabel is shown: a fee of 500 shows playFee with the amount, a
    // fee of 0 shows playLabel instead.
    const bool free = room->EntryGL <= 0;
    SetShown(playFee, !free);
    SetShown(playLabel, free);
    if (!free) SetLabel(playFee, StringExt::FormatAmount(room->EntryGL));
    // PlayBtnClicked checks the player's coins against this stored fee, not against the room.
    settings.EntryFeeCoins = room->EntryGL;
    settings.CoinsPrize = room->WinGL;
    settings.ThemeID = room->ThemeID;
  } else {
    SetLabel(entryFee, "");
    SetLabel(prizeFee, "");
  }

  BindButtons();
  SendDesignEvent("GUI:CasualPrepareScreen:Loaded");
  CheckVipAccess();
}

void FFAScreen::BindButtons() {
  if (PlayBtn) PlayBtn->onClick.Add([this] { PlayBtnClicked(); });
  if (QuitBtn) QuitBtn->onClick.Add([this] { QuitBtnClicked(); });
  if (ShishaSelector) ShishaSelector->onClick.Add([this] { ShishaSelectorClicked(); });
  for (const Ref<platform::Button>* button : {&btn31, &btnAny}) {
    if (!*button) continue;
    // The handler captures the button itself rather than the loop variable, which points into a
    // temporary list. One handler serves both buttons and tells them apart by object name, so
    // renaming them in the layout breaks the choice.
    platform::Button* pressed = button->get();
    pressed->onClick.Add([this, pressed] { WinScoreBtnClicked(pressed->object().name()); });
  }
}

void FFAScreen::CheckVipAccess() {
  if (!UserPrefs::MemberInfo.isPremium) return;
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  if (!box) {
    platform::Console::Error("[FFAScreen] the VIP invitation did not open");
    return;
  }
  box->object().SetName("DialogueBox");
  box->DialogueShow(platform::Localization::Get("Vip_Diag_Title"),
                    platform::Localization::Get("Vip_Diag_Message"),
                    {GenericDialogueBox::ButtonType::YES, GenericDialogueBox::ButtonType::NO});
  box->ShowVipBadge();
  // The dialog may outlive this screen, so YES goes through a handle that is tested at the press.
  // NO has no handler here.
  const Ref<FFAScreen> self(this);
  box->YESClickEvent.Add([self](GenericDialogueBox& dialog) {
    if (self) self->YesVipClicked(dialog);
  });
}

void FFAScreen::YesVipClicked(GenericDialogueBox& /*dialog*/) {
  // A second YES while the destruction is pending must not open the VIP rooms twice.
  if (object().IsMarkedForDestroy()) return;
  if (GameSelectionScreen* home = GameSelectionScreen::INSTANCE)
    home->PremiumRoomModeBtnClicked();
  else
    platform::Console::Error("[FFAScreen] no home screen to open the VIP rooms from");
  // Removes this screen alone, unlike StartGame, because the home screen has to stay to show the
  // VIP rooms.
  platform::Scene::Destroy(&object());
}

// Sets atlas, picture, position and size together on every path, so nothing of the previously
// shown sheesha remains. The empty stand has a fixed 78 by 256 size at the origin; an id unknown
// to PlacementOf gets the same look, taken from the second atlas.
void FFAScreen::SheshaSelector(int pID, bool Equiped) {
  if (!SheshaSelected) {
    platform::Console::Warning("[FFAScreen] the layout has no sheesha picture");
    return;
  }
  platform::Sprite& sprite = *SheshaSelected;
  if (!Equiped) {
    sprite.SetAtlas(FirstGenericAtlas);
    sprite.SetSpriteName(std::string(kEmptySheesha));
    sprite.transform().SetLocalPosition({0, 0, 0});
    sprite.SetDimensions(78, 256);
    return;
  }
  platform::Console::Log(std::to_string(pID) + "\tselected");
  sprite.SetAtlas(SecondGenericAtlas);
  const std::optional<SheeshaPlacement> placement = PlacementOf(pID);
  if (!placement) {
    sprite.SetSpriteName(std::string(kEmptySheesha));
    sprite.transform().SetLocalPosition({0, 0, 0});
    sprite.SetDimensions(78, 256);
    return;
  }
  // The name has to be set before the size, since the pixel-perfect branch below measures the
  // picture that the name selects and is skipped when there is none.
  sprite.SetSpriteName(std::to_string(pID));
  sprite.transform().SetLocalPosition({placement->x, placement->y, 0});
  if (placement->width > 0)
    sprite.SetDimensions(placement->width, placement->height);
  else if (sprite.sprite())
    sprite.MakePixelPerfect();
  else
    platform::Console::Warning("[FFAScreen] no picture " + std::to_string(pID) + " to size the sheesha by");
}

void FFAScreen::ShowSelector(const Ref<platform::Button>& button, bool shown) {
  if (!button) return;
  if (SceneObject* selector = button->object().FindChild("Selector"))
    selector->SetActive(shown);
  else
    platform::Console::Warning("[FFAScreen] the button " + button->object().name() + " has no Selector");
}

// The button name is not the score: "0" stands for the single game and stores a WinScore of 2. The
// other button's mark is cleared before the pressed one's is set, so one mark remains.
void FFAScreen::WinScoreBtnClicked(std::string_view buttonName) {
  GameManager::ChangeSoundState(GameManager::SoundState::BUTTONCLICKSOUND);
  GameSettingsBO& settings = UserPrefs::GameSettings;
  if (buttonName == "31") {
    SendDesignEvent("GUI:CasualPrepareScreen:Bet_31Btn");
    ShowSelector(btnAny, false);
    ShowSelector(btn31, true);
    settings.WinScore = 31;
    settings.gameTypeName = "31";
  } else if (buttonName == "0") {
    SendDesignEvent("GUI:CasualPrepareScreen:SingleBtn");
    ShowSelector(btn31, false);
    ShowSelector(btnAny, true);
    settings.WinScore = 2;
    settings.gameTypeName = "Single";
  }
}

void FFAScreen::ShishaSelectorClicked() {
  SendDesignEvent("GUI:CasualPrepareScreen:SheeshaSelectorBtn");
  GameManager::PlayClickSound();
  ModesLink* link = Modes("OpenStore", "the sheesha store of the casual screen");
  if (!link) return;
  ModesLink::StoreRequest request;
  request.page = ModesLink::StorePage::SHISHA;
  request.isShop = false;
  request.hideLayer = true;
  if (!link->OpenStore(object(), std::move(request)))
    platform::Console::Warning("[FFAScreen] the sheesha store did not open");
}

void FFAScreen::PlayBtnClicked() {
  SendDesignEvent("GUI:CasualPrepareScreen:PlayBtn");
  // Once a start is under way, further presses are ignored, so no second offer or table opens.
  if (starting_) return;
  if (!FirstCasualRoom()) {
    platform::Console::Warning("[FFAScreen] the casual rooms are gone; no game starts");
    return;
  }
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  // A balance equal to the fee is enough: with a fee of 500, 500 coins go on and 499 open the
  // refill. starting_ is still false here, so the player can press Play again afterwards.
  if (UserPrefs::MemberInfo.GrapeLeaves < settings.EntryFeeCoins) {
    if (ModesLink* link = Modes("OpenCurrencyRefill", "the coin refill of the casual room"))
      link->OpenCurrencyRefill(ModesLink::Currency::COINS, settings.EntryFeeCoins);
    return;
  }
  // Fetched without the Modes helper because a missing link only means no chest offer; the game
  // starts all the same.
  ModesLink* link = Link<ModesLink>::Get();
  if (link && link->ChestShouldShow(AdsPlacement::beforeGame) && AdsManager::IsAdsAvailable()) {
    const Ref<FFAScreen> self(this);
    // The game starts when the offer closes, whatever the player chose in it.
    if (link->OpenChestReward(AdsPlacement::beforeGame, [self] {
          if (self) self->StartGame();
        })) {
      // Set only when the offer really opened; otherwise control falls through to the direct start
      // below.
      starting_ = true;
      return;
    }
    platform::Console::Warning("[FFAScreen] the chest offer did not open; the game starts at once");
  }
  starting_ = true;
  StartGame();
}

void FFAScreen::StartGame() {
  if (object().IsMarkedForDestroy()) return;
  // Looked up afresh because the room list may have changed while the chest offer was open.
  const GameDataBO* room = FirstCasualRoom();
  if (!room) {
    platform::Console::Warning("[FFAScreen] the casual rooms are gone; no game starts");
    // Lets Play work again, as this attempt ended without a table.
    starting_ = false;
    return;
  }
  UserPrefs::LiveGame().GameReady = false;
  GameSettingsBO& settings = UserPrefs::GameSettings;
  settings.gameType = GameSettingsBO::GAMETYPE::PLAY_GAME;
  settings.ThemeID = room->ThemeID;
  settings.GameTypeSetting = kCasualGameTypeSetting;
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
  else
    platform::Console::Error("[FFAScreen] no game manager; the table screen cannot open");
  // The table's layout is a top-level object of its own; the home layout goes as a whole.
  SceneObject& top = TopmostObject(object());
  // Goes last, because this screen is part of the tree being destroyed.
  if (!top.IsMarkedForDestroy()) platform::Scene::Destroy(&top);
}

void FFAScreen::QuitBtnClicked() {
  if (object().IsMarkedForDestroy()) return;
  SendDesignEvent("GUI:CasualPrepareScreen:exitBackBtn");
  GameManager::PlayClickSound();
  // Switched on from the topmost object down, so the home layout around this screen takes touches
  // again once it closes.
  GameManager::EnableColliders(&TopmostObject(object()), true);
  SceneObject* tagged = platform::Scene::FindWithTag(kTag);
  // The tagged object is preferred; the component's own object is the fallback when no object
  // carries the tag.
  platform::Scene::Destroy(tagged ? tagged : &object());
}

REGISTER_COMPONENT(FFAScreen, PlayBtn, QuitBtn, ShishaSelector, btn31, btnAny, entryFee, prizeFee, playFee,
                   playLabel, SheshaSelected, FirstGenericAtlas, SecondGenericAtlas);
