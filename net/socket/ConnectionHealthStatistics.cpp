/*
 * Turns the round-trip times raised by ConnectionHealth into a coloured label and a bar graph. The
 * indicator rounds each time, picks its colour and raises RefillStatistics; the statistics
 * component on the same object queues that sample, and LateUpdate draws the queue while the graph
 * is switched on. Both subscribe in Start with handlers that capture this, so both must remove
 * their tokens in OnDestroy. They test the stored reference first, because the publisher may be
 * gone by then.
 */
#include "net/socket/ConnectionHealthStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "net/socket/ConnectionHealth.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Overlay.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"

REGISTER_COMPONENT(ConnectionHealthStatistics, _marginBetweenItems, _startItemWidthCoeff, _areaHeightCoeff,
                   _marginForXAxis, _marginForYAxis, _axisThickness, _widthValueBox, _heightValueBox,
                   _showStatistics);
REGISTER_COMPONENT(ConnectionHealthIndicator, label, sprite, greenThresh, yellowThresh);

namespace {

// Compares by squared distance over the four channels, so a colour that picked up rounding noise
// still matches. The limit 1e-10 is a distance of 0.00001, while green and yellow lie more than 1
// apart.
bool SameColor(platform::Color a, platform::Color b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// Halves go to the even neighbour (the default rounding mode); values past the int range are held
// at its ends.
int RoundToInt(double value) {
  // NaN has to leave first: clamp would let it through, and converting it to int is undefined.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  // Clamping comes before the cast, since a double outside the int range has no defined
  // conversion. Both ends of a 32-bit int are exact as doubles. 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::clamp(std::nearbyint(value), kMin, kMax));
}

// The graph is laid out top-left with y down; the overlay's origin is bottom-left with y up.
struct Flip {
  float H;
  // The height is subtracted too, because y names the box's top edge and the overlay wants its
  // bottom one: with H 1000, a box at y 900 that is 100 high starts at 0.
  platform::Vector2 BottomLeft(float x, float y, float height) const { return {x, H - y - height}; }
};

}  // namespace

// --- ConnectionHealthStatistics

void ConnectionHealthStatistics::Awake() {
  instance_ = this;
}

void ConnectionHealthStatistics::Start() {
  // The indicator is looked up on this component's own object; without one, nothing is subscribed
  // and the token stays unused.
  if (auto* indicator = GetComponent<ConnectionHealthIndicator>()) {
    indicator_ = indicator;
    refillToken_ =
        indicator->RefillStatistics.Add([this](const RoundtripTimeInfo& info) { AddSample(info); });
  }
}

void ConnectionHealthStatistics::OnDestroy() {
  if (ConnectionHealthIndicator* indicator = indicator_.get())
    indicator->RefillStatistics.Remove(refillToken_);
  // A component that woke later may have taken over the instance, and it must stay registered when
  // this one goes.
  if (instance_ == this) instance_.Reset();
}

void ConnectionHealthStatistics::LateUpdate() {
  if (_showStatistics) DrawStatistics();
}

void ConnectionHealthStatistics::AddSample(const RoundtripTimeInfo& sample) {
  // With samples 5 s apart the queue settles at 181 entries spanning 900 s, one leaving for each
  // that arrives. After a long pause the outdated ones leave one per addition, so the queue keeps
  // its length meanwhile.
  if (!_roundTripStatisticsQueue.empty() &&
      sample.AttachTime - _roundTripStatisticsQueue.front().AttachTime > _statisticsTime)
    _roundTripStatisticsQueue.pop_front();
  _roundTripStatisticsQueue.push_back(sample);
}

std::string ConnectionHealthStatistics::GetPingDataAsString() const {
  std::string text;
  for (const RoundtripTimeInfo& sample : _roundTripStatisticsQueue) {
    // An empty text marks the first sample, as a number adds at least one digit. Values 120 and 95
    // give "120,95".
    if (!text.empty()) text += ',';
    text += std::to_string(sample.RoundTripValue);
  }
  return text;
}

std::string ConnectionHealthStatistics::FormatAge(std::chrono::milliseconds age) {
  // A negative age, possible when the clock is set back, counts as 0. Fractions are cut, so 59,999
  // ms is still "59s"; 125 s becomes "2m5s", without padding.
  const long long total =
      std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(age).count());
  if (total < 60) return std::to_string(total) + "s";
  return std::to_string((total / 60) % 60) + "m" + std::to_string(total % 60) + "s";
}

// Hands back the palette constant, not the colour passed in, so a slightly drifted sprite colour
// is drawn as the exact one.
platform::Color ConnectionHealthStatistics::StyleOf(platform::Color color) {
  for (const platform::Color style : {kGreen, kRed, kYellow})
    if (SameColor(color, style)) return style;
  return kBlack;
}

void ConnectionHealthStatistics::DrawStatistics() const {
  using platform::Overlay;
  const float W = static_cast<float>(platform::Screen::width());
  const float H = static_cast<float>(platform::Screen::height());
  const Flip flip{H};

  // The backdrop overshoots the screen by 10 px at the left and top and 40 px at the right and
  // bottom.
  Overlay::Box(flip.BottomLeft(-10, -10, H + 50), {W + 50, H + 50}, kBackdrop);
  // The code below divides by the sample count and reads the front of the queue, so an empty queue
  // must stop here.
  if (_roundTripStatisticsQueue.empty()) return;

  // Starting at 1 keeps the division by the largest value valid when all samples are 0 ms.
  int largest = 1;
  for (const RoundtripTimeInfo& sample : _roundTripStatisticsQueue)
    largest = std::max(largest, sample.RoundTripValue);
  const float max = static_cast<float>(largest);
  const float A = H * _areaHeightCoeff - _marginForXAxis;
  const float k = static_cast<float>(_roundTripStatisticsQueue.size());
  const float plotWidth = W - _marginForYAxis;
  // Bars share the width left after the gaps, capped at 1/22 of the plot so that a few samples
  // don't become huge blocks. On a 1920 px screen the plot is 1855 px wide: 10 samples hit the cap
  // of about 84 px, 100 samples get 16.55 px each.
  const float b = std::min(plotWidth / _startItemWidthCoeff, (plotWidth - k * _marginBetweenItems) / k);

  float s = 0;
  // With very many samples the gaps alone use up the plot, on that screen from 928 samples on; the
  // width is then negative and no bar is drawn.
  if (b > 0) {
    for (const RoundtripTimeInfo& sample : _roundTripStatisticsQueue) {
      const float h = A / max * static_cast<float>(sample.RoundTripValue);
      // The bar height is taken off the top edge and again in the flip, so all bars stand on the
      // same line, _marginForXAxis above the bottom.
      Overlay::Box(flip.BottomLeft(_marginForYAxis + s, H - h - _marginForXAxis, h), {b, h},
                   StyleOf(sample.Color));
      // Whole-pixel steps keep the bars evenly spaced: a width of 16.55 plus the gap of 2 advances
      // by 18.
      s += std::trunc(b + _marginBetweenItems);
    }
  }

  Overlay::Box(flip.BottomLeft(0, H - 27, _axisThickness), {W, _axisThickness}, kBlack);
  const std::string age = FormatAge(DateTimeExt::UtcNow() - _roundTripStatisticsQueue.front().AttachTime);
  const float ageX = _marginForYAxis + s - _widthValueBox;
  Overlay::Box(flip.BottomLeft(ageX, H - 21, _heightValueBox), {_widthValueBox, _heightValueBox}, kBackdrop,
               age);
  if (_roundTripStatisticsQueue.size() > 10) {
    const std::string halfAge =
        FormatAge((DateTimeExt::UtcNow() - _roundTripStatisticsQueue.front().AttachTime) / 2);
    Overlay::Box(flip.BottomLeft(ageX / 2, H - 21, _heightValueBox), {_widthValueBox, _heightValueBox},
                 kBackdrop, halfAge);
  }
  // The vertical axis rises from the screen's bottom to A + 30, which is the top of the tallest
  // bar while _marginForXAxis is 30.
  Overlay::Box(flip.BottomLeft(58, H - (A + 30), A + 30), {_axisThickness, A + 30}, kBlack);
  // Texts take the value box's height, so their baseline sits at the box's bottom.
  Overlay::Text(flip.BottomLeft(1, H - (A + 30), _heightValueBox), platform::FormatNumber(max, ""));
  // The middle mark is cut to a whole number: a largest value of 375 shows 187.
  Overlay::Text(flip.BottomLeft(1, H - (A / 2 + 30), _heightValueBox),
                std::to_string(static_cast<int>(max / 2)));
}

// --- ConnectionHealthIndicator

void ConnectionHealthIndicator::Start() {
  Show(false);
  // The subscription is tried just once, so the heartbeat component has to exist by the time this
  // runs.
  if (ConnectionHealth* health = ConnectionHealth::Instance()) {
    health_ = health;
    roundTripToken_ = health->OnNewRoundtripTime.Add([this](double ms) { OnNewRoundtripTime(ms); });
  }
}

void ConnectionHealthIndicator::OnDestroy() {
  if (ConnectionHealth* health = health_.get()) health->OnNewRoundtripTime.Remove(roundTripToken_);
}

void ConnectionHealthIndicator::Update() {
  Show(GameManager::isDevMode());
}

void ConnectionHealthIndicator::Show(bool visible) {
  if (label) label->SetEnabled(visible);
  if (sprite) sprite->SetEnabled(visible);
}

void ConnectionHealthIndicator::OnNewRoundtripTime(double milliseconds) {
  const int n = RoundToInt(milliseconds);
  // The rounded value is compared, so colour and label agree: 399.6 ms reads "400ms" and is
  // yellow. With the default thresholds 399 is green and 1000 is red.
  const platform::Color color = n < greenThresh    ? ConnectionHealthStatistics::kGreen
                                : n < yellowThresh ? ConnectionHealthStatistics::kYellow
                                                   : ConnectionHealthStatistics::kRed;
  if (label) label->SetText(std::to_string(n) + "ms");
  if (sprite) sprite->SetColor(color);
  // Outside developer mode the next frame hides them again.
  Show(true);
  // The colour is read back from the sprite when there is one, which is why StyleOf matches with a
  // tolerance.
  if (RefillStatistics.HasSubscribers())
    RefillStatistics.Raise({DateTimeExt::UtcNow(), sprite ? sprite->color() : color, n});
}
