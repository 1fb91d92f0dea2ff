// Upward calls through an interface: called when installed, dropped with a console line naming
// the call when not, named once per place and call, and gone again for the next test.
#include "core/links/Link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"
#include "tests/support/TestEngine.h"

namespace {

class Greeter {
 public:
  // Link puts this name in brackets at the head of its console lines, as in "[Greeter] no Greet
  // installed".
  static constexpr std::string_view kName = "Greeter";
  virtual ~Greeter() = default;
  virtual void Greet(std::string_view who) = 0;
  virtual int Count() = 0;
};

class RecordingGreeter final : public Greeter {
 public:
  // Keeps only a reference, so the vector must outlive the installed object. In return a test can
  // still read the greetings after the implementation is gone.
  explicit RecordingGreeter(std::vector<std::string>& greeted) : greeted_(greeted) {}
  void Greet(std::string_view who) override { greeted_.emplace_back(who); }
  int Count() override { return static_cast<int>(greeted_.size()); }

 private:
  std::vector<std::string>& greeted_;
};

// All greetings through this helper share one calling place, so repeats of the same name count as
// the same dropped call.
void Greet(std::string_view who) {
  Link<Greeter>::Call("Greet", who, [&](Greeter& greeter) { greeter.Greet(who); });
}

// The fallback -1 cannot be mistaken for a real count, which starts at 0.
int Count() {
  return Link<Greeter>::Ask("Count", "the count", -1, [](Greeter& greeter) { return greeter.Count(); });
}

class LinkTest : public ::testing::Test {
 protected:
  testing_support::TestEngine engine;
  // Declared after the engine, so it is destroyed before it.
  platform::ConsoleCapture console;
};

TEST_F(LinkTest, AnInstalledImplementationIsCalledAndAnswers) {
  std::vector<std::string> greeted;
  Link<Greeter>::Install(std::make_unique<RecordingGreeter>(greeted));
  Greet("Ana");
  Greet("Omar");
  EXPECT_EQ(greeted, (std::vector<std::string>{"Ana", "Omar"}));
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(console.Lines().empty());
}

// Count is asked four times and Ana greeted three times, yet each leaves one line. Omar gets his
// own line from the same place because the dropped text differs.
TEST_F(LinkTest, WithoutOneTheCallIsDroppedAndNamedOncePerPlaceAndCall) {
  EXPECT_EQ(Count(), -1) << "the fallback answers";
  for (int i = 0; i < 3; ++i) {
    Greet("Ana");
    EXPECT_EQ(Count(), -1);
  }
  Greet("Omar");
  EXPECT_EQ(console.Count("[Greeter] no Count installed; dropped the count"), 1) << "a poll is named once";
  EXPECT_EQ(console.Count("[Greeter] no Greet installed; dropped Ana"), 1);
  EXPECT_EQ(console.Count("[Greeter] no Greet installed; dropped Omar"), 1);
  for (const auto& line : console.Lines()) EXPECT_EQ(line.level, platform::LogLevel::Warning) << line.text;

  // Another place making the same call is named too.
  Link<Greeter>::Call("Greet", "Ana", [](Greeter& greeter) { greeter.Greet("Ana"); });
  // The direct call above has the same words but another place in the code, so the total goes from
  // 1 to 2.
  EXPECT_EQ(console.Count("[Greeter] no Greet installed; dropped Ana"), 2);
}

TEST_F(LinkTest, TheNextTestStartsWithoutTheImplementationAndNamesDropsAgain) {
  std::vector<std::string> greeted;
  Link<Greeter>::Install(std::make_unique<RecordingGreeter>(greeted));
  Greet("Ana");
  // Does what happens between tests: it removes the implementation and forgets which drops were
  // already named.
  platform::StaticReset::RunAll();
  EXPECT_EQ(Link<Greeter>::Get(), nullptr);
  Greet("Ana");
  // Still the one greeting from before the reset, so the second call did not reach the old object.
  EXPECT_EQ(greeted.size(), 1u);
  EXPECT_EQ(console.Count("no Greet installed; dropped Ana"), 1);
  platform::StaticReset::RunAll();
  Greet("Ana");
  EXPECT_EQ(console.Count("no Greet installed; dropped Ana"), 2) << "a fresh test names it again";
}

}  // namespace
