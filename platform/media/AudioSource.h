// Headless sound: nothing is heard, but every play is kept with its start, length and volume on
// the game clock, so behaviour that depends on sound can be checked.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/media/Clip.h"

namespace platform {

struct PlayRecord {
  std::string clip;
  double start = 0;                                           // game time
  double duration = std::numeric_limits<double>::infinity();  // a looping play until stopped
  double volume = 1;                                          // as heard: 0 while muted
  bool oneShot = false;
  bool loop = false;
};

class AudioSource : public Component {
 public:
  // Music: the clip Play starts.
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool mute = false;

  double volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(double volume);

  void PlayOneShot(const std::shared_ptr<const AudioClip>& shot, double volumeScale = 1);
  // Restarts the music from its beginning.
  void Play();
  void Stop();
  // The music or a one-shot is still sounding.
  bool isPlaying() const;

  const std::vector<PlayRecord>& played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

 protected:
  void OnDisable() override { Stop(); }

 private:
  double volume_ = 1;
  int music_ = -1;  // index of the music's record while it plays
  std::vector<PlayRecord> played_;
};

}  // namespace platform
