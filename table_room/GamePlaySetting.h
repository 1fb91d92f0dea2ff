// The card table's fixed objects placed by the screen's shape, r = width / height: the background,
// the chat and sheesha buttons, the score box, the four seat groups with their seat markers, the
// four card points, the four bid labels and the four player points, by linear functions of r,
// once when the table screen comes up. The formulas work in a screen 720 units high, so the layout
// puts the laid-out interface objects under a container that maps those units onto its own.
//
// The first layout stores where it put the per-seat objects; each index K is the place of local
// seat K. While the player holds a seat, each seat report can then turn the per-seat objects of
// absolute seat N to the place of local seat (N - own seat) mod 4, always from the stored places.
// A table whose avatars and hand already stand by local seat switches that re-layout off.
#pragma once

#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class KolvisaUILayer;

namespace platform {
class Camera;
}

class GamePlaySetting : public platform::Component {
 public:
  // Layout settings.
  platform::Ref<platform::Camera> uiCamera;
  platform::Ref<platform::SceneObject> CardPointHolder;
  platform::Ref<platform::SceneObject> CardObject;  // not read
  platform::Ref<platform::SceneObject> PlayerPointHolder;
  platform::Ref<platform::SceneObject> Background;
  platform::Ref<platform::SceneObject> PlayerProfileContainer;
  platform::Ref<platform::SceneObject> BetPanelLbl;
  platform::Ref<platform::SceneObject> ScoreBox;
  platform::Ref<platform::SceneObject> GPButtons;
  platform::Ref<platform::SceneObject> Sheeshas;
  // The taunts' portrait markers, children 0 to 3 by local seat, put where the table camera shows
  // each seat group, so a taunt lands on its avatar at every screen shape.
  platform::Ref<platform::SceneObject> TauntPortraitHolder;
  // Whether seat reports turn the per-seat objects so the own seat comes to local seat 0's place.
  bool relayoutSeats = true;

  // The places of local seats 0 to 3 after the first layout.
  std::array<platform::Vector3, 4> PlayerPos{};
  std::array<platform::Vector3, 4> PlayerScale{};
  std::array<platform::Vector3, 4> PlayerLevel{};
  std::array<platform::Vector3, 4> SeatPos{};
  std::array<platform::Vector3, 4> Bet{};
  std::array<platform::Vector3, 4> BetScale{};
  std::array<platform::Vector3, 4> CardPointPos{};
  std::array<platform::Quaternion, 4> CardPointRot{};

  platform::Ref<KolvisaUILayer> UILayer;

  // Step 1 of the first layout: the background's scale.
  void BackgroundPosition();
  // Step 8: the player points under the seat groups' screen places.
  void UpdatePointPositions();
  // The whole first layout, in order; run once when the table starts.
  void FirstLayout();
  // Turns the per-seat objects for the own absolute seat `playerSeat`.
  void RelayoutSeats(int playerSeat);
  void OnUIMessageChangeHandler(int message);

  bool laidOut() const { return laidOut_; }

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlaceButtons();
  void PlaceScoreBox();
  void PlaceSeatGroups();
  void PlaceSeatMarkers();
  void PlaceCardPoints();
  void PlaceBidLabels();
  void PlaceTauntPortraits();

  platform::EventToken messageToken_ = 0;
  bool laidOut_ = false;
};

// Sets the render queues of the materials under its object, in renderer and material order, from
// m_queues; materials beyond the list keep theirs.
class MaskedObject : public platform::Component {
 public:
  std::vector<int> m_queues{3000};

 protected:
  void Awake() override;
};

// A marker some of the table's buttons carry; it does nothing.
class PlayerButtonClicked : public platform::Component {
 public:
  bool obsolete = true;
};
