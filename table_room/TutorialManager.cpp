/*
 * Runs the newcomer's tutorial as a list of steps tied to the game's global tutorial state. XStart
 * waits until the game is ready, sets the first state and starts StartTutorial, which may offer a
 * popup and a video before StartSteps. The step loop shows step n while the state's value is n +
 * 1, lifts the step's objects under the tutorial object, and waits for MoveNextStep or a later
 * state. Hide clears the display and puts the objects back. Stored flags keep a step from being
 * shown twice, and stepsRunning_ keeps the loop single.
 */
#include "table_room/TutorialManager.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/BackKeyTarget.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/RemoteConfigurationManager.h"
#include "ui/dialogs/HowToPlayPopup.h"
#include "ui/dialogs/ReplayVideoDialog.h"
#include "ui/widgets/ScreenRatioUtils.h"

namespace platform {

// A step as the scene writes it: an object whose keys are the step's field names.
template <>
struct FieldCodec<TutorialManager::TutorialStep> {
  // An unknown key throws, so a misspelt field in the scene is reported instead of quietly leaving
  // a default. A key that is absent leaves the field as it was.
  static void Read(const nlohmann::json& v, TutorialManager::TutorialStep& out, LayoutContext& ctx) {
    if (!v.is_object()) throw LayoutError("a tutorial step must be an object");
    for (const auto& [key, value] : v.items()) {
      if (key == "Name")
        FieldCodec<std::string>::Read(value, out.Name, ctx);
      else if (key == "itemsToPull")
        FieldCodec<std::vector<std::string>>::Read(value, out.itemsToPull, ctx);
      else if (key == "handInitialPosition")
        FieldCodec<Vector3>::Read(value, out.handInitialPosition, ctx);
      else if (key == "handFinalPosition")
        FieldCodec<Vector3>::Read(value, out.handFinalPosition, ctx);
      else if (key == "handZRotation")
        FieldCodec<float>::Read(value, out.handZRotation, ctx);
      else if (key == "dim")
        FieldCodec<bool>::Read(value, out.dim, ctx);
      else if (key == "textStep")
        FieldCodec<std::string>::Read(value, out.textStep, ctx);
      else if (key == "textPosition")
        FieldCodec<Vector3>::Read(value, out.textPosition, ctx);
      else
        throw LayoutError("a tutorial step has no field \"" + key + "\"");
    }
  }
};

}  // namespace platform

namespace {

// Seconds between the release of one step and the look at the next. The state can move on in that
// time, which is why the loop tests it again before showing a step.
constexpr double kReleasePause = 0.3;
constexpr float kPopupSlideSeconds = 0.4f;
constexpr float kPopupSlideFrom = 1000;

platform::SceneObject* RootOf(platform::SceneObject* object) {
  return object ? &object->Topmost() : nullptr;
}

}  // namespace

// The flag hangs on the step's name, not its position: steps can be reordered freely, but a
// renamed step counts as unshown again.
std::string TutorialManager::StepFlagKey(std::string_view stepName) {
  return std::string(kStepFlagPrefix) + std::string(stepName);
}

platform::Routine TutorialManager::XStart() {
  // The second condition makes sure that the member record belongs to the signed-in id; without it
  // GamesStarted below could be read from a record that is not his yet.
  auto ready = [] {
    return GameSelectionScreen::isInitialized && UserPrefs::MemberInfo.Id == UserPrefs::MemberId();
  };
  co_await platform::Until{ready};
  co_await platform::Frames{1};
  if (UserPrefs::MemberInfo.GamesStarted > 0) co_return;
  // Start-up and the member-id event may both run this at launch: only the first starts.
  TutorialManager* tutorial = Instance();
  // The state leaves None further down without a wait in between, so the second of two routines
  // released together ends here. The test of stepsRunning_ covers the end of a tutorial, when the
  // state is None again but the loop is still in its last pause.
  if (GameManager::CurrentTutorialState() != GameManager::TutorialState::None) co_return;
  if (tutorial && tutorial->stepsRunning_) co_return;
  if (tutorial) tutorial->_itemsToPulls.emplace();
  GAManager::DesignEvent("Tutorial:GameSelection");
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::TutorialState::GameSelection_Play);
  if (tutorial) tutorial->StartRoutine(tutorial->StartTutorial());
}

// The flag offered turns true only once the popup exists and its buttons are wired. A disabled
// option, a popup that did not build and an exception therefore all fall through to StartSteps,
// and the tutorial cannot get stuck without a way on.
platform::Routine TutorialManager::StartTutorial() {
  bool offered = false;
  try {
    // Only the first step's flag decides about the offer: a player who has seen that step is not
    // asked again, but the step loop still starts.
    if (!tutorialSteps.empty() && platform::Prefs::GetInt(StepFlagKey(tutorialSteps.front().Name)) != 1) {
      const auto& config = RemoteConfigurationManager::HOW_TO_PLAY_CONFIG;
      if (config && config->enabled) {
        SendEvent("Tutorial: KnowHowToPlay:SHOW");
        platform::SceneObject* made = config->DisplayDialog();
        if (auto* popup = made ? made->GetComponent<HowToPlayPopup>() : nullptr) {
          // The buttons are pressed long after this code has run, so their handlers hold a
          // reference they can test instead of the bare pointer.
          const platform::Ref<TutorialManager> self(this);
          popup->SetButtonEvents({[self] {
                                   SendEvent("Tutorial:KnowHowToPlay:YES");
                                   if (self) self->StartSteps();
                                 }},
                                 {[self] {
                                   SendEvent("Tutorial:KnowHowToPlay:NO");
                                   if (self) self->PlayTutorialVideo();
                                 }});
          offered = true;
        }
      }
    }
  } catch (const std::exception& e) {
    // The popup is an offer only; the tutorial goes on without it.
    platform::Console::Warning(std::string("[Tutorial] no how-to-play popup: ") + e.what());
  }
  if (!offered) StartSteps();
  co_await platform::Frames{1};
}

// The end of the video opens the replay dialog, whose replay button comes back here, so the two
// take turns until the player chooses to start the game.
void TutorialManager::PlayTutorialVideo() {
  SendEvent("Tutorial:HowToPlayKolvisaVideo:SHOW");
  const std::string& clip =
      UserPrefs::LangType == UserPrefs::LangTypeEnum::AR ? _howToPlayARVideoClip : _howToPlayVideoClip;
  const platform::Ref<TutorialManager> self(this);
  GameManager::ShowTutorialVideo(
      &object(), clip,
      [self] {
        if (self) self->ShowReplayDialog();
      },
      "Tutorial:HowToPlayKolvisaVideo");
}

void TutorialManager::ShowReplayDialog() {
  SendEvent("Tutorial:ReplayVideoDialog:SHOW");
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  platform::SceneObject* made = platform::Resources::Instantiate("MenusPrefab/ReplayVideoDialog", root);
  auto* dialog = made ? made->GetComponent<ReplayVideoDialog>() : nullptr;
  if (!dialog) {
    // Without the dialog the player could neither replay nor go on: the steps start instead.
    platform::Console::Error("[Tutorial] no replay dialog");
    // An object that was built but lacks the dialog component is removed, or it would stay on the
    // screen with nothing to close it.
    if (made) platform::Scene::Destroy(made);
    StartSteps();
    return;
  }
  const platform::Ref<TutorialManager> self(this);
  const platform::Ref<platform::SceneObject> shown(made);
  if (dialog->GameStartButton) {
    dialog->GameStartButton->onClick.Add([self, shown] {
      SendEvent("Tutorial:ReplayVideoDialog:STARTGAME");
      if (shown) platform::Scene::Destroy(shown.get());
      if (self) self->StartSteps();
    });
  }
  if (dialog->ReplayButton) {
    dialog->ReplayButton->onClick.Add([self, shown] {
      SendEvent("Tutorial:ReplayVideoDialog:REPLAY");
      if (self) self->PlayTutorialVideo();
      if (shown) platform::Scene::Destroy(shown.get());
    });
  }
  if (dialog->Popup) {
    platform::Transform& popup = dialog->Popup->transform();
    const platform::Vector3 place = popup.localPosition();
    // Moved to the starting height before the tween begins, so the popup is not seen at its final
    // place first. Only the height changes: a place of (0, 20, 0) is reached from (0, 1000, 0) in
    // 0.4 seconds.
    popup.SetLocalPosition({place.x, kPopupSlideFrom, place.z});
    platform::TweenPosition& slide =
        platform::TweenPosition::Begin(*dialog->Popup, kPopupSlideSeconds, place);
    slide.from = {place.x, kPopupSlideFrom, place.z};
  }
}

void TutorialManager::OnEnable() {
  // Any former subscription is dropped first, so enabling twice still leaves a single handler and
  // a single start per event.
  UserPrefs::MemberIdLoaded.Remove(memberIdToken_);
  memberIdToken_ = UserPrefs::MemberIdLoaded.Add([self = platform::Ref<TutorialManager>(this)] {
    if (TutorialManager* manager = self.get(); manager && UserPrefs::MemberId() > 0)
      manager->StartRoutine(XStart());
  });
}

void TutorialManager::OnDisable() {
  UserPrefs::MemberIdLoaded.Remove(memberIdToken_);
  memberIdToken_ = 0;
}

void TutorialManager::SendEvent(std::string_view name) {
  AppEventsManager::SendDesignAndNamedEvent(name);
}

// The popup, the replay dialog and their fallbacks all lead here, and only the first call starts
// the loop. The flag is set before the routine is started, so it already holds whenever the loop
// runs.
void TutorialManager::StartSteps() {
  if (stepsRunning_) return;
  stepsRunning_ = true;
  StartRoutine(StartTutorialSteps());
}

// Goes through the steps in order: show, wait for the release, pause. A step that was seen before
// is not shown but is still waited for, which keeps the loop level with the game's state. After
// each wait self is tested before a member is touched, because the object may have been destroyed
// meanwhile.
platform::Routine TutorialManager::StartTutorialSteps() {
  const platform::Ref<TutorialManager> self(this);
  if (!_itemsToPulls) _itemsToPulls.emplace();
  // A negative initialIndex starts at step 0; one past the end skips the loop and goes straight to
  // the closing lines.
  for (int index = initialIndex < 0 ? 0 : initialIndex;
       static_cast<std::size_t>(index) < tutorialSteps.size(); ++index) {
    // Reset for each step, or the release of the previous step would end this one at once.
    moveNextStep = false;
    _currentIndex = index;
    // Emptied even for a step that will not be shown, so that a Hide during it does not move the
    // previous step's objects again.
    _itemsToPulls->clear();
    // A copy: the table rewrites the next step's hand path while this one is shown.
    const TutorialStep step = tutorialSteps[static_cast<std::size_t>(index)];
    const std::string flag = StepFlagKey(step.Name);
    // A step whose state the game left before it could be shown (a card played within the pause
    // after the table lit it) stays unshown: its Hide has been and gone, nothing would end it.
    if (platform::Prefs::GetInt(flag) != 1 && StepIsCurrent(index)) {
      // Marked when the step is about to be shown, not when it is completed, so a tutorial broken
      // off here does not repeat the step.
      platform::Prefs::SetInt(flag, 1);
      if (step.dim) {
        // A fade still running from an earlier step is stopped first, so that two routines do not
        // work on the background together.
        StopRoutine(fadingCo);
        fadingCo = StartRoutine(FadeIn());
      }
      std::vector<ItemsToPull> found;
      for (const std::string& name : step.itemsToPull) {
        platform::SceneObject* item = platform::Scene::Find(name);
        if (!item) {
          platform::Console::Error("[Tutorial] item not found: " + name);
          // A missing object only drops out of the list; the step goes on with the others, its
          // hand and its text.
          continue;
        }
        // Root and parent are noted while the object is still in its old place; after the move
        // both would lead to the tutorial object and Hide could not put it back.
        found.push_back({platform::Ref<platform::SceneObject>(item),
                         platform::Ref<platform::SceneObject>(RootOf(item)),
                         platform::Ref<platform::SceneObject>(item->parent())});
      }
      // Moved only after the whole list is built. An item that lies inside another one thus has
      // its true root on record, which would be lost if the outer one had been moved already.
      for (const ItemsToPull& item : found) item.obj->SetParent(&object(), true);
      *_itemsToPulls = found;
      co_await platform::Frames{1};
      if (!self) co_return;
      RefreshLifted(found);
      co_await platform::Frames{1};
      if (!self) co_return;
      if (!StepIsCurrent(index)) {
        // Left while its objects were being lifted: whoever hid it may have found nothing yet.
        co_await StartRoutine(Hide());
        if (!self) co_return;
      } else {
        ShowStep(step, index, found);
      }
    }
    // Named before the wait: GCC 12 destroys a capturing lambda written in a co_await twice.
    auto released = [self, index] { return !self || self->moveNextStep || self->StepIsOver(index); };
    // Three things release a step: the tutorial object is gone, MoveNextStep was called, or the
    // state has gone past the step. The last one also lets the loop catch up when the game is
    // already further on.
    co_await platform::Until{released};
    if (!self) co_return;
    co_await platform::Seconds{kReleasePause};
    if (!self) co_return;
  }
  // Releases both guards that XStart tests, the flag and the state, so that a later start is
  // possible.
  stepsRunning_ = false;
  if (GameManager* manager = GameManager::Instance()) manager->ChangeState(GameManager::TutorialState::None);
}

void TutorialManager::ShowStep(const TutorialStep& step, int index, const std::vector<ItemsToPull>& found) {
  if (hand) {
    platform::Transform& pointer = hand->object().transform();
    pointer.SetLocalPosition(step.handInitialPosition);
    pointer.SetLocalEulerAngles({0, 0, step.handZRotation});
    if (handTweenPosition) {
      // Both ends of the path are set before the restart, so the hand runs along this step's path
      // and not the previous one.
      handTweenPosition->from = step.handInitialPosition;
      handTweenPosition->to = step.handFinalPosition;
      handTweenPosition->ResetToBeginning();
      handTweenPosition->SetEnabled(true);
      handTweenPosition->PlayForward();
    }
    hand->SetAlpha(1);
  }
  if (!step.textStep.empty()) ShowStepText(step, index);
  // The lifted objects have left this root by now, so they are outside what is switched off. The
  // first item's root stands for the whole step, and Hide switches that same root on again.
  if (!found.empty() && found.front().objOriginalRoot)
    GameManager::EnableColliders(found.front().objOriginalRoot.get(), false);
  // The carousel's close under the room step would leave the step's hint over the home screen.
  KeepBackKey(GameManager::CurrentTutorialState() != GameManager::TutorialState::GameSelection_Play);
}

// Keeping the back key means enabling a target on this object whose action does nothing, so that a
// press has no effect. The target is added when first needed and only switched on and off after
// that; releasing it when none was added has nothing to do.
void TutorialManager::KeepBackKey(bool keep) {
  auto* target = GetComponent<BackKeyTarget>();
  if (!target) {
    if (!keep) return;
    target = &object().AddComponent<BackKeyTarget>();
    target->action = [] {};
  }
  target->SetEnabled(keep);
}

// Rests on the numeric order of the states: index 0 belongs to the state with value 1, index 2 to
// value 3. Changing the order of the steps or of the states breaks this match.
bool TutorialManager::StepIsCurrent(int index) {
  return static_cast<int>(GameManager::CurrentTutorialState()) == index + 1;
}

// None means that the tutorial has ended, so it ends any step. Example: for index 1, whose own
// state is 2, state 3 is over, while state 1 is still to come and keeps the loop waiting.
bool TutorialManager::StepIsOver(int index) {
  const auto state = GameManager::CurrentTutorialState();
  return state == GameManager::TutorialState::None || static_cast<int>(state) > index + 1;
}

void TutorialManager::ShowStepText(const TutorialStep& step, int index) {
  if (!labelStep) return;
  platform::Label& label = *labelStep;
  // Noted once, before any SetDimensions below can change the label, because the room step needs
  // the scene's own size later.
  if (!labelSize_) labelSize_ = {label.width(), label.height()};
  label.object().transform().SetLocalPosition(step.textPosition);
  label.SetText(GameManager::ArabicFix(platform::Localization::Get(step.textStep)));
  label.SetAlpha(1);
  // On other screen ratios the label keeps its size and anchors, and only the position, text and
  // alpha set above apply.
  if (!ScreenRatioUtils::isIpad2Ratio()) return;
  if (index == 2) {
    label.SetAnchor(object(), 0, 500, 0, 0);
    return;
  }
  // Anchors given at index 2 would otherwise go on holding the label in a later step.
  label.ResetAnchors();
  // The room step keeps the line the scene gives it, between the carousel's tabs and its room:
  // anchored beside the room, its text would lie under the hand and run off the screen.
  if (index == 1)
    label.SetDimensions(labelSize_->first, labelSize_->second);
  else
    label.SetDimensions(500, 213);
}

// Runs for the tween's delay plus its duration, so its handle stays stoppable for as long as the
// fade lasts. Without a background it ends at once and the step is shown undimmed.
platform::Routine TutorialManager::FadeIn() {
  if (!backgroundTweenAlpha) co_return;
  backgroundTweenAlpha->ResetToBeginning();
  backgroundTweenAlpha->SetEnabled(true);
  backgroundTweenAlpha->PlayForward();
  co_await platform::Seconds{backgroundTweenAlpha->duration + backgroundTweenAlpha->delay};
}

void TutorialManager::RefreshLifted(const std::vector<ItemsToPull>& items) {
  // Anchored widgets follow their new parents now rather than at their next update.
  for (const ItemsToPull& item : items) {
    // A frame passes between moving the objects and this call, in which one of them may have been
    // destroyed.
    if (!item.obj) continue;
    for (platform::Widget* widget : item.obj->GetComponentsInChildren<platform::Widget>(true))
      widget->UpdateAnchors();
  }
}

// The state is read once and matched against the table, so one call advances by a single row at
// most. Example: from GameRoom_Bet it goes to GameRoom_Swipe and reports the event of the state
// just entered.
void TutorialManager::MoveNextStep() {
  using State = GameManager::TutorialState;
  struct Step {
    State from;
    State to;
    std::string_view event;
  };
  static constexpr Step kSteps[] = {
      {State::GameSelection_Play, State::RoomSelection_FirstRoom, "Tutorial:RoomSelection"},
      {State::RoomSelection_FirstRoom, State::GameRoom_Bet, "Tutorial:GameRoom:Bet"},
      {State::GameRoom_Bet, State::GameRoom_Swipe, "Tutorial:GameRoom:Swipe"},
      {State::GameRoom_Swipe, State::None, "Tutorial:Finished"},
  };
  if (GameManager* manager = GameManager::Instance()) {
    const State now = manager->GetTutorialState();
    for (const Step& step : kSteps) {
      if (step.from != now) continue;
      manager->ChangeState(step.to);
      GAManager::DesignEvent(step.event);
      break;
    }
  }
  // Set even when no row matched or there is no manager, so that the step on show is released in
  // any case.
  moveNextStep = true;
}

// Changes the step after the current one: with _currentIndex at 0, step 1 gets the new path. An
// index of -1 is accepted and means step 0; anything lower would wrap round in the cast. After the
// last step there is nothing to change.
void TutorialManager::ChangePosition(const platform::Vector3& initial, const platform::Vector3& final) {
  if (_currentIndex < -1) return;
  const std::size_t next = static_cast<std::size_t>(_currentIndex) + 1;
  if (next >= tutorialSteps.size()) return;
  tutorialSteps[next].handInitialPosition = initial;
  tutorialSteps[next].handFinalPosition = final;
}

// The dimming, hand, text and back key are dealt with before the first wait, so they go at once.
// Returning the objects takes two frames more, and the colliders come back last, when the objects
// are in place again.
platform::Routine TutorialManager::Hide() {
  StopRoutine(fadingCo);
  fadingCo = {};
  if (backgroundTweenAlpha) {
    // Switched off before the alpha is set, since a tween still running would write its own value
    // over the 0.
    backgroundTweenAlpha->SetEnabled(false);
    if (auto* dim = backgroundTweenAlpha->GetComponent<platform::Widget>()) dim->SetAlpha(0);
  }
  if (hand) hand->SetAlpha(0);
  if (labelStep) labelStep->SetAlpha(0);
  KeepBackKey(false);
  // The list comes into being when the tutorial starts; before that nothing can have been lifted.
  if (!_itemsToPulls) co_return;
  // A copy: a step starting meanwhile refills the list.
  const std::vector<ItemsToPull> items = *_itemsToPulls;
  for (const ItemsToPull& item : items) {
    // An object goes back only if both it and its former parent still exist, as either may have
    // been destroyed with its screen.
    if (item.obj && item.objOriginalParent) item.obj->SetParent(item.objOriginalParent.get(), true);
  }
  const platform::Ref<TutorialManager> self(this);
  co_await platform::Frames{1};
  RefreshLifted(items);
  co_await platform::Frames{1};
  // The former root may be gone with its screen (the table left from the in-game menu).
  if (!items.empty() && items.front().objOriginalRoot)
    GameManager::EnableColliders(items.front().objOriginalRoot.get(), true);
}

REGISTER_COMPONENT(TutorialManager, initialIndex, labelStep, hand, handTweenPosition, backgroundTweenAlpha,
                   tutorialSteps, _howToPlayVideoClip, _howToPlayARVideoClip);
