// The thread-safe queue and the one-shot timer: ordering, bounded waits, cancelling, and which
// thread runs the callback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads/ConcurrentQueue.h"
#include "platform/threads/Timer.h"

namespace {

using namespace std::chrono_literals;
using platform::ConcurrentQueue;
using platform::Timer;

// The upper limit on each cross-thread wait. A passing wait ends as soon as its event comes, so
// the length costs nothing in a normal run.
constexpr auto kBound = 5s;

TEST(ConcurrentQueue, PopsInPushOrderAndEmptiesOnClear) {
  ConcurrentQueue<std::string> q;
  EXPECT_FALSE(q.TryPop());
  q.Push("a");
  q.Push("b");
  q.Push("c");
  EXPECT_EQ(q.Size(), 3u);
  EXPECT_EQ(q.TryPop(), "a");
  // With an item already queued, a zero timeout still has to return it: the queue is looked at
  // before the time limit counts.
  EXPECT_EQ(q.WaitPop(0ms), "b");
  q.Clear();
  EXPECT_EQ(q.Size(), 0u);
  EXPECT_FALSE(q.TryPop());
}

TEST(ConcurrentQueue, WaitPopTimesOutEmptyAndWakesForAPushFromAnotherThread) {
  ConcurrentQueue<int> q;
  EXPECT_FALSE(q.WaitPop(1ms));
  std::promise<void> waiting;
  auto popped = std::async(std::launch::async, [&] {
    waiting.set_value();
    return q.WaitPop(std::chrono::duration_cast<std::chrono::milliseconds>(kBound));
  });
  // This makes sure the worker has started, not that it is already blocked in WaitPop. The push
  // may land just before or during the wait, and both must give 42.
  waiting.get_future().wait();
  q.Push(42);
  ASSERT_EQ(popped.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(popped.get(), 42);
}

TEST(ConcurrentQueue, ManyProducersLoseNothing) {
  ConcurrentQueue<int> q;
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&q, t] {
      // The producers' ranges don't overlap: thread 2 pushes 1000 to 1499. With exactly 2000 items
      // in the queue and each index seen, nothing was lost or pushed twice.
      for (int i = 0; i < kEach; ++i) q.Push(t * kEach + i);
    });
  for (auto& p : producers) p.join();
  ASSERT_EQ(q.Size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<bool> seen(static_cast<std::size_t>(kThreads) * kEach);
  while (auto v = q.TryPop()) seen[static_cast<std::size_t>(*v)] = true;
  for (bool s : seen) EXPECT_TRUE(s);
}

TEST(Timer, CallbackRunsOnceOnAWorkerThread) {
  Timer timer;
  std::promise<std::thread::id> ran;
  std::atomic<int> calls{0};
  timer.Start(1ms, [&] {
    // Setting a promise twice throws, so only the first call sets it and a repeat is merely
    // counted.
    if (calls++ == 0) ran.set_value(std::this_thread::get_id());
  });
  auto f = ran.get_future();
  ASSERT_EQ(f.wait_for(kBound), std::future_status::ready);
  EXPECT_NE(f.get(), std::this_thread::get_id());
  // The callback may still be returning here, so pending() has to turn false before the callback
  // is run, not after.
  EXPECT_FALSE(timer.pending());
  // A second call would have to come from the same worker; flush it with a later timer.
  std::promise<void> flushed;
  timer.Start(0ms, [&] { flushed.set_value(); });
  ASSERT_EQ(flushed.get_future().wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(calls.load(), 1);
}

TEST(Timer, CancelledOrReplacedCallNeverRuns) {
  Timer timer;
  std::atomic<bool> staleRan{false};
  timer.Start(10min, [&] { staleRan = true; });
  EXPECT_TRUE(timer.pending());
  timer.Cancel();
  EXPECT_FALSE(timer.pending());

  timer.Start(10min, [&] { staleRan = true; });
  std::promise<void> replaced;
  // Starting again while a call is pending drops that call; only the newer callback may run.
  timer.Start(0ms, [&] { replaced.set_value(); });
  ASSERT_EQ(replaced.get_future().wait_for(kBound), std::future_status::ready);
  EXPECT_FALSE(staleRan.load());
}

TEST(Timer, DestroyingAPendingTimerReturnsWithoutRunningIt) {
  std::atomic<bool> ran{false};
  // The timer dies as the lambda ends, so the future becoming ready within the bound shows that
  // the destructor did not sit out the ten minutes.
  auto destroyed = std::async(std::launch::async, [&] {
    Timer timer;
    timer.Start(10min, [&] { ran = true; });
  });
  ASSERT_EQ(destroyed.wait_for(kBound), std::future_status::ready);
  EXPECT_FALSE(ran.load());
}

}  // namespace
