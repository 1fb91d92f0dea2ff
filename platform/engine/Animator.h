// Animators as state machines with timing: named states of given lengths, parameters, transitions
// on triggers and conditions, and animation events that call handlers by name on the components of
// the animator's object. No pose is computed; drawing is the renderer's job.
//
// Layouts describe the machine:
//   {"type": "Animator", "defaultState": "Closed",
//    "states": [{"name": "Closed", "length": 1, "loop": true},
//               {"name": "Opening", "length": 0.5, "events": [{"time": 0.25, "function": "Pop"}]},
//               {"name": "Open", "length": 1}],
//    "parameters": [{"name": "Fast", "type": "bool"}],
//    "transitions": [{"from": "Closed", "to": "Opening", "trigger": "Open"},
//                    {"from": "Opening", "to": "Open", "exitTime": 1},
//                    {"from": "*", "to": "Closed", "conditions": [{"parameter": "Fast", "mode": "ifNot"}]}]}
//
// Each frame (after Update, on the game clock unless `useUnscaledTime`): a transition without an
// exit time whose conditions hold switches at once; then the state's time moves on, firing the
// events it passes (once per loop), and an exit-time transition switches at its moment, handing
// the rest of the frame to the next state. Transitions are tried in list order; "*" (or no
// "from") is any state. A trigger stays set until a transition uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Preprocessor.h"

namespace platform {

struct AnimationEvent {
  float time = 0;  // seconds into the state
  std::string function;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds at speed 1
  bool loop = false;
  float speed = 1;
  std::vector<AnimationEvent> events;
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0;  // a bool or trigger is set when non-zero
};

// "if" holds for a set bool or trigger, "ifNot" for a clear one; the others compare a number.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string from;  // "*" or empty: any state but the target
  std::string to;
  std::string trigger;  // shorthand for an "if" condition on a trigger
  std::vector<AnimatorCondition> conditions;
  // Normalized time of `from` at which it may switch (each loop when below 1); negative: none.
  float exitTime = -1;
};

struct AnimatorStateInfo {
  std::string name;
  float length = 0;
  // Time in the state over its length; counts the loops done in its whole part.
  float normalizedTime = 0;
  bool loop = false;
  bool IsName(std::string_view n) const { return name == n; }
};

// A component that takes animation events by name itself (instead of registered handlers).
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  // True when it knew the function.
  virtual bool OnAnimationEvent(const AnimationEvent& event) = 0;
};

// Handlers of animation events by function name, for component types:
//   REGISTER_ANIMATION_EVENT(TauntEffects, GloveHighFive);   // void GloveHighFive()
class AnimationEvents {
 public:
  // False when the component is not of the handler's type.
  using Handler = std::function<bool(Component&, const AnimationEvent&)>;
  static bool Register(std::string function, Handler handler);
  template <typename T>
  static bool Register(const char* function, void (T::*method)()) {
    return Register(function, [method](Component& c, const AnimationEvent&) {
      auto* t = dynamic_cast<T*>(&c);
      if (t) (t->*method)();
      return t != nullptr;
    });
  }
  template <typename T>
  static bool Register(const char* function, void (T::*method)(const AnimationEvent&)) {
    return Register(function, [method](Component& c, const AnimationEvent& e) {
      auto* t = dynamic_cast<T*>(&c);
      if (t) (t->*method)(e);
      return t != nullptr;
    });
  }
  // Calls every handler of the function on the object's components; false when none took it.
  static bool Send(SceneObject& object, const AnimationEvent& event);
};

class Animator : public Component {
 public:
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  // Triggers named by transitions and parameters named by conditions need no declaration.
  std::vector<AnimatorParameter> parameters;
  std::string defaultState;  // empty: the first state
  float speed = 1;
  bool useUnscaledTime = false;

  // Switches at once (events at the starting moment fire in the next step). An unknown state is
  // logged and ignored.
  void Play(std::string_view state, float normalizedTime = 0);
  bool HasState(std::string_view state) const;

  // Parameters. An unknown name or one of another type is logged and ignored (reads give 0).
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;

  AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
  // Empty before the first step of a machine without states.
  const std::string& currentState() const { return current_; }
  float normalizedTime() const { return GetCurrentAnimatorStateInfo().normalizedTime; }

  // Moves the machine on by `seconds` (times `speed`); the engine does this every frame.
  void Advance(double seconds);

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Value {
    AnimatorParameterType type;
    float number = 0;
    bool flag = false;
  };
  const AnimatorState* FindState(std::string_view name) const;
  void Enter(const std::string& name, double time);
  bool EnterDefault();
  void DeclareParameters() const;
  Value* Find(std::string_view name, AnimatorParameterType type, const char* what) const;
  bool Holds(const AnimatorTransition& t) const;
  bool Leaves(const AnimatorTransition& t) const;
  const AnimatorTransition* ReadyNow() const;
  const AnimatorTransition* NextExit(const AnimatorState& s, double from, double to, double& at) const;
  void Take(const AnimatorTransition& t);
  bool FireEvents(const AnimatorState& s, double from, double to);
  void WarnOnce(const std::string& key, const std::string& text) const;

  std::string current_;
  double time_ = 0;        // seconds into the state, loops included
  bool entering_ = false;  // the state's starting moment has not been stepped over yet
  bool resetOnEnable_ = false;
  std::uint64_t generation_ = 0;  // counts state changes
  mutable std::map<std::string, Value, std::less<>> values_;
  mutable std::size_t declaredFrom_[3] = {~std::size_t{0}, 0, 0};
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace platform

#define REGISTER_ANIMATION_EVENT(Type, method)                          \
  static const bool PLATFORM_CONCAT(kolvisaAnimationEvent_, __LINE__) = \
      ::platform::AnimationEvents::Register<Type>(#method, &Type::method)
