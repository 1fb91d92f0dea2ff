// Grids and tables placing their children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/Table.h"
#include "tests/platform/widgets/WidgetTestScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Grid;
using platform::Pivot;
using platform::SceneObject;
using platform::Table;
using platform::Vector2;
using widget_tests::Make;

// Gives the local x and y of the direct children in child order, inactive ones included, which is
// the order the expected lists use.
std::vector<Vector2> Positions(const SceneObject& parent) {
  std::vector<Vector2> out;
  for (const SceneObject* c : parent.children())
    out.push_back({c->transform().localPosition().x, c->transform().localPosition().y});
  return out;
}

// One grid setup and the positions its children must get, listed in the order the children are
// created.
struct GridCase {
  const char* name;
  Grid::Arrangement arrangement;
  int maxPerLine;
  Pivot pivot;
  int children;
  std::vector<Vector2> expected;
};

TEST(GridTable, AGridPlacesItsChildrenInCells) {
  using A = Grid::Arrangement;
  // A limit of 0 puts no bound on a line. The pivot moves the finished block: three cells in rows
  // of two start at (0, 0), (100, 0) and (0, -50), and BottomRight shifts them by (-100, 50) to
  // (-100, 50), (0, 50) and (-100, 0). Center shifts by half of that.
  const std::vector<GridCase> cases = {
      {"one row", A::Horizontal, 0, Pivot::TopLeft, 3, {{0, 0}, {100, 0}, {200, 0}}},
      {"rows of two", A::Horizontal, 2, Pivot::TopLeft, 3, {{0, 0}, {100, 0}, {0, -50}}},
      {"columns of two", A::Vertical, 2, Pivot::TopLeft, 3, {{0, 0}, {0, -50}, {100, 0}}},
      {"centred row", A::Horizontal, 0, Pivot::Center, 3, {{-100, 0}, {0, 0}, {100, 0}}},
      {"centred block", A::Horizontal, 2, Pivot::Center, 4, {{-50, 25}, {50, 25}, {-50, -25}, {50, -25}}},
      {"bottom-right corner", A::Horizontal, 2, Pivot::BottomRight, 3, {{-100, 50}, {0, 50}, {-100, 0}}},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case keeps the objects of one case out of the next.
    testing_support::TestEngine t;
    auto& o = SceneObject::Create("Grid");
    for (int i = 0; i < c.children; ++i) SceneObject::Create("Cell" + std::to_string(i), &o);
    auto& grid = o.AddComponent<Grid>();
    grid.cellWidth = 100;
    grid.cellHeight = 50;
    grid.arrangement = c.arrangement;
    grid.maxPerLine = c.maxPerLine;
    grid.pivot = c.pivot;
    t.RunFrames(1);  // Start repositions
    EXPECT_EQ(Positions(o), c.expected);
  }
}

TEST(GridTable, AGridSkipsInactiveChildrenAndSortsOnRequest) {
  testing_support::TestEngine t;
  auto& o = SceneObject::Create("Grid");
  auto& c = SceneObject::Create("C", &o);
  auto& a = SceneObject::Create("A", &o);
  auto& b = SceneObject::Create("B", &o);
  auto& grid = o.AddComponent<Grid>();
  grid.cellWidth = 10;
  grid.sorting = Grid::Sorting::Alphabetic;
  // With A inactive, B and C take the first two cells and no gap is left for A, although C was
  // created first.
  a.SetActive(false);
  int repositions = 0;
  // Subscribed before the first frame, so the reposition done by Start is counted as well.
  grid.onReposition.Add([&] { ++repositions; });
  t.RunFrames(1);
  EXPECT_EQ(repositions, 1);
  EXPECT_EQ(b.transform().localPosition().x, 0);
  EXPECT_EQ(c.transform().localPosition().x, 10);
  a.SetActive(true);
  // The flag asks for one reposition on the next frame and is then spent: the frame after that
  // leaves the count at 2.
  grid.repositionNow = true;
  t.RunFrames(1);
  EXPECT_EQ(a.transform().localPosition().x, 0);
  EXPECT_EQ(b.transform().localPosition().x, 10);
  EXPECT_EQ(c.transform().localPosition().x, 20);
  t.RunFrames(1);
  EXPECT_EQ(repositions, 2) << "only when asked";

  grid.sorting = Grid::Sorting::Custom;
  // The comparison returns true when x belongs before y, so this one sorts the names downwards: C,
  // B, A.
  grid.onCustomSort = [](SceneObject* x, SceneObject* y) { return x->name() > y->name(); };
  // A direct call places the children at once, with no frame needed.
  grid.Reposition();
  EXPECT_EQ(c.transform().localPosition().x, 0);
  EXPECT_EQ(grid.GetChildList().front(), &c);
}

TEST(GridTable, AGridFromALayoutPlacesItsChildrenOnTheFirstFrame) {
  testing_support::TestEngine t;
  auto* o = platform::Resources::Instantiate("Widgets/CardRow");
  ASSERT_NE(o, nullptr);
  t.RunFrames(1);
  // Three cards 150 apart are centred on the parent, so the middle one lands at 0.
  EXPECT_EQ(Positions(*o), (std::vector<Vector2>{{-150, 0}, {0, 0}, {150, 0}}));
}

TEST(GridTable, ATableSizesColumnsAndRowsByTheirLargestChild) {
  testing_support::TestEngine t;
  auto& o = SceneObject::Create("Table");
  // Widths 40, 60 / 20, 30 and heights 10, 20 / 30, 5: columns 40 and 60 wide, rows 20 and 30.
  Make("A", &o, 40, 10);
  Make("B", &o, 60, 20);
  Make("C", &o, 20, 30);
  Make("D", &o, 30, 5);
  auto& table = o.AddComponent<Table>();
  table.columns = 2;
  // Padding is added on both sides of a cell. The first column takes 5 + 40 + 5 = 50, so B's left
  // edge is at 55 and its centre at 85. The first row takes 2 + 20 + 2 = 24, so D's top is at -26
  // and its centre at -28.5.
  table.padding = {5, 2};
  t.RunFrames(1);
  // Each centred widget's top-left lands at its cell's top-left plus the padding.
  EXPECT_EQ(Positions(o), (std::vector<Vector2>{{25, -7}, {85, -12}, {15, -41}, {70, -28.5f}}));

  table.direction = Table::Direction::Up;
  // The pivot changes along with the direction, so the rows start at the parent's origin and grow
  // upwards: C's bottom is at 24 + 2 = 26 and its centre at 26 + 15 = 41.
  table.pivot = Pivot::BottomLeft;
  table.Reposition();
  // Rows go up from the bottom: bottoms at padding and at the first row's height plus padding.
  EXPECT_EQ(Positions(o), (std::vector<Vector2>{{25, 7}, {85, 12}, {15, 41}, {70, 28.5f}}));
}

TEST(GridTable, ATableWithoutColumnsIsOneRowAndCountsWholeChildTrees) {
  testing_support::TestEngine t;
  auto& o = SceneObject::Create("Table");
  // The group has no size of its own; the table must measure it by the widgets below it.
  auto& group = SceneObject::Create("Group", &o);
  Make("Left", &group, 20, 20, {-20, 0, 0});
  Make("Right", &group, 20, 20, {20, 0, 0});  // together 60 wide, from -30 to 30
  Make("Single", &o, 10, 10);
  auto& table = o.AddComponent<Table>();
  // The group's left edge, at -30, is moved to 0, which puts its origin at x = 30. The next cell
  // starts at 60, so the 10 wide widget is centred at 65. Tops align at 0, hence -10 and -5.
  table.Reposition();
  EXPECT_EQ(Positions(o), (std::vector<Vector2>{{30, -10}, {65, -5}}));
}

}  // namespace
