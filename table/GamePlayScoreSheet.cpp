/*
 * Fills the sheet once, when the component starts, from the live game's running totals; later
 * changes to the game do not reach an open sheet. FillRows derives what each hand added from the
 * totals of the row before it, and FillTeams names the two columns. Close gives the parent its
 * colliders back and destroys the sheet.
 */
#include "table/GamePlayScoreSheet.h"

#include <cstddef>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "services/GAManager.h"
#include "table/GamePlayScreenScores.h"

REGISTER_COMPONENT(GamePlayScoreSheet, CloseBtn, ScoreScroller, team1Lbl, team2Lbl);

namespace {

const CurrentGameBO& Game() {
  return UserPrefs::LiveGameOrEmpty();
}

void Write(const platform::SceneObject& row, const char* name, const std::string& text) {
  platform::SceneObject* child = row.Find(name);
  if (platform::Label* label = child ? child->GetComponent<platform::Label>() : nullptr)
    label->SetText(text);
  else
    platform::Console::Warning(std::string("GamePlayScoreSheet: the score row has no label ") + name);
}

// The minus sign comes from to_string, so only zero and gains need a sign added: 7 gives "+7", 0
// gives "+0" and -3 gives "-3".
std::string Delta(int change) {
  return (change >= 0 ? "+" : "") + std::to_string(change);
}

std::string NameAt(int seat) {
  const MemberBO* member = Game().CurrentMembersDetail.GetMemberForSeat(seat);
  return member ? member->ScreenName : std::string();
}

}  // namespace

void GamePlayScoreSheet::Start() {
  FillRows();
  FillTeams();
  if (platform::Button* close = CloseBtn.get()) {
    platform::Ref<GamePlayScoreSheet> self(this);
    close->onClick.Add([self] {
      // The handler holds a Ref and checks it on each click, so a click after the sheet is gone
      // does nothing.
      if (GamePlayScoreSheet* sheet = self.get()) sheet->Close();
    });
  }
}

void GamePlayScoreSheet::FillRows() {
  platform::SceneObject* scroller = ScoreScroller.get();
  if (!scroller) return;
  // The first column is the player's partnership: the server's second total for seats 1 and 3.
  const bool swap = GamePlayScreenScores::ShouldSwapScores();
  const auto& scores = Game().ScoreSheet.TeamScores;
  int prev1 = 0;
  int prev2 = 0;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    platform::SceneObject* row = platform::Resources::Instantiate("GamePlay/ScoreLbl", scroller);
    if (!row) {
      platform::Console::Warning("GamePlayScoreSheet: no score row layout");
      return;
    }
    // Rows run downwards from 70 in steps of 40: the first lies at 70, the third at -10.
    row->transform().SetLocalPosition({0, kFirstRowY - kRowStep * static_cast<float>(i), 0});
    Write(*row, "RoundLbl", "#" + std::to_string(i + 1));
    // Hands are keyed by their number as text, so they are looked up by counting; in text order
    // "10" would come before "2".
    const auto entry = scores.find(std::to_string(i));
    // A skipped hand leaves prev1 and prev2 alone, so the next row's change covers both hands.
    if (entry == scores.end()) continue;
    if (entry->second.size() < 2) {
      platform::Console::Warning("GamePlayScoreSheet: hand " + std::to_string(i) +
                                 " has no pair of totals; its row shows its number only");
      continue;
    }
    // Totals {16, 9} give 9 in the first column for a player on seat 1, and 16 for one on seat 0.
    const int t1 = entry->second[swap ? 1 : 0];
    const int t2 = entry->second[swap ? 0 : 1];
    Write(*row, "Team1Score", std::to_string(t1));
    Write(*row, "Team2Score", std::to_string(t2));
    Write(*row, "Team1Delta", Delta(t1 - prev1));
    Write(*row, "Team2Delta", Delta(t2 - prev2));
    // Kept in column order, after the swap, so each change compares the same partnership: 9 and
    // then 14 shows "+5".
    prev1 = t1;
    prev2 = t2;
  }
}

// Entries 0 and 2 name the first column's pair, and 1 and 3 the second's; this must agree with the
// swap in FillRows.
void GamePlayScoreSheet::FillTeams() {
  const auto& local = Game().CurrentMembersDetail.localSeats;
  if (platform::Label* label = team1Lbl.get()) label->SetText(NameAt(local[0]) + " / " + NameAt(local[2]));
  if (platform::Label* label = team2Lbl.get()) label->SetText(NameAt(local[1]) + " / " + NameAt(local[3]));
}

void GamePlayScoreSheet::Close() {
  GAManager::DesignEvent("GUI:GamePlay:ScoreSheet:CloseBtn");
  GameManager::EnableColliders(object().parent(), true);
  platform::Destroy(&object());
}
