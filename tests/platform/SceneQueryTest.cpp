// Finding objects by name, path, pattern, tag and component type, and screen changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Scene;
using platform::SceneObject;
using Objects = std::vector<SceneObject*>;

// The count is static, shared by all marks and outliving each of them, so a test can read it after
// the marked objects are gone.
struct QueryMark : platform::Component {
  static inline int destroyCount = 0;
  void OnDestroy() override { ++destroyCount; }
};
REGISTER_COMPONENT(QueryMark);

// A null result becomes an empty list, so a miss compares equal to Objects{} and single-result
// look-ups can share one expectation with those that return lists.
Objects One(SceneObject* o) {
  return o ? Objects{o} : Objects{};
}
// Used for component pointers only: for a SceneObject* the plain overload above is the better
// match.
template <typename T>
Objects One(T* c) {
  return c ? Objects{&c->object()} : Objects{};
}
// Keeps the order of the input, so a check on the order of the owners is a check on the order the
// look-up returned.
template <typename T>
Objects Owners(const std::vector<T*>& components) {
  Objects out;
  for (T* c : components) out.push_back(&c->object());
  return out;
}

struct LookUp {
  const char* name;
  // True when the look-up returns all its matches, false when it returns one; it picks the
  // expected list where several objects match.
  bool many;
  // Only the two SceneObject look-ups start from the root they are given; the others search the
  // whole scene and ignore it.
  std::function<Objects(SceneObject& root)> find;
};

// Each look-up as the list of what it finds, for two objects named "Twin", tagged "Marked",
// with a QueryMark, under "Root".
const std::vector<LookUp>& TwinLookUps() {
  // Built once and shared by the tests. That works because the lambdas capture nothing: a test's
  // own objects reach them only through the argument.
  static const std::vector<LookUp> lookUps = {
      {"Scene::Find by name", false, [](SceneObject&) { return One(Scene::Find("Twin")); }},
      {"Scene::Find by path", false, [](SceneObject&) { return One(Scene::Find("Root/Twin")); }},
      {"FindWithTag", false, [](SceneObject&) { return One(Scene::FindWithTag("Marked")); }},
      {"FindAllWithTag", true, [](SceneObject&) { return Scene::FindAllWithTag("Marked"); }},
      {"FindObjectOfType", false, [](SceneObject&) { return One(Scene::FindObjectOfType<QueryMark>()); }},
      {"FindObjectsOfType", true, [](SceneObject&) { return Owners(Scene::FindObjectsOfType<QueryMark>()); }},
      {"FindByPattern", true, [](SceneObject&) { return Scene::FindByPattern("Root/Twin"); }},
      {"FindByPattern with a star", true, [](SceneObject&) { return Scene::FindByPattern("*/Twin"); }},
      {"SceneObject::Find", false, [](SceneObject& root) { return One(root.Find("Twin")); }},
      {"SceneObject::FindChild", false, [](SceneObject& root) { return One(root.FindChild("Twin")); }},
  };
  return lookUps;
}

// Gives the object everything the table looks for. The path look-ups match it only once it is
// under "Root", so a twin made with a null parent has to be moved there first.
SceneObject& Twin(SceneObject* parent) {
  auto& twin = SceneObject::Create("Twin", parent);
  twin.SetTag("Marked");
  twin.AddComponent<QueryMark>();
  return twin;
}

class SceneQuery : public testing::Test {
 protected:
  // Earlier tests in the same process may have raised the static count, and the survivor test
  // expects exact totals.
  SceneQuery() { QueryMark::destroyCount = 0; }
  testing_support::TestEngine t;
};

TEST_F(SceneQuery, LookUpsSkipObjectsMarkedForDestruction) {
  auto& root = SceneObject::Create("Root");
  auto& first = Twin(&root);
  auto& second = Twin(&root);

  // No frame runs before the look-ups below, so the mark alone must hide the object.
  platform::Destroy(&first);
  for (const LookUp& l : TwinLookUps()) {
    SCOPED_TRACE(l.name);
    // The first twin is the earlier one and would win each single-result look-up if it were still
    // visible.
    EXPECT_EQ(l.find(root), Objects{&second});
  }
  // Destroys the component but not its owner. The first twin's mark is already hidden, so nothing
  // of this type is left to find.
  platform::Destroy(second.GetComponent<QueryMark>());
  EXPECT_EQ(Scene::FindObjectOfType<QueryMark>(), nullptr);
  platform::Destroy(&second);
  for (const LookUp& l : TwinLookUps()) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(l.find(root), Objects{});
  }
  EXPECT_EQ(Scene::AllObjects(), Objects{&root});
  // The child list is checked only after a frame has run, unlike the look-ups, which must drop the
  // objects at once.
  t.RunFrames(1);
  EXPECT_EQ(root.children(), Objects{});
}

TEST_F(SceneQuery, LookUpsReturnTheEarliestCreatedMatch) {
  auto& older = Twin(nullptr);
  auto& root = SceneObject::Create("Root");
  auto& newer = Twin(&root);
  // Moved in last: it is the root's last child but still the earlier object.
  older.SetParent(&root);
  // Child order is now the reverse of creation order. Without that, the loop could not tell which
  // of the two a look-up follows.
  ASSERT_EQ(root.children(), (Objects{&newer, &older}));

  for (const LookUp& l : TwinLookUps()) {
    SCOPED_TRACE(l.name);
    // For example, FindAllWithTag gives older then newer, and root.Find("Twin") gives older
    // although newer is the first child.
    EXPECT_EQ(l.find(root), l.many ? (Objects{&older, &newer}) : Objects{&older});
  }
}

TEST_F(SceneQuery, ChildPathLooksInEverySameNamedBranch) {
  auto& root = SceneObject::Create("Root");
  // This first Row stays empty. A search that stopped at the first matching name would miss the
  // Cell in the second one.
  SceneObject::Create("Row", &root);
  auto& full = SceneObject::Create("Row", &root);
  auto& cell = SceneObject::Create("Cell", &full);
  EXPECT_EQ(root.Find("Row/Cell"), &cell);
  EXPECT_EQ(root.transform().Find("Row/Cell"), &cell.transform());
  EXPECT_EQ(Scene::Find("Root/Row/Cell"), &cell);
  EXPECT_EQ(root.Find(""), &root);
  EXPECT_EQ(root.Find("Row/Nothing"), nullptr);
}

TEST_F(SceneQuery, PatternStarMatchesExactlyOneNameAndIncludesInactiveObjects) {
  auto& root = SceneObject::Create("Root");
  auto& a = SceneObject::Create("A", &root);
  auto& b = SceneObject::Create("B", &root);
  // B's Cell is created before A's although A is the earlier sibling, so creation order and tree
  // order give different lists.
  auto& bCell = SceneObject::Create("Cell", &b);
  auto& aCell = SceneObject::Create("Cell", &a);
  auto& deep = SceneObject::Create("Deep", &b);
  auto& deepCell = SceneObject::Create("Cell", &deep);
  SceneObject::Create("Cell", &root);
  auto& other = SceneObject::Create("Other");
  b.SetActive(false);

  // Root/B/Cell and Root/A/Cell fit. Root/Cell is one name too short and Root/B/Deep/Cell one too
  // long.
  EXPECT_EQ(Scene::FindByPattern("Root/*/Cell"), (Objects{&bCell, &aCell})) << "in creation order";
  EXPECT_EQ(Scene::FindByPattern("Root/*/*/Cell"), Objects{&deepCell});
  EXPECT_EQ(Scene::FindByPattern("*"), (Objects{&root, &other}));
  EXPECT_EQ(Scene::FindByPattern("*/*/Deep"), Objects{&deep});
  // A pattern starts at the roots: Deep sits at Root/B/Deep, three names down, so two names cannot
  // reach it.
  EXPECT_EQ(Scene::FindByPattern("*/Deep"), Objects{});
  EXPECT_EQ(Scene::FindByPattern("Root/*/Nothing"), Objects{});
  EXPECT_EQ(Scene::FindByPattern(""), Objects{});
  // Name and path look-ups want active objects; pattern and child paths do not.
  EXPECT_EQ(Scene::Find("Root/B/Cell"), nullptr);
  // Deep was never switched off itself; its inactive parent B is enough to hide it.
  EXPECT_EQ(Scene::Find("Deep"), nullptr);
  EXPECT_EQ(root.Find("B/Deep/Cell"), &deepCell);
}

TEST_F(SceneQuery, InactiveObjectsAreFoundByTypeOnlyWhenAsked) {
  auto& shown = SceneObject::Create("Shown");
  auto& hidden = SceneObject::Create("Hidden");
  hidden.SetTag("Marked");
  auto& hiddenMark = hidden.AddComponent<QueryMark>();
  hidden.SetActive(false);
  // Added after the hidden mark although its object was created first, so the list expected below
  // follows the order of the components, not of their owners.
  auto& shownMark = shown.AddComponent<QueryMark>();

  EXPECT_EQ(Scene::FindWithTag("Marked"), nullptr);
  EXPECT_EQ(Scene::FindObjectOfType<QueryMark>(), &shownMark);
  EXPECT_EQ(Scene::FindObjectOfType<QueryMark>(true), &hiddenMark);
  EXPECT_EQ(Scene::FindObjectsOfType<QueryMark>(true), (std::vector<QueryMark*>{&hiddenMark, &shownMark}));
  EXPECT_EQ(platform::FindObjectOfType<QueryMark>(), &shownMark);
}

TEST_F(SceneQuery, SurvivorKeepsItsTreeThroughSceneClear) {
  auto& keeper = SceneObject::Create("Keeper");
  auto& keeperChild = SceneObject::Create("KeeperChild", &keeper);
  keeperChild.AddComponent<QueryMark>();
  auto& screen = SceneObject::Create("Screen");
  SceneObject::Create("ScreenChild", &screen).AddComponent<QueryMark>();
  // Asked of a child, it keeps the child's root.
  keeperChild.SetSurvivesSceneChange();
  EXPECT_TRUE(keeper.survivesSceneChange());

  Scene::Clear();
  // The cleared objects must be gone from look-ups before the next frame runs.
  EXPECT_EQ(Scene::Find("Screen"), nullptr);
  EXPECT_EQ(Scene::Find("ScreenChild"), nullptr);
  t.RunFrames(1);
  ASSERT_EQ(Scene::Roots(), Objects{&keeper});
  EXPECT_EQ(Scene::Find("Keeper/KeeperChild"), &keeperChild);
  // Only ScreenChild's mark was destroyed; the one on KeeperChild lives on with its root.
  EXPECT_EQ(QueryMark::destroyCount, 1);

  // With the flag taken back, the next Clear removes the keeper's tree too, and its mark brings
  // the count to 2.
  keeper.SetSurvivesSceneChange(false);
  Scene::Clear();
  t.RunFrames(1);
  EXPECT_TRUE(Scene::Roots().empty());
  EXPECT_EQ(QueryMark::destroyCount, 2);
}

}  // namespace
