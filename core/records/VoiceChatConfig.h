// The friendly room's microphone offer as the remote setting "voice_chat_config" gives it: its
// price in crystals and its text in English and Arabic.
#pragma once

#include <string>

#include "platform/engine/StaticReset.h"

struct VoiceChatConfig {
  static inline int MIC_CRYSTAL_COST = 1;
  FRESH_PER_TEST(MIC_CRYSTAL_COST);
  static inline std::string MIC_TEXT_EN;
  FRESH_PER_TEST(MIC_TEXT_EN);
  static inline std::string MIC_TEXT_AR;
  FRESH_PER_TEST(MIC_TEXT_AR);
};
