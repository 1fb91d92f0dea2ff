// Headless video: plays for the clip's length on the game clock and raises the events a real
// player would. No frames are decoded.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/media/Clip.h"

namespace platform {

class VideoPlayer : public Component {
 public:
  // A resource path such as "Videos/Intro"; loaded by Prepare.
  void SetClip(std::string_view path);
  const std::string& clipPath() const { return path_; }
  const std::shared_ptr<const VideoClip>& clip() const { return clip_; }

  void Prepare();
  // Prepares first when needed.
  void Play();
  // Ends the video at once, as if it had played out.
  void Skip();

  bool isPrepared() const { return static_cast<bool>(clip_); }
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  double time() const;

  Event<VideoPlayer&> prepared;
  Event<VideoPlayer&> started;
  Event<VideoPlayer&> finished;
  Event<VideoPlayer&, const std::string&> errorReceived;

 protected:
  void Update() override;

 private:
  void Finish();

  std::string path_;
  std::shared_ptr<const VideoClip> clip_;
  bool playing_ = false;
  bool done_ = false;
  double start_ = 0;
};

}  // namespace platform
