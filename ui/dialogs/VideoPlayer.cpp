/*
 * Plays one clip at a time through a platform player added for it, and reports to the starter
 * through two shared callbacks. PlayVideo stores the callbacks, drops a clip still running, binds
 * the player's events and then prepares and plays. Preparation draws the overlay and schedules
 * OnStart. The end of the clip, a confirmed quit and a skipping tap all lead to DestroyPlayer,
 * which runs OnComplete and removes the player and its overlay.
 */
#include "ui/dialogs/VideoPlayer.h"

#include <exception>

#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/StaticReset.h"
#include "platform/media/VideoPlayer.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

constexpr double kStartDelaySeconds = 3;

void RegisterReset() {
  // PlayVideo comes here for every clip; the static local makes the registration happen once. The
  // reset empties the callbacks because, being static, they outlive the component that set them.
  [[maybe_unused]] static const bool registered =
      platform::StaticReset::Register("VideoPlayer callbacks", [] {
        VideoPlayer::OnStart = nullptr;
        VideoPlayer::OnComplete = nullptr;
      });
}

// A layer already marked for destruction is passed over, as an overlay built under it would go
// down with it.
platform::SceneObject* FindVideoLayer() {
  for (platform::SceneObject* root : platform::Scene::Roots())
    if (!root->IsMarkedForDestroy() && root->name() == "VideoPlayerLayer" &&
        root->GetComponent<platform::UIRoot>())
      return root;
  return nullptr;
}

}  // namespace

void VideoPlayer::RunCallbacks(const std::function<void()>& callbacks) {
  if (!callbacks) return;
  // A copy: the callbacks may start the next clip, which replaces them.
  const std::function<void()> call = callbacks;
  // An exception ends here, so that DestroyPlayer still removes the player and the overlay after a
  // failing OnComplete.
  try {
    call();
  } catch (const std::exception& e) {
    platform::Console::Error(std::string("[VideoPlayer] a callback failed: ") + e.what());
  } catch (...) {
    platform::Console::Error("[VideoPlayer] a callback failed");
  }
}

void VideoPlayer::PlayVideo(std::string_view clip, std::function<void()> onStart,
                            std::function<void()> onComplete, bool hideUI_, bool destroyOnClick_, int depth,
                            std::string_view ftue) {
  RegisterReset();
  FTUE = std::string(ftue);
  hideUI = hideUI_;
  destroyOnClick = destroyOnClick_;
  OnStart = std::move(onStart);
  if (onComplete) OnComplete = std::move(onComplete);

  platform::SceneObject* host = platform::Scene::Find("VideoCamera");
  if (host) {
    if (auto* camera = host->GetComponent<platform::Camera>()) {
      camera->depth = static_cast<float>(depth);
    } else {
      platform::Console::Warning("[VideoPlayer] \"VideoCamera\" has no camera; its depth stays");
    }
  } else {
    // The clip still plays and reports, so whatever waits behind it is not held up.
    platform::Console::Warning("[VideoPlayer] no scene object \"VideoCamera\"; playing on " +
                               object().Path());
    host = &object();
  }

  if (videoPlayer) {
    // A clip still running on this component is dropped without completing.
    Forget(*videoPlayer);
    platform::Destroy(videoPlayer.get());
  }
  // The headless player draws nothing, so it has no frame-dropping, aspect or render-target
  // settings, and it never plays before Play.
  auto& vp = host->AddComponent<platform::VideoPlayer>();
  vp.SetClip(clip);
  platform::Ref<VideoPlayer> self(this);
  // The handlers are bound before Prepare, which can report its result while the call is still
  // running.
  preparedToken_ = vp.prepared.Add([self](platform::VideoPlayer& p) {
    if (self) self->OnPrepareCompeted(p);
  });
  finishedToken_ = vp.finished.Add([self](platform::VideoPlayer& p) {
    if (self) self->EndReached(p);
  });
  errorToken_ = vp.errorReceived.Add([self](platform::VideoPlayer& p, const std::string& message) {
    if (self) self->OnError(p, message);
  });
  // Set before Prepare for the same reason: DestroyPlayer does nothing while this reference is
  // empty.
  videoPlayer = &vp;

  // A clip that cannot be prepared has reported its error already; playing would report it again.
  vp.Prepare();
  if (vp.isPrepared()) vp.Play();
}

void VideoPlayer::SendEvent(std::string_view evt) {
  GAManager::DesignEvent(evt);
  // Only a running service: asking for the manager would start one.
  if (auto* events = platform::Scene::FindObjectOfType<AppEventsManager>()) events->LogEvent(evt);
}

void VideoPlayer::OnPrepareCompeted(platform::VideoPlayer& vp) {
  if (!hideUI) DrawOverlay(vp);
  // OnStart is looked up when the delay ends, so the callback set at that moment runs. The delay
  // counts real time and does not depend on the game's time scale.
  Invoke([] { RunCallbacks(OnStart); }, kStartDelaySeconds, platform::TimeBase::Real);
}

void VideoPlayer::DrawOverlay(platform::VideoPlayer& vp) {
  platform::SceneObject* layer = FindVideoLayer();
  if (!layer) {
    platform::Console::Warning(
        "[VideoPlayer] no UI root \"VideoPlayerLayer\"; the clip plays without its controls");
    return;
  }
  platform::SceneObject* ui = platform::Resources::Instantiate("MenusPrefab/VideoPlayerUI", layer);
  if (!ui) return;
  // Kept so that DestroyPlayer can take the overlay away with the clip.
  PlayerUI = ui;
  platform::SceneObject* quit = ui->Find("QuitBtn");
  auto* button = quit ? quit->GetComponent<platform::Button>() : nullptr;
  if (button) {
    platform::Ref<VideoPlayer> self(this);
    platform::Ref<platform::VideoPlayer> player(&vp);
    button->onClick.Add([self, player] {
      if (self) self->OnClosePlayer(player.get());
    });
  } else {
    platform::Console::Warning(
        "[VideoPlayer] the overlay has no \"QuitBtn\" button; the clip cannot be closed");
  }
  if (auto* panel = ui->GetComponent<platform::Panel>()) panel->SetAlpha(1);
}

// Nothing here pauses the clip, so it can reach its end behind the question.
void VideoPlayer::OnClosePlayer(platform::VideoPlayer* vp) {
  GenericDialogueBox* dialog = GenericDialogueBox::CreateDialogue(true, -1);
  if (!dialog) return;
  dialog->object().SetName("DialogueBox");
  dialog->DialogueShow(platform::Localization::Get("INFO"), platform::Localization::Get("EXIT_GAME"),
                       {GenericDialogueBox::ButtonType::OK, GenericDialogueBox::ButtonType::CANCEL});
  platform::Ref<VideoPlayer> self(this);
  platform::Ref<platform::VideoPlayer> player(vp);
  // The players are compared, as a test for null is not enough: another clip may have started on
  // this component meanwhile, and this answer must not close it.
  dialog->OKClickEvent.Add([self, player](GenericDialogueBox&) {
    // The clip may have ended while the question was up; it is then closed already.
    if (!self || !self->videoPlayer || self->videoPlayer != player) return;
    if (!self->FTUE.empty()) SendEvent(self->FTUE + ":CLOSED");
    self->DestroyPlayer(player.get());
  });
}

void VideoPlayer::EndReached(platform::VideoPlayer& vp) {
  // A clip tagged "T1" sends "T1:WATCHED" here and "T1:CLOSED" after a confirmed quit; a skipping
  // tap sends neither.
  if (!FTUE.empty()) SendEvent(FTUE + ":WATCHED");
  DestroyPlayer(&vp);
}

void VideoPlayer::OnError(platform::VideoPlayer&, const std::string& message) {
  // Whoever waits for the start is released even though the clip failed.
  RunCallbacks(OnStart);
  platform::Console::Warning("[VideoPlayer] Play Movie Error: " + message);
}

void VideoPlayer::Forget(platform::VideoPlayer& vp) {
  vp.prepared.Remove(preparedToken_);
  vp.finished.Remove(finishedToken_);
  vp.errorReceived.Remove(errorToken_);
}

// Works on the current videoPlayer, whichever player is passed in.
void VideoPlayer::DestroyPlayer(platform::VideoPlayer*) {
  // Once per clip: an ended clip must not complete again.
  if (!videoPlayer) return;
  // The references move to locals and the members are emptied before OnComplete runs, because that
  // callback may start the next clip on this component. Destroying through the members afterwards
  // would take down the new clip, and a nested call would complete the old one twice.
  platform::Ref<platform::VideoPlayer> player = videoPlayer;
  platform::Ref<platform::SceneObject> ui = PlayerUI;
  videoPlayer.Reset();
  PlayerUI.Reset();
  Forget(*player);
  RunCallbacks(OnComplete);
  // Checked again, since the callback may have destroyed the player itself.
  if (player) platform::Destroy(player.get());
  if (ui) platform::Destroy(ui.get());
}

void VideoPlayer::Update() {
  if (videoPlayer && destroyOnClick && platform::Input::pointerWentDown()) {
    // The starter sees a start before the completion even when the tap comes within the 3 s delay.
    // A later tap runs OnStart again, so the callback has to bear a repeat.
    RunCallbacks(OnStart);
    DestroyPlayer(videoPlayer.get());
  }
}
