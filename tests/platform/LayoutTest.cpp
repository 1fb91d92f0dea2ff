// Layout files built into the scene: their keys, field kinds, templates and every way they fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Color;
using platform::Ref;
using platform::Resources;
using platform::Scene;
using platform::SceneObject;
using platform::Vector3;

// Loads layouts by path through Resources and compares the resulting objects, components and
// references with expected values. The registered components serve as material: one counts its
// wake-ups and destructions, one carries many kinds of field, and one takes its values through
// setters. The fixture owns a test engine and zeroes the counters before each test. Destruction is
// completed by running a frame, so tests that check for leftovers call RunFrames first. A table of
// faulty layouts must each give a logged error and leave the scene empty.
struct LayoutMarker : platform::Component {
  static inline int awakes = 0;
  static inline int destroys = 0;
  std::string label;
  Ref<SceneObject> partner;
  void Awake() override { ++awakes; }
  void OnDestroy() override { ++destroys; }
};
// A layout can set the fields listed here; naming another, such as "size", gives the warning that
// the unknown key test looks for.
REGISTER_COMPONENT(LayoutMarker, label, partner);

enum class LayoutMood : std::uint8_t { Calm, Busy, Angry };

// One field per kind of value under test. The registered names also appear in error text, as in
// "LayoutKinds.count", so renaming a field changes the fragments expected in the failure table.
struct LayoutKinds : platform::Component {
  int count = 0;
  // Eight unsigned bits hold 200, which the good layout gives, but not 300, which the failure
  // table expects to be refused because the limit is 255.
  std::uint8_t small = 0;
  int whole = 0;
  float speed = 0;
  double ratio = 0;
  std::string title;
  bool visible = false;
  LayoutMood mood = LayoutMood::Calm;
  // Colours are accepted in more than one form: the failure table reports the text "#12345g" for
  // tint and a channel outside 0..1 for glow.
  Color tint, shade, glow, rim;
  platform::Vector2 size;
  Vector3 offset, spot;
  platform::Vector4 quad;
  platform::Quaternion turn;
  std::vector<int> scores;
  std::vector<std::string> words;
  std::vector<bool> flags;
  std::vector<Vector3> points;
  std::vector<Color> palette;
  std::vector<std::vector<int>> grid;
  Ref<SceneObject> target;
  Ref<LayoutMarker> marker;
  std::vector<Ref<SceneObject>> targets;
  std::vector<Ref<LayoutMarker>> markers;
  // Keeps a path; once Get has loaded the layout, the field also keeps it alive in the cache,
  // which the unloading test relies on.
  platform::ResourceRef<platform::Layout> shape;
};
REGISTER_COMPONENT(LayoutKinds, count, small, whole, speed, ratio, title, visible, mood, tint, shade, glow,
                   rim, size, offset, spot, quad, turn, scores, words, flags, points, palette, grid, target,
                   marker, targets, markers, shape);

// Values with behaviour, set through setters.
class LayoutCaption : public platform::Component {
 public:
  // The brackets prove that the value came through the setter: "hi" must read back as "[hi]",
  // while a direct write to the member would leave "hi".
  void SetText(const std::string& text) { text_ = "[" + text + "]"; }
  void SetTarget(Ref<SceneObject> target) { target_ = std::move(target); }
  void SetTargets(const std::vector<Ref<SceneObject>>& targets) { targets_ = targets; }
  const std::string& text() const { return text_; }
  SceneObject* target() const { return target_.get(); }
  const std::vector<Ref<SceneObject>>& targets() const { return targets_; }

 private:
  std::string text_;
  Ref<SceneObject> target_;
  std::vector<Ref<SceneObject>> targets_;
};
// Binds keys to setters instead of fields, so the private members can be filled from a layout and
// the setter may change the value on its way in.
REGISTER_COMPONENT_CUSTOM(LayoutCaption) {
  builder.Property("text", &LayoutCaption::SetText);
  builder.Property("target", &LayoutCaption::SetTarget);
  builder.Property("targets", &LayoutCaption::SetTargets);
}

// Compares with a small tolerance because scaled, rotated and parented positions pass through
// float arithmetic and need not land on the exact value.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

std::string Texts(const platform::ConsoleCapture& console) {
  std::string out;
  for (const auto& line : console.Lines()) out += line.text + "\n";
  return out;
}

// The fragments must all stand in the same Error line. Fragments spread over two lines do not
// count, and lines of another level are skipped, so a warning with the right words does not
// satisfy a failure case.
bool ErrorLineWithAll(const platform::ConsoleCapture& console, const std::vector<std::string>& fragments) {
  for (const auto& line : console.Lines()) {
    if (line.level != platform::LogLevel::Error) continue;
    bool all = true;
    // Once one fragment is missing, the && keeps the flag false and skips the remaining searches
    // in this line.
    for (const auto& f : fragments) all = all && line.text.find(f) != std::string::npos;
    if (all) return true;
  }
  return false;
}

// Shares its name with the engine's layout type, which is therefore written as platform::Layout
// throughout; a using declaration for it in this namespace would clash with the fixture.
class Layout : public testing::Test {
 protected:
  // The counters are static and outlive a test, so they start from zero here. The body runs after
  // the engine member has been constructed.
  Layout() { LayoutMarker::awakes = LayoutMarker::destroys = 0; }
  testing_support::TestEngine t;
};

TEST_F(Layout, EveryFieldKindReadsFromTheLayout) {
  SceneObject* root = Resources::Instantiate("Layouts/Kinds");
  ASSERT_NE(root, nullptr);
  auto* k = root->GetComponent<LayoutKinds>();
  ASSERT_NE(k, nullptr);
  SceneObject* holder = root->Find("Holder");
  SceneObject* target = root->Find("Holder/Target");
  ASSERT_TRUE(holder && target);

  EXPECT_EQ(k->count, -12);
  // Also shows that the byte is read as unsigned: the same bits in a signed byte would be -56.
  EXPECT_EQ(k->small, 200);
  EXPECT_EQ(k->whole, 7);
  EXPECT_FLOAT_EQ(k->speed, 2.5f);
  EXPECT_DOUBLE_EQ(k->ratio, 0.125);
  EXPECT_EQ(k->title, "Hello");
  EXPECT_TRUE(k->visible);
  EXPECT_EQ(k->mood, LayoutMood::Angry);
  // Written as a division because the channel comes from a whole number of 255ths; a rounded
  // decimal such as 0.502 would not compare equal.
  EXPECT_EQ(k->tint, (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(k->shade, (Color{0, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(k->glow, (Color{0.25f, 0.5f, 0.75f, 0.5f}));
  EXPECT_EQ(k->rim, (Color{1, 0, 0, 1}));
  EXPECT_EQ(k->size, (platform::Vector2{3, 4}));
  // Two numbers are enough for a three-part vector and leave z at 0. The same holds for the second
  // entry of points below.
  EXPECT_EQ(k->offset, (Vector3{1, 2, 0}));
  EXPECT_EQ(k->spot, (Vector3{1, 2, 3}));
  EXPECT_EQ(k->quad, (platform::Vector4{1, 2, 3, 4}));
  // Checks the rotation by its effect: a quarter turn about y takes +z to +x. Comparing components
  // would be stricter than needed, since a quaternion and its negative describe the same rotation.
  ExpectNear(k->turn * Vector3{0, 0, 1}, {1, 0, 0});
  EXPECT_EQ(k->scores, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(k->words, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(k->flags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(k->points, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 0}}));
  EXPECT_EQ(k->palette, (std::vector<Color>{Color::White(), Color::Clear()}));
  EXPECT_EQ(k->grid, (std::vector<std::vector<int>>{{1}, {2, 3}}));
  EXPECT_EQ(k->target.get(), target);
  // The reference is typed by component, so the path is resolved to an object first and then to
  // the marker on it. An object without one is an error, as the failure table shows.
  EXPECT_EQ(k->marker.get(), target->GetComponent<LayoutMarker>());
  ASSERT_EQ(k->targets.size(), 3u);
  EXPECT_EQ(k->targets[0].get(), holder);
  EXPECT_EQ(k->targets[1].get(), root) << "an empty path is the root";
  EXPECT_EQ(k->targets[2].get(), target);
  ASSERT_EQ(k->markers.size(), 1u);
  EXPECT_EQ(k->markers[0].get(), target->GetComponent<LayoutMarker>());
  EXPECT_EQ(k->shape.path(), "Layouts/Button");
  ASSERT_NE(k->shape.Get(), nullptr);
  EXPECT_EQ(k->shape.Get()->path(), "Layouts/Button");
}

TEST_F(Layout, ObjectKeysSetNameTagLayerActivityAndPlacement) {
  auto& parent = SceneObject::Create("Canvas");
  // The offset keeps local and world positions apart: local (1,2,3) must become world (101,2,3),
  // so a build that ignored the parent would be noticed.
  parent.transform().SetLocalPosition({100, 0, 0});
  SceneObject* root = Resources::Instantiate("Layouts/Node", &parent);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "Panel(Clone)");
  EXPECT_EQ(root->parent(), &parent);
  EXPECT_EQ(root->tag(), "DialogueUI");
  EXPECT_EQ(root->layer(), platform::Layers::DialogueUI);
  ExpectNear(root->transform().localPosition(), {1, 2, 3});
  ExpectNear(root->transform().position(), {101, 2, 3});
  ExpectNear(root->transform().localScale(), {2, 2, 2});

  SceneObject* body = root->Find("Body");
  SceneObject* hidden = root->Find("Hidden");
  ASSERT_TRUE(body && hidden);
  EXPECT_EQ(body->name(), "Body") << "only the root is marked as a clone";
  EXPECT_EQ(body->layer(), platform::Layers::Cards);
  EXPECT_EQ(hidden->layer(), platform::Layers::IgnoreRaycast);
  // (1,0) under the root: scaled (2,0,0), yawed (0,0,-2), then moved.
  ExpectNear(body->transform().position(), {101, 2, 1});
  EXPECT_FALSE(hidden->activeSelf());

  auto markers = root->GetComponents<LayoutMarker>();
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_TRUE(markers[0]->enabled());
  EXPECT_FALSE(markers[1]->enabled());
  // Three markers exist by now, but the one under Hidden waits for its first activation, which
  // takes the count from 2 to 3 below.
  EXPECT_EQ(LayoutMarker::awakes, 2) << "a disabled component is awoken; an inactive one is not";
  hidden->SetActive(true);
  EXPECT_EQ(LayoutMarker::awakes, 3);
}

TEST_F(Layout, TemplateIsBuiltInPlaceWithTheOuterOverrides) {
  SceneObject* dialog = Resources::Instantiate("Layouts/Dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->name(), "Dialog(Clone)");
  SceneObject* ok = dialog->Find("Ok");
  SceneObject* cancel = dialog->Find("Cancel");
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(ok->tag(), "Confirm");
  ExpectNear(ok->transform().localPosition(), {5, 0, 0});
  // Children stay in a fixed order, since the checks below read them by index.
  ASSERT_EQ(ok->children().size(), 2u);
  EXPECT_EQ(ok->children()[0]->name(), "Caption");
  EXPECT_EQ(ok->children()[1]->name(), "Badge");
  EXPECT_FALSE(cancel->activeSelf());

  // The template's own component comes first and the one added by the outer layout second. Both
  // sit on the same object, yet their paths are resolved against different roots.
  auto okMarkers = ok->GetComponents<LayoutMarker>();
  ASSERT_EQ(okMarkers.size(), 2u);
  EXPECT_EQ(okMarkers[0]->label, "button");
  EXPECT_EQ(okMarkers[0]->partner.get(), ok->Find("Caption")) << "template paths start at the template";
  EXPECT_EQ(okMarkers[1]->label, "extra");
  EXPECT_EQ(okMarkers[1]->partner.get(), cancel) << "outer paths start at the outer root";
  // An outer reference may point at an object that a template made, so it can be resolved only
  // once that template's objects exist.
  EXPECT_EQ(dialog->GetComponent<LayoutMarker>()->partner.get(), ok->Find("Caption"));
  EXPECT_EQ(cancel->GetComponent<LayoutMarker>()->partner.get(), cancel->Find("Caption"));
  // dialog, ok's two and ok's caption; the inactive Cancel branch waits.
  EXPECT_EQ(LayoutMarker::awakes, 4);
}

TEST_F(Layout, EachInstanceRefersToItsOwnObjects) {
  SceneObject* first = Resources::Instantiate("Layouts/Dialog");
  SceneObject* second = Resources::Instantiate("Layouts/Dialog");
  ASSERT_TRUE(first && second);
  ASSERT_NE(first, second);
  // Both dialogs use the same names. A search over the whole scene would tie the second one's
  // reference to the first one's Caption; resolving from the instance's own root keeps them apart.
  EXPECT_EQ(first->GetComponent<LayoutMarker>()->partner.get(), first->Find("Ok/Caption"));
  EXPECT_EQ(second->GetComponent<LayoutMarker>()->partner.get(), second->Find("Ok/Caption"));
  // Equal names are allowed, and the matches come back in the order of creation.
  EXPECT_EQ(Scene::FindByPattern("Dialog(Clone)"), (std::vector<SceneObject*>{first, second}));
}

TEST_F(Layout, CustomPropertiesGoThroughTheirSetters) {
  SceneObject* root = Resources::Instantiate("Layouts/Custom");
  ASSERT_NE(root, nullptr);
  auto* caption = root->GetComponent<LayoutCaption>();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), "[hi]");
  EXPECT_EQ(caption->target(), root->Find("Child")) << "a reference reaches its setter resolved";
  // A list of references reaches its setter as one resolved list, in the order of the layout.
  ASSERT_EQ(caption->targets().size(), 2u);
  EXPECT_EQ(caption->targets()[0].get(), root->Find("Child"));
  EXPECT_EQ(caption->targets()[1].get(), root);
}

TEST_F(Layout, LoadSceneKeepsNamesAndEachRootIsItsOwnReferenceBase) {
  ASSERT_TRUE(Resources::LoadScene("Layouts/Screen"));
  SceneObject* hud = Scene::Find("Hud");
  SceneObject* board = Scene::Find("Board");
  ASSERT_TRUE(hud && board);
  EXPECT_EQ(Scene::Roots(), (std::vector<SceneObject*>{hud, board}));
  EXPECT_EQ(hud->GetComponent<LayoutMarker>()->partner.get(), hud->Find("Bar"));
  // Board's reference leads to Board itself, so its base is its own root and not the first root of
  // the scene.
  EXPECT_EQ(board->GetComponent<LayoutMarker>()->partner.get(), board);
  EXPECT_TRUE(hud->survivesSceneChange());

  // Clear spares objects marked to survive a scene change, and the frame carries out the
  // destruction. Board's marker is the one that is destroyed, which gives the count of 1, while
  // Hud's stays.
  Scene::Clear();
  t.RunFrames(1);
  EXPECT_EQ(Scene::Roots(), std::vector<SceneObject*>{hud});
  EXPECT_EQ(LayoutMarker::destroys, 1);
}

TEST_F(Layout, FailuresGiveNothingAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::string path;
    // Chooses LoadScene instead of Instantiate. A scene takes no parent, so these rows run once
    // and the others twice.
    bool scene;
    std::vector<std::string> fragments;  // all in one error line
  };
  // Fragments pin down the place of a fault as well as its kind: the object path as in
  // "Root/Child", the field as in "LayoutKinds.small", or the chain of templates. For a cycle the
  // chain ends where it began, as in CycleA -> CycleB -> CycleA. Changing the wording of an engine
  // message means changing the matching row.
  const Case cases[] = {
      {"missing file", "Layouts/Nowhere", false, {"layout \"Layouts/Nowhere\" not found"}},
      {"malformed JSON", "Layouts/Errors/Malformed", false, {"Layouts/Errors/Malformed", "parse error"}},
      {"top level not an object", "Layouts/Errors/TopLevelList", false, {"the top level must be an object"}},
      {"unknown component type",
       "Layouts/Errors/UnknownType",
       false,
       {"Root/Child: unknown component type \"NoSuchThing\""}},
      {"text for a number",
       "Layouts/Errors/WrongFieldType",
       false,
       {"LayoutKinds.count: expected a whole number, found string"}},
      {"integer out of range",
       "Layouts/Errors/IntOutOfRange",
       false,
       {"LayoutKinds.small: number 300 is too large"}},
      {"number too large for a float",
       "Layouts/Errors/FloatOutOfRange",
       false,
       {"LayoutKinds.speed", "out of range"}},
      {"colour text", "Layouts/Errors/BadColour", false, {"LayoutKinds.tint", "#12345g"}},
      {"colour channel above 1", "Layouts/Errors/ColourOutOfRange", false, {"LayoutKinds.glow", "0..1"}},
      {"vector too short", "Layouts/Errors/BadVector", false, {"LayoutKinds.spot", "2 to 3 numbers"}},
      {"list item",
       "Layouts/Errors/BadListItem",
       false,
       {"LayoutKinds.scores: item 1: expected a whole number"}},
      {"enabled not a flag",
       "Layouts/Errors/WrongEnabledType",
       false,
       {"\"enabled\": expected true or false"}},
      {"name not a text", "Layouts/Errors/NameNotText", false, {"\"name\": expected a text, found number"}},
      {"layer out of range", "Layouts/Errors/BadLayer", false, {"\"layer\": number 40 is too large"}},
      {"unknown layer name",
       "Layouts/Errors/UnknownLayerName",
       false,
       {"\"layer\"", "unknown layer \"Nowhere\""}},
      {"position too short",
       "Layouts/Errors/BadPosition",
       false,
       {"Root/Child", "\"position\"", "2 to 3 numbers"}},
      {"unresolved object path",
       "Layouts/Errors/UnresolvedRef",
       false,
       {"LayoutKinds.target", "no object at \"Holder/Missing\""}},
      {"object without the component",
       "Layouts/Errors/RefWithoutComponent",
       false,
       {"LayoutKinds.marker", "the object at \"Holder\" has no component"}},
      {"missing template",
       "Layouts/Errors/MissingTemplate",
       false,
       {"template \"Layouts/Errors/NoSuchTemplate\" could not be loaded"}},
      {"templates in a cycle",
       "Layouts/Errors/CycleA",
       false,
       {"templates nested in a cycle",
        "Layouts/Errors/CycleA -> Layouts/Errors/CycleB -> Layouts/Errors/CycleA"}},
      {"template of itself",
       "Layouts/Errors/SelfTemplate",
       false,
       {"templates nested in a cycle", "Layouts/Errors/SelfTemplate -> Layouts/Errors/SelfTemplate"}},
      {"fault inside a template",
       "Layouts/Errors/FaultyTemplate",
       false,
       {"in template \"Layouts/Errors/UnknownType\"", "unknown component type \"NoSuchThing\""}},
      {"template path leaving the folder",
       "Layouts/Errors/TemplateOutside",
       false,
       {"\"../Outside\": not a valid resource path"}},
      {"path leaving the folder",
       "../Layouts/Kinds",
       false,
       {"\"../Layouts/Kinds\": not a valid resource path"}},
      {"path through the parent", "Layouts/../Layouts/Kinds", false, {"not a valid resource path"}},
      {"absolute path", "/etc/hostname", false, {"not a valid resource path"}},
      {"scene missing", "Layouts/Nowhere", true, {"layout \"Layouts/Nowhere\" not found"}},
      {"scene without roots", "Layouts/Errors/SceneWithoutRoots", true, {"a scene needs a \"roots\" list"}},
      {"scene with a bad second root",
       "Layouts/Errors/SceneSecondRootBad",
       true,
       {"Bad: unknown component type \"NoSuchThing\""}},
  };
  for (const Case& c : cases) {
    // A half-built tree could be left as a root or as a child of the given parent, so both
    // placements are tried.
    for (bool underParent : {false, true}) {
      if (c.scene && underParent) continue;
      SCOPED_TRACE(std::string(c.name) + (underParent ? " (under a parent)" : ""));
      // The fixture resets the counters once per test, but this loop makes many runs in one test.
      LayoutMarker::awakes = LayoutMarker::destroys = 0;
      SceneObject* parent = underParent ? &SceneObject::Create("Parent") : nullptr;
      platform::ConsoleCapture console;
      if (c.scene)
        EXPECT_FALSE(Resources::LoadScene(c.path));
      else
        EXPECT_EQ(Resources::Instantiate(c.path, parent), nullptr);
      // On a mismatch the whole captured output is printed, so the message that was logged can be
      // compared with the expected one.
      EXPECT_TRUE(ErrorLineWithAll(console, c.fragments)) << Texts(console);
      // Checked before any frame has run: a refused layout must already be out of reach of
      // lookups, not merely waiting to be destroyed.
      EXPECT_EQ(Scene::Find("Root"), nullptr);
      EXPECT_EQ(Scene::FindObjectOfType<LayoutMarker>(true), nullptr);

      // Lets pending destruction finish, after which the parent must be the one object left.
      t.RunFrames(1);
      if (parent) {
        EXPECT_TRUE(parent->children().empty());
        EXPECT_EQ(Scene::AllObjects(), std::vector<SceneObject*>{parent});
        // Removing the parent brings both placements to the same state, so the checks for an empty
        // scene below serve either one.
        platform::Destroy(parent);
        t.RunFrames(1);
      }
      EXPECT_TRUE(Scene::Roots().empty());
      // Neither count may move. Components of a refused layout must not run their own code, so a
      // fault has to be found before the first Awake and an unwoken component gets no OnDestroy.
      EXPECT_EQ(LayoutMarker::awakes, 0);
      EXPECT_EQ(LayoutMarker::destroys, 0);
      // A case that wrongly built something must not spill into the next.
      Scene::Clear();
      t.RunFrames(1);
    }
  }
}

TEST_F(Layout, UnknownKeysAreOnlyWarnings) {
  platform::ConsoleCapture console;
  SceneObject* root = Resources::Instantiate("Layouts/UnknownKeys");
  ASSERT_NE(root, nullptr);
  // The known field is still filled in although unknown ones stand in the same layout.
  EXPECT_EQ(root->GetComponent<LayoutMarker>()->label, "odd");
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "unknown key \"colour\""));
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "LayoutMarker has no field \"size\""));
  // The warnings alone would not prove the point; a stray error line must fail the test too.
  for (const auto& line : console.Lines()) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
}

TEST_F(Layout, TextResourcesAreReadFromTxtFiles) {
  EXPECT_EQ(Resources::LoadText("Texts/Motto"), "Play fair.\n");
  platform::ConsoleCapture console;
  // A text that does not exist and a path outside the folder give the caller the same empty
  // result; the second one also logs why.
  EXPECT_EQ(Resources::LoadText("Texts/Nowhere"), std::nullopt);
  EXPECT_EQ(Resources::LoadText("../Texts/Motto"), std::nullopt);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "not a valid resource path"));

  // The extension is passed separately and added to the name, so resource paths are written
  // without it.
  EXPECT_EQ(Resources::FilePath("Texts/Motto", ".txt"), Resources::Root() / "Texts/Motto.txt");
  // "Texts/../../x" starts inside the folder but goes one level down and two up, so looking at the
  // first part of a path is not enough. An absolute path needs its own refusal, because joining it
  // to the root with the / of std::filesystem would discard the root.
  for (const char* outside : {"..", "../x", "Texts/../../x", "/etc/hostname", ""}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(Resources::FilePath(outside, ".txt"), std::nullopt);
  }
}

TEST_F(Layout, UnloadUnusedDropsLayoutsNothingHolds) {
  // Earlier tests may have filled the cache, and the exact counts below need it to start empty.
  Resources::ClearCache();
  auto layout = Resources::LoadLayout("Layouts/Node");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(Resources::LoadLayout("Layouts/Node"), layout) << "cached";
  ASSERT_NE(Resources::Instantiate(layout), nullptr);
  Resources::UnloadUnused();
  EXPECT_EQ(Resources::CachedCount(), 1u) << "still held here";

  // A weak pointer watches the layout without keeping it alive. After the reset below, the object
  // built from it is the remaining suspect: if it held the layout, the pointer would not expire.
  std::weak_ptr<const platform::Layout> watch = layout;
  layout.reset();
  Resources::UnloadUnused();
  EXPECT_TRUE(watch.expired()) << "the built objects do not hold their layout";
  EXPECT_EQ(Resources::CachedCount(), 0u);

  // A component's resource field holds what it has loaded.
  SceneObject* kinds = Resources::Instantiate("Layouts/Kinds");
  ASSERT_NE(kinds, nullptr);
  ASSERT_NE(kinds->GetComponent<LayoutKinds>()->shape.Get(), nullptr);
  Resources::UnloadUnused();
  // The one layout left is the button held by the shape field. The layout that the object itself
  // was built from has been dropped.
  EXPECT_EQ(Resources::CachedCount(), 1u);
  // Destroy only marks the object. Its field lets go of the layout when the frame removes the
  // component, so unloading before that frame would still count 1.
  platform::Destroy(kinds);
  t.RunFrames(1);
  Resources::UnloadUnused();
  EXPECT_EQ(Resources::CachedCount(), 0u);
}

}  // namespace
