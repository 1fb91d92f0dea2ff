// Multicast events: subscribing by token, raising, failures and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Event.h"

namespace {

using platform::Event;
using platform::EventToken;
using Strings = std::vector<std::string>;

// Drives the multicast event on its own, with no engine: subscribers are lambdas that write to
// locals of the test, and the locals are compared after a raise. The token that Add returns is the
// handle for Remove. Failures are checked along two paths, the console for Raise and a callback
// for RaiseEach. The last test adds and removes on several threads while the main one raises.
TEST(Event, RaiseCallsEverySubscriberInOrderWithTheArguments) {
  Event<int, const std::string&> changed;
  EXPECT_FALSE(changed.HasSubscribers());
  Strings got;
  EventToken first =
      changed.Add([&](int n, const std::string& s) { got.push_back("a" + std::to_string(n) + s); });
  EventToken second =
      changed.Add([&](int n, const std::string& s) { got.push_back("b" + std::to_string(n) + s); });
  EXPECT_NE(first, second);
  EXPECT_TRUE(changed.HasSubscribers());
  changed.Raise(3, "x");
  changed.Raise(4, "y");
  EXPECT_EQ(got, (Strings{"a3x", "b3x", "a4y", "b4y"}));
}

TEST(Event, RemoveByTokenStopsOnlyThatSubscriber) {
  Event<> ping;
  Strings got;
  EventToken a = ping.Add([&] { got.push_back("a"); });
  EventToken b = ping.Add([&] { got.push_back("b"); });
  ping.Add([&] { got.push_back("c"); });
  EXPECT_TRUE(ping.Remove(b));
  EXPECT_FALSE(ping.Remove(b)) << "already gone";
  // Zero matches no subscriber although a and c are still present, so a token variable that starts
  // at 0 can be passed to Remove before it is filled.
  EXPECT_FALSE(ping.Remove(0));
  ping.Raise();
  EXPECT_EQ(got, (Strings{"a", "c"}));

  EXPECT_TRUE(ping.Remove(a));
  EXPECT_TRUE(ping.HasSubscribers());
  ping.Clear();
  EXPECT_FALSE(ping.HasSubscribers());
  got.clear();
  ping.Raise();
  EXPECT_TRUE(got.empty());
}

TEST(Event, ThrowingSubscriberIsLoggedAndTheOthersStillRun) {
  Event<int> e;
  int calls = 0;
  e.Add([&](int) { ++calls; });
  e.Add([](int) { throw std::runtime_error("bad reply"); });
  // An int does not derive from std::exception and has no what(), so it leads to the second
  // message checked below.
  e.Add([](int) { throw 5; });
  e.Add([&](int) { ++calls; });
  platform::ConsoleCapture console;
  e.Raise(1);
  // The counting handlers stand on both sides of the throwing ones: 2 means the one behind them
  // also ran.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "event subscriber failed: bad reply"));
  EXPECT_TRUE(
      console.Contains(platform::LogLevel::Error, "event subscriber failed with an unknown exception"));
}

TEST(Event, RaiseEachReportsAFailingSubscriberByNameAndCallsTheNext) {
  Event<> connected;
  Strings calls;
  connected.Add("First", [&] { calls.push_back("first"); });
  connected.Add("Breaks", [] { throw std::runtime_error("no socket"); });
  connected.Add("Odd", [] { throw 3; });
  connected.Add([&] { calls.push_back("last"); });
  Strings failures;
  connected.RaiseEach([&](const std::string& name, const std::exception* failure) {
    // The pointer is null when the thrown value was not a std::exception, so it is tested before
    // what(); the thrown 3 gives "Odd:?".
    failures.push_back(name + ":" + (failure ? failure->what() : "?"));
  });
  EXPECT_EQ(calls, (Strings{"first", "last"}));
  EXPECT_EQ(failures, (Strings{"Breaks:no socket", "Odd:?"}));
}

TEST(Event, HandlerRemovedDuringARaiseIsNotCalledLaterInIt) {
  Event<> e;
  Strings got;
  EventToken later = 0;
  // The handler reads this variable when it runs, not when it is added, because Add returns the
  // token only after the lambda has been made.
  EventToken self = 0;
  e.Add([&] {
    got.push_back("first");
    e.Remove(later);
  });
  self = e.Add([&] {
    got.push_back("once");
    e.Remove(self);
  });
  later = e.Add([&] { got.push_back("later"); });
  e.Add([&] { got.push_back("last"); });
  e.Raise();
  EXPECT_EQ(got, (Strings{"first", "once", "last"}));
  got.clear();
  e.Raise();
  EXPECT_EQ(got, (Strings{"first", "last"}));
}

TEST(Event, AddAndRemoveFromManyThreadsWhileRaising) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  Event<int> e;
  std::atomic<int> steady{0};
  e.Add([&](int) { steady.fetch_add(1); });

  std::atomic<int> running{kThreads};
  // A raise under way may still call a handler another thread has just removed, so what the
  // handlers touch outlives the threads.
  std::atomic<int> transient{0};
  // Sized before the threads start, so each thread appends to its own inner list and no lock is
  // needed.
  std::vector<std::vector<EventToken>> tokens(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        EventToken token = e.Add([&transient](int) { transient.fetch_add(1); });
        tokens[static_cast<std::size_t>(i)].push_back(token);
        EXPECT_TRUE(e.Remove(token));
      }
      running.fetch_sub(1);
    });
  }
  int raises = 0;
  // The second condition forces at least one raise even if the threads finish before the loop
  // begins.
  while (running.load() > 0 || raises == 0) {
    e.Raise(raises);
    ++raises;
  }
  for (auto& th : threads) th.join();

  // The steady handler is never removed, so it must be called exactly once per raise whatever the
  // other threads do to the list.
  EXPECT_EQ(steady.load(), raises);
  std::set<EventToken> unique;
  for (const auto& list : tokens) unique.insert(list.begin(), list.end());
  // 4 threads with 2000 rounds make 8000 tokens; a smaller set would mean one was given out twice.
  EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kRounds)) << "every token is new";
  EXPECT_EQ(e.SubscriberCount(), 1u);
}

}  // namespace
