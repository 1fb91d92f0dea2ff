/*
 * Turns UI messages into what the table shows, one step after another. The message handler either
 * acts at once or queues an action, and Update starts the next action only while msgConsumed is
 * true. An action therefore has to end in ConsumeMsg, directly or through the routine, cards
 * controller or betting object it hands over to; until then the queue waits. Turn timers are
 * started by the request actions and switched off when a bid or a picked suit is shown. Game over
 * may drop the message subscription, which PlayAgain restores.
 */
#include "table/GamePlay.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/SoundManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "net/socket/COMMConstants.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/vendor/SocialSdk.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/Widget.h"
#include "ranking/LeaderboardController.h"
#include "services/GAManager.h"
#include "table/CardsController.h"
#include "table/GamePlayBetting.h"
#include "table/GamePlayOtherChooseDeck.h"
#include "table/GamePlayScreenScores.h"
#include "table/GamePlayTimer.h"
#include "table/GameplayInfoLabel.h"
#include "table/KolvisaSelect_3DSuitDisplay.h"
#include "table/KolvisaUILayer.h"
#include "table/PrevGame.h"
#include "table/TableHelpers.h"
#include "table/links/TableRoomLink.h"
#include "ui/widgets/PlayerProfile.h"
#include "ui/widgets/ScreenRatioUtils.h"

REGISTER_COMPONENT(GamePlay, PlayersObject, cardHolderGO, ScreenScoreObject, BetLblGameObject,
                   playerPointHolder, kolvisaAnimStartPosGO, suitPanelGO, InfoLabel, chatPanel, settingsBtn,
                   scoresBtn, ChatBtn, debugChangeBGBtn, LoadingScreen, BGTexture, SpeakerFeedback,
                   LeftPanelWidget, TurnHistoryWidget, RightTweenStartWidget, RightTweenEndWidget);

namespace {

using UI = COMMConstants::UIMessages;
using Tutorial = GameManager::TutorialState;
using Sound = GameManager::SoundState;

constexpr double kBidPanelDelayFirstTime = 2;
constexpr double kBannerDelay = 0.25;
constexpr double kSuitDisplayDelay = 0.5;
constexpr double kSuitDisplayShown = 3.5;
constexpr float kSuitDisplayTilt = 58;

// Maps an absolute seat to its place as seen from this player, or gives -1 for a seat outside 0 to
// 3. The mapped value itself is not range-checked here, so callers that index with it check it
// first.
int LocalSeat(int absoluteSeat) {
  if (absoluteSeat < 0 || absoluteSeat > 3) return -1;
  return UserPrefs::LiveGame().CurrentMembersDetail.localSeats[static_cast<std::size_t>(absoluteSeat)];
}

// The member on a seat; seat 0's for any other number.
const MemberBO& SeatMember(int seat) {
  const GameMemberInfoBO& members = UserPrefs::LiveGame().CurrentMembersDetail;
  const MemberBO* member = members.GetMemberForSeat(seat);
  return member ? *member : members.Seat0MemberInfo;
}

void VibrateWhenOn() {
  if (UserPrefs::Vibrate == 1) GameManager::Vibrate();
}

void Log(const std::string& line) {
  GameManager::addDataToString(line, false);
}

// Reads the code from the field of the seat that acted; a value naming none of the four seats
// gives an empty code.
std::string PlayedCardOf(CardsBO::ActiveSeat seat) {
  const CardsBO& cards = UserPrefs::LiveGame().Cards;
  switch (seat) {
    case CardsBO::ActiveSeat::Seat0:
      return cards.Seat0CardPlayed;
    case CardsBO::ActiveSeat::Seat1:
      return cards.Seat1CardPlayed;
    case CardsBO::ActiveSeat::Seat2:
      return cards.Seat2CardPlayed;
    case CardsBO::ActiveSeat::Seat3:
      return cards.Seat3CardPlayed;
    default:
      return "";
  }
}

// Gives -1 for a seat outside 0 to 3, which keeps it apart from a bid of 0.
int SeatBet(int seat) {
  const BetRequestBO& bets = UserPrefs::LiveGame().BetRequest;
  switch (seat) {
    case 0:
      return bets.Seat0Bet;
    case 1:
      return bets.Seat1Bet;
    case 2:
      return bets.Seat2Bet;
    case 3:
      return bets.Seat3Bet;
    default:
      return -1;
  }
}

}  // namespace

platform::Routine GamePlay::ConsumeMessageAfterTime(float time) {
  co_await platform::Seconds{time};
  ConsumeMsg();
}

// The gate is reopened along with the emptying; otherwise an action that has not ended yet would
// hold back the first message queued afterwards.
void GamePlay::ClearQueue() {
  MessageQueue.clear();
  msgConsumed = true;
}

// An empty action is dropped here because Update calls whatever it takes out without checking it.
void GamePlay::QueueAction(Action action) {
  if (action) MessageQueue.push_back(std::move(action));
}

void GamePlay::ActivateTimer(int seatNo, GamePlayTimerRequest requestType) {
  // The decoder keeps any seat number the server sends; such a turn is not timed at all, so it
  // cannot move the running turn's deadline or arm the switch without a seat.
  const int local = LocalSeat(seatNo);
  if (local < 0 || local > 3) {
    platform::Console::Error("table: no turn timer for seat " + std::to_string(seatNo) + ", outside 0 to 3");
    return;
  }
  if (GamePlayTimer* timer = Timer.get()) {
    timer->activateTimer[static_cast<std::size_t>(local)] = true;
    timer->RequestTimer = requestType;
    // The deadline is absolute, the local clock now plus kTurnSeconds, so asking again for the
    // same seat starts its time afresh. The length goes through a double so that a fraction of a
    // second survives until the cast to the clock's own ticks.
    timer->ETimer =
        platform::Clock::LocalNow() + std::chrono::duration_cast<platform::Clock::TimePoint::duration>(
                                          std::chrono::duration<double>(GamePlayTimer::kTurnSeconds));
  }
  UserPrefs::ActivateTimer = true;
}

// Sets the suit mark on one avatar, in lower case. An empty suit is allowed and is how
// ResetPlayersKolvisaSign clears the marks; a negative seat, as LocalSeat gives for a bad number,
// is ignored. The lambda borrows the locals by reference, so it may only run within the call.
void GamePlay::MarkTrump(int localSeat, const std::string& suit) {
  platform::SceneObject* players = PlayersObject.get();
  if (!players || localSeat < 0) return;
  const std::string mark = StringExt::ToLowerAscii(suit);
  Link<TableRoomLink>::Call("ProfileAt", "the trump mark on an avatar", [&](TableRoomLink& l) {
    if (PlayerProfile* profile = l.ProfileAt(*players, localSeat)) profile->SetKolvisa(mark);
  });
}

void GamePlay::ResetPlayersKolvisaSign() {
  for (int i = 0; i < 4; ++i) MarkTrump(i, "");
}

void GamePlay::ResetChatCooldown() {
  if (platform::SceneObject* chat = chatPanel.get())
    Link<TableRoomLink>::Call("ResetChatCooldown", "the chat's cooldown reset",
                              [&](TableRoomLink& l) { l.ResetChatCooldown(*chat); });
}

// Drops an earlier subscription first, so calling this again, as PlayAgain does, leaves one
// handler and no message is handled twice.
void GamePlay::Subscribe() {
  Unsubscribe();
  platform::Ref<GamePlay> self(this);
  handlerToken_ = KolvisaUILayer::OnUIMessageChange.Add([self](int message) {
    if (GamePlay* play = self.get()) play->OnUIMessageChangeHandler(message);
  });
}

void GamePlay::PlayAgain() {
  Subscribe();
  if (platform::SceneObject* chat = chatPanel.get())
    Link<TableRoomLink>::Call("SetActiveChatPanel", "the chat panel shown for a new game",
                              [&](TableRoomLink& l) { l.SetActiveChatPanel(*chat, true, true); });
}

// A token of 0 means not subscribed, so a second call does nothing.
void GamePlay::Unsubscribe() {
  if (handlerToken_ != 0) KolvisaUILayer::OnUIMessageChange.Remove(handlerToken_);
  handlerToken_ = 0;
}

// Takes the member by reference so that the handle is cleared together with the object; an empty
// handle is fine, and callers use this without checking before they open a replacement.
void GamePlay::DestroyPanel(platform::Ref<platform::SceneObject>& panel) {
  if (platform::SceneObject* object = panel.get()) platform::Destroy(object);
  panel = nullptr;
}

// Starts at most one action a frame. The action is taken out and the gate closed before it runs:
// many actions call ConsumeMsg before they return, and closing the gate afterwards would undo that
// and stall the queue. Taking it out first also lets an action add to or clear the queue.
void GamePlay::Update() {
  if (!msgConsumed || MessageQueue.empty()) return;
  Action action = std::move(MessageQueue.front());
  MessageQueue.pop_front();
  msgConsumed = false;
  action();
}

// Decides for each message what happens on arrival and what waits its turn. The live game is
// shared and may have moved on by the time an action runs, so values belonging to this very
// message, such as a seat, card or bid, are copied into the action now. Actions that read the live
// game in their body show its state at the time they run.
void GamePlay::OnUIMessageChangeHandler(int message) {
  Log("Gameplay Processing: " + EnumExtensions::GetName(static_cast<UI>(message)) +
      " Queue length: " + std::to_string(MessageQueue.size()));
  platform::Ref<GamePlay> self(this);
  // Each action runs later on this controller; a destroyed one runs nothing and the queue goes
  // with it.
  auto queue = [this, self](std::function<void(GamePlay&)> body) {
    QueueAction([self, body = std::move(body)] {
      if (GamePlay* play = self.get()) body(*play);
    });
  };
  CurrentGameBO& game = UserPrefs::LiveGame();
  switch (static_cast<UI>(message)) {
    case UI::GAME_SCORES:
      queue([](GamePlay& play) {
        if (GamePlayScreenScores* scores = play.ScreenScores.get()) {
          scores->ResetRoundScore();
          scores->ResetBets();
          scores->ScoreUpdate();
        }
        ConsumeMsg();
      });
      break;
    case UI::KOLVISA_DETAILS:
      queue([](GamePlay& play) {
        if (GamePlayScreenScores* scores = play.ScreenScores.get()) {
          scores->UpdateKolvisa();
          scores->BetsUpdated();
        }
        if (::GamePlayBetting* betting = play.GamePlayBetting.get()) betting->DisableLabels();
        play.DestroyPanel(play.suitPanelGO);
        play.DestroyPanel(play.otherPlayerPickSuitGO);
        const KolvisaDetailsBO& details = UserPrefs::LiveGame().KolvisaDetails;
        // An empty suit is skipped because MarkTrump would take it as a request to clear the mark.
        if (!details.DeckChoosen.empty()) play.MarkTrump(LocalSeat(details.SeatNo), details.DeckChoosen);
        ConsumeMsg();
      });
      break;
    // Runs on arrival, ahead of any action still waiting, and needs no ConsumeMsg since nothing is
    // queued.
    case UI::PLAYER_STATE:
    case UI::NEW_MEMBER_DATA:
      if (platform::SceneObject* players = PlayersObject.get())
        Link<TableRoomLink>::Call("PlayersStateAction", "the avatars' refresh",
                                  [&](TableRoomLink& l) { l.PlayersStateAction(*players, false); });
      break;
    case UI::PLAYER_X_CARDS:
      // Cards dealt to another seat queue nothing at all.
      if (game.Cards.showSeat != game.PlayerSeat) break;
      queue([](GamePlay& play) {
        if (CardsController* cards = play.cardsController.get()) cards->DisplayPlayerCards();
        ConsumeMsg();
      });
      break;
    case UI::ROUND_X_WINNER: {
      const int winner = game.TurnsRecord.RoundXWinner;
      queue([winner](GamePlay& play) {
        platform::Console::Log("+++--- enqueued round winner");
        UserPrefs::LiveGame().BetRequest.MinimumBet = 7;
        if (CardsController* cards = play.cardsController.get())
          cards->CollectGameState(winner);
        else
          ConsumeMsg();
      });
      break;
    }
    case UI::CARDS_ON_TABLE:
      if (CardsController* cards = cardsController.get()) cards->ValidateCardsOnTable();
      break;
    case UI::LAST_ROUND_CARDS:
      queue([](GamePlay& play) {
        if (GamePlayScreenScores* scores = play.ScreenScores.get()) scores->UpdatePreviousRoundCards();
        ConsumeMsg();
      });
      break;
    case UI::TEAMS_SCORE:
      queue([](GamePlay& play) {
        if (GamePlayScreenScores* scores = play.ScreenScores.get()) scores->CurrentRoundScoreUpdate();
        ConsumeMsg();
      });
      break;
    case UI::REQUEST_PLAYER_X_BET: {
      const int seat = game.BetRequest.SeatNo;
      const int minimum = game.BetRequest.MinimumBet;
      // The banner runs beside the queue and not in it. The check on the running routine keeps a
      // second bid request from starting another banner during its short wait.
      if (isNeedToShowAnimation && gameStartsAnimation.done())
        gameStartsAnimation = StartRoutine(GameStartsBanner(seat));
      queue([seat, minimum](GamePlay& play) {
        if (seat == UserPrefs::LiveGame().PlayerSeat) {
          GameManager::ChangeSoundState(Sound::USER_TURN);
          if (CardsController* cards = play.cardsController.get()) cards->ActivatePlayerCards("A", false);
          // The flag is read when the action runs, not when the message came. If earlier actions
          // held this one back past the banner's quarter second, the flag is already false and the
          // panel opens without delay.
          const float delay = play.isNeedToShowAnimation ? static_cast<float>(kBidPanelDelayFirstTime) : 0.F;
          play.StartRoutine(play.BidRoutine(delay, seat, minimum));
        } else {
          play.ActivateTimer(seat, GamePlayTimerRequest::CHOOSE_BET);
          ConsumeMsg();
        }
      });
      break;
    }
    case UI::REQUEST_PLAYER_X_PLAY: {
      Log("Adding request player play msg to queue");
      // The burst popup closes on arrival, without waiting for the queue, so it cannot stay open
      // behind earlier animations once play has moved on.
      DestroyPanel(burstCardGO);
      const int seat = game.ActiveSeat;
      const std::string suit = game.Cards.ActiveDeck;
      queue([seat, suit](GamePlay& play) { play.PlayRequest(seat, suit); });
      break;
    }
    case UI::REQUEST_PLAYER_X_SUIT: {
      const int seat = game.ActiveSeat;
      Log("Requesting player: " + std::to_string(seat) + " To pick suit");
      queue([seat](GamePlay& play) { play.SuitRequest(seat); });
      break;
    }
    case UI::ENABLE_BURST_OPTION:
      queue([](GamePlay& play) {
        // Removes a popup left from an earlier offer first; overwriting the handle alone would
        // leave that one on screen with nothing to close it by.
        play.DestroyPanel(play.burstCardGO);
        if (platform::SceneObject* popup =
                platform::Resources::Instantiate("GamePlay/BurstCardPopUp", &play.object())) {
          popup->transform().SetLocalPosition({0, -150, 0});
          play.burstCardGO = popup;
        }
        ConsumeMsg();
      });
      break;
    case UI::DISPLAY_BURST_ROUTINE: {
      DestroyPanel(burstCardGO);
      queue([](GamePlay& play) {
        if (CardsController* cards = play.cardsController.get())
          cards->PlayBurstCardAnim(UserPrefs::LiveGame().BurstCard.SeatWin);
        else
          ConsumeMsg();
      });
      break;
    }
    case UI::PLAYER_X_PLAYED_CARD: {
      DestroyPanel(burstCardGO);
      const int seat = static_cast<int>(game.Cards.activeSeat);
      // Seat and code are both taken now, since the next card's message can overwrite activeSeat
      // while this throw still waits behind another animation.
      const std::string card = PlayedCardOf(game.Cards.activeSeat);
      queue([seat, card](GamePlay& play) {
        if (CardsController* cards = play.cardsController.get())
          cards->PlayerPlayedCard(seat, card, false);
        else
          ConsumeMsg();
      });
      break;
    }
    case UI::PLAYER_X_PICKED_SUIT:
      queue([](GamePlay& play) {
        Log("Player picked suit, showing animation");
        // The switch goes off when the action runs, and the queue then stays closed until
        // SuitDisplay ends it.
        UserPrefs::ActivateTimer = false;
        play.DestroyPanel(play.otherPlayerPickSuitGO);
        play.StartRoutine(play.SuitDisplay());
      });
      break;
    case UI::PLAYER_X_BETTED: {
      const int seat = game.BetRequest.SeatNo;
      const int bet = SeatBet(seat);
      queue([seat, bet](GamePlay& play) { play.BidShown(seat, bet); });
      break;
    }
    case UI::START_NEW_FATTIYEH:
      // Listeners hear of the finished round on arrival, possibly before the queued actions of its
      // last trick have run; only the new hand itself waits its turn.
      OnRoundComplete.Raise();
      platform::Console::Log("++++--- START NEW ROUND");
      queue([](GamePlay& play) { play.NewHand(); });
      break;
    case UI::GAME_OVER_SHEET:
      queue([](GamePlay& play) { play.GameOver(); });
      break;
    case UI::GAME_CREATED_AND_READY:
      if (GamePlayScreenScores* scores = ScreenScores.get()) scores->MasterReset();
      StartRoutine(UpdateAllSheeshaAfterWait());
      if (CardsController* cards = cardsController.get()) cards->GameBegin();
      if (LeaderboardController* leaderboards = LeaderboardController::Instance()) leaderboards->UpdateAll();
      isNeedToShowAnimation = true;
      // A banner of the previous game still in its wait is stopped, or it would clear
      // isNeedToShowAnimation and take the opening delay from the new game.
      gameStartsAnimation.Stop();
      gameStartsAnimation = {};
      game.OriginalMembersDetail = game.CurrentMembersDetail.Clone();
      break;
    default:
      HandleAtOnce(message);
      break;
  }
}

// Opens the player's own bid panel after the delay. The turn timer starts only then, so the wait
// for the banner costs the bidder no time, and the queue stays closed throughout.
platform::Routine GamePlay::BidRoutine(float delay, int seat, int minimum) {
  co_await platform::Seconds{delay};
  ActivateTimer(seat, GamePlayTimerRequest::CHOOSE_BET);
  DestroyPanel(bettingPanelGO);
  if (::GamePlayBetting* betting = GamePlayBetting.get()) bettingPanelGO = betting->DisplayBetPanel(minimum);
  Log("Bet processed. Consuming message");
  ConsumeMsg();
}

platform::Routine GamePlay::GameStartsBanner(int seat) {
  co_await platform::Seconds{kBannerDelay};
  // Cleared only after the wait, so a bid action that runs within it still sees true and holds its
  // panel back.
  isNeedToShowAnimation = false;
  gameStarted = true;
  const int winScore = UserPrefs::GameSettings.WinScore;
  // A winning score of 5 announces a single round, while 6 announces a race with 6 put into the
  // text.
  const std::string gameType = winScore < 6
                                   ? platform::Localization::Get("Single_Round")
                                   : platform::Format(platform::Localization::Get("Race_till"), winScore);
  const std::string player = platform::Format(
      GameManager::ArabicFix(platform::Localization::Get("player_starts")), SeatMember(seat).ScreenName);
  if (GameplayInfoLabel* label = InfoLabel.get()) label->SetText(gameType, player);
}

// Starts the seat's timer and, when the turn is this player's, either throws the last card for
// them or lights the cards that may be played on the suit.
void GamePlay::PlayRequest(int seat, const std::string& suit) {
  Log("Processing request player msg");
  ActivateTimer(seat, GamePlayTimerRequest::PLAYING_STATE);
  if (seat == UserPrefs::LiveGame().PlayerSeat) {
    GameManager::ChangeSoundState(Sound::USER_TURN);
    CardsController* cards = cardsController.get();
    const auto hand = cards ? cards->GetLocalPlayerCards() : std::nullopt;
    // The hand keeps its thirteen places with "00" for cards already gone, so those are filtered
    // out: twelve "00" and one code leave a single real card.
    std::vector<std::string> real;
    if (hand)
      for (const std::string& code : *hand)
        if (code != "00") real.push_back(code);
    if (real.size() == 1) {
      // A lone card leaves no choice, so it is thrown at once; true has the move sent out, unlike
      // the false used for a card that a message reported. A real card implies that the controller
      // exists, so it needs no check here.
      cards->PlayerPlayedCard(seat, real.front(), true);
    } else if (cards) {
      cards->ActivatePlayerCards(suit, true);
      if (GameManager::CurrentTutorialState() == Tutorial::GameRoom_Bet) TutorialPointerToFirstCard();
      VibrateWhenOn();
    }
  }
  ConsumeMsg();
  Log("Consumed request player play msg");
}

// Places the tutorial pointer by the hand index in the card's object name. "Card7" gives 7, and
// 7/13 of the way from -560 to 620 is about x = 75. A name of four characters or fewer has no
// index, and text that does not parse is ignored too.
void GamePlay::TutorialPointerToFirstCard() {
  const std::string name = cardsController ? cardsController->FirstEnabledCardName() : std::string();
  if (name.size() <= 4) return;
  const auto index = IntegerText::Parse<int>(std::string_view(name).substr(4));
  if (!index) return;
  const float c = std::clamp(static_cast<float>(*index) / 13.F, 0.F, 1.F);
  float a = -560;
  float b = 620;
  // The ends of the hand's span differ with the screen's shape, so the same index lands at another
  // x on those screens.
  if (ScreenRatioUtils::isIphoneXRatio()) {
    a = -540;
    b = 680;
  } else if (ScreenRatioUtils::isIpad2Ratio()) {
    a = -380;
    b = 560;
  }
  const platform::Vector3 start{a + (b - a) * c, -290, 0};
  const platform::Vector3 end{0, 50, 0};
  Link<TableRoomLink>::Call("TutorialChangePosition", "the tutorial pointer on the first card",
                            [&](TableRoomLink& l) { l.TutorialChangePosition(start, end); });
  table_helpers::TutorialMoveNextStep("the tutorial's next step");
}

// Shows the suit choice to the player whose turn it is, or a notice with the chooser's name to
// everyone else. The action ends right away instead of waiting for the choice, because the pick
// comes back as a message of its own and could not run behind a closed queue.
void GamePlay::SuitRequest(int seat) {
  platform::SceneObject* tableParent = object().parent();
  if (seat == UserPrefs::LiveGame().PlayerSeat) {
    VibrateWhenOn();
    GameManager::ChangeSoundState(Sound::USER_TURN);
    platform::Resources::Instantiate("GamePlay/ChooseDeck", tableParent);
    Log("Created suit selection UI");
    GameManager::ChangeSoundState(Sound::SELECT_SUIT);
  } else {
    DestroyPanel(otherPlayerPickSuitGO);
    otherPlayerPickSuitGO = platform::Resources::Instantiate("GamePlay/ChooseDeckOtherPlayer", tableParent);
    if (otherPlayerPickSuitGO)
      if (auto* label = otherPlayerPickSuitGO->GetComponentInChildren<GamePlayOtherChooseDeck>(true))
        label->SetText(SeatMember(seat).ScreenName);
    Log("Created other player picking suit UI");
  }
  ActivateTimer(seat, GamePlayTimerRequest::CHOOSE_SUIT);
  ShowChatButtons();
  ConsumeMsg();
}

platform::Routine GamePlay::SuitDisplay() {
  co_await platform::Seconds{kSuitDisplayDelay};
  // Copied by value because the routine still needs the pick after the long wait, when the live
  // game may hold something else.
  const KolvisaPickedBO picked = UserPrefs::LiveGame().KolvisaPicked;
  const int local = LocalSeat(picked.SeatNo);
  const std::string suit = StringExt::ToUpperAscii(picked.DeckChoosen);
  const std::string name = "3DSuit_" + suit;
  const std::string path = "GamePlay/" + name;
  PrevGame::SetSeat(local, suit);
  Log("Sowing kolvisa animation. SUIT: " + name + " LOCAL SEAT: " + std::to_string(local));
  // Only four displays exist by name, so a pick of "h" becomes "3DSuit_H" and goes on, while an
  // empty or unknown suit ends the action here without sound or mark.
  if (name != "3DSuit_C" && name != "3DSuit_D" && name != "3DSuit_H" && name != "3DSuit_S") {
    ConsumeMsg();
    co_return;
  }
  DestroyPanel(suitAnimGO);
  if (platform::SceneObject* display = platform::Resources::Instantiate(path, object().parent())) {
    display->transform().SetLocalPosition({0, 0, 0});
    display->transform().SetLocalRotation(platform::Quaternion::Euler({kSuitDisplayTilt, 0, 0}));
    // Stays null when the seat has no child under the point holder, and Setup is then given no end
    // point.
    platform::SceneObject* end = nullptr;
    if (platform::SceneObject* points = playerPointHolder.get())
      if (local >= 0 && static_cast<std::size_t>(local) < points->children().size())
        end = points->children()[static_cast<std::size_t>(local)];
    if (auto* shown = display->GetComponentInChildren<KolvisaSelect_3DSuitDisplay>(true))
      shown->Setup(picked.DeckChoosen, kolvisaAnimStartPosGO.get(), end);
    suitAnimGO = display;
  } else {
    platform::Console::Warning("table: no trump display " + name);
  }
  if (SoundManager* sound = SoundManager::Instance())
    sound->PlaySound(SoundManager::SoundType::CHOOSING_KOLVISA);
  co_await platform::Seconds{kSuitDisplayShown};
  ConsumeMsg();
  MarkTrump(local, picked.DeckChoosen);
}

// Closes the bidding turn that a request opened: timer off, own panel gone, then the bid handed to
// the betting object, which ends the action.
void GamePlay::BidShown(int seat, int bet) {
  UserPrefs::ActivateTimer = false;
  if (platform::SceneObject* labels = BetLblGameObject.get()) labels->SetActive(true);
  if (bettingPanelGO) {
    if (GameManager::CurrentTutorialState() == Tutorial::GameRoom_Bet)
      table_helpers::TutorialHide("the tutorial's hiding");
    DestroyPanel(bettingPanelGO);
  }
  // In the tutorial's bidding step, a bid of 13 from another seat moves the tutorial on.
  if (bet == 13 && seat != UserPrefs::LiveGame().PlayerSeat &&
      GameManager::CurrentTutorialState() == Tutorial::GameRoom_Bet) {
    table_helpers::TutorialHide("the tutorial's hiding");
    table_helpers::TutorialMoveNextStep("the tutorial's next step");
  }
  if (::GamePlayBetting* betting = GamePlayBetting.get())
    betting->PlayerXBetted(seat, bet);
  else
    ConsumeMsg();
}

void GamePlay::NewHand() {
  UserPrefs::LiveGame().Cards.ActiveDeck.clear();
  if (GamePlayScreenScores* scores = ScreenScores.get()) scores->ScoreUpdate();
  if (CardsController* cards = cardsController.get()) cards->NewFattiyeh();
  // The first hand has no finished round before it, so it only clears the flag; from the second
  // on, seated players hear the round sound.
  if (firstRound)
    firstRound = false;
  else if (UserPrefs::LiveGame().PlayerSit)
    GameManager::ChangeSoundState(Sound::WIN_ROUND);
  ConsumeMsg();
}

void GamePlay::GameOver() {
  GameManager::ChangeSoundState(UserPrefs::LiveGame().GameOverSheet.isWIN ? Sound::WIN_GAME
                                                                          : Sound::LOSE_GAME);
  DestroyPanel(gameOverScreen);
  gameOverScreen = platform::Resources::Instantiate("GamePlay/GameOverScoreSheet_v2", object().parent());
  GAManager::DesignEvent("GUI:GamePlay:GameOverScreen");
  if (GamePlayScreenScores* scores = ScreenScores.get()) scores->MasterReset();
  platform::Vendor<platform::SocialSdk>::Get()->LogAppEvent("gameover");
  if (CardsController* cards = cardsController.get()) cards->PlayAgain();
  // Outside this game type, messages are no longer handled until PlayAgain subscribes again.
  // Actions already queued still run, since the queue is left alone.
  if (UserPrefs::GameSettings.gameTypeName != "FriendlyScreen") Unsubscribe();
  if (platform::SceneObject* chat = chatPanel.get())
    Link<TableRoomLink>::Call("SetActiveChatPanel", "the chat panel hidden at game over",
                              [&](TableRoomLink& l) { l.SetActiveChatPanel(*chat, false, true); });
  PrevGame::ClearPrev();
  ConsumeMsg();
}
