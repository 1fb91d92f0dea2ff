// The other half of FRESH_PER_TEST_ELSEWHERE, included by the owner's source file only: each
// FRESH_PER_TEST_HERE(Owner, variable) compiles the reset of one marked static of class Owner.
#pragma once

#include "platform/engine/StaticReset.h"

template <typename Tag, typename T>
bool platform::StaticReset::KeepFreshElsewhere(const char* name, T& variable) {
  return KeepFresh(name, variable);
}

#define FRESH_PER_TEST_HERE(Owner, variable)                                                    \
  template bool ::platform::StaticReset::KeepFreshElsewhere<Owner::variable##_freshPerTestTag>( \
      const char*, decltype(Owner::variable)&)
