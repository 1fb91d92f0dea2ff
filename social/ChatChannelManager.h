// The chat channel of the social services.
#pragma once

#include "core/SingletonBase.h"

class ChatChannelManager : public SingletonBase<ChatChannelManager> {
 public:
  // Called at quit and at sign-out; there is no channel session to end, so it does nothing.
  static void Logout() {}
};
