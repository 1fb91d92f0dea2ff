// The test binaries' precompiled header: the game's, GoogleTest, which every test reads, and the
// HTTP library of the loopback servers.
#pragma once

#include "pch.h"

#include <gtest/gtest.h>
#include <httplib.h>
