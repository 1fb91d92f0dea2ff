/*
 * Keeps a log of plays instead of making sound. Play and PlayOneShot append records stamped with
 * the game clock, Stop shortens the music's record, and isPlaying works from the records alone.
 * music_ ties the current music to its record, while one-shots run to their full length.
 */
#include "platform/media/AudioSource.h"

#include <algorithm>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace platform {

void AudioSource::SetVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& shot, double volumeScale) {
  if (!shot) {
    Console::Warning("audio source \"" + name() + "\": PlayOneShot without a clip");
    return;
  }
  PlayRecord r;
  r.clip = shot->name;
  r.start = Time::time();
  r.duration = shot->length;
  // Volume and mute are taken at the moment of the call; later changes leave the record as it is.
  // A negative scale counts as 0.
  r.volume = mute ? 0 : volume_ * std::max(volumeScale, 0.0);
  r.oneShot = true;
  played_.push_back(r);
}

void AudioSource::Play() {
  if (!clip) {
    Console::Warning("audio source \"" + name() + "\": Play without a clip");
    return;
  }
  // Ends the earlier music's record at the present time before the new one is added.
  Stop();
  PlayRecord r;
  r.clip = clip->name;
  r.start = Time::time();
  r.loop = loop;
  // A looping play keeps the record's default, an infinite duration, until Stop.
  if (!loop) r.duration = clip->length;
  r.volume = mute ? 0 : volume_;
  played_.push_back(r);
  music_ = static_cast<int>(played_.size()) - 1;
}

void AudioSource::Stop() {
  // ClearPlayed empties the list without resetting music_, so the index may lie past the end.
  if (music_ < 0 || music_ >= static_cast<int>(played_.size())) {
    music_ = -1;
    return;
  }
  auto& r = played_[static_cast<std::size_t>(music_)];
  // Music of length 5 started at 10 and stopped at 12 becomes 2 long; stopped at 20 it keeps its
  // 5.
  r.duration = std::min(r.duration, Time::time() - r.start);
  music_ = -1;
}

bool AudioSource::isPlaying() const {
  double now = Time::time();
  return std::any_of(played_.begin(), played_.end(),
                     [now](const PlayRecord& r) { return now < r.start + r.duration; });
}

REGISTER_COMPONENT(AudioSource, loop, mute);

}  // namespace platform
