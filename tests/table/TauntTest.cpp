// Taunts thrown between four seat portraits on the manual clock: what each kind spawns and where,
// the sound it plays and when, how long its piece stays, the chair's flight, and the hits the
// taunt animations fire by name.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/media/AudioSource.h"
#include "table/AnimationTriggerScript.h"
#include "table/CardThrowScript.h"
#include "table/TauntScript.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using platform::Vector3;
using testing_support::TestEngine;
using Taunt = TauntScript::TauntEnum;
using Sound = SoundManager::SoundType;

constexpr double kFrame = TestEngine::kFrame;

// Portraits of local seats 0 (near), 1 (right), 2 (far) and 3 (left).
constexpr Vector3 kPortraits[4] = {{0, 1, -3}, {3, 1, 0}, {0, 1, 3}, {-3, 1, 0}};

// Compares each axis on its own, since positions and directions that went through rotations carry
// rounding errors.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TauntTest : public ::testing::Test {
 protected:
  // Builds the smallest scene a taunt needs: a game manager, a sound manager with its audio
  // source, four portraits and the script under test. The two frames at the end let the new
  // components start, and the list of played sounds is emptied after them so that a test sees just
  // the sounds of its own taunt.
  TauntTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    SceneObject::Create("GameManager").AddComponent<GameManager>();
    SceneObject& sounds = SceneObject::Create("SoundManager");
    effects = &sounds.AddComponent<platform::AudioSource>();
    auto& manager = sounds.AddComponent<SoundManager>();
    // Every sound type gets an empty clip first, because the table is indexed by the enum's value;
    // the loop then names the four taunt sounds.
    manager.NewSounds.assign(SoundManager::kSoundTypeCount, SoundManager::Clip());
    for (auto [type, clip] : std::vector<std::pair<Sound, const char*>>{{Sound::TAUNT_CLOCK, "TauntClock"},
                                                                        {Sound::TAUNT_HI_FIVE, "TauntHiFive"},
                                                                        {Sound::TAUNT_PUNCH, "TauntPunch"},
                                                                        {Sound::TAUNT_SLAP, "TauntSlap"}})
      manager.NewSounds[static_cast<std::size_t>(type)] =
          SoundManager::Clip(std::string("Audio/Sounds/") + clip);

    SceneObject& holder = SceneObject::Create("Portraits");
    // The portraits are created in the order of the local seats, so child i of the holder is the
    // portrait of seat i.
    for (int i = 0; i < 4; ++i) {
      SceneObject& portrait = SceneObject::Create("Portrait" + std::to_string(i), &holder);
      portrait.transform().SetPosition(kPortraits[i]);
    }
    SceneObject& logic = SceneObject::Create("GameLogic");
    logic.SetTag("GameLogicObject");
    taunts = &logic.AddComponent<TauntScript>();
    taunts->portraitHolderObject = &holder;
    engine.RunFrames(2);
    effects->ClearPlayed();
  }

  // Instantiated layouts carry the suffix "(Clone)" in their name. The search goes by name alone,
  // so null means that no piece of that layout is out, whichever taunt made it.
  static SceneObject* Spawned(const std::string& layout) { return platform::Scene::Find(layout + "(Clone)"); }

  // Runs until the object of that layout is out, giving the game time of that frame.
  std::optional<double> TimeWhen(const std::function<bool()>& holds, double limit) {
    // Gives no value when the limit passes first. The time returned is that of the frame in which
    // the condition was seen to hold, so it can lie up to one frame after the event itself.
    if (!engine.RunUntil(holds, limit)) return std::nullopt;
    return platform::Time::time();
  }

  // Keeps the one-shot records, in the order the source lists them; sounds started in another way
  // are left out.
  std::vector<platform::PlayRecord> Shots() const {
    std::vector<platform::PlayRecord> out;
    for (const auto& p : effects->played())
      if (p.oneShot) out.push_back(p);
    return out;
  }

  // Declared first, so the engine exists before the constructor builds the scene and is destroyed
  // after the other members.
  TestEngine engine;
  platform::ConsoleCapture console;
  platform::AudioSource* effects = nullptr;
  TauntScript* taunts = nullptr;
};

// One taunt with everything it should show, timed in seconds from the frame its piece spawns.
struct KindCase {
  const char* label;
  Taunt kind;
  int sender, receiver;
  const char* layout;
  Vector3 at;
  Vector3 facing;     // the piece's forward axis
  const char* sound;  // empty: none
  double soundAfter;
  double life;
  const char* hit;  // the effect its animation spawns; empty: none
};

// Lets a failed case print its label instead of the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.label;
}

class TauntKindTest : public TauntTest, public ::testing::WithParamInterface<KindCase> {};

// Follows one taunt through its whole life: asked for, spawned on the next frame, its hit and
// sound on the way, then removed, with the script back in its idle state.
TEST_P(TauntKindTest, SpawnsItsPieceSoundsAndGoesOnTime) {
  const KindCase& c = GetParam();
  const double asked = platform::Time::time();
  taunts->PlayTaunt(c.kind, c.sender, c.receiver);
  // PlayTaunt just notes the request. The state stays 0 until the next frame spawns the piece, and
  // is 1 while the piece is out.
  EXPECT_EQ(taunts->currentTaunt, c.kind);
  EXPECT_EQ(taunts->tauntState, 0);

  const auto spawnedAt = TimeWhen([&] { return Spawned(c.layout) != nullptr; }, 1);
  ASSERT_TRUE(spawnedAt) << c.layout;
  // The small addend absorbs the rounding of summed frame times.
  EXPECT_LE(*spawnedAt - asked, kFrame + 1e-9) << "spawned on the first frame";
  SceneObject* piece = Spawned(c.layout);
  EXPECT_EQ(taunts->tauntObject.get(), piece);
  EXPECT_EQ(taunts->tauntState, 1);
  // The timer holds the moment of spawning, not the time elapsed since.
  EXPECT_DOUBLE_EQ(taunts->tauntTimer, *spawnedAt);
  ExpectNear(piece->transform().position(), c.at);
  ExpectNear(piece->transform().TransformDirection({0, 0, 1}), c.facing);

  // The hit effect is looked for in each polled frame on the way, because it can be gone again by
  // the time the piece is.
  std::optional<double> hitAt;
  const auto goneAt = TimeWhen(
      [&] {
        if (!hitAt && *c.hit && Spawned(c.hit)) hitAt = platform::Time::time();
        return Spawned(c.layout) == nullptr;
      },
      c.life + 1);
  ASSERT_TRUE(goneAt);
  // The piece goes on the first frame past its life: a slap with a life of 2 seconds is gone more
  // than 2 seconds after it spawned, but no more than one frame later than that.
  EXPECT_GT(*goneAt - *spawnedAt, c.life);
  EXPECT_LE(*goneAt - *spawnedAt, c.life + kFrame + 1e-9);
  EXPECT_EQ(taunts->currentTaunt, Taunt::None);
  EXPECT_EQ(taunts->tauntState, 0);
  EXPECT_EQ(taunts->tauntObject.get(), nullptr);
  // Checks both directions: a named effect must have appeared, and a kind without one must have
  // left the time unset.
  EXPECT_EQ(*c.hit != 0, hitAt.has_value()) << c.hit;

  const auto shots = Shots();
  // A silent kind must play nothing at all, and there is then no first shot to look at.
  if (*c.sound == 0) {
    EXPECT_TRUE(shots.empty());
    return;
  }
  // Exactly one shot, so a sound repeated on later frames fails here; the assert also guards the
  // index below.
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].clip, c.sound);
  // The sound starts on the first frame at or after its delay. For the punch that is from 0.5
  // seconds after the spawn up to, but not including, one frame later.
  EXPECT_GE(shots[0].start - *spawnedAt, c.soundAfter - 1e-9);
  EXPECT_LT(shots[0].start - *spawnedAt, c.soundAfter + kFrame);
}

// The places follow from the portraits. The slap from seat 1 to seat 3 starts at (-3, 1, 0) and
// moves half a unit towards the sender, which gives x = -2.5. The clock stays with its sender at
// (3, 1, 0), shifted 0.75 along z. For the high five, facing the sender would be (0, 0, -1), and a
// quarter turn makes that (-1, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    ByKind, TauntKindTest,
    ::testing::Values(
        // At the far seat, turned to the near one, half a unit towards it.
        KindCase{"Punch",
                 Taunt::Punch,
                 0,
                 2,
                 "BoxingGloveTaunt01",
                 {0, 1, 2.5f},
                 {0, 0, -1},
                 "TauntPunch",
                 0.5,
                 3,
                 "PowFX"},
        KindCase{"Slap",
                 Taunt::Slap,
                 1,
                 3,
                 "GloveSlapTaunt01",
                 {-2.5f, 1, 0},
                 {1, 0, 0},
                 "TauntSlap",
                 0,
                 2,
                 "PowFX"},
        // Only at the sender, unturned.
        KindCase{"ThumbsUp", Taunt::Thumbs_Up, 1, 3, "GloveThumbsUp01", {3, 1, 0}, {0, 0, 1}, "", 0, 1.8, ""},
        KindCase{"Clock",
                 Taunt::Go_Faster,
                 1,
                 0,
                 "AlarmClockTaunt01",
                 {3, 1, 0.75f},
                 {0, 0, 1},
                 "TauntClock",
                 0,
                 8.3,
                 "AlarmClockZzzFX"},
        // At the receiver, a quarter turn from facing the sender.
        KindCase{"HighFive",
                 Taunt::High_Five,
                 0,
                 2,
                 "GloveHighFiveTaunt01",
                 {0, 1, 3},
                 {-1, 0, 0},
                 "TauntHiFive",
                 0,
                 1.8,
                 "HighFiveSmackFX"}),
    [](const ::testing::TestParamInfo<KindCase>& param) { return std::string(param.param.label); });

// The receiver plays no part in a thumbs-up, so even 7, which is no seat, is accepted here. The
// sender is still checked: the test of bad seats has a thumbs-up from seat -1 dropped.
TEST_F(TauntTest, ThumbsUpToAnyoneShowsOnlyAtTheSender) {
  for (int receiver : {0, 2, 3, 7}) {
    taunts->PlayTaunt(Taunt::Thumbs_Up, 1, receiver);
    engine.RunFrames(1);
    SceneObject* piece = Spawned("GloveThumbsUp01");
    ASSERT_NE(piece, nullptr) << receiver;
    ExpectNear(piece->transform().position(), kPortraits[1]);
    // Two seconds are more than the 1.8 a thumbs-up lasts, so the next round starts without a
    // piece that could be mistaken for its own.
    engine.Step(2);
    EXPECT_EQ(Spawned("GloveThumbsUp01"), nullptr);
  }
}

// The request is made on a component that has not yet had a frame. Whatever the script does on its
// first frame must keep the taunt already noted, and that same frame must spawn it.
TEST_F(TauntTest, TauntAskedBeforeTheStandsFirstFrameStillPlays) {
  SceneObject& other = SceneObject::Create("OtherStand");
  auto& fresh = other.AddComponent<TauntScript>();
  fresh.portraitHolderObject = taunts->portraitHolderObject;
  fresh.PlayTaunt(Taunt::Thumbs_Up, 2, 0);
  engine.RunFrames(1);
  // Read through the new script's own field, as a search by name would not tell which of the two
  // scripts spawned the piece.
  ASSERT_NE(fresh.tauntObject.get(), nullptr);
  ExpectNear(fresh.tauntObject->transform().position(), kPortraits[2]);
}

// A new request replaces the kind and the seats at once, while the old piece stays out until the
// next frame spawns the new one. There is no queue: the first taunt is simply cut short.
TEST_F(TauntTest, ReplacedTauntLosesItsPieceWhenTheNextSpawns) {
  taunts->PlayTaunt(Taunt::Punch, 0, 2);
  // At 0.3 seconds the glove is out, but its sound, due at 0.5, has not played yet.
  engine.Step(0.3);
  SceneObject* glove = Spawned("BoxingGloveTaunt01");
  ASSERT_NE(glove, nullptr);
  taunts->PlayTaunt(Taunt::Slap, 2, 0);
  EXPECT_EQ(taunts->currentTaunt, Taunt::Slap);
  EXPECT_EQ(taunts->startTauntIndex, 2);
  EXPECT_EQ(taunts->endTauntIndex, 0);
  engine.RunFrames(1);
  EXPECT_EQ(Spawned("BoxingGloveTaunt01"), nullptr);
  ASSERT_NE(Spawned("GloveSlapTaunt01"), nullptr);
  // The punch's late sound is not played for the replaced glove.
  engine.Step(1);
  for (const auto& shot : Shots()) EXPECT_NE(shot.clip, "TauntPunch");
}

// A request is refused for a seat outside 0 to 3 or for a number that is no taunt. It must leave a
// warning, no current taunt and, after further frames, no piece.
TEST_F(TauntTest, BadSeatsOrKindsAreLoggedAndDropped) {
  struct Bad {
    int kind, sender, receiver;
    const char* log;
  };
  for (const Bad& b : {Bad{207, 0, 4, "local seats are 0 to 3"}, Bad{210, -1, 0, "local seats are 0 to 3"},
                       Bad{213, 0, 1, "unknown taunt 213"}, Bad{0, 0, 1, "unknown taunt 0"}}) {
    // Two cases expect the same text, so the log is emptied to keep an earlier warning from
    // satisfying a later case.
    console.Clear();
    taunts->PlayTaunt(static_cast<Taunt>(b.kind), b.sender, b.receiver);
    EXPECT_EQ(taunts->currentTaunt, Taunt::None);
    EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, b.log)) << b.kind;
    engine.RunFrames(2);
    EXPECT_EQ(taunts->tauntObject.get(), nullptr);
  }
}

// Without the holder there is nowhere to place a piece, so the request is dropped when it is made
// rather than on the next frame.
TEST_F(TauntTest, WithoutPortraitsTauntsAreDropped) {
  taunts->portraitHolderObject = nullptr;
  taunts->PlayTaunt(Taunt::Punch, 0, 2);
  EXPECT_EQ(taunts->currentTaunt, Taunt::None);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "no four seat portraits"));
  engine.RunFrames(2);
  EXPECT_EQ(Spawned("BoxingGloveTaunt01"), nullptr);
}

// ---- The chair -----------------------------------------------------------------------------

TEST_F(TauntTest, ChairFliesFromSenderToBelowReceiverAndBreaks) {
  // The chair runs apart from the other kinds: it grows and turns above the sender for a second,
  // flies for 0.3 seconds, then breaks below the receiver.
  taunts->PlayTaunt(Taunt::Chair_Throw, 0, 1);
  engine.RunFrames(1);
  // The later moments are measured from the frame that spawned the chair, not from the request one
  // frame earlier.
  const double thrownAt = platform::Time::time();
  // Once thrown, the chair no longer occupies the script, which is idle again and can take the
  // next taunt.
  EXPECT_EQ(taunts->currentTaunt, Taunt::None);
  EXPECT_EQ(taunts->tauntState, 0);
  EXPECT_EQ(taunts->tauntObject.get(), nullptr);
  SceneObject* chair = Spawned("ChairTaunt");
  ASSERT_NE(chair, nullptr);
  platform::Transform& t = chair->transform();
  const Vector3 start = kPortraits[0] + Vector3{0, 1, 0};
  ExpectNear(t.position(), start);
  ExpectNear(t.localScale(), Vector3::Zero());
  // The test relies on the order of the children: the whole chair comes first, then a group whose
  // first child is visible from the start and whose next two stay hidden until the chair breaks.
  SceneObject* body = t.GetChild(0) ? &t.GetChild(0)->object() : nullptr;
  platform::Transform* arms = t.GetChild(1);
  ASSERT_TRUE(body && arms && arms->childCount() >= 3);
  const platform::Quaternion armAtRest = arms->GetChild(0)->localRotation();
  EXPECT_FALSE(arms->GetChild(1)->object().activeSelf());
  EXPECT_FALSE(arms->GetChild(2)->object().activeSelf());

  // Grown, spun and turned to the receiver (raised like itself) before it leaves.
  engine.Step(0.9);
  ExpectNear(t.localScale(), Vector3::One());
  ExpectNear(t.position(), start);
  // From (0, 2, -3) towards the receiver's portrait raised to the same height, the way is (3, 0,
  // 3), which has the unit direction (0.70711, 0, 0.70711).
  ExpectNear(t.TransformDirection({0, 0, 1}), {0.70711f, 0, 0.70711f});
  EXPECT_NE(arms->GetChild(0)->localRotation(), armAtRest);

  // On its way between 1 and 1.3 s.
  engine.RunUntil([&] { return platform::Time::time() - thrownAt >= 1.15; }, 1);
  const Vector3 midway = t.position();
  // The flight takes x from 0 to 3, so halfway is about 1.5. The wide bounds ask that it is under
  // way without fixing the exact course.
  EXPECT_GT(midway.x, 0.5f);
  EXPECT_LT(midway.x, 2.5f);
  EXPECT_TRUE(body->activeSelf());

  // One and a half frames past the end of the flight, so that the frame which lands and breaks the
  // chair has certainly run.
  engine.RunUntil([&] { return platform::Time::time() - thrownAt >= 1.3 + 1.5 * kFrame; }, 1);
  // The landing place is 3 below the portrait, at (3, -2, 0), and the turn towards the receiver is
  // undone there.
  ExpectNear(t.position(), kPortraits[1] - Vector3{0, 3, 0});
  ExpectNear(t.localScale(), Vector3::One());
  ExpectNear(t.TransformDirection({0, 0, 1}), {0, 0, 1});
  EXPECT_FALSE(body->activeSelf());
  EXPECT_TRUE(arms->GetChild(0)->object().activeSelf());
  EXPECT_TRUE(arms->GetChild(1)->object().activeSelf());
  EXPECT_TRUE(arms->GetChild(2)->object().activeSelf());
  EXPECT_TRUE(Shots().empty());
}

// The wait after the landing must not follow the time scale. At half speed a wait in game time
// would take twice as many frames, and the chair would still be there at the last check.
TEST_F(TauntTest, LandedChairGoesAfterOneSecondOfRealTime) {
  taunts->PlayTaunt(Taunt::Chair_Throw, 3, 1);
  engine.RunFrames(1);
  const double thrownAt = platform::Time::time();
  SceneObject* chair = Spawned("ChairTaunt");
  ASSERT_NE(chair, nullptr);
  engine.RunUntil([&] { return platform::Time::time() - thrownAt >= 1.3 + 1.5 * kFrame; }, 2);
  ASSERT_NE(Spawned("ChairTaunt"), nullptr);
  // Half speed: one real second is half a second of game time.
  platform::Time::SetTimeScale(0.5);
  // The chair has to go between the 27th and the 31st frame, a margin of a few frames around one
  // real second.
  engine.RunFrames(27);
  EXPECT_NE(Spawned("ChairTaunt"), nullptr);
  engine.RunFrames(4);
  EXPECT_EQ(Spawned("ChairTaunt"), nullptr);
}

// The chair keeps its own course while the script plays another taunt, and neither may end or
// remove the other.
TEST_F(TauntTest, SecondTauntStartsWhileTheChairFlies) {
  taunts->PlayTaunt(Taunt::Chair_Throw, 0, 2);
  engine.Step(0.6);
  taunts->PlayTaunt(Taunt::High_Five, 1, 3);
  engine.RunFrames(1);
  EXPECT_NE(Spawned("GloveHighFiveTaunt01"), nullptr);
  SceneObject* chair = Spawned("ChairTaunt");
  ASSERT_NE(chair, nullptr);
  // About 1.5 seconds after the throw: the flight ended at 1.3, and the broken chair stays until
  // about 2.3.
  engine.Step(0.9);
  ExpectNear(chair->transform().position(), kPortraits[2] - Vector3{0, 3, 0});
  // Now about 2.7 seconds after the throw and 2.1 after the high five spawned, so both are past
  // their time.
  engine.Step(1.2);
  EXPECT_EQ(Spawned("ChairTaunt"), nullptr);
  EXPECT_EQ(Spawned("GloveHighFiveTaunt01"), nullptr);
  EXPECT_EQ(taunts->currentTaunt, Taunt::None);
}

// ---- The hits of the animations ------------------------------------------------------------

struct HitCase {
  // The name the animation calls. It has to match exactly, since that name is all that links an
  // animation to its effect.
  const char* event;
  float amplitude, decay;  // 0: no shake
  std::vector<std::pair<const char*, Vector3>> effects;
};

void PrintTo(const HitCase& c, std::ostream* os) {
  *os << c.event;
}

class TauntHitTest : public TauntTest, public ::testing::WithParamInterface<HitCase> {};

// Sends the event by hand to a glove that is moved and turned, so that offsets in world space and
// offsets along the glove give different places.
TEST_P(TauntHitTest, ShakesAndSpawnsItsEffects) {
  const HitCase& c = GetParam();
  SceneObject& glove = SceneObject::Create("Glove");
  glove.transform().SetPosition({1, 2, 3});
  glove.transform().SetRotation(platform::Quaternion::Euler({0, 45, 0}));
  // The child's name matters: the slap's effect is placed at this object rather than at the glove.
  SceneObject& tip = SceneObject::Create("Tip", &glove);
  tip.transform().SetLocalPosition({0, 0, 2});
  glove.AddComponent<AnimationTriggerScript>();
  engine.RunFrames(1);

  platform::AnimationEvent event;
  event.function = c.event;
  // The assert ends the case when the event is not taken up, for instance because its name no
  // longer matches.
  ASSERT_TRUE(platform::AnimationEvents::Send(glove, event));
  // The shake is handed over through static values of CardThrowScript, so no camera is needed
  // here.
  EXPECT_FLOAT_EQ(CardThrowScript::cameraShakeExponent, c.amplitude);
  EXPECT_FLOAT_EQ(CardThrowScript::cameraShakeDegrade, c.decay);
  for (const auto& [layout, at] : c.effects) {
    SceneObject* effect = Spawned(layout);
    ASSERT_NE(effect, nullptr) << layout;
    ExpectNear(effect->transform().position(), at);
    // Effects spawn unturned even though the glove is turned by 45 degrees.
    EXPECT_EQ(effect->transform().rotation(), platform::Quaternion::Identity());
  }
}

// The tip sits 2 ahead of the glove turned 45 degrees: at (1 + √2, 2, 3 + √2).
constexpr float kTip = 1.41421356f;

// Offsets are in world space: the high five appears 2 above the glove at (1, 4, 3), and the
// clock's smoke 1 back along the world's z at (1, 2, 2). The slap appears half a unit above the
// tip, so at a height of 2.5.
INSTANTIATE_TEST_SUITE_P(
    ByEvent, TauntHitTest,
    ::testing::Values(
        HitCase{"GloveHighFive", 0, 0, {{"HighFiveSmackFX", {1, 4, 3}}}},
        HitCase{
            "AlarmClockSleep", 0, 0, {{"SmokeParticleSmall01", {1, 2, 2}}, {"AlarmClockZzzFX", {1, 2, 3}}}},
        HitCase{"GloveSlapTrigger", 1, 8, {{"PowFX", {1 + kTip, 2.5f, 3 + kTip}}}},
        HitCase{"BoxingGlovePunch", 2, 5, {{"PowFX", {1, 2, 3}}, {"HighFiveSmackFX", {1, 2, 3}}}}),
    [](const ::testing::TestParamInfo<HitCase>& param) { return std::string(param.param.event); });

// Here the real punch animation fires the event, which shows that the name it holds and the
// script's name agree. Nothing shakes at 0.3 seconds, and by 0.6 the hit has set the punch's two
// values.
TEST_F(TauntTest, PunchingGloveShakesTheTableThroughItsAnimation) {
  taunts->PlayTaunt(Taunt::Punch, 0, 2);
  engine.Step(0.3);
  EXPECT_FLOAT_EQ(CardThrowScript::cameraShakeExponent, 0);
  engine.Step(0.3);
  EXPECT_FLOAT_EQ(CardThrowScript::cameraShakeExponent, 2);
  EXPECT_FLOAT_EQ(CardThrowScript::cameraShakeDegrade, 5);
  ASSERT_NE(Spawned("PowFX"), nullptr);
  // The effect appears where the glove was spawned, half a unit from the far portrait.
  ExpectNear(Spawned("PowFX")->transform().position(), {0, 1, 2.5f});
}

}  // namespace
