/*
 * Computes the layout of a four-seat card table from the screen's width divided by its height and
 * writes it into the transforms of named children under the wired containers. The placing methods
 * run from Start, or from the first seat message that needs them if that comes earlier, and store
 * what they placed in per-seat arrays. After that a seat change only deals those stored values out
 * again in another order, so repeated messages do not add up. The player points and taunt
 * portraits are projected from the seat groups through cameras, so the groups must be placed
 * first. A separate component sets material render queues.
 */
#include "table_room/GamePlaySetting.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "net/socket/COMMConstants.h"
#include "platform/engine/Console.h"
#include "platform/engine/Material.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Screen.h"
#include "table/KolvisaUILayer.h"

REGISTER_COMPONENT(GamePlaySetting, uiCamera, CardPointHolder, CardObject, PlayerPointHolder, Background,
                   PlayerProfileContainer, BetPanelLbl, ScoreBox, GPButtons, Sheeshas, TauntPortraitHolder,
                   relayoutSeats);
REGISTER_COMPONENT(MaskedObject, m_queues);
REGISTER_COMPONENT(PlayerButtonClicked, obsolete);

namespace {

using platform::SceneObject;
using platform::Vector3;

// A linear function of the screen's shape.
struct Line {
  float slope;
  float offset;
  float At(float r) const { return slope * r + offset; }
};

struct Place {
  Line x;
  Line y;
};

// The row is the local seat. Rows 0 and 3 have negative x, the side that RelayoutSeats mirrors. At
// r = 16/9 row 0 gives x = -221.4 - 74.0 = -295.3 and y = -120.8 - 84.4 = -205.2.
constexpr Place kSeatGroups[4] = {
    {{-124.528305F, -73.962265F}, {-67.92453F, -84.43396F}},
    {{101.886795F, 94.15094F}, {-67.92453F, -84.43396F}},
    {{124.528305F, 78.962265F}, {113.20755F, 94.0566F}},
    {{-113.20755F, -99.0566F}, {113.20755F, 99.0566F}},
};
constexpr Place kSeatMarkers[4] = {
    {{-113.20755F, -49.056602F}, {-79.245285F, -4.3396225F}},
    {{92.830185F, 65.22642F}, {-79.245285F, -4.3396225F}},
    {{149.43396F, -10.245283F}, {67.92453F, 109.43396F}},
    {{-149.43396F, 10.245283F}, {67.92453F, 109.43396F}},
};
// x and z; the card points keep their height.
constexpr Place kCardPoints[4] = {
    {{-0.616596F, -0.317872F}, {-0.323776F, -0.206299F}},
    {{0.635185F, 0.152087F}, {-0.508469F, 0.0469592F}},
    {{0.553109F, 0.309521F}, {0.798045F, 0.46594F}},
    {{-0.607472F, -0.313038F}, {0.759283F, 0.525623F}},
};
// The slopes equal those of kSeatGroups, so a label keeps a fixed offset from its seat group at
// every r: 105 units further out in x and 5 lower, or 10 lower for row 3. Change a slope in one
// table and the other must follow.
constexpr Place kBidLabels[4] = {
    {{-124.528305F, -178.96227F}, {-67.92453F, -89.43396F}},
    {{101.886795F, 199.15094F}, {-67.92453F, -89.43396F}},
    {{124.528305F, 183.96227F}, {113.20755F, 89.0566F}},
    {{-113.20755F, -204.05661F}, {113.20755F, 89.0566F}},
};
constexpr Line kBackgroundScale{0.663396F, 0.290472F};
// Applied to z on top of the uniform scale: at r = 16/9 the scale is 1.470 and z becomes 1.251.
constexpr float kBackgroundDepthFactor = 0.85106385F;
// The button and score box lines come out at round values for r = 4/3: button scale 1, chat x
// -465, sheesha x -385, score box y 310 and scale 0.9. That makes 4/3 a handy shape for checking a
// change.
constexpr Line kButtonScale{0.4528302F, 0.3962264F};
constexpr Line kChatButtonX{-339.62265F, -12.169811F};
constexpr Line kShishaButtonX{-283.01886F, -7.6415095F};
constexpr float kButtonsY = -330;
constexpr Line kScoreBoxY{-33.962265F, 355.28302F};
constexpr Line kScoreBoxScale{0.226415F, 0.598113F};
constexpr Line kCardPointScale{0.452831F, 0.146226F};
// The table plane under the player points: x across, z up the screen.
constexpr float kTableWidth = 13.333F;
// Must stay half of kTableWidth, so that viewport x 0.5 lands on table x 0 and the edges 0 and 1
// on -6.6665 and 6.6665.
constexpr float kTableHalfWidth = 6.6665F;
constexpr float kTableDepth = 10;
constexpr float kTableHalfDepth = 5;

// Both sizes become floats before the division; in integers 1920 / 1080 would give 1 instead of
// 1.78. A height of zero or less counts as a square screen, which keeps the division defined.
float ScreenShape() {
  const int height = platform::Screen::height();
  return height > 0 ? static_cast<float>(platform::Screen::width()) / static_cast<float>(height) : 1.0F;
}

Vector3 Uniform(float s) {
  return {s, s, s};
}

std::string Digit(int n) {
  return std::to_string(n);
}

// The named child of a container, logged when the layout lacks it.
SceneObject* Child(const platform::Ref<SceneObject>& container, std::string_view containerName,
                   const std::string& name) {
  SceneObject* parent = container.get();
  // An unset container gives null without a warning; only a missing child is logged. Callers skip
  // a null result, so one absent object does not stop the others from being placed.
  if (!parent) return nullptr;
  SceneObject* child = parent->FindChild(name);
  if (!child)
    platform::Console::Warning("GamePlaySetting: no \"" + name + "\" under " + std::string(containerName) +
                               "; it keeps its place");
  return child;
}

// Builds the names "00CardPoint" to "03CardPoint", which the layout's objects must match.
std::string CardPointName(int n) {
  return "0" + Digit(n) + "CardPoint";
}

std::string PlayerPointName(int n) {
  return "0" + Digit(n) + "PlayerPoint";
}

}  // namespace

void GamePlaySetting::Awake() {
  // The object's name is tried first and its tag second; with neither, UILayer stays as it was.
  SceneObject* layer = platform::Scene::Find("KolvisaUIMessage");
  if (!layer) layer = platform::Scene::FindWithTag("KolvisaUIMessage");
  if (layer) UILayer = layer->GetComponent<KolvisaUILayer>();
}

void GamePlaySetting::Start() {
  // The message handler may already have run the layout. A second run after a seat turn would read
  // back scales, level places and card rotations that have already changed seats, and store them
  // under the wrong local seat.
  if (!laidOut_) FirstLayout();
}

void GamePlaySetting::OnEnable() {
  // A token of 0 means not subscribed, so enabling twice still leaves one handler.
  if (messageToken_ != 0) return;
  platform::Ref<GamePlaySetting> self(this);
  messageToken_ = KolvisaUILayer::OnUIMessageChange.Add([self](int message) {
    if (GamePlaySetting* setting = self.get()) setting->OnUIMessageChangeHandler(message);
  });
}

void GamePlaySetting::OnDisable() {
  if (messageToken_ != 0) KolvisaUILayer::OnUIMessageChange.Remove(messageToken_);
  // Back to 0, or the next OnEnable would return early and the seat messages would stay unheard.
  messageToken_ = 0;
}

void GamePlaySetting::OnUIMessageChangeHandler(int message) {
  if (message != static_cast<int>(COMMConstants::UIMessages::PLAYER_STATE) || !relayoutSeats) return;
  // Until the player sits, the objects keep the arrangement they have.
  if (!UserPrefs::CurrentGame || !UserPrefs::CurrentGame->PlayerSit) return;
  // The places to turn between exist only once the first layout ran.
  if (!laidOut_) FirstLayout();
  RelayoutSeats(UserPrefs::CurrentGame->PlayerSeat);
}

// The order matters for UpdatePointPositions and PlaceTauntPortraits: both read the seat groups'
// world positions, which PlaceSeatGroups has just set.
void GamePlaySetting::FirstLayout() {
  BackgroundPosition();
  PlaceButtons();
  PlaceScoreBox();
  PlaceSeatGroups();
  PlaceSeatMarkers();
  PlaceCardPoints();
  PlaceBidLabels();
  UpdatePointPositions();
  PlaceTauntPortraits();
  laidOut_ = true;
}

void GamePlaySetting::BackgroundPosition() {
  SceneObject* background = Background.get();
  if (!background) return;
  const float s = kBackgroundScale.At(ScreenShape());
  background->transform().SetLocalScale({s, s, s * kBackgroundDepthFactor});
}

void GamePlaySetting::PlaceButtons() {
  const float r = ScreenShape();
  const Vector3 scale = Uniform(kButtonScale.At(r));
  if (SceneObject* chat = Child(GPButtons, "GPButtons", "ChatBtn")) {
    chat->transform().SetLocalPosition({kChatButtonX.At(r), kButtonsY, 0});
    chat->transform().SetLocalScale(scale);
  }
  if (SceneObject* shisha = Child(GPButtons, "GPButtons", "ShishaBtn")) {
    shisha->transform().SetLocalPosition({kShishaButtonX.At(r), kButtonsY, 0});
    shisha->transform().SetLocalScale(scale);
  }
}

void GamePlaySetting::PlaceScoreBox() {
  SceneObject* box = ScoreBox.get();
  if (!box) return;
  const float r = ScreenShape();
  box->transform().SetLocalPosition({0, kScoreBoxY.At(r), 0});
  box->transform().SetLocalScale(Uniform(kScoreBoxScale.At(r)));
}

void GamePlaySetting::PlaceSeatGroups() {
  const float r = ScreenShape();
  for (int n = 0; n < 4; ++n) {
    const auto i = static_cast<std::size_t>(n);
    SceneObject* group = Child(PlayerProfileContainer, "PlayerProfileContainer", "Player" + Digit(n));
    if (!group) continue;
    group->transform().SetLocalPosition({kSeatGroups[i].x.At(r), kSeatGroups[i].y.At(r), 0});
    PlayerPos[i] = group->transform().localPosition();
    // The scale and the Level position are not computed here; they are taken as the layout has
    // them, so that RelayoutSeats can hand them to whichever group comes to this place.
    PlayerScale[i] = group->transform().localScale();
    if (SceneObject* level = group->FindChild("Level")) PlayerLevel[i] = level->transform().localPosition();
  }
}

void GamePlaySetting::PlaceSeatMarkers() {
  const float r = ScreenShape();
  for (int n = 0; n < 4; ++n) {
    const auto i = static_cast<std::size_t>(n);
    SceneObject* marker = Child(PlayerProfileContainer, "PlayerProfileContainer", "Seat" + Digit(n));
    if (!marker) continue;
    marker->transform().SetLocalPosition({kSeatMarkers[i].x.At(r), kSeatMarkers[i].y.At(r), 0});
    SeatPos[i] = marker->transform().localPosition();
  }
}

void GamePlaySetting::PlaceCardPoints() {
  const float r = ScreenShape();
  const Vector3 scale = Uniform(kCardPointScale.At(r));
  for (int n = 0; n < 4; ++n) {
    const auto i = static_cast<std::size_t>(n);
    SceneObject* point = Child(CardPointHolder, "CardPointHolder", CardPointName(n));
    if (!point) continue;
    const float height = point->transform().localPosition().y;
    // The table's y line goes into z here, because the card points lie on the table plane.
    point->transform().SetLocalPosition({kCardPoints[i].x.At(r), height, kCardPoints[i].y.At(r)});
    point->transform().SetLocalScale(scale);
    CardPointPos[i] = point->transform().localPosition();
    // The rotation is stored because it differs by place and must move with it. The scale is not,
    // since all four points get the same one.
    CardPointRot[i] = point->transform().localRotation();
  }
}

void GamePlaySetting::PlaceBidLabels() {
  const float r = ScreenShape();
  for (int n = 0; n < 4; ++n) {
    const auto i = static_cast<std::size_t>(n);
    SceneObject* label = Child(BetPanelLbl, "BetPanelLbl", Digit(n));
    if (!label) continue;
    label->transform().SetLocalPosition({kBidLabels[i].x.At(r), kBidLabels[i].y.At(r), 0});
    Bet[i] = label->transform().localPosition();
    BetScale[i] = label->transform().localScale();
  }
}

// Projects each seat group through the interface camera and spreads the viewport's 0 to 1 range
// over the table plane. A group at viewport (0.25, 0.75) puts its point at x = 3.333 - 6.667 =
// -3.333 and z = 7.5 - 5 = 2.5, with y 0.
void GamePlaySetting::UpdatePointPositions() {
  platform::Camera* camera = uiCamera.get();
  if (!camera) {
    platform::Console::Warning("GamePlaySetting: no interface camera; the player points keep their places");
    return;
  }
  for (int n = 0; n < 4; ++n) {
    SceneObject* group = Child(PlayerProfileContainer, "PlayerProfileContainer", "Player" + Digit(n));
    SceneObject* point = Child(PlayerPointHolder, "PlayerPointHolder", PlayerPointName(n));
    if (!group || !point) continue;
    const Vector3 viewport = camera->WorldToViewportPoint(group->transform().position());
    point->transform().SetPosition(
        {viewport.x * kTableWidth - kTableHalfWidth, 0, viewport.y * kTableDepth - kTableHalfDepth});
  }
}

// Takes each seat group from the interface camera's viewport to screen pixels, shoots a ray
// through that pixel from the main camera and puts the portrait where the ray meets the horizontal
// plane at the portrait's own height. Without the holder or either camera nothing moves.
void GamePlaySetting::PlaceTauntPortraits() {
  SceneObject* holder = TauntPortraitHolder.get();
  const platform::Camera* ui = uiCamera.get();
  const platform::Camera* table = platform::Camera::main();
  if (!holder || !ui || !table) return;
  const platform::Vector2 screen = platform::Camera::screenSize();
  for (int n = 0; n < 4; ++n) {
    SceneObject* group = Child(PlayerProfileContainer, "PlayerProfileContainer", "Player" + Digit(n));
    platform::Transform* portrait = holder->transform().GetChild(n);
    if (!group || !portrait) continue;
    const Vector3 viewport = ui->WorldToViewportPoint(group->transform().position());
    const platform::Ray ray = table->ScreenPointToRay({viewport.x * screen.x, viewport.y * screen.y});
    // Each marker keeps its height above the table.
    const float height = portrait->position().y;
    // A ray almost parallel to the plane would divide by nearly zero, so that portrait keeps its
    // place.
    if (std::abs(ray.direction.y) < 1e-6F) continue;
    // The distance along the ray to the plane: from a camera at y = 10 with direction y = -0.8,
    // height 2 gives -8 / -0.8 = 10. Zero or less means the plane is not in front of the camera,
    // and the portrait is left alone.
    const float along = (height - ray.origin.y) / ray.direction.y;
    if (along > 0) portrait->SetPosition(ray.origin + ray.direction * along);
  }
}

// Deals the stored places out to the objects of absolute seats 0 to 3. The player points and taunt
// portraits are not touched, as they belong to local places. A seat outside 0 to 3 counts as 0,
// which returns all but the markers to their first places.
void GamePlaySetting::RelayoutSeats(int playerSeat) {
  const bool known = playerSeat >= 0 && playerSeat <= 3;
  const int p = known ? playerSeat : 0;
  for (int n = 0; n < 4; ++n) {
    // C++ keeps the sign in %, so 4 is added before the second %. For own seat 2, seat 0 gives -2,
    // then 2; seats 1, 2 and 3 give 3, 0 and 1.
    const auto k = static_cast<std::size_t>(((n - p) % 4 + 4) % 4);
    if (SceneObject* label = Child(BetPanelLbl, "BetPanelLbl", Digit(n))) {
      label->transform().SetLocalPosition(Bet[k]);
      label->transform().SetLocalScale(BetScale[k]);
    }
    if (SceneObject* point = Child(CardPointHolder, "CardPointHolder", CardPointName(n))) {
      point->transform().SetLocalPosition(CardPointPos[k]);
      point->transform().SetLocalRotation(CardPointRot[k]);
    }
    // With no seat to turn by, the markers stay where they are.
    if (known)
      if (SceneObject* marker = Child(PlayerProfileContainer, "PlayerProfileContainer", "Seat" + Digit(n)))
        marker->transform().SetLocalPosition(SeatPos[k]);
    SceneObject* group = Child(PlayerProfileContainer, "PlayerProfileContainer", "Player" + Digit(n));
    if (!group) continue;
    group->transform().SetLocalPosition(PlayerPos[k]);
    group->transform().SetLocalScale(PlayerScale[k]);
    if (SceneObject* level = group->FindChild("Level")) level->transform().SetLocalPosition(PlayerLevel[k]);
    // The groups on the left-hand places are mirrored.
    const Vector3 facing = k == 0 || k == 3 ? Vector3{-1, 1, 1} : Vector3{1, 1, 1};
    // The scale is set outright, not multiplied, so turning the seats again cannot flip a part
    // back by accident. Any other scale these parts had is replaced.
    for (const char* part : {"ProfilePic", "PlayerLbl", "PlayerName", "Level"})
      if (SceneObject* child = group->FindChild(part)) child->transform().SetLocalScale(facing);
  }
}

void MaskedObject::Awake() {
  std::vector<platform::Material*> materials;
  for (platform::MeshRenderer* renderer : object().GetComponentsInChildren<platform::MeshRenderer>(true))
    for (platform::Material* material : renderer->materials()) materials.push_back(material);
  // Stops at the shorter list: with the default single entry the first material gets 3000 and a
  // second one keeps its queue, while surplus entries go unused.
  for (std::size_t i = 0; i < materials.size() && i < m_queues.size(); ++i)
    materials[i]->SetRenderQueue(m_queues[i]);
}
