/*
 * Carries callbacks from other threads to the main loop through one queue under a mutex. Post
 * appends and signals, WaitForWork lets the loop sleep until a signal or the timeout, and
 * RunPosted empties the queue and runs what it held. A woken flag under the same mutex keeps a
 * signal that is sent while nobody waits.
 */
#include "platform/engine/MainThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/engine/Console.h"

namespace platform {
namespace {
std::mutex g_mutex;
std::condition_variable g_cv;
std::deque<std::function<void()>> g_queue;
bool g_woken = false;
// Read from every thread: a leftover I/O thread may ask while the next test's engine binds.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};
std::atomic<bool> g_bound{false};

std::string Describe(std::thread::id id) {
  std::ostringstream out;
  out << id;
  return out.str();
}
}  // namespace

void MainThread::Post(std::function<void()> call) {
  {
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(call));
    g_woken = true;
  }
  g_cv.notify_all();
}

bool MainThread::IsCurrent() {
  return std::this_thread::get_id() == g_mainThread.load();
}

void MainThread::CheckCurrent(const char* call) {
  if (!g_bound.load() || IsCurrent()) return;
  // Console may itself be what is broken here: straight to stderr, then stop.
  std::fprintf(stderr, "main-thread-only call %s made on thread %s; the main thread is %s\n", call,
               Describe(std::this_thread::get_id()).c_str(), Describe(g_mainThread.load()).c_str());
  std::fflush(stderr);
  std::abort();
}

void MainThread::BindToCurrentThread() {
  // The id is stored before the flag, so a thread that sees the first binding's flag also reads
  // the new id.
  g_mainThread = std::this_thread::get_id();
  g_bound = true;
}

void MainThread::RunPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(g_mutex);
    // Swapped out so that callbacks run without the lock: they may call Post themselves, and what
    // they post waits for the next RunPosted instead of extending this loop.
    batch.swap(g_queue);
    g_woken = false;
  }
  for (auto& call : batch) {
    // A failing callback is logged and the rest of the batch still runs.
    try {
      call();
    } catch (const std::exception& e) {
      Console::Error(std::string("posted callback failed: ") + e.what());
    } catch (...) {
      Console::Error("posted callback failed with an unknown exception");
    }
  }
}

std::size_t MainThread::PendingCount() {
  std::lock_guard lock(g_mutex);
  return g_queue.size();
}

void MainThread::Clear() {
  std::lock_guard lock(g_mutex);
  g_queue.clear();
  g_woken = false;
}

bool MainThread::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(g_mutex);
  // The predicate covers spurious wakes and work posted before the wait began. Callbacks stay
  // queued here, so the next wait returns true at once until RunPosted or Clear empties the queue.
  bool woken = g_cv.wait_for(lock, timeout, [] { return g_woken || !g_queue.empty(); });
  g_woken = false;
  return woken;
}

void MainThread::Wake() {
  {
    std::lock_guard lock(g_mutex);
    g_woken = true;
  }
  g_cv.notify_all();
}

}  // namespace platform
