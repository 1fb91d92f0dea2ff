// Developer views of the heartbeat's round-trip times: a label and coloured sprite with the latest
// value (developer mode only), and the last 15 minutes of samples, drawn as a bar graph on demand
// and handed to the help desk as text.
#pragma once

#include <chrono>
#include <deque>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/text/Format.h"

namespace platform {
class Label;
class Sprite;
}  // namespace platform
class ConnectionHealth;
class ConnectionHealthIndicator;

class ConnectionHealthStatistics : public platform::Component {
 public:
  struct RoundtripTimeInfo {
    platform::DateTime AttachTime;  // UTC
    platform::Color Color;
    int RoundTripValue = 0;  // milliseconds
  };

  static constexpr platform::Color kGreen{0, 1, 0, 1};
  static constexpr platform::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
  static constexpr platform::Color kRed{1, 0, 0, 1};
  static constexpr platform::Color kBlack{0, 0, 0, 1};

  // Layout of the graph, screen pixels.
  float _marginBetweenItems = 2;
  float _startItemWidthCoeff = 22;
  float _areaHeightCoeff = 0.75f;
  float _marginForXAxis = 30;
  float _marginForYAxis = 65;
  float _axisThickness = 4;
  float _widthValueBox = 55;
  float _heightValueBox = 20;
  std::chrono::milliseconds _statisticsTime = std::chrono::minutes(15);
  // Set by the scene only.
  bool _showStatistics = false;

  // The live component; null when there is none.
  static ConnectionHealthStatistics* Instance() { return instance_.get(); }

  // Keeps the history to about _statisticsTime: an addition removes at most the one oldest sample.
  void AddSample(const RoundtripTimeInfo& sample);
  const std::deque<RoundtripTimeInfo>& Samples() const { return _roundTripStatisticsQueue; }
  // The kept values, oldest first, joined by ","; empty when there is none.
  std::string GetPingDataAsString() const;
  // One frame of the graph on the overlay.
  void DrawStatistics() const;

  // "45s" below a minute, otherwise "15m0s".
  static std::string FormatAge(std::chrono::milliseconds age);
  // The bar colour of a sample: its own when it is green, red or yellow, black otherwise.
  static platform::Color StyleOf(platform::Color color);

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  static inline platform::Ref<ConnectionHealthStatistics> instance_;
  // The overlay takes colours directly, so the backdrop and the bar styles are plain colours.
  static constexpr platform::Color kBackdrop{0, 0, 0, 0.6f};

  std::deque<RoundtripTimeInfo> _roundTripStatisticsQueue;
  platform::Ref<ConnectionHealthIndicator> indicator_;
  platform::EventToken refillToken_ = 0;
};

class ConnectionHealthIndicator : public platform::Component {
 public:
  platform::Ref<platform::Label> label;
  platform::Ref<platform::Sprite> sprite;
  // A round trip below greenThresh ms is green, below yellowThresh yellow, otherwise red.
  int greenThresh = 400;
  int yellowThresh = 1000;
  // One per sample, when someone listens.
  platform::Event<ConnectionHealthStatistics::RoundtripTimeInfo> RefillStatistics;

  void OnNewRoundtripTime(double milliseconds);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Show(bool visible);

  platform::Ref<ConnectionHealth> health_;
  platform::EventToken roundTripToken_ = 0;
};
