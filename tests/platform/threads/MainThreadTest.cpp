// Handing work to the main thread with a receiver that may go away, and the check that stops
// main-thread-only calls made from another thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::MainThread;
using platform::Ref;
using platform::SceneObject;

// Records what the posted callbacks did. The fields have no lock, which holds only as long as the
// callbacks and the test's checks run on one thread; offMain notes a callback that broke this.
struct Receiver : platform::Component {
  int calls = 0;
  bool offMain = false;
  std::vector<std::pair<int, int>> seen;  // (thread, sequence) in the order run
};
REGISTER_COMPONENT(Receiver);

// Posts from a thread of its own, as an I/O completion would, and waits for it.
void PostFromAnotherThread(const Ref<Receiver>& receiver) {
  // The lambda takes its own copy of the Ref. Because the thread is joined, the post is already
  // queued when the caller goes on, so whatever the caller does next falls between the post and
  // the frame that would run it.
  std::thread([receiver] {
    MainThread::Post(receiver, [](Receiver& r) {
      ++r.calls;
      if (!MainThread::IsCurrent()) r.offMain = true;
    });
  }).join();
}

class MainThreadPost : public testing::Test {
 protected:
  testing_support::TestEngine t;
};

TEST_F(MainThreadPost, RunsOnceOnTheMainThreadOnlyWhileTheReceiverLives) {
  // Each case posts to a live receiver, then changes its fate before a frame has run. The
  // destroyed cases show that being alive at the time of the post is not enough.
  struct Case {
    const char* what;
    // What happens to the receiver (or its object) after the post and before the next frame.
    std::function<void(Receiver&)> afterPost;
    int expectedCalls;
  };
  const std::vector<Case> cases = {
      {"receiver lives", [](Receiver&) {}, 1},
      {"receiver destroyed", [](Receiver& r) { platform::Destroy(&r); }, 0},
      {"its object destroyed", [](Receiver& r) { platform::Destroy(&r.object()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& holder = SceneObject::Create("Holder");
    Receiver& receiver = holder.AddComponent<Receiver>();
    // The plain reference may dangle once frames have run, so after RunFrames the receiver is
    // reached only through this Ref.
    Ref<Receiver> ref(&receiver);
    PostFromAnotherThread(ref);
    c.afterPost(receiver);
    // More frames than one post needs, so a callback that ran again would push the count past 1.
    t.RunFrames(3);
    if (Receiver* alive = ref.get()) {
      EXPECT_EQ(alive->calls, c.expectedCalls);
      EXPECT_FALSE(alive->offMain);
      // Removes the surviving holder, and the extra frame lets the removal take effect before the
      // next case.
      platform::Destroy(&holder);
      t.RunFrames(1);
    } else {
      EXPECT_EQ(c.expectedCalls, 0) << "the receiver was freed, so its call must not have run";
    }
    // A post whose receiver is gone must leave the queue too, not stay there waiting.
    EXPECT_EQ(MainThread::PendingCount(), 0u);
  }
}

TEST_F(MainThreadPost, SkipsAReceiverFreedBeforeThePostRuns) {
  auto& holder = SceneObject::Create("Holder");
  Ref<Receiver> ref(&holder.AddComponent<Receiver>());
  platform::Destroy(&holder);
  t.RunFrames(1);
  // The precondition of this test: unlike the cases above, the Ref is already empty when the post
  // is made.
  ASSERT_FALSE(ref);
  bool ran = false;
  std::thread([ref, &ran] { MainThread::Post(ref, [&ran](Receiver&) { ran = true; }); }).join();
  t.RunFrames(1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(MainThread::PendingCount(), 0u);
}

TEST_F(MainThreadPost, KeepsEachThreadsOrderAcrossManyThreads) {
  auto& holder = SceneObject::Create("Holder");
  Receiver& receiver = holder.AddComponent<Receiver>();
  const Ref<Receiver> ref(&receiver);
  constexpr int kThreads = 6, kEach = 200;
  std::vector<std::thread> posters;
  for (int thread = 0; thread < kThreads; ++thread)
    posters.emplace_back([ref, thread] {
      for (int i = 0; i < kEach; ++i)
        MainThread::Post(ref, [thread, i](Receiver& r) {
          r.seen.emplace_back(thread, i);
          if (!MainThread::IsCurrent()) r.offMain = true;
        });
    });
  for (auto& poster : posters) poster.join();
  // A single frame has to drain all 1200 posts, since the size is checked straight after it.
  t.RunFrames(1);

  ASSERT_EQ(receiver.seen.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_FALSE(receiver.offMain);
  // For each thread, the sequence number due next. Posts of different threads may mix freely:
  // (0,0), (3,0), (0,1) passes, while (0,1) ahead of (0,0) fails with 1 against 0.
  std::vector<int> next(kThreads, 0);
  for (const auto& [thread, i] : receiver.seen) {
    ASSERT_EQ(i, next[static_cast<std::size_t>(thread)]) << "thread " << thread;
    ++next[static_cast<std::size_t>(thread)];
  }
}

TEST_F(MainThreadPost, TakesAPlainPointerOnTheMainThread) {
  auto& holder = SceneObject::Create("Holder");
  Receiver& receiver = holder.AddComponent<Receiver>();
  // Posting from the main thread is still queued rather than run on the spot, so the count stays 0
  // until a frame runs.
  MainThread::Post(&receiver, [](Receiver& r) { ++r.calls; });
  EXPECT_EQ(receiver.calls, 0) << "a post waits for the next frame";
  t.RunFrames(2);
  EXPECT_EQ(receiver.calls, 1);
}

// The check aborts the whole process: each call runs in a death test's child of its own.
class MainThreadCheck : public testing::Test {
 protected:
  // The threadsafe style starts the test program afresh for the child, which runs this test again
  // up to the death statement, instead of only forking a process that may have other threads.
  MainThreadCheck() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  testing_support::TestEngine t;
};

void OnAnotherThread(const std::function<void()>& call) {
  std::thread(call).join();
}

TEST_F(MainThreadCheck, StopsSceneWidgetAndStoreChangesFromAnotherThread) {
  auto& root = SceneObject::Create("Root");
  auto& label = root.AddComponent<platform::Label>();
  auto& child = SceneObject::Create("Child");
  struct Case {
    // Goes into the regular expression that the death message must match, so parentheses in it
    // have to be escaped.
    const char* call;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"SceneObject::Create", [] { SceneObject::Create("FromAThread"); }},
      {"SceneObject::AddComponent", [&root] { root.AddComponent<Receiver>(); }},
      {"SceneObject::SetParent", [&child, &root] { child.SetParent(&root); }},
      {"Destroy \\(an object\\)", [&child] { platform::Destroy(&child); }},
      {"Label::SetText", [&label] { label.SetText("from a thread"); }},
      {"Resources::Instantiate", [] { platform::Resources::Instantiate("NoSuchLayout"); }},
      {"Prefs::SetString", [] { platform::Prefs::SetString("Key", "value"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The pattern names the outer call, so a check that fired only in some inner call would not
    // match. Each death happens in a child process, which leaves root, child and label here
    // unchanged for the next case.
    EXPECT_DEATH(OnAnotherThread(c.run), std::string("main-thread-only call ") + c.call + " made on thread");
  }
}

// The counterpart of the death test: it would fail if the check fired whatever the thread.
TEST_F(MainThreadCheck, LetsTheSameCallsThroughOnTheMainThread) {
  auto& root = SceneObject::Create("Root");
  auto& child = SceneObject::Create("Child");
  child.SetParent(&root);
  root.AddComponent<platform::Label>().SetText("on the main thread");
  platform::Prefs::SetString("Key", "value");
  platform::Destroy(&child);
  t.RunFrames(1);
  // Once the frame has run, the destroyed child must also be gone from its parent's list.
  EXPECT_EQ(root.transform().childCount(), 0);
  EXPECT_EQ(platform::Prefs::GetString("Key"), "value");
}

}  // namespace
