// Stops a test binary whose current test runs past its time-out, naming the test. With many tests
// in one process the runner's own time-out would only name the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#ifndef KOLVISA_TEST_TIMEOUT
#define KOLVISA_TEST_TIMEOUT 120
#endif
#define KOLVISA_STRINGIFY_(x) #x
#define KOLVISA_STRINGIFY(x) KOLVISA_STRINGIFY_(x)
#define KOLVISA_TEST_TIMEOUT_TEXT KOLVISA_STRINGIFY(KOLVISA_TEST_TIMEOUT)

namespace testing_support {
namespace {

// Written before the alarm is armed and read only by the signal handler.
char g_runningTest[512];

void OnTimeout(int) {
  const char prefix[] = "\n*** test watchdog: ";
  const char suffix[] = " ran past " KOLVISA_TEST_TIMEOUT_TEXT " s and was stopped\n";
  (void)!::write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!::write(STDERR_FILENO, g_runningTest, std::strlen(g_runningTest));
  (void)!::write(STDERR_FILENO, suffix, sizeof suffix - 1);
  ::_exit(124);
}

class Watchdog final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::snprintf(g_runningTest, sizeof g_runningTest, "%s.%s", info.test_suite_name(), info.name());
    std::signal(SIGALRM, OnTimeout);
    ::alarm(KOLVISA_TEST_TIMEOUT);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { ::alarm(0); }
};

// Installed as the binary loads: every test binary links this library whole.
const bool g_installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
  return true;
}();

}  // namespace
}  // namespace testing_support
