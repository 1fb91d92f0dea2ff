#include "table/GamePlayScreenScores.h"

#include <string>
#include <utility>

#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"

REGISTER_COMPONENT(GamePlayScreenScores, totalScoreNeededLbl, blueTotalScoreLbl, redTotalScoreLbl,
                   blueRoundScoreLbl, redRoundScoreLbl, kolvisaBetAmountLbl, kolvisaUsernameLbl);

namespace {

void Show(const platform::Ref<platform::Label>& label, const std::string& text) {
  if (platform::Label* l = label.get()) l->SetText(text);
}

const CurrentGameBO& Game() {
  static const CurrentGameBO none;
  return UserPrefs::CurrentGame ? *UserPrefs::CurrentGame : none;
}

}  // namespace

void GamePlayScreenScores::Start() {
  ResetTotalScoreNeeded();
  ResetBets();
  ResetRoundScore();
  ResetTotalScore();
}

bool GamePlayScreenScores::ShouldSwapScores() {
  const int seat = Game().PlayerSeat;
  return seat == 1 || seat == 3;
}

void GamePlayScreenScores::MasterReset() {
  ResetBets();
  ResetRoundScore();
  ResetTotalScoreNeeded();
  ResetTotalScore();
}

void GamePlayScreenScores::ResetTotalScoreNeeded() {
  const int win = UserPrefs::GameSettings.WinScore;
  Show(totalScoreNeededLbl, win < 6 ? platform::Localization::Get("Single") : std::to_string(win));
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
}

void GamePlayScreenScores::ScoreUpdate() {
  int blue = Game().ScoreSheet.BlueTeamScore;
  int red = Game().ScoreSheet.RedTeamScore;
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
}

void GamePlayScreenScores::UpdateKolvisa() {
  const KolvisaDetailsBO& details = Game().KolvisaDetails;
  if (details.SeatNo < 0) return;
  Show(kolvisaBetAmountLbl, std::to_string(details.TurnsBetted));
  const MemberBO* bidder = Game().CurrentMembersDetail.GetMemberForSeat(details.SeatNo);
  Show(kolvisaUsernameLbl, bidder ? bidder->ScreenName : "");
}
