// The one extra button a member's profile dialog offers; named here so the core can choose it.
#pragma once

enum class ProfileButtonType {
  SELECT_PHOTO = 0,
  TAKE_PHOTO = 1,
  INVITE_TO_GAME = 2,
  GIVE = 3,
  JOIN_GAME = 4,
  ADD_FRIEND = 5,
  REMOVE_KIVRA = 6,
  CLOSE = 7,
  PENDING = 8,
  NONE = 9
};
