/*
 * Plays a video as a timer on the game clock. SetClip stores a path, Prepare loads the clip, Play
 * notes the start time, and Update or Skip ends the play through Finish, with an event raised
 * along the way.
 */
#include "platform/media/VideoPlayer.h"

#include <algorithm>

#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"

namespace platform {

// Raises no event, even when it cuts a running video short.
void VideoPlayer::SetClip(std::string_view path) {
  path_ = std::string(path);
  clip_ = nullptr;
  playing_ = false;
  done_ = false;
}

void VideoPlayer::Prepare() {
  if (clip_) {
    prepared.Raise(*this);
    return;
  }
  clip_ = path_.empty() ? nullptr : Resources::Load<VideoClip>(path_);
  if (!clip_) {
    std::string message = "video \"" + path_ + "\" cannot be prepared: no such clip";
    Console::Error(message);
    errorReceived.Raise(*this, message);
    return;
  }
  prepared.Raise(*this);
}

void VideoPlayer::Play() {
  if (playing_) return;
  if (!clip_) Prepare();
  // Prepare has already reported the failure through errorReceived.
  if (!clip_) return;
  playing_ = true;
  done_ = false;
  start_ = Time::time();
  started.Raise(*this);
}

void VideoPlayer::Skip() {
  if (playing_) Finish();
}

double VideoPlayer::time() const {
  if (!clip_) return 0;
  // After the end, or a Skip, the time reads as the full length.
  if (done_) return clip_->length;
  if (!playing_) return 0;
  return std::min(Time::time() - start_, clip_->length);
}

void VideoPlayer::Update() {
  if (playing_ && Time::time() - start_ >= clip_->length) Finish();
}

void VideoPlayer::Finish() {
  // The flags change before the event, so a handler of finished may call Play again.
  playing_ = false;
  done_ = true;
  finished.Raise(*this);
}

}  // namespace platform
