/*
 * Copies the live game's totals, tricks, bid and last trick into labels, bars and pictures. Each
 * update method reads the game afresh, and two mappings fit it to the player's view:
 * ShouldSwapScores for partnership values and LocalSeat for single seats. Bar tweens all carry
 * this component as their target, which lets ResetBets stop them together. UpdateKolvisa slides
 * the right panel in when hasTweenIn is unset, and MasterReset clears that flag for the next game.
 */
#include "table/GamePlayScreenScores.h"

#include <cstddef>
#include <string>
#include <utility>

#include "core/Extensions.h"
#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/tween/Tween.h"

REGISTER_COMPONENT(GamePlayScreenScores, totalScoreNeededLbl, blueTotalScoreLbl, redTotalScoreLbl,
                   redBetsFiller, blueBetsFiller, redRoundScoreLbl, blueRoundScoreLbl, handWinTargetFiller,
                   kolvisaBetAmountLbl, kolvisaSprite, kolvisaUsernameLbl, prevRoundCards, leftPanel,
                   leftTweenStart, leftTweenEnd, rightPanel, rightTweenStart, rightTweenEnd, redBet, blueBet,
                   hasTweenIn);

namespace {

void Show(const platform::Ref<platform::Label>& label, const std::string& text) {
  if (platform::Label* l = label.get()) l->SetText(text);
}

void Paint(const platform::Ref<platform::Label>& label, platform::Color colour) {
  if (platform::Label* l = label.get()) l->SetColor(colour);
}

const CurrentGameBO& Game() {
  return UserPrefs::LiveGameOrEmpty();
}

// The local seat of an absolute seat, -1 for a number that names no seat.
int LocalSeat(int seat) {
  if (seat < 0 || seat > 3) return -1;
  return Game().CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)];
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The first sprite among the object's children: the trump sign's inner picture.
platform::Sprite* ChildSprite(const platform::Sprite& sign) {
  for (const platform::SceneObject* child : sign.object().children())
    if (platform::Sprite* inner = child->GetComponent<platform::Sprite>()) return inner;
  return nullptr;
}

// Where an anchored marker lies now (its anchors may not have run yet this frame).
platform::Vector3 MarkerPosition(platform::SceneObject& marker) {
  if (platform::Widget* widget = marker.GetComponent<platform::Widget>()) widget->UpdateAnchors();
  return marker.transform().position();
}

}  // namespace

void GamePlayScreenScores::Start() {
  HidePreviousTrick();
  ResetTotalScoreNeeded();
  ResetBets();
  ResetRoundScore();
  ResetTotalScore();
  // If the flag is already set, the panel has been shown and must not be put back at its hidden
  // place.
  if (!hasTweenIn) HidePanels();
}

bool GamePlayScreenScores::ShouldSwapScores() {
  const int seat = Game().PlayerSeat;
  return seat == 1 || seat == 3;
}

void GamePlayScreenScores::HidePreviousTrick() {
  for (const platform::Ref<platform::Texture>& card : prevRoundCards)
    if (platform::Texture* t = card.get()) t->object().SetActive(false);
}

void GamePlayScreenScores::MasterReset() {
  HidePreviousTrick();
  ResetBets();
  ResetRoundScore();
  ResetTotalScoreNeeded();
  ResetTotalScore();
  HidePanels();
  // Cleared so that the next UpdateKolvisa slides the panel in again.
  hasTweenIn = false;
}

void GamePlayScreenScores::ResetTotalScoreNeeded() {
  const int win = UserPrefs::GameSettings.WinScore;
  // A target of 5 shows the localised "Single", while 6 shows "6".
  Show(totalScoreNeededLbl, win < 6 ? platform::Localization::Get("Single") : std::to_string(win));
}

void GamePlayScreenScores::TotalScoreUpdate() {
  ResetTotalScoreNeeded();
}

void GamePlayScreenScores::ResetTotalScore() {
  Show(blueTotalScoreLbl, "0");
  Show(redTotalScoreLbl, "0");
}

void GamePlayScreenScores::ResetRoundScore() {
  Show(blueRoundScoreLbl, "0");
  Show(redRoundScoreLbl, "0");
  Show(kolvisaBetAmountLbl, "");
  Show(kolvisaUsernameLbl, "");
  // The sign is hidden by its alpha, not deactivated; UpdateKolvisa sets the alpha back to 1.
  if (platform::Sprite* sign = kolvisaSprite.get()) sign->SetAlpha(0);
}

void GamePlayScreenScores::ResetBets() {
  // Running fills are stopped first, or they would go on writing their old values over the reset.
  // The target must be the same one that FillToSegment sets. The bars then run down to zero over
  // kFillSeconds rather than jump.
  platform::Tweens::Kill(static_cast<const platform::Component&>(*this));
  redBet = blueBet = 0;
  for (const platform::Ref<platform::Sprite>* bar : {&blueBetsFiller, &redBetsFiller, &handWinTargetFiller})
    FillToSegment(bar->get(), 0);
}

void GamePlayScreenScores::ScoreUpdate() {
  int blue = Game().ScoreSheet.BlueTeamScore;
  int red = Game().ScoreSheet.RedTeamScore;
  // With 12 and 7 from the server, a player on seat 3 sees blue 7 and red 12.
  if (ShouldSwapScores()) std::swap(blue, red);
  Show(blueTotalScoreLbl, std::to_string(blue));
  Show(redTotalScoreLbl, std::to_string(red));
}

void GamePlayScreenScores::CurrentRoundScoreUpdate() {
  int blue = Game().TurnsRecord.TeamOneCount;
  int red = Game().TurnsRecord.TeamTwoCount;
  if (ShouldSwapScores()) std::swap(blue, red);
  Show(blueRoundScoreLbl, std::to_string(blue));
  Show(redRoundScoreLbl, std::to_string(red));
  FillToSegment(blueBetsFiller.get(), blue);
  FillToSegment(redBetsFiller.get(), red);
}

// The tween starts from the bar's present fill, so a new count continues from what is shown. Five
// tricks end at 5 x kSegment, about 0.385. The callback holds a Ref because the sprite may be
// destroyed before the tween ends.
void GamePlayScreenScores::FillToSegment(platform::Sprite* sprite, int betAmount) {
  if (!sprite) return;
  platform::Ref<platform::Sprite> bar(sprite);
  platform::Tweens::Value(sprite->fillAmount(), static_cast<float>(betAmount) * kSegment, kFillSeconds,
                          [bar](float v) {
                            if (platform::Sprite* s = bar.get()) s->SetFillAmount(v);
                          })
      .SetTarget(static_cast<const platform::Component&>(*this));
}

std::string GamePlayScreenScores::UsernameForSeat(int seatno) {
  // The player's own name comes from the signed-in member's data, not from the table's member
  // details.
  if (seatno == Game().PlayerSeat) return UserPrefs::MemberInfo.ScreenName;
  const GameMemberInfoBO& members = Game().CurrentMembersDetail;
  switch (seatno) {
    case 0:
      return members.Seat0MemberInfo.ScreenName;
    case 1:
      return members.Seat1MemberInfo.ScreenName;
    case 2:
      return members.Seat2MemberInfo.ScreenName;
    default:
      return members.Seat3MemberInfo.ScreenName;
  }
}

void GamePlayScreenScores::TweenInPanels() {
  platform::SceneObject* panel = rightPanel.get();
  platform::SceneObject* from = rightTweenStart.get();
  platform::SceneObject* to = rightTweenEnd.get();
  if (!panel || !from || !to) return;
  // An earlier move is stopped before the panel is placed, so that the slide starts from the
  // marker wherever the panel was.
  platform::Tweens::Kill(panel->transform());
  panel->transform().SetPosition(MarkerPosition(*from));
  platform::Tweens::Move(panel->transform(), MarkerPosition(*to), kSlideSeconds);
}

void GamePlayScreenScores::HidePanels() {
  platform::SceneObject* panel = rightPanel.get();
  platform::SceneObject* from = rightTweenStart.get();
  if (!panel || !from) return;
  // A slide still running would carry the panel back out after it was placed here.
  platform::Tweens::Kill(panel->transform());
  panel->transform().SetPosition(MarkerPosition(*from));
}

void GamePlayScreenScores::UpdateKolvisa() {
  if (!hasTweenIn) {
    TweenInPanels();
    // Set even when TweenInPanels found a reference missing, so the slide is tried once until
    // MasterReset.
    hasTweenIn = true;
  }
  const KolvisaDetailsBO& details = Game().KolvisaDetails;
  Show(kolvisaUsernameLbl, UsernameForSeat(details.SeatNo));
  Show(kolvisaBetAmountLbl, std::to_string(details.TurnsBetted));
  // The sprites are looked up by the lower-case suit letter, and the colour test below expects it
  // too.
  const std::string suit = Lower(details.DeckChoosen);
  platform::Sprite* sign = kolvisaSprite.get();
  platform::Sprite* inner = sign ? ChildSprite(*sign) : nullptr;
  if (sign) sign->SetSpriteName(suit);
  if (inner) inner->SetSpriteName(suit);
  // Without a bidder the sign keeps its colour and alpha, so after ResetRoundScore it stays
  // invisible.
  if (details.SeatNo == -1) return;
  if (sign) {
    sign->SetColor(suit == "h" || suit == "d" ? GameColours::RedSuit : GameColours::BlackSuit);
    // Comes after the colour, so the sign is fully opaque whatever alpha the colour carries.
    sign->SetAlpha(1);
  }
  const int local = LocalSeat(details.SeatNo);
  // Local seats 0 and 2 are the player's own partnership, whatever absolute seat the player holds.
  const platform::Color team = local == 0 || local == 2 ? GameColours::Team1 : GameColours::Team2;
  Paint(kolvisaBetAmountLbl, team);
  Paint(kolvisaUsernameLbl, team);
}

void GamePlayScreenScores::BetsUpdated() {
  const KolvisaDetailsBO& details = Game().KolvisaDetails;
  if (details.SeatNo == -1) return;
  platform::Sprite* bar = handWinTargetFiller.get();
  if (!bar) return;
  const int local = LocalSeat(details.SeatNo);
  const bool ours = local == 0 || local == 2;
  bar->SetColor(ours ? GameColours::Team1 : GameColours::Team2);
  bar->SetInvert(ours);
  // A bid of 7 fills the bar to about 0.54. A seat number that names no seat leaves the fill
  // unchanged.
  if (local >= 0) FillToSegment(bar, details.TurnsBetted);
}

// LastTurnCards is indexed by absolute seat and prevRoundCards by local seat, so each card is
// moved to its slot: if localSeats[2] is 0, the card of seat 2 goes to slot 0. Slots that get no
// card are not hidden here; HidePreviousTrick does that.
void GamePlayScreenScores::UpdatePreviousRoundCards() {
  const CurrentGameBO& game = Game();
  for (std::size_t i = 0; i < game.LastTurnCards.size() && i < 4; ++i) {
    const int local = LocalSeat(static_cast<int>(i));
    if (local < 0 || static_cast<std::size_t>(local) >= prevRoundCards.size()) continue;
    platform::Texture* card = prevRoundCards[static_cast<std::size_t>(local)].get();
    if (!card) continue;
    card->object().SetActive(true);
    card->SetPicture("Cards/PrevRoundCards/" + game.LastTurnCards[i]);
  }
}
