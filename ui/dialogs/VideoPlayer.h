// A full-screen video clip: the intro at launch (no controls, a tap skips it) and the tutorial
// clips (with an overlay whose quit button asks for confirmation). It reports when the clip can
// be seen and when it ends, and for a tagged clip whether it was watched or closed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace platform {
class VideoPlayer;
}

class VideoPlayer : public platform::Component {
 public:
  // Shared by every player. OnStart: the clip can be seen (3 s after preparation), a playback
  // error, or a skipping tap. OnComplete: the clip ended, was skipped or was closed.
  static inline std::function<void()> OnStart;
  static inline std::function<void()> OnComplete;

  platform::Ref<platform::SceneObject> PlayerUI;
  bool hideUI = false;
  bool destroyOnClick = false;
  platform::Ref<platform::VideoPlayer> videoPlayer;
  // The analytics tag of the clip; empty sends nothing.
  std::string FTUE;

  // `clip` is a resource path ("Videos/Intro"). OnStart is always replaced; OnComplete only when
  // one is given, so an earlier one runs at the end of this clip too.
  void PlayVideo(std::string_view clip, std::function<void()> onStart, std::function<void()> onComplete,
                 bool hideUI, bool destroyOnClick, int depth, std::string_view ftue);
  // An analytics design event, and an app event of the same name once that service is ready.
  static void SendEvent(std::string_view evt);
  // The overlay's quit button: asks before closing the clip.
  void OnClosePlayer(platform::VideoPlayer* vp);
  // Ends playback: OnComplete, then the player and the overlay go. Nothing while idle.
  void DestroyPlayer(platform::VideoPlayer* vp);

 protected:
  void Update() override;

 private:
  void OnPrepareCompeted(platform::VideoPlayer& vp);
  void EndReached(platform::VideoPlayer& vp);
  void OnError(platform::VideoPlayer& vp, const std::string& message);
  void DrawOverlay(platform::VideoPlayer& vp);
  void Forget(platform::VideoPlayer& vp);
  static void RunCallbacks(const std::function<void()>& callbacks);

  platform::EventToken preparedToken_ = 0;
  platform::EventToken finishedToken_ = 0;
  platform::EventToken errorToken_ = 0;
};
