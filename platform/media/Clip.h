// Sound and video clips as resources: "Audio/Click" reads the metadata file
// resources/Audio/Click.clip.json ({"length": seconds}). Playback is headless: the players keep
// what played and for how long, so the clip is its metadata.
#pragma once

#include <string>

namespace platform {

struct AudioClip {
  std::string name;
  double length = 0;
};

struct VideoClip {
  std::string name;
  double length = 0;
};

}  // namespace platform
