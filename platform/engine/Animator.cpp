/*
 * Reads state machines from layout JSON, steps them through time and calls event handlers by name.
 * The codecs fill and check the plain structs that the component registration takes. LateUpdate
 * passes the frame's time to Advance, which loops: it takes a transition that is ready, or looks
 * for the next exit, fires the events on the way there and moves the state's time. States and
 * parameters are looked up by name at use, so no pointer to them is kept between steps. Handlers
 * run in mid-step and may switch the state, which the generation counter reveals.
 */
#include "platform/engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace platform {
namespace {

using nlohmann::json;

// Moments this close count as one: frame times are sums of doubles.
constexpr double kEps = 1e-6;
// Floor for a state's length wherever time is divided or scaled by it. The layout reader refuses
// 0, but code can fill the public state list with any length, and 0 would divide by zero.
constexpr double kMinLength = 1e-3;
// State changes in one step; more means transitions that keep switching each other.
constexpr int kMaxHops = 8;
// Bounds the event work of one step: 10 seconds over a loop of 1 ms would otherwise be 10000
// passes.
constexpr long long kMaxLoopsPerStep = 1000;

using KeyReader = std::pair<const char*, std::function<void(const json&)>>;

// Reads a JSON object key by key; a key without a reader is a fault.
void ReadObject(const json& v, const char* what, std::initializer_list<KeyReader> readers) {
  if (!v.is_object()) detail::ThrowFieldType(v, what);
  for (const auto& [key, value] : v.items()) {
    // The init-capture gives the structured binding a name of its own, since C++17 does not let a
    // lambda capture the binding directly.
    auto it = std::find_if(readers.begin(), readers.end(),
                           [&name = key](const KeyReader& r) { return name == r.first; });
    if (it == readers.end()) throw LayoutError(std::string(what) + " has no key \"" + key + "\"");
    try {
      it->second(value);
    } catch (const LayoutError& e) {
      // Each level of nesting puts its key in front, so the final message leads from the outer key
      // to the faulty value.
      throw LayoutError("\"" + key + "\": " + e.what());
    }
  }
}

float ReadFloat(const json& v) {
  return static_cast<float>(detail::ReadNumber(v, std::numeric_limits<float>::max()));
}

// The accepted names are gathered during the search, so the error can list them and a new table
// entry shows up there without further work.
template <typename E, std::size_t N>
E ReadChoice(const json& v, const std::pair<const char*, E> (&choices)[N]) {
  std::string s = detail::ReadString(v);
  std::string names;
  for (const auto& [name, value] : choices) {
    if (s == name) return value;
    names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
  }
  throw LayoutError("expected one of " + names + ", found \"" + s + "\"");
}

const std::pair<const char*, AnimatorParameterType> kTypes[] = {{"float", AnimatorParameterType::Float},
                                                                {"int", AnimatorParameterType::Int},
                                                                {"bool", AnimatorParameterType::Bool},
                                                                {"trigger", AnimatorParameterType::Trigger}};
const std::pair<const char*, AnimatorConditionMode> kModes[] = {
    {"if", AnimatorConditionMode::If},           {"ifNot", AnimatorConditionMode::IfNot},
    {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
    {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};

bool IsNumber(AnimatorParameterType t) {
  return t == AnimatorParameterType::Float || t == AnimatorParameterType::Int;
}

bool IsAny(const std::string& from) {
  return from.empty() || from == "*";
}

// Built on first use, because REGISTER_ANIMATION_EVENT adds handlers during static initialisation,
// when the order between source files is not fixed.
std::map<std::string, std::vector<AnimationEvents::Handler>, std::less<>>& Handlers() {
  static std::map<std::string, std::vector<AnimationEvents::Handler>, std::less<>> handlers;
  return handlers;
}

}  // namespace

// ---- Layout values ----------------------------------------------------------------------------

template <>
struct FieldCodec<AnimationEvent> {
  static void Read(const json& v, AnimationEvent& out, LayoutContext&) {
    ReadObject(v, "an animation event",
               {{"time", [&](const json& x) { out.time = ReadFloat(x); }},
                {"function", [&](const json& x) { out.function = detail::ReadString(x); }},
                {"string", [&](const json& x) { out.stringParameter = detail::ReadString(x); }},
                {"float", [&](const json& x) { out.floatParameter = ReadFloat(x); }},
                {"int", [&](const json& x) {
                   out.intParameter = static_cast<int>(detail::ReadInteger(x, std::numeric_limits<int>::min(),
                                                                           std::numeric_limits<int>::max()));
                 }}});
    if (out.function.empty()) throw LayoutError("an animation event needs a \"function\"");
  }
};

template <>
struct FieldCodec<AnimatorState> {
  static void Read(const json& v, AnimatorState& out, LayoutContext& ctx) {
    ReadObject(v, "an animator state",
               {{"name", [&](const json& x) { out.name = detail::ReadString(x); }},
                {"length", [&](const json& x) { out.length = ReadFloat(x); }},
                {"loop", [&](const json& x) { out.loop = detail::ReadBool(x); }},
                {"speed", [&](const json& x) { out.speed = ReadFloat(x); }},
                {"events",
                 [&](const json& x) { FieldCodec<std::vector<AnimationEvent>>::Read(x, out.events, ctx); }}});
    if (out.name.empty()) throw LayoutError("an animator state needs a \"name\"");
    // Written as a negated comparison so that NaN fails along with 0 and negative lengths.
    if (!(out.length > 0)) throw LayoutError("state \"" + out.name + "\": \"length\" must be above 0");
  }
};

template <>
struct FieldCodec<AnimatorParameter> {
  static void Read(const json& v, AnimatorParameter& out, LayoutContext&) {
    ReadObject(v, "an animator parameter",
               {{"name", [&](const json& x) { out.name = detail::ReadString(x); }},
                {"type", [&](const json& x) { out.type = ReadChoice(x, kTypes); }},
                {"default", [&](const json& x) {
                   // Stored as a float whatever the type, so "default" may be read before "type"
                   // in the same object.
                   out.defaultValue = x.is_boolean() ? (x.get<bool>() ? 1.0f : 0.0f) : ReadFloat(x);
                 }}});
    if (out.name.empty()) throw LayoutError("an animator parameter needs a \"name\"");
  }
};

template <>
struct FieldCodec<AnimatorCondition> {
  static void Read(const json& v, AnimatorCondition& out, LayoutContext&) {
    ReadObject(v, "a transition condition",
               {{"parameter", [&](const json& x) { out.parameter = detail::ReadString(x); }},
                {"mode", [&](const json& x) { out.mode = ReadChoice(x, kModes); }},
                {"threshold", [&](const json& x) { out.threshold = ReadFloat(x); }}});
    if (out.parameter.empty()) throw LayoutError("a transition condition needs a \"parameter\"");
  }
};

template <>
struct FieldCodec<AnimatorTransition> {
  static void Read(const json& v, AnimatorTransition& out, LayoutContext& ctx) {
    ReadObject(v, "an animator transition",
               {{"from", [&](const json& x) { out.from = detail::ReadString(x); }},
                {"to", [&](const json& x) { out.to = detail::ReadString(x); }},
                {"trigger", [&](const json& x) { out.trigger = detail::ReadString(x); }},
                {"exitTime", [&](const json& x) { out.exitTime = ReadFloat(x); }},
                {"conditions", [&](const json& x) {
                   FieldCodec<std::vector<AnimatorCondition>>::Read(x, out.conditions, ctx);
                 }}});
    if (out.to.empty()) throw LayoutError("an animator transition needs a \"to\" state");
  }
};

REGISTER_COMPONENT(Animator, states, transitions, parameters, defaultState, speed, useUnscaledTime);

// ---- Animation events -------------------------------------------------------------------------

bool AnimationEvents::Register(std::string function, Handler handler) {
  Handlers()[std::move(function)].push_back(std::move(handler));
  // The constant result exists for the registration macro, which needs a value to initialise its
  // static bool with.
  return true;
}

bool AnimationEvents::Send(SceneObject& object, const AnimationEvent& event) {
  // A handler may add components; those do not take this event.
  std::vector<Component*> receivers;
  for (const auto& c : object.components())
    if (!c->IsMarkedForDestroy()) receivers.push_back(c.get());
  auto found = Handlers().find(event.function);
  bool handled = false;
  for (Component* c : receivers) {
    try {
      // The call stands left of the || so that it runs even when an earlier component has handled
      // the event. A component can take the event both through this interface and through
      // registered handlers.
      if (auto* r = dynamic_cast<AnimationEventReceiver*>(c)) handled = r->OnAnimationEvent(event) || handled;
      if (found != Handlers().end())
        for (const Handler& h : found->second) handled = h(*c, event) || handled;
    } catch (const std::exception& e) {
      // A throwing handler did know the event, so the caller must not also warn that nobody took
      // it. The component's remaining handlers are skipped; the next component still gets its
      // turn.
      handled = true;
      Console::Error(object.Path() + ": animation event \"" + event.function + "\" failed: " + e.what());
    }
  }
  return handled;
}

// ---- Animator ---------------------------------------------------------------------------------

void Animator::WarnOnce(const std::string& key, const std::string& text) const {
  // Warnings are remembered per animator by key, since most of these conditions would come back
  // every frame. The prefixes in the keys, such as "play:" and "to:", keep different problems with
  // the same name apart.
  if (warned_.insert(key).second) Console::Warning(object().Path() + ": Animator: " + text);
}

const AnimatorState* Animator::FindState(std::string_view name) const {
  for (const AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animator::HasState(std::string_view state) const {
  return FindState(state) != nullptr;
}

void Animator::Enter(const std::string& name, double time) {
  current_ = name;
  time_ = time;
  entering_ = true;
  // Counts every entry, even one into the same state, so FireEvents notices a handler that replays
  // the current state, which comparing names would miss.
  ++generation_;
}

bool Animator::EnterDefault() {
  if (states.empty()) return false;
  std::string name = defaultState.empty() ? states.front().name : defaultState;
  if (!FindState(name)) {
    WarnOnce("default", "no state \"" + name + "\" to start in; \"" + states.front().name + "\" is used");
    name = states.front().name;
  }
  Enter(name, 0);
  return true;
}

void Animator::Play(std::string_view state, float normalizedTime) {
  const AnimatorState* s = FindState(state);
  if (!s) {
    WarnOnce("play:" + std::string(state), "Play: no state \"" + std::string(state) + "\"");
    return;
  }
  // The normalized time becomes seconds: 0.5 in a state of length 2 starts at 1 second, and 1.5
  // starts at 3, in the middle of the second loop if it loops.
  Enter(s->name, std::max(0.0f, normalizedTime) * std::max<double>(s->length, kMinLength));
}

// Parameters declared, named by transitions or named by conditions get their slot; values stay.
void Animator::DeclareParameters() const {
  std::size_t conditions = 0;
  for (const auto& t : transitions) conditions += t.conditions.size();
  const std::size_t now[3] = {parameters.size(), transitions.size(), conditions};
  // Runs before every parameter access, so it returns early while the list sizes are unchanged.
  // The first stored size starts at the largest size_t, which no real list has, so the first call
  // always goes on.
  if (std::equal(std::begin(now), std::end(now), std::begin(declaredFrom_))) return;
  std::copy(std::begin(now), std::end(now), std::begin(declaredFrom_));
  // Declared parameters go first because an existing slot is never replaced: their type and
  // default win over those inferred from transitions below.
  for (const AnimatorParameter& p : parameters)
    if (!values_.count(p.name)) values_.emplace(p.name, Value{p.type, p.defaultValue, p.defaultValue != 0});
  for (const AnimatorTransition& t : transitions) {
    if (!t.trigger.empty() && !values_.count(t.trigger))
      values_.emplace(t.trigger, Value{AnimatorParameterType::Trigger});
    for (const AnimatorCondition& c : t.conditions) {
      if (values_.count(c.parameter)) continue;
      bool flag = c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
      values_.emplace(c.parameter, Value{flag ? AnimatorParameterType::Bool : AnimatorParameterType::Float});
    }
  }
}

Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type, const char* what) const {
  DeclareParameters();
  auto it = values_.find(name);
  if (it == values_.end()) {
    WarnOnce("parameter:" + std::string(name),
             std::string(what) + ": no parameter \"" + std::string(name) + "\"");
    return nullptr;
  }
  // Int and Float share the number field and may be mixed, so SetInteger works on a float
  // parameter. Bool and Trigger share the flag but stay distinct, because only triggers are
  // cleared when a transition uses them.
  if (it->second.type != type && !(IsNumber(it->second.type) && IsNumber(type))) {
    WarnOnce("type:" + std::string(name) + what,
             std::string(what) + ": parameter \"" + std::string(name) + "\" is of another type");
    return nullptr;
  }
  return &it->second;
}

void Animator::SetTrigger(std::string_view name) {
  if (Value* v = Find(name, AnimatorParameterType::Trigger, "SetTrigger")) v->flag = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Value* v = Find(name, AnimatorParameterType::Trigger, "ResetTrigger")) v->flag = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Trigger, "IsTriggerSet");
  return v && v->flag;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Value* v = Find(name, AnimatorParameterType::Bool, "SetBool")) v->flag = value;
}
bool Animator::GetBool(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Bool, "GetBool");
  return v && v->flag;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (Value* v = Find(name, AnimatorParameterType::Int, "SetInteger")) v->number = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Int, "GetInteger");
  // Rounds to the nearest integer, halves away from zero: a stored 2.5 reads as 3.
  return v ? static_cast<int>(std::lround(v->number)) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (Value* v = Find(name, AnimatorParameterType::Float, "SetFloat")) v->number = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Float, "GetFloat");
  return v ? v->number : 0.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
  AnimatorStateInfo info;
  const AnimatorState* s = FindState(current_);
  if (!s) return info;
  info.name = s->name;
  info.length = s->length;
  info.loop = s->loop;
  // Not clamped: a state that does not loop keeps counting past 1 once it has run its length.
  info.normalizedTime = static_cast<float>(time_ / std::max<double>(s->length, kMinLength));
  return info;
}

// The trigger and all conditions must hold together, and a parameter without a slot counts as not
// holding. With neither trigger nor conditions the result is true, so such a transition without an
// exit time fires as soon as its state is current.
bool Animator::Holds(const AnimatorTransition& t) const {
  auto value = [&](const std::string& name) -> const Value* {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
  };
  if (!t.trigger.empty()) {
    const Value* v = value(t.trigger);
    if (!v || !v->flag) return false;
  }
  for (const AnimatorCondition& c : t.conditions) {
    const Value* v = value(c.parameter);
    if (!v) return false;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        ok = v->flag;
        break;
      case AnimatorConditionMode::IfNot:
        ok = !v->flag;
        break;
      case AnimatorConditionMode::Greater:
        ok = v->number > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = v->number < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        ok = v->number == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        ok = v->number != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// The transition starts at the current state and leads to a state that exists.
bool Animator::Leaves(const AnimatorTransition& t) const {
  // A wildcard never leads from its target to itself; otherwise a lasting condition would restart
  // that state on every pass. A transition that names the same state in "from" and "to" may still
  // restart it.
  if (IsAny(t.from) ? t.to == current_ : t.from != current_) return false;
  if (FindState(t.to)) return true;
  WarnOnce("to:" + t.to, "a transition leads to the unknown state \"" + t.to + "\"; it is ignored");
  return false;
}

const AnimatorTransition* Animator::ReadyNow() const {
  for (const AnimatorTransition& t : transitions)
    if (t.exitTime < 0 && Leaves(t) && Holds(t)) return &t;
  return nullptr;
}

// The earliest exit-time transition due in (from, to] of state `s`, with its moment in `at`.
const AnimatorTransition* Animator::NextExit(const AnimatorState& s, double from, double to,
                                             double& at) const {
  const double length = std::max<double>(s.length, kMinLength);
  const AnimatorTransition* best = nullptr;
  for (const AnimatorTransition& t : transitions) {
    if (t.exitTime < 0 || !Leaves(t) || !Holds(t)) continue;
    const double x = t.exitTime * length;
    double point = x;
    if (s.loop && t.exitTime < 1) {
      // Finds the first moment at or after `from` in loop time. With length 2 and exit time 0.5, x
      // is 1; from 3.5 the ceiling is 2 and the point is 5. From exactly 3 the point is 3, which
      // the previous step already covered, so the next line moves it to 5, unless the state is
      // just being entered there.
      point = x + std::max(0.0, std::ceil((from - x) / length)) * length;
      if (entering_ ? point < from - kEps : point <= from + kEps) point += length;
    } else {
      // Conditions that came true after the moment let it go at once.
      point = std::max(point, from);
    }
    // The strict comparison keeps the earlier list entry when two exits fall on the same moment.
    if (point <= to + kEps && (!best || point < at)) {
      best = &t;
      at = point;
    }
  }
  return best;
}

// Clears only parameters of type Trigger, and only those that had to be set for this transition:
// its own trigger and its "if" conditions. Bools keep their value, and so do triggers tested with
// "ifNot".
void Animator::Take(const AnimatorTransition& t) {
  auto consume = [&](const std::string& name) {
    auto it = values_.find(name);
    if (it != values_.end() && it->second.type == AnimatorParameterType::Trigger) it->second.flag = false;
  };
  if (!t.trigger.empty()) consume(t.trigger);
  for (const AnimatorCondition& c : t.conditions)
    if (c.mode == AnimatorConditionMode::If) consume(c.parameter);
  Enter(t.to, 0);
}

// Fires the events of `s` met in (from, to] (from included on entering), loop by loop. False when
// a handler changed the state or destroyed the animator.
bool Animator::FireEvents(const AnimatorState& s, double from, double to) {
  if (s.events.empty()) return true;
  // Works on copies from here on, because a handler may change the state list and leave `s`
  // dangling. Sorting lets the loop below stop at the first event past the end; the stable sort
  // keeps list order for equal times.
  std::vector<AnimationEvent> events = s.events;
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  const std::string state = s.name;
  const double length = std::max<double>(s.length, kMinLength);
  long long first = 0, last = 0;
  if (s.loop) {
    // Picks the loops the step touches. With length 1, from 0.9 to 2.1, these are loops 0 to 2; an
    // event at 0.5 then falls at 0.5, 1.5 and 2.5, and only 1.5 lies inside the step. A state that
    // does not loop stays at pass 0.
    first = std::max(0LL, static_cast<long long>(std::floor((from - kEps) / length)));
    last = static_cast<long long>(std::floor((to + kEps) / length));
    if (last - first > kMaxLoopsPerStep) first = last - kMaxLoopsPerStep;
  }
  const std::uint64_t generation = generation_;
  for (long long loop = first; loop <= last; ++loop) {
    for (const AnimationEvent& e : events) {
      if (e.time < 0 || e.time > length + kEps) {
        WarnOnce("time:" + state + e.function, "event \"" + e.function + "\" of state \"" + state +
                                                   "\" lies outside the state; it never fires");
        continue;
      }
      const double at = static_cast<double>(loop) * length + e.time;
      // Steps share their boundary moment, so it belongs to the step that ends there. On entering
      // no earlier step covered it, and the start is included; that is how an event at time 0
      // fires.
      if (entering_ ? at < from - kEps : at <= from + kEps) continue;
      if (at > to + kEps) break;
      if (!AnimationEvents::Send(object(), e))
        WarnOnce("event:" + e.function,
                 "no component takes the animation event \"" + e.function + "\" of state \"" + state + "\"");
      if (generation != generation_ || IsMarkedForDestroy()) return false;
    }
  }
  return true;
}

void Animator::Advance(double seconds) {
  DeclareParameters();
  // Comes before the time check, so a call with 0 seconds still puts a new machine into its
  // starting state.
  if (current_.empty() && !EnterDefault()) return;
  if (!(seconds > 0)) return;
  double remaining = seconds * std::max(0.0f, speed);
  for (int hop = 0; hop < kMaxHops; ++hop) {
    // Checked again after every switch, so a chain of ready transitions is followed within one
    // step without using up time. Each switch, at once or at an exit, costs one of the limited
    // hops.
    if (const AnimatorTransition* t = ReadyNow()) {
      Take(*t);
      continue;
    }
    const AnimatorState* s = FindState(current_);
    if (!s) {
      WarnOnce("lost:" + current_, "the state \"" + current_ + "\" no longer exists");
      current_.clear();
      return;
    }
    const double rate = std::max(0.0f, s->speed);
    const double from = time_, to = from + remaining * rate;
    double at = to;
    // Held as a copy, because the handlers called by FireEvents may change the transition list.
    // The exit is settled before they run, so a parameter they set does not undo it.
    std::optional<AnimatorTransition> leave;
    if (const AnimatorTransition* t = NextExit(*s, from, to, at)) leave = *t;
    // After a handler has called Play, time_ and entering_ belong to the new state; returning here
    // keeps them from being overwritten.
    if (!FireEvents(*s, from, leave ? at : to)) return;
    time_ = leave ? at : to;
    entering_ = false;
    if (!leave) return;
    // Turns unused state time back into step time. At rate 2, going from 0 towards 1 with an exit
    // at 0.6 leaves (1 - 0.6) / 2 = 0.2 seconds for the next state.
    remaining = rate > 0 ? (to - at) / rate : 0;
    Take(*leave);
  }
  WarnOnce("hops", "transitions keep switching within one frame; the machine waits for the next");
}

void Animator::OnEnable() {
  // Re-enabled animators start over, as game engines do.
  if (resetOnEnable_) {
    // An empty name makes the next Advance enter the default state. Only triggers are cleared;
    // bools and numbers keep the values they were given.
    current_.clear();
    for (auto& [name, v] : values_)
      if (v.type == AnimatorParameterType::Trigger) v.flag = false;
  }
  // Set only after the first enable, so a Play or SetTrigger made before it is not wiped.
  resetOnEnable_ = true;
}

void Animator::LateUpdate() {
  Advance(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

}  // namespace platform
