// The game-over screen's prize sequence: the banner, the team panels sliding in, each prize flying
// into its slot and counting up, the experience bar with its level-ups, then OK and retry.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/Extensions.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/records/MemberRecords.h"
#include "modes/links/ModesLink.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/text/Format.h"
#include "platform/vendor/SocialSdk.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/tween/Tween.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "platform/widgets/tween/TweenPath.h"
#include "services/AdsManager.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/RemoteConfigurationManager.h"
#include "table_room/GameOverPanels.h"
#include "table_room/GameOverScreenView.h"
#include "ui/widgets/ScreenRatioUtils.h"

namespace {

using Mode = GameSettingsBO::GAME_MODE;

// Accepts null so that the sequence runs on with a layout that leaves out some of the parts.
void Show(platform::Component* part, bool shown) {
  if (part) part->object().SetActive(shown);
}

// Stopping alone lets particles already in the air finish; with clear they vanish at once, which
// Reset needs before a new run.
void StopParticles(platform::ParticleSystem* particles, bool clear) {
  if (!particles) return;
  particles->Stop();
  if (clear) particles->Clear();
}

// Turns a widget pointer into the Object pointer PlayAnimation takes. Null stays null, and
// PlayAnimation then ends at once.
platform::Object* Target(platform::Component* part) {
  return part;
}

// An item's picture keeps its own proportions, as large as the place the layout gives it.
void FitToArt(platform::Sprite& sprite) {
  // Shrinks one side only, so the picture never outgrows its place. In a place of 200 by 100,
  // square art gets width 100, while art of 300 by 100 would need width 300 and so gets height 67
  // instead. Missing art or a zero size leaves the sprite unchanged, which also avoids dividing by
  // zero.
  const platform::AtlasSprite* art = sprite.sprite();
  if (!art || art->width <= 0 || art->height <= 0 || sprite.width() <= 0 || sprite.height() <= 0) return;
  const double aspect = static_cast<double>(art->width) / art->height;
  if (aspect * sprite.height() <= sprite.width())
    sprite.SetWidth(std::max(1, static_cast<int>(std::lround(aspect * sprite.height()))));
  else
    sprite.SetHeight(std::max(1, static_cast<int>(std::lround(sprite.width() / aspect))));
}

}  // namespace

// Decides which slots are played and in which order; the same order runs from left to right on the
// panel. Any base crystals switch base, bonus and total to the crystal fields together. A league
// game has no game prize, a rotating one only with a total above zero, and an item takes the place
// of the bonus. With 500 base coins, a bonus of 50, 30 experience and no item, an ordinary mode
// gives Game 500, SheeshaCoins 50, Experience 30.
std::vector<GameOverScreenView::PlannedPrize> GameOverScreenView::PrizePlan(const GameOverSheetBO& sheet,
                                                                            Mode mode, bool isWinner) {
  const bool crystals = sheet.baseCR > 0;
  const long base = crystals ? sheet.baseCR : sheet.baseCoins;
  const long bonus = crystals ? sheet.sheeshaCR : sheet.sheeshaCoinsBonus;
  const long total = crystals ? sheet.TotalCr : sheet.totalCoins;
  const bool hasItem = sheet.itemRewards && !sheet.itemRewards->empty();
  std::vector<PlannedPrize> plan;
  if (mode == Mode::LEAGUE) plan.push_back({Prize::League, isWinner ? sheet.winLP : sheet.loseLP, false, 1});
  const bool game = mode == Mode::ROTATING ? total > 0 : mode != Mode::LEAGUE;
  // The last value is the share of the count-up to wait for before the next prize starts: 0.3 lets
  // the two overlap, 1 waits until the count has ended.
  if (game) plan.push_back({Prize::Game, base, crystals, 0.3f});
  if (game && !hasItem && !(mode == Mode::ROTATING && crystals))
    plan.push_back({Prize::SheeshaCoins, bonus, crystals, 0.3f});
  // Only the first reward is shown. The Item entry exists only when the list is not empty, which
  // StartAnimation relies on when it takes front() again.
  if (hasItem) plan.push_back({Prize::Item, sheet.itemRewards->front().Quantity, false, 1});
  plan.push_back({Prize::Experience, sheet.TotalXP, false, 1});
  return plan;
}

// Distance between slot centres, an equal share of the width but at most 223: width 800 gives 200
// for four slots, and 223 instead of 266 for three.
int GameOverScreenView::PrizeSlotStep(int width, int count) {
  if (count <= 0) return 0;
  return std::min(width / count, 223);
}

// Centres the slots around zero by stepping right and left with growing strides, then sorts them.
// With a step of 200, three slots visit 0, 200, -200 and four visit -100, 100, -300, 300. An even
// count starts half a step left, so that no slot sits in the middle.
std::vector<float> GameOverScreenView::PrizeSlotPositions(int width, int count) {
  std::vector<float> positions;
  if (count <= 0) return positions;
  const float m = static_cast<float>(PrizeSlotStep(width, count));
  float x = count % 2 == 1 ? 0 : -m / 2;
  positions.push_back(x);
  for (int i = 1; i < count; ++i) {
    x += (i % 2 == 1 ? m : -m) * static_cast<float>(i);
    positions.push_back(x);
  }
  // The walk above jumps from side to side; sorting makes the first planned prize the leftmost.
  std::sort(positions.begin(), positions.end());
  return positions;
}

// An exact half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Since floor rounds
// down below zero too, a league loss follows the same rule: -2.5 becomes -2.
long GameOverScreenView::RoundHalfToEven(double value) {
  const double down = std::floor(value);
  const double rest = value - down;
  auto whole = static_cast<long>(down);
  if (rest > 0.5 || (rest == 0.5 && whole % 2 != 0)) ++whole;
  return whole;
}

// Half the parent's width but at least 330, then 40 less for the iPad 2 ratio: 1000 gives 500 or
// 460, 600 gives 330 or 290. The 40 comes off after the minimum, so the result can fall below 330.
int GameOverScreenView::ButtonGap(int parentWidth, bool ipad2Ratio) {
  const int gap = std::max(static_cast<int>(std::floor(parentWidth / 2.0)), 330);
  return ipad2Ratio ? gap - 40 : gap;
}

// All conditions must hold, and a missing configuration or sign-up date means no ad. With draws
// from 0 to 99, a Chance of 30 lets 0 to 29 through, which is 30 per cent. Days are whole and
// compared strictly: a DaysSinceInstall of 3 needs at least 4 full days since sign-up.
bool GameOverScreenView::WantsInterstitial(int draw) {
  const std::optional<ShowAdsConfig>& config = RemoteConfigurationManager::SHOW_ADS_CONFIG;
  const MemberBO& member = UserPrefs::MemberInfo;
  if (!config || !member.SignUpDate) return false;
  const auto days =
      std::chrono::duration_cast<std::chrono::days>(platform::Clock::UtcNow() - *member.SignUpDate).count();
  return draw < config->Chance && config->DaysSinceInstall < days &&
         member.TotalPaid <= static_cast<float>(config->TotalPaid) && (!IsVip() || config->ShowForVips);
}

// Puts the screen back to its state before the sequence and must run before StartAnimation: it
// refills _prizePaths, which SetPrize uses up, and _prizes, whose slots StartAnimation sets
// turning.
void GameOverScreenView::Reset() {
  _prizePaths.clear();
  const int reach = (platform::Screen::width() + platform::Screen::height()) / 2;
  for (platform::TweenPath* path : object().GetComponents<platform::TweenPath>()) {
    std::vector<platform::Vector3> points = path->Points();
    if (points.empty()) continue;
    // Each path is moved so that it ends at the origin, the sprite's resting place within its
    // slot, and scaled to the screen. The length counts the end's distance from the origin plus
    // all segments, so no start lies farther out than reach. For points (0, 300) and (0, 100) the
    // length is 100 + 200 = 300; with a reach of 1000 the flight starts at about (0, 667).
    const platform::Vector3 end = points.back();
    float length = end.Length();
    for (std::size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).Length();
    // All points at the origin would mean a division by zero below.
    if (length <= 0) {
      platform::Console::Warning("GameOverScreenView: a prize path without length is skipped");
      continue;
    }
    for (platform::Vector3& point : points) point = (point - end) / length * static_cast<float>(reach);
    _prizePaths.push_back(std::move(points));
  }
  _prizes = {_gamePrize, _sheeshaCoinsPrize, _experiencePrize, _itemPrize, _leaguePrize};
  if (platform::Sprite* fade = _fadePanel.get()) fade->SetAlpha(0);
  StopParticles(_progressParticles.get(), true);
  for (platform::Button* button :
       {_playAgainButton.get(), _leaveButton.get(), _okButton.get(), _retryButton.get()})
    Show(button, false);
  // The victory pieces wait transparent and at three times their size; PlayVictoryAnimation starts
  // the tweens that bring them in.
  for (const platform::Ref<platform::Sprite>& ref : _victorySprites)
    if (platform::Sprite* sprite = ref.get()) {
      Show(sprite, false);
      sprite->SetAlpha(0);
      sprite->transform().SetLocalScale({3, 3, 3});
    }
  if (platform::Sprite* defeat = _defeatSprite.get()) {
    Show(defeat, false);
    defeat->transform().SetLocalScale({0, 0, 0});
  }
  Show(_victoryBgTexture.get(), false);
  if (platform::Texture* panel = _scorePanel.get()) {
    Show(panel, false);
    panel->transform().SetLocalScale({0, 0, 0});
  }
  // The backgrounds are scaled to zero rather than only hidden, so that SetPrize can let them grow
  // once the prize has landed.
  for (const platform::Ref<GameOverPrizePanel>& ref : _prizes) {
    GameOverPrizePanel* prize = ref.get();
    if (!prize) continue;
    Show(prize, false);
    if (platform::Sprite* bg = prize->bgSprite()) bg->transform().SetLocalScale({0, 0, 0});
    if (platform::Sprite* bg = prize->bg2Sprite()) bg->transform().SetLocalScale({0, 0, 0});
    if (platform::Sprite* sprite = prize->prizeSprite()) sprite->SetAlpha(0);
    Show(prize->amountLabel(), false);
    Show(prize->nameBgSprite(), false);
    StopParticles(prize->flyParticles(), true);
  }
}

// Takes over after the single first turn from StartAnimation and repeats a relative full turn
// every two seconds, without end.
void GameOverScreenView::PlayRewardAnimLoop(GameOverPrizePanel* slot) {
  if (!slot) return;
  if (platform::Sprite* bg = slot->bgSprite())
    platform::Tweens::LocalRotate(bg->transform(), {0, 0, 360}, 2, platform::RotateMode::Beyond360)
        .SetEase(platform::Ease::Linear)
        .SetRelative()
        .SetLoops(-1);
}

// Takes the panel's current position as its home, moves it aside by the offset and lets it slide
// back after 4.5 seconds. It must be called while the panel stands in its place: called again
// before the slide ends, it would take the shifted position for home.
void GameOverScreenView::SetupPlayerPanelAnimation(platform::SceneObject* panel, float xOffset) {
  if (!panel) return;
  platform::Transform& place = panel->transform();
  const platform::Vector3 home = place.localPosition();
  place.SetLocalPosition({home.x + xOffset, home.y, home.z});
  platform::Tweens::LocalMove(place, home, 0.8).SetDelay(4.5);
}

// The whole sequence in order: turning backgrounds, team panels, first experience bar, banner and
// score panel, the planned prizes one by one, then the buttons. Reset has to come first.
// _sequenceFinished stays false until the last line, so it marks a run that got through every
// wait.
platform::Routine GameOverScreenView::StartAnimation() {
  _sequenceFinished = false;
  const platform::Ref<GameOverScreenView> self(this);
  for (const platform::Ref<GameOverPrizePanel>& ref : _prizes) {
    GameOverPrizePanel* prize = ref.get();
    if (!prize) continue;
    const platform::Ref<GameOverPrizePanel> slot(prize);
    if (platform::Sprite* bg = prize->bgSprite())
      platform::Tweens::LocalRotate(bg->transform(), {0, 0, 360}, 2, platform::RotateMode::Beyond360)
          .SetEase(platform::Ease::Linear)
          .SetRelative()
          .OnComplete([self, slot] {
            // The slot is held by Ref, since the turn can complete after the view or the slot is
            // gone.
            if (GameOverScreenView* view = self.get()) view->PlayRewardAnimLoop(slot.get());
          });
    if (platform::Sprite* bg = prize->bg2Sprite())
      platform::Tweens::LocalRotate(bg->transform(), {0, 0, -360}, 1, platform::RotateMode::Beyond360)
          .SetEase(platform::Ease::Linear)
          .SetRelative()
          .SetLoops(-1);
  }
  SetupPlayerPanelAnimation(panelTeamW.get(), -500);
  SetupPlayerPanelAnimation(panelTeamL.get(), 500);
  // Draws the bar for the experience held before the game, so the later count starts from a
  // picture already in place.
  co_await OnExperienceProgressChanged(0);
  if (platform::Sprite* fade = _fadePanel.get()) platform::Tweens::Fade(*fade, 1, cAnimationTime);
  co_await platform::Frames{1};
  co_await ShowPanel(_isWinner);

  // A copy, because the prizes take many frames and the live game can change meanwhile. The item
  // pointer below leads into this copy.
  const GameOverSheetBO sheet = UserPrefs::LiveGame().GameOverSheet;
  const std::vector<PlannedPrize> plan = PrizePlan(sheet, UserPrefs::GameSettings.gameMode, _isWinner);
  std::vector<platform::Transform*> slots;
  auto slotOf = [this](Prize prize) -> GameOverPrizePanel* {
    switch (prize) {
      case Prize::League:
        return _leaguePrize.get();
      case Prize::Game:
        return _gamePrize.get();
      case Prize::SheeshaCoins:
        return _sheeshaCoinsPrize.get();
      case Prize::Item:
        return _itemPrize.get();
      case Prize::Experience:
        return _experiencePrize.get();
    }
    return nullptr;
  };
  // Slots missing from the layout are dropped before the positions are worked out, so the
  // remaining ones still spread evenly.
  for (const PlannedPrize& planned : plan)
    if (GameOverPrizePanel* slot = slotOf(planned.slot)) slots.push_back(&slot->transform());
  SetPrizeLayout(slots);
  for (const PlannedPrize& planned : plan) {
    GameOverPrizePanel* slot = slotOf(planned.slot);
    if (!slot) continue;
    const RewardBO* item = planned.slot == Prize::Item ? &sheet.itemRewards->front() : nullptr;
    std::function<platform::Routine(long)> onValue;
    std::function<platform::Routine()> followUp;
    // Only the experience prize drives something besides its own label: each counted value moves
    // the bar, and the interstitial decision follows when the count is done.
    if (planned.slot == Prize::Experience) {
      onValue = [this](long gained) { return OnExperienceProgressChanged(gained); };
      followUp = [this] { return OnProgressChangeFinished(); };
    }
    co_await SetPrize(slot, planned.amount, planned.isCrystal, item, planned.trickleShare, std::move(onValue),
                      std::move(followUp));
  }

  Show(_okButton.get(), true);
  Show(_leaveButton.get(), false);
  Show(_playAgainButton.get(), false);
  Show(_retryButton.get(), _showRetry);
  if (platform::Button* ok = _okButton.get()) {
    // A parent without a Widget leaves the width at 0, and the gap then comes from the minimum in
    // ButtonGap.
    int width = 0;
    if (platform::SceneObject* parent = ok->object().parent())
      if (auto* widget = parent->GetComponent<platform::Widget>()) width = widget->width();
    const int gap = ButtonGap(width, ScreenRatioUtils::isIpad2Ratio());
    if (_showRetry) {
      FixGameOverBtnPosition(ok, 0, -gap);
      FixGameOverBtnPosition(_retryButton.get(), gap, 0);
    } else {
      // Alone, OK spans its parent; a parent narrower than the gap (the pair's anchor point)
      // would leave it thinner than one of the pair, so it widens to the gap, centred.
      const int widen = std::max(0, gap - width) / 2;
      FixGameOverBtnPosition(ok, widen, -widen);
    }
  }
  _sequenceFinished = true;
}

// The banner finishes before the score panel grows, and the panel before the victory background
// fades in. That last fade is started but not waited for.
platform::Routine GameOverScreenView::ShowPanel(bool isWinner) {
  if (isWinner)
    co_await PlayVictoryAnimation();
  else
    co_await PlayDefeatAnimation();
  co_await PlayAnimation<platform::TweenScale>(Target(_scorePanel.get()), 0.5, nullptr, true);
  if (isWinner) {
    Show(_victoryBgTexture.get(), true);
    if (platform::Texture* bg = _victoryBgTexture.get())
      if (auto* alpha = bg->object().GetComponent<platform::TweenAlpha>()) alpha->PlayForward();
  }
}

platform::Routine GameOverScreenView::PlayDefeatAnimation() {
  platform::Sprite* defeat = _defeatSprite.get();
  if (!defeat) co_return;
  // Every language other than English gets the Arabic banner.
  defeat->SetSpriteName(std::string("defeat_") +
                        (UserPrefs::LangType == UserPrefs::LangTypeEnum::EN ? "en" : "ar"));
  co_await PlayAnimation<platform::TweenScale>(defeat, 0.5, nullptr, true);
  // Fetched again because the sprite may have been destroyed during the wait above.
  if (platform::Sprite* again = _defeatSprite.get())
    platform::Tweens::ShakePosition(again->transform(), 0.5, {5, 5, 0});
}

// All pieces show the same picture and start together, but only the last one's scale tween is
// awaited, so its delay and duration set the length of the entrance. The first loop needs no null
// check: pieces were checked when collected and no wait comes before the last one.
platform::Routine GameOverScreenView::PlayVictoryAnimation() {
  const std::string language = UserPrefs::LangType == UserPrefs::LangTypeEnum::EN ? "en" : "ar";
  std::vector<platform::Ref<platform::Sprite>> pieces;
  for (const platform::Ref<platform::Sprite>& ref : _victorySprites)
    if (ref.get()) pieces.push_back(ref);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    platform::Sprite* piece = pieces[i].get();
    piece->SetSpriteName("victory_" + language);
    piece->object().SetActive(true);
    if (auto* alpha = piece->object().GetComponent<platform::TweenAlpha>()) alpha->PlayForward();
    if (i + 1 < pieces.size()) {
      if (auto* scale = piece->object().GetComponent<platform::TweenScale>()) scale->PlayForward();
    } else {
      co_await PlayAnimation<platform::TweenScale>(piece, -1, nullptr, true);
    }
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    platform::Sprite* piece = pieces[i].get();
    if (!piece) continue;
    platform::Tweens::ShakePosition(piece->transform(), 0.5, {15, 15, 0});
    // All but the last piece go on fading out and in behind it; the last one stays solid, so the
    // banner remains readable. A single piece only shakes.
    if (i + 1 < pieces.size())
      platform::Tweens::Fade(*piece, 0, 2)
          .SetEase(platform::Ease::Linear)
          .SetLoops(-1, platform::LoopType::PingPong);
  }
}

// Expects the slots in plan order and gives them ascending positions. The height is kept and only
// x is set, with z at zero.
void GameOverScreenView::SetPrizeLayout(const std::vector<platform::Transform*>& slots) {
  if (slots.empty()) {
    platform::Console::Warning("Null or empty prizes layout.");
    return;
  }
  platform::Texture* panel = _scorePanel.get();
  if (!panel) {
    platform::Console::Warning("Null score panel");
    return;
  }
  const int count = static_cast<int>(slots.size());
  const int step = PrizeSlotStep(panel->width(), count);
  const std::vector<float> positions = PrizeSlotPositions(panel->width(), count);
  std::size_t next = 0;
  for (platform::Transform* slot : slots) {
    auto* widget = slot ? slot->object().GetComponent<platform::Widget>() : nullptr;
    if (!widget) continue;
    // Leaves 50 between neighbours: a step of 200 gives slots 150 wide.
    widget->SetWidth(step - 50);
    const platform::Vector3 at = slot->localPosition();
    // The index moves on only for a slot that is placed, so a slot without a widget uses up no
    // position.
    slot->SetLocalPosition({positions[next++], at.y, 0});
  }
}

// Plays one prize: dress the slot, fly the picture in, open the backgrounds, count the amount up,
// then run the follow-up. The pointers are turned into a Ref and a copy before the first wait, and
// the slot is checked again after the long waits, because the screen can be closed in between.
platform::Routine GameOverScreenView::SetPrize(GameOverPrizePanel* slotPointer, long amount, bool isCrystal,
                                               const RewardBO* itemPointer, float trickleShare,
                                               std::function<platform::Routine(long)> onValue,
                                               std::function<platform::Routine()> followUp) {
  const platform::Ref<GameOverPrizePanel> slot(slotPointer);
  std::optional<RewardBO> item;
  if (itemPointer) item = *itemPointer;
  if (!slot.get()) co_return;
  // An item sets its own picture and name, crystals swap two sprites, and plain coins keep what
  // the layout shows.
  if (item) {
    if (platform::Sprite* sprite = slot->prizeSprite()) {
      if (item->rewardType == RewardBO::RewardType::VIP) {
        sprite->SetSpriteName("vip-icon");
      } else {
        // The atlas has to be set before the name that is looked up in it, and both before
        // FitToArt, which measures the picture found.
        sprite->SetAtlas(_genericAtlas2);
        sprite->SetSpriteName(std::to_string(item->ProductID));
        FitToArt(*sprite);
      }
    }
    if (platform::Label* name = slot->nameLabel()) {
      switch (UserPrefs::LangType) {
        case UserPrefs::LangTypeEnum::EN:
          name->SetText(item->Description);
          break;
        case UserPrefs::LangTypeEnum::AR:
          name->SetText(item->DescriptionAr);
          break;
        default:
          name->SetText(item->Name);
          break;
      }
    }
    // An item's amount is a quantity, so no currency icon stands beside it.
    Show(slot->amountIconSprite(), false);
  } else if (isCrystal) {
    if (platform::Sprite* sprite = slot->prizeSprite()) sprite->SetSpriteName("Big Crystal");
    if (platform::Sprite* icon = slot->amountIconSprite()) icon->SetSpriteName("Crystal@2x~ipad");
  }
  Show(slot.get(), true);
  Show(slot->landParticles(), amount > 0);
  if (platform::Sprite* sprite = slot->prizeSprite())
    if (auto* alpha = sprite->object().GetComponent<platform::TweenAlpha>()) alpha->PlayForward();
  if (platform::ParticleSystem* fly = slot->flyParticles()) fly->Play();
  // Each path is taken out of the list once used, so no two prizes of one run fly the same way.
  // With more prizes than paths, the later ones appear in place.
  if (!_prizePaths.empty()) {
    const auto pick =
        static_cast<std::size_t>(platform::RandomInt(0, static_cast<std::int64_t>(_prizePaths.size()) - 1));
    std::vector<platform::Vector3> path = std::move(_prizePaths[pick]);
    _prizePaths.erase(_prizePaths.begin() + static_cast<std::ptrdiff_t>(pick));
    if (platform::Sprite* sprite = slot->prizeSprite()) {
      const platform::Ref<platform::Sprite> flying(sprite);
      // Moved to the start of the path before the tween begins, so the picture is not seen at its
      // resting place first.
      sprite->transform().SetLocalPosition(path.front());
      // Named first: a lambda with owning captures inside a co_await expression is freed twice by GCC 12.
      std::function<platform::Tween(std::function<void()>)> start = [flying,
                                                                     path](std::function<void()> done) {
        platform::PathOptions options;
        // The points are relative to the slot, as Reset left them, so the path has to run in local
        // space.
        options.local = true;
        // An empty tween makes PlayPathTweenAnimation count the flight as done, so the sequence
        // does not wait for a sprite that is gone.
        if (!flying.get()) return platform::Tween();
        return platform::Tweens::Path(flying->transform(), path, 0.3, options)
            .SetEase(platform::Ease::Linear)
            .OnComplete(std::move(done));
      };
      co_await PlayPathTweenAnimation(std::move(start));
    }
  } else {
    platform::Console::Warning("GameOverScreenView: no prize path left; the prize appears in place");
  }
  if (!slot.get()) co_return;
  StopParticles(slot->flyParticles(), false);
  if (platform::ParticleSystem* land = slot->landParticles()) land->Play();
  if (platform::Texture* panel = _scorePanel.get())
    platform::Tweens::ShakePosition(panel->transform(), 0.5, {10, 10, 0});
  for (platform::Sprite* part : {slot->bgSprite(), slot->bg2Sprite(), slot->nameBgSprite()})
    if (part) {
      part->object().SetActive(true);
      // Reset scaled these parts to zero; without a scale tween they are set to full size
      // directly, or they would stay invisible.
      if (auto* scale = part->object().GetComponent<platform::TweenScale>())
        scale->PlayForward();
      else
        part->transform().SetLocalScale({1, 1, 1});
    }
  co_await PlayAnimation<platform::TweenScale>(Target(slot->amountLabel()), -1, nullptr, true);
  if (!slot.get()) co_return;
  // A zero amount skips the count and with it onValue. For the experience prize the bar then stays
  // as StartAnimation drew it with a gain of 0.
  if (amount != 0) {
    platform::Tween shake;
    if (platform::Sprite* sprite = slot->prizeSprite())
      shake = platform::Tweens::ShakePosition(sprite->transform(), 0.1, {5, 5, 0}).SetLoops(-1);
    const platform::Ref<platform::Label> label(slot->amountLabel());
    if (trickleShare >= 1) {
      co_await LabelTrickleAnimation(label, 0, amount, cTrickleAnimationTime, std::move(onValue));
    } else {
      // The count runs on by itself while this routine waits only for its share of the time, so at
      // 0.3 the next prize starts with 70 per cent of the count still to go.
      StartRoutine(LabelTrickleAnimation(label, 0, amount, cTrickleAnimationTime, std::move(onValue)));
      co_await platform::Seconds{trickleShare * cTrickleAnimationTime};
    }
    if (!slot.get()) co_return;
  }
  // The shake loops without end, so it has to be killed here or the picture would never come to
  // rest.
  if (platform::Sprite* sprite = slot->prizeSprite()) platform::Tweens::Kill(sprite->transform());
  StopParticles(slot->landParticles(), false);
  if (followUp) co_await followUp();
}

// Counts from one value to the other, one step per frame. The clamp makes the last step land
// exactly on the target, and a duration of zero or less goes there in the first step. Counting
// from 0 to 5, the halfway value 2.5 shows as +2. Losses carry their own minus, so only values
// above zero get a plus.
platform::Routine GameOverScreenView::LabelTrickleAnimation(platform::Ref<platform::Label> label, long from,
                                                            long to, double duration,
                                                            std::function<platform::Routine(long)> onValue) {
  double t = 0;
  while (true) {
    t += duration > 0 ? platform::Time::deltaTime() / duration : 1;
    const double v = static_cast<double>(from) + static_cast<double>(to - from) * std::clamp(t, 0.0, 1.0);
    const long r = RoundHalfToEven(v);
    // Awaited before the label changes, so a level-up popup opened by this value holds the count
    // until it is closed.
    if (onValue) co_await onValue(r);
    if (platform::Label* shown = label.get())
      shown->SetText(r > 0 ? "+" + StringExt::FormatDenominations(r) : StringExt::FormatDenominations(r));
    co_await platform::Frames{1};
    if (t >= 1) break;
  }
}

void GameOverScreenView::ShowExperience(long numerator, long denominator, float bar, int level) {
  if (platform::Label* label = _earnedExperienceLabel.get())
    label->SetText(platform::Format(cExperienceProgressFormat, StringExt::FormatAmount(numerator),
                                    StringExt::FormatAmount(denominator)));
  // The bar never drops below one hundredth, even when no experience has been gained in the level.
  if (platform::ProgressBar* progress = _levelProgressBar.get())
    progress->SetValue(std::clamp(bar, 0.01f, 1.0f));
  if (platform::Label* label = _levelLabel.get()) label->SetText(std::to_string(level));
}

// The argument is the whole gain so far, not the step since the last call: it is added to
// _currentExperience, which stays unchanged here. With 180 held, a gain of 30 and levels at 100,
// 200 and 350, the total of 210 passes 200 and opens a popup; the next pass then draws 10 of 150.
platform::Routine GameOverScreenView::OnExperienceProgressChanged(long gained) {
  if (!_hasLevels) co_return;
  // Drawn again after each level-up popup, so a total that crosses several levels opens each
  // popup in turn and the bar ends on the level it reached.
  while (true) {
    const long total = _currentExperience + gained;
    platform::SceneObject* popup = nullptr;
    // At the top, current and next level are the same. Without this test, any total beyond the top
    // level would count as another level-up forever.
    const bool lastLevel = _currentLevel.QuorinLevel == _nextLevel.QuorinLevel;
    if (total < _nextLevel.QuorinXP || lastLevel) {
      // Filled in only to reuse the member record's own fraction calculation for the bar.
      MemberBO span;
      span.TotalXP = total;
      span.XPInCurrentLevel = _currentLevel.QuorinXP;
      span.XPToNextLevel = _nextLevel.QuorinXP;
      const long numerator = total - _currentLevel.QuorinXP;
      // The last level has no span: a full bar, the experience on both sides of the label.
      const long denominator = lastLevel ? numerator : _nextLevel.QuorinXP - _currentLevel.QuorinXP;
      ShowExperience(numerator, denominator, span.ExperienceFraction(), _currentLevel.QuorinLevel);
    } else {
      // The order matters: the old current level is saved before it is overwritten, and the new
      // current level is used to find the one after it. If the list is missing or has no such
      // level, current and next stay equal and the next pass treats it as the last level.
      _previousLevel = _currentLevel;
      _currentLevel = _nextLevel;
      if (UserPrefs::LevelsInfo) {
        for (const LevelInfoBO& row : *UserPrefs::LevelsInfo)
          if (row.QuorinLevel == _currentLevel.QuorinLevel) {
            _nextLevel = LevelInfoBO::GetNextLevel(row);
            break;
          }
      }
      const int level = _currentLevel.QuorinLevel;
      // The search runs on after a match, so the last room wins, with premium rooms coming after
      // the FFA ones.
      const GameDataBO* unlocked = nullptr;
      for (const std::optional<std::vector<GameDataBO>>* rooms :
           {&UserPrefs::GameData.FFA, &UserPrefs::GameData.Premium})
        if (*rooms)
          for (const GameDataBO& room : **rooms)
            if (room.MinQuorinLevel == level) unlocked = &room;
      const int crystals = _currentLevel.Crystals;
      popup = Link<ModesLink>::Ask(
          "OpenLevelUpReward", "the level-up reward popup", static_cast<platform::SceneObject*>(nullptr),
          [crystals, unlocked](ModesLink& modes) { return modes.OpenLevelUpReward(crystals, unlocked); });
      GAManager::ResourceEvent(platform::ResourceFlowType::Source, "Crystals", crystals, "Rewards",
                               "LevelUp_Crystals");
      AppEventsManager::SendCrystalEarn(crystals, AppEventsManager::EventSource::Level_Up, "", "");
      AppEventsManager::SendLevelUp(level);
      if (auto social = platform::Vendor<platform::SocialSdk>::Get())
        social->LogAppEvent("fb_mobile_level_achieved", {{"fb_level", std::to_string(level)}});
      SendLevelGameAnalyticsEvent(level);
      // While the popup is open the bar is full and still carries the old level's number; the new
      // number appears on the next pass.
      ShowExperience(_currentLevel.QuorinXP, _currentLevel.QuorinXP, 1, _previousLevel.QuorinLevel);
    }
    // The first draw with a gain of 0 starts no particles, and a running effect is not started
    // again on each frame.
    if (gained > 0)
      if (platform::ParticleSystem* particles = _progressParticles.get();
          particles && !particles->isPlaying()) {
        particles->Play();
        if (platform::ProgressBar* progress = _levelProgressBar.get())
          progress->SetValue(std::clamp(progress->value() + 0.01f, 0.01f, 1.0f));
      }
    // Without a popup the state is drawn and the loop is done; only a popup leads to another pass.
    if (!popup) co_return;
    const platform::Ref<platform::SceneObject> open(popup);
    // An object marked for destruction already counts as closed, so the bar moves on without
    // waiting for its actual removal.
    auto gone = [open] { return !open.get() || open->IsMarkedForDestroy(); };
    co_await platform::Until{gone};
  }
}

// Runs once, after the experience count has ended. The choice is logged either way, so shown and
// skipped ads can be compared.
platform::Routine GameOverScreenView::OnProgressChangeFinished() {
  const int draw = static_cast<int>(platform::RandomInt(0, 99));
  if (WantsInterstitial(draw)) {
    GAManager::DesignEvent("GUI:GameOverScreenView:ShowInterstitial:true");
    AdsManager::ShowInterstitial("STATIC");
  } else {
    GAManager::DesignEvent("GUI:GameOverScreenView:ShowInterstitial:false");
  }
  StopParticles(_progressParticles.get(), false);
  // Nothing is awaited here; this statement is what makes the function a coroutine.
  co_return;
}

// Shows the target, plays its tween of type T and waits as long as the tween should take. The wait
// is reckoned from delay plus duration, not from an end signal. A target without such a tween is
// shown and the routine ends at once, without calling finished.
template <typename T>
platform::Routine GameOverScreenView::PlayAnimation(platform::Object* target, double duration,
                                                    std::function<void()> finished, bool forward) {
  // The target may be the scene object itself or a component on it; both lead to the object that
  // carries the tween.
  platform::SceneObject* owner = dynamic_cast<platform::SceneObject*>(target);
  if (!owner)
    if (auto* part = dynamic_cast<platform::Component*>(target)) owner = &part->object();
  if (!owner) co_return;
  owner->SetActive(true);
  T* tween = owner->GetComponent<T>();
  if (!tween) co_return;
  // -1 keeps the duration set in the layout. Any other value is written into the tween and stays
  // there for later plays.
  if (duration != -1) tween->duration = static_cast<float>(duration);
  (void)finished;
  tween->Play(forward);
  co_await platform::Seconds{tween->delay + tween->duration};
  if (finished) finished();
}

// Turns a tween's completion callback into something a routine can wait for: the callback sets a
// flag and the wait polls it. The starter receives the callback and has to attach it to the tween
// it returns.
platform::Routine GameOverScreenView::PlayPathTweenAnimation(
    std::function<platform::Tween(std::function<void()>)> start) {
  // The map's size serves as the next key: 0, 1, 2 and so on. This stays unique only as long as
  // entries are not removed from the map.
  const int slot = static_cast<int>(_pathTweenCallbackResults.size());
  // Entered before the tween starts, because the callback changes only entries that already exist.
  _pathTweenCallbackResults[slot] = false;
  const platform::Ref<GameOverScreenView> self(this);
  platform::Tween tween = start([self, slot] {
    if (GameOverScreenView* view = self.get()) view->PathTweenAnimationCallback(slot);
  });
  // A tween that could not start counts as arrived.
  if (!tween.isValid()) PathTweenAnimationCallback(slot);
  auto arrived = [this, slot] { return _pathTweenCallbackResults[slot]; };
  co_await platform::Until{arrived};
}

// Looks the key up instead of using operator[], so a late callback for an unknown slot adds no
// entry.
void GameOverScreenView::PathTweenAnimationCallback(int slot) {
  const auto found = _pathTweenCallbackResults.find(slot);
  if (found != _pathTweenCallbackResults.end()) found->second = true;
}

// Takes the right offset before the left one, while the anchor call below wants left first;
// swapping them at a call site would mirror the button.
void GameOverScreenView::FixGameOverBtnPosition(platform::Button* button, int right, int left) {
  if (!button) return;
  auto* sprite = button->object().GetComponent<platform::Sprite>();
  platform::SceneObject* parent = button->object().parent();
  if (!sprite || !parent) return;
  sprite->SetAnchor(*parent, left, 0, right, 80);
}

// Reports only chosen milestones: reaching level 10 sends an event, level 7 sends none.
void GameOverScreenView::SendLevelGameAnalyticsEvent(int level) {
  switch (level) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 10:
    case 20:
    case 50:
    case 100:
      GAManager::DesignEvent("GUI:Levelup:Level_" + std::to_string(level));
      break;
    default:
      break;
  }
}
