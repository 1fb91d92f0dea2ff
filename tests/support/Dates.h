// A UTC moment from its calendar fields, for tests that build dates.
#pragma once

#include <chrono>

#include "platform/text/Format.h"

namespace testing_support {

inline platform::DateTime UtcTime(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
  using namespace std::chrono;
  return platform::DateTime{sys_days{year{y} / month{m} / day{d}}} + hours{h} + minutes{mi} + seconds{s};
}

}  // namespace testing_support
