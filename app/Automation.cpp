/*
 * Parses a line-based script of touches, typing, keys, waits and checks, and plays it against the
 * running game. ParseScript yields the command list, or an error and no commands at the first bad
 * line. Step is called repeatedly with the current time; Run executes or starts a command, and
 * what takes longer is left in waitUntil_, the steps_ queue or waitFor_, which later calls work
 * off before the next command starts. Touches are split this way so that press, moves and release
 * fall on separate frames. Failures go to the error stream with the scene state that helps explain
 * them.
 */
#include "app/Automation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/SceneDump.h"
#include "core/UserPrefs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Material.h"
#include "platform/engine/Scene.h"
#include "platform/render/ScreenCapture.h"
#include "platform/vendor/MessageBox.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/gestures/GestureSystem.h"
#include "table/Card.h"
#include "table/CardsController.h"

namespace app {
namespace {

using platform::SceneObject;

// Carriage returns are stripped with the blanks, so a script saved with CRLF line ends parses the
// same.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  // An all-blank string has no first character to keep, and substr would throw on npos.
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits "word rest of line".
std::pair<std::string, std::string> Head(const std::string& s) {
  // Expects no leading blank, or the word comes back empty. "type Panel/Name  Ann Lee" gives
  // "type" and "Panel/Name  Ann Lee"; a second call on that rest gives "Panel/Name" and "Ann Lee".
  std::size_t sp = s.find_first_of(" \t");
  if (sp == std::string::npos) return {s, {}};
  return {s.substr(0, sp), Trim(s.substr(sp + 1))};
}

// Removes one outer pair of quotes, which lets a script keep blanks at the ends of a text. Quotes
// inside stay as they are, and the size test keeps a lone quote from counting as both ends.
std::string Unquote(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

std::vector<SceneObject*> Matches(const std::string& path) {
  return platform::Scene::FindByPattern(path);
}

SceneObject* FirstActive(const std::string& path) {
  for (SceneObject* o : Matches(path))
    if (o->activeInHierarchy()) return o;
  return nullptr;
}

// The finger the script touches with.
constexpr int kScriptFinger = 0;
// Frames a drag and a swipe take to move.
constexpr int kDragFrames = 5;
constexpr int kSwipeFrames = 3;

// The whole string must be a number: "12px" fails because parsing stops at the p. Empty text is
// refused first, since strtof would stop at its terminator and look successful. The output is
// written even when the result is false.
bool ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return *end == '\0';
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Looks at the object's own components only; a handler on a child does not count.
bool TakesTouches(const SceneObject& o) {
  for (const auto& c : o.components())
    if (dynamic_cast<const platform::PointerHandler*>(c.get())) return true;
  return false;
}

std::string ComponentNames(const SceneObject& o) {
  std::string comps;
  for (const auto& comp : o.components()) comps += (comps.empty() ? "" : ", ") + comp->TypeName();
  return comps.empty() ? "none" : comps;
}

std::string PointText(platform::Vector2 p) {
  // Two 20-character longs, the brackets, the comma with its blank and the terminator need 45
  // bytes at most, so nothing is cut.
  char text[48];
  std::snprintf(text, sizeof text, "(%ld, %ld)", std::lround(p.x), std::lround(p.y));
  return text;
}

// Objects already marked for destruction are left out, so a failure message does not offer a name
// that is about to vanish.
std::string ChildNames(const std::vector<SceneObject*>& list) {
  std::string out;
  for (SceneObject* o : list) {
    if (o->IsMarkedForDestroy()) continue;
    if (!out.empty()) out += ", ";
    out += o->name();
    if (!o->activeInHierarchy()) out += " (inactive)";
  }
  return out.empty() ? "nothing" : out;
}

// The %g format drops trailing zeros: 2.0 gives "2 s" and 2.5 gives "2.5 s".
std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

// The active labels at or under the objects matching `path` that show `text`.
std::vector<platform::Label*> LabelsShowing(const std::string& path, const std::string& text) {
  std::vector<platform::Label*> out;
  for (SceneObject* o : Matches(path)) {
    if (!o->activeInHierarchy()) continue;
    // The text must match in full: a label "Score 10" is not found by "Score".
    for (auto* label : o->GetComponentsInChildren<platform::Label>())
      if (label->Text() == text) out.push_back(label);
  }
  return out;
}

// Lists what the active objects' labels do show, in quotes, for the message of a failed text
// check.
std::string LabelTexts(const std::string& path) {
  std::string shown;
  for (SceneObject* o : Matches(path)) {
    if (!o->activeInHierarchy()) continue;
    for (auto* label : o->GetComponentsInChildren<platform::Label>())
      shown += (shown.empty() ? "\"" : ", \"") + label->Text() + "\"";
  }
  return shown.empty() ? "no labels" : shown;
}

}  // namespace

// Explains why a path finds nothing by testing ever longer prefixes. For "Menu/Panel/Ok" it tries
// "Menu", "Menu/Panel" and then the whole; the first one without a match is named, together with
// the children of the prefix before it.
std::string DescribePathMiss(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream ss(path);
  for (std::string part; std::getline(ss, part, '/');)
    if (!part.empty()) parts.push_back(part);
  std::string prefix;
  for (const auto& part : parts) {
    std::string next = prefix.empty() ? part : prefix + "/" + part;
    if (Matches(next).empty()) {
      std::vector<SceneObject*> there;
      if (prefix.empty()) {
        there = platform::Scene::Roots();
      } else {
        // A prefix may be a pattern with several matches, so the children of all of them are
        // gathered.
        for (SceneObject* o : Matches(prefix))
          there.insert(there.end(), o->children().begin(), o->children().end());
      }
      return "no object \"" + part + "\" " +
             (prefix.empty() ? "at the scene root" : "under \"" + prefix + "\"") +
             "; found: " + ChildNames(there);
    }
    prefix = next;
  }
  // Here every prefix has a match, so what is left to tell apart is an object that is inactive
  // from one that is active.
  auto all = Matches(path);
  if (!all.empty() && !FirstActive(path)) return "\"" + path + "\" exists but is inactive";
  return "\"" + path + "\" is there";
}

// Each line becomes one command, checked in full before anything runs, so a typing error near the
// end is reported before the first touch.
ScriptParse ParseScript(const std::string& text) {
  ScriptParse result;
  std::stringstream in(text);
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Blank and comment lines are counted too, so the number in a message is the line's place in
    // the script.
    ++lineNo;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    auto [word, rest] = Head(line);
    // Quit is only a starting value; each known word sets its own kind before the command is
    // stored.
    ScriptCommand c{ScriptCommand::Kind::Quit, lineNo, 0, {}, {}};
    // Drops the commands parsed so far and returns a copy of the result, so a caller never gets
    // half a script along with an error.
    auto fail = [&](const std::string& why) {
      result.error = "script line " + std::to_string(lineNo) + ": " + why + ": " + line;
      result.commands.clear();
      return result;
    };
    if (word == "wait") {
      char* end = nullptr;
      c.kind = ScriptCommand::Kind::Wait;
      c.seconds = std::strtod(rest.c_str(), &end);
      // The test for empty text is needed because strtod stops at its terminator and would pass it
      // as zero.
      if (rest.empty() || *end != '\0' || c.seconds < 0) return fail("wait needs a number of seconds");
    } else if (word == "type") {
      c.kind = ScriptCommand::Kind::Type;
      auto [path, t] = Head(rest);
      c.path = path;
      c.text = Unquote(t);
      // Tests the text before its quotes are removed: a path followed by "" is accepted and types
      // an empty text, while a path alone is refused.
      if (c.path.empty() || t.empty()) return fail("type needs PATH and TEXT");
    } else if (word == "type-file") {
      c.kind = ScriptCommand::Kind::Type;
      // Shares the kind Type; this flag makes the runner take text as a file name.
      c.textFromFile = true;
      auto [path, file] = Head(rest);
      c.path = path;
      c.text = Unquote(file);
      if (c.path.empty() || file.empty()) return fail("type-file needs PATH and FILE");
    } else if (word == "drag") {
      c.kind = ScriptCommand::Kind::Drag;
      auto words = Words(rest);
      // The count is tested first, so the second and third word are read only when they exist.
      if (words.size() != 3 || !ParseFloat(words[1], c.dx) || !ParseFloat(words[2], c.dy))
        return fail("drag needs PATH DX DY (pixels)");
      c.path = words[0];
    } else if (word == "hold") {
      c.kind = ScriptCommand::Kind::Hold;
      auto words = Words(rest);
      char* end = nullptr;
      if (words.size() == 2) c.seconds = std::strtod(words[1].c_str(), &end);
      // With a word count other than two, end is still null; the count test comes first and keeps
      // it from being dereferenced.
      if (words.size() != 2 || *end != '\0' || c.seconds < 0)
        return fail("hold needs PATH and a number of seconds");
      c.path = words[0];
    } else if (word == "swipe") {
      c.kind = ScriptCommand::Kind::Swipe;
      if (rest != "left" && rest != "right" && rest != "up" && rest != "down")
        return fail("swipe needs left, right, up or down");
      c.text = rest;
    } else if (word == "clear") {
      c.kind = ScriptCommand::Kind::Clear;
      c.path = rest;
      // A blank inside the rest means a second word, so these one-path commands cannot name an
      // object with a blank in its name.
      if (c.path.empty() || c.path.find_first_of(" \t") != std::string::npos)
        return fail("clear needs one PATH");
    } else if (word == "tap" || word == "expect") {
      c.kind = word == "tap" ? ScriptCommand::Kind::Tap : ScriptCommand::Kind::Expect;
      c.path = rest;
      if (c.path.empty() || c.path.find_first_of(" \t") != std::string::npos)
        return fail(word + " needs one PATH");
    } else if (word == "expect-gone") {
      c.kind = ScriptCommand::Kind::ExpectGone;
      c.path = rest;
      if (c.path.empty() || c.path.find_first_of(" \t") != std::string::npos)
        return fail("expect-gone needs one PATH");
    } else if (word == "expect-text") {
      c.kind = ScriptCommand::Kind::ExpectText;
      auto [path, t] = Head(rest);
      c.path = path;
      c.text = Unquote(t);
      // The text may be empty here; the check then looks for an active label that shows nothing.
      if (c.path.empty()) return fail("expect-text needs PATH and TEXT");
    } else if (word == "expect-log") {
      c.kind = ScriptCommand::Kind::ExpectLog;
      c.text = Unquote(rest);
      if (c.text.empty()) return fail("expect-log needs TEXT");
    } else if (word == "wait-for" || word == "wait-text") {
      c.kind = word == "wait-for" ? ScriptCommand::Kind::WaitFor : ScriptCommand::Kind::WaitText;
      // The seconds come before the path, so the rest is split twice: "5 Menu/Title Hello all"
      // gives "5", "Menu/Title" and "Hello all".
      auto [seconds, after] = Head(rest);
      auto [path, t] = Head(after);
      char* end = nullptr;
      c.seconds = std::strtod(seconds.c_str(), &end);
      c.path = path;
      c.text = Unquote(t);
      if (seconds.empty() || *end != '\0' || c.seconds < 0 || c.path.empty())
        return fail(word + " needs SECONDS and PATH" + (word == "wait-text" ? " and TEXT" : ""));
      // The two words share their parsing but differ in the text: wait-for refuses one and
      // wait-text requires one.
      if (word == "wait-for" && !t.empty()) return fail("wait-for takes one PATH");
      if (word == "wait-text" && t.empty()) return fail("wait-text needs SECONDS, PATH and TEXT");
    } else if (word == "play-card" || word == "play-hand") {
      c.kind = word == "play-card" ? ScriptCommand::Kind::PlayCard : ScriptCommand::Kind::PlayHand;
      char* end = nullptr;
      c.seconds = std::strtod(rest.c_str(), &end);
      if (rest.empty() || *end != '\0' || c.seconds < 0) return fail(word + " needs a number of seconds");
    } else if (word == "screenshot") {
      c.kind = ScriptCommand::Kind::Screenshot;
      c.path = Unquote(rest);
      if (c.path.empty()) return fail("screenshot needs a FILE");
    } else if (word == "key") {
      if (rest != "back" && rest != "enter") return fail("the only key is \"back\" or \"enter\"");
      c.kind = rest == "back" ? ScriptCommand::Kind::KeyBack : ScriptCommand::Kind::KeyEnter;
    } else if (word == "press-box") {
      c.kind = ScriptCommand::Kind::PressBox;
      char* end = nullptr;
      const long index = std::strtol(rest.c_str(), &end, 10);
      // Buttons are counted from 0. This only bounds the number; whether the box has such a button
      // is known when the command runs.
      if (rest.empty() || *end != '\0' || index < 0 || index > 16)
        return fail("press-box needs a button number");
      c.index = static_cast<int>(index);
    } else if (word == "pause" || word == "resume" || word == "dump" || word == "quit") {
      if (!rest.empty()) return fail(word + " takes nothing after it");
      c.kind = word == "pause"    ? ScriptCommand::Kind::Pause
               : word == "resume" ? ScriptCommand::Kind::Resume
               : word == "dump"   ? ScriptCommand::Kind::Dump
                                  : ScriptCommand::Kind::Quit;
    } else {
      return fail("unknown command \"" + word + "\"");
    }
    result.commands.push_back(std::move(c));
  }
  return result;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, std::ostream& out, std::ostream& err)
    : commands_(std::move(commands)), out_(out), err_(err) {}

// Does one piece of work per call, in a fixed order: a running timed wait, then one queued touch
// step, then the pending condition, then the next command. A command starts only when the three
// before it are empty, so commands never overlap.
ScriptRunner::Status ScriptRunner::Step(platform::Engine& engine, double now) {
  if (quit_) return Status::Quit;
  now_ = now;
  if (waitUntil_) {
    if (now < *waitUntil_) return Status::Running;
    // An expired wait does not use up the call: a queued step, such as the release after a hold,
    // runs in the same one.
    waitUntil_.reset();
  }
  // A touch a condition started runs out before the condition is looked at again.
  if (!steps_.empty()) {
    // Taken off the queue before it runs, so the queue may change without touching the function
    // being executed. A failed step also drops the remaining steps and the condition that queued
    // them.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    if (!step()) {
      steps_.clear();
      waitFor_.reset();
      return Status::Failed;
    }
    return Status::Running;
  }
  if (waitFor_) {
    // The condition is asked before the deadline is read, for two reasons: one met on the last
    // frame still counts, and play-hand may move the deadline inside done(). With 0 seconds a
    // condition still gets one look.
    const bool done = waitFor_->done();
    if (!done && now < waitFor_->deadline) return Status::Running;
    // Moved out before the reset, because Fail and why() still need the command and the captured
    // data.
    const Condition ended = std::move(*waitFor_);
    waitFor_.reset();
    if (!done) {
      Fail(ended.command, ended.why());
      return Status::Failed;
    }
    // What the condition started (a touch) goes on from the next frame.
    return Status::Running;
  }
  if (next_ >= commands_.size()) return Status::Finished;
  const ScriptCommand& c = commands_[next_++];
  if (!Run(c, engine, now)) return Status::Failed;
  // A quit command is reported in the call that ran it, not one frame later.
  if (quit_) return Status::Quit;
  return Status::Running;
}

// Returns false in every case, so a command can report and fail in one return statement.
bool ScriptRunner::Fail(const ScriptCommand& c, const std::string& why) {
  err_ << "script line " << c.line << ": " << why << std::endl;
  err_ << "  on the screen: " << ScreensShown() << std::endl;
  return false;
}

std::string ScreensShown() {
  // The screens are the UI roots and the copies of layouts at the root; a layout opened over one
  // (a popup, the game-over sheet) is a copy among its children.
  std::string out;
  auto add = [&out](const std::string& name) { out += (out.empty() ? "" : ", ") + name; };
  for (SceneObject* root : platform::Scene::Roots()) {
    if (!root->activeInHierarchy() || root->IsMarkedForDestroy()) continue;
    // A root counts as a screen by its "(Clone)" suffix or its UIRoot component; other roots, such
    // as helper objects, are left out.
    const bool copy = root->name().ends_with("(Clone)");
    if (!copy && !root->GetComponent<platform::UIRoot>()) continue;
    std::vector<std::string> opened;
    for (SceneObject* child : root->children())
      if (child->activeInHierarchy() && !child->IsMarkedForDestroy() && child->name().ends_with("(Clone)"))
        opened.push_back(root->name() + "/" + child->name());
    // The screen's own name goes before the layouts opened over it, which are written as
    // "Root/Child(Clone)".
    add(root->name());
    for (const std::string& o : opened) add(o);
  }
  return out.empty() ? "nothing" : out;
}

// Returns false when a command has failed, after Fail has written the reason. True means done or
// merely started: taps, drags, holds and the wait commands finish or fail in later Step calls.
bool ScriptRunner::Run(const ScriptCommand& c, platform::Engine& engine, double now) {
  using Kind = ScriptCommand::Kind;
  switch (c.kind) {
    case Kind::Wait:
      waitUntil_ = now + c.seconds;
      return true;
    case Kind::Tap:
      return Tap(c);
    case Kind::Type:
      return Type(c);
    case Kind::Drag:
      return Drag(c);
    case Kind::Hold:
      return Hold(c, now);
    case Kind::Swipe:
      return Swipe(c);
    case Kind::KeyBack:
      platform::Input::PressKey(platform::KeyCode::Escape);
      return true;
    case Kind::KeyEnter:
      platform::Input::PressKey(platform::KeyCode::Return);
      return true;
    case Kind::Clear:
      return Clear(c);
    case Kind::PressBox: {
      const auto boxes = platform::MessageBox::OpenBoxes();
      if (boxes.empty()) return Fail(c, "press-box failed: no message box is open");
      // Acts on the first box in the list. With two buttons, indexes 0 and 1 are accepted and 2
      // fails.
      const auto& box = boxes.front();
      if (c.index >= static_cast<int>(box.buttons.size()))
        return Fail(c, "press-box failed: the box \"" + box.message + "\" has " +
                           std::to_string(box.buttons.size()) + " buttons");
      platform::MessageBox::Press(box.id, c.index);
      return true;
    }
    case Kind::Expect:
      if (!FirstActive(c.path)) return Fail(c, "expect " + c.path + " failed: " + DescribePathMiss(c.path));
      return true;
    case Kind::ExpectGone:
      // An inactive object counts as gone; only an active match fails the check.
      if (SceneObject* left = FirstActive(c.path))
        return Fail(c, "expect-gone " + c.path + " failed: \"" + left->Path() + "\" is still there");
      return true;
    case Kind::ExpectText:
      // Success is tested first; after that a path with no active match is reported apart from a
      // label with the wrong text.
      if (!LabelsShowing(c.path, c.text).empty()) return true;
      if (!FirstActive(c.path))
        return Fail(c, "expect-text " + c.path + " failed: " + DescribePathMiss(c.path));
      return Fail(c, "expect-text " + c.path + " failed: no label shows \"" + c.text +
                         "\"; labels show: " + LabelTexts(c.path));
    case Kind::ExpectLog:
      // Searches the whole kept text for a substring, so a line logged before this command started
      // matches too.
      if (UserPrefs::DataToEmail.Text().find(c.text) != std::string::npos) return true;
      return Fail(c, "expect-log failed: the in-app log does not hold \"" + c.text + "\"");
    case Kind::WaitFor:
      // The functions hold copies of what they need, since they run in later Step calls.
      WaitUntil(
          c, now, [path = c.path] { return FirstActive(path) != nullptr; },
          [c] {
            return "wait-for " + c.path + " failed after " + SecondsText(c.seconds) + ": " +
                   DescribePathMiss(c.path);
          });
      return true;
    case Kind::WaitText:
      WaitUntil(
          c, now, [c] { return !LabelsShowing(c.path, c.text).empty(); },
          [c] {
            if (!FirstActive(c.path))
              return "wait-text " + c.path + " failed after " + SecondsText(c.seconds) + ": " +
                     DescribePathMiss(c.path);
            return "wait-text " + c.path + " failed after " + SecondsText(c.seconds) + ": no label shows \"" +
                   c.text + "\"; labels show: " + LabelTexts(c.path);
          });
      return true;
    case Kind::PlayCard:
      return PlayCard(c, now, false);
    case Kind::PlayHand:
      return PlayCard(c, now, true);
    case Kind::Pause:
      // The flag makes a repeated pause or resume do nothing, so the engine gets each change once.
      if (!paused_) {
        paused_ = true;
        engine.Focus(false);
        engine.Pause(true);
      }
      return true;
    case Kind::Resume:
      if (paused_) {
        paused_ = false;
        // Undoes pause in reverse order: pause drops the focus first, and resume gives it back
        // last.
        engine.Pause(false);
        engine.Focus(true);
      }
      return true;
    case Kind::Dump:
      DumpScene(out_);
      return true;
    case Kind::Screenshot: {
      std::string error;
      if (!platform::ScreenCapture::WritePng(c.path, &error))
        return Fail(c, "screenshot " + c.path + " failed: " + error);
      return true;
    }
    case Kind::Quit:
      quit_ = true;
      return true;
  }
  return true;
}

namespace {

// The object a touch command aims at: with "*" in the path, the first active match that takes
// touches, else the first active one.
SceneObject* Aim(const std::string& path) {
  // For a path with several active matches, a later one that handles touches is preferred to an
  // earlier one that does not, such as a plain picture.
  for (SceneObject* m : Matches(path))
    if (m->activeInHierarchy() && TakesTouches(*m)) return m;
  return FirstActive(path);
}

// Finds where to touch the object and checks that a touch there reaches it.
bool Reach(const ScriptCommand& c, const std::string& verb, SceneObject*& target, platform::Vector2& at,
           std::string& why) {
  // On success the target and point are set for the caller; on failure the reason is in why, and
  // the target may still be set.
  target = Aim(c.path);
  if (!target) {
    why = verb + " " + c.path + " failed: " + DescribePathMiss(c.path);
    return false;
  }
  auto point = platform::UIInput::ScreenPointOf(*target);
  if (!point) {
    why = verb + " " + c.path +
          " failed: the object has no widget or collider that a camera sees (components: " +
          ComponentNames(*target) + ")";
    return false;
  }
  at = *point;
  // A hit on a child counts as well, since a button is often covered by its own caption or
  // picture.
  auto reaches = [target](const SceneObject* o) { return o && (o == target || o->IsChildOf(*target)); };
  // Widgets through the UI input system; objects of the table through the gestures' hit test.
  SceneObject* hit = platform::UIInput::HitTest(at);
  if (reaches(hit)) return true;
  auto touched = platform::GestureSystem::HitTest(at);
  // A table object is accepted only when no widget lies at the point. A widget over a card
  // therefore fails the touch and is the one named in the message.
  if (!hit && touched && reaches(touched->target)) return true;
  if (!hit && touched) hit = touched->target;
  why = verb + " " + c.path + " failed: ";
  // Adds a likely cause before the hit itself: a disabled button, or nothing hit and no collider
  // at or under the target.
  if (auto* button = target->GetComponent<platform::Button>(); button && !button->isEnabled())
    why += "the button is disabled; ";
  else if (!hit && !target->GetComponentInChildren<platform::Collider>())
    why += "the object has no collider; ";
  why += "the touch at ";
  why += PointText(at);
  why += " hits ";
  why += hit ? "\"" + hit->Path() + "\"" : std::string("nothing");
  why += " instead";
  return false;
}

}  // namespace

// Spreads over three Step calls: finger down now, finger up in the next, and the check in the one
// after, which leaves the click a frame to arrive.
bool ScriptRunner::Tap(const ScriptCommand& c) {
  SceneObject* target = nullptr;
  platform::Vector2 at;
  std::string why;
  if (!Reach(c, "tap", target, at, why)) return Fail(c, why);
  // A button must take the click; other handlers are only reached.
  platform::Ref<platform::Button> button(target->GetComponent<platform::Button>());
  // Shared with the listener and the last step, both of which outlive this call.
  auto clicked = std::make_shared<bool>(false);
  platform::EventToken token = button ? button->onClick.Add([clicked] { *clicked = true; }) : 0;
  // Remembered apart from the Ref, because the tap may destroy the button; the click is still
  // required then.
  bool wantsClick = static_cast<bool>(button);
  platform::Input::TouchDown(kScriptFinger, at);
  steps_.push_back([at] {
    platform::Input::TouchUp(kScriptFinger, at);
    return true;
  });
  steps_.push_back([this, c, button, token, clicked, wantsClick] {
    // The listener is removed before the result is judged, so it does not stay on the button after
    // a failed tap either.
    if (button) button->onClick.Remove(token);
    if (wantsClick && !*clicked)
      return Fail(c, "tap " + c.path + " failed: the button did not take the tap" +
                         (button && !button->isEnabled() ? " (it is disabled)" : ""));
    return true;
  });
  return true;
}

// A finger down at `from`, moved by `delta` in equal steps one frame apart, then lifted.
void ScriptRunner::Stroke(platform::Vector2 from, platform::Vector2 delta, int frames) {
  // The press happens at once and the moves follow from the queue. A delta of 100 over 5 frames
  // moves to 20, 40, 60, 80 and 100, and the release comes one step after the last move.
  platform::Input::TouchDown(kScriptFinger, from);
  for (int i = 1; i <= frames; ++i) {
    float f = static_cast<float>(i) / static_cast<float>(frames);
    platform::Vector2 p{from.x + delta.x * f, from.y + delta.y * f};
    steps_.push_back([p] {
      platform::Input::TouchMove(kScriptFinger, p);
      return true;
    });
  }
  steps_.push_back([] {
    platform::Input::TouchUp(kScriptFinger);
    return true;
  });
}

bool ScriptRunner::Drag(const ScriptCommand& c) {
  SceneObject* target = nullptr;
  platform::Vector2 at;
  std::string why;
  if (!Reach(c, "drag", target, at, why)) return Fail(c, why);
  Stroke(at, {c.dx, c.dy}, kDragFrames);
  return true;
}

// A finger kept still on the object for the seconds given, then lifted where it pressed.
bool ScriptRunner::Hold(const ScriptCommand& c, double now) {
  SceneObject* target = nullptr;
  platform::Vector2 at;
  std::string why;
  if (!Reach(c, "hold", target, at, why)) return Fail(c, why);
  platform::Input::TouchDown(kScriptFinger, at);
  // Step serves the timed wait before the queue, which keeps the release back: a hold of 1.5
  // seconds begun at 10.0 lifts on the first call at or past 11.5.
  waitUntil_ = now + c.seconds;
  steps_.push_back([at] {
    platform::Input::TouchUp(kScriptFinger, at);
    return true;
  });
  return true;
}

bool ScriptRunner::Swipe(const ScriptCommand& c) {
  float w = static_cast<float>(platform::Screen::width()), h = static_cast<float>(platform::Screen::height());
  platform::Vector2 dir = c.text == "left"    ? platform::Vector2{-1, 0}
                          : c.text == "right" ? platform::Vector2{1, 0}
                          : c.text == "up"    ? platform::Vector2{0, 1}
                                              : platform::Vector2{0, -1};
  // Four tenths of the screen, centred on its middle.
  platform::Vector2 span{dir.x * w * 0.4f, dir.y * h * 0.4f};
  // On a screen 1000 wide, a swipe to the right has a span of 400 and runs from 300 to 700 at mid
  // height.
  platform::Vector2 from{w / 2 - span.x / 2, h / 2 - span.y / 2};
  Stroke(from, span, kSwipeFrames);
  return true;
}

bool ScriptRunner::Type(const ScriptCommand& c) {
  SceneObject* o = FirstActive(c.path);
  if (!o) return Fail(c, "type " + c.path + " failed: " + DescribePathMiss(c.path));
  // The path may name the field or an object above it; the first field found there gets the text.
  auto* field = o->GetComponentInChildren<platform::InputField>();
  if (!field)
    return Fail(c, "type " + c.path + " failed: no input field at or under the object (components: " +
                       ComponentNames(*o) + ")");
  std::string text = c.text;
  if (c.textFromFile) {
    // Read when the command runs, so a file another program writes meanwhile (a mailed PIN) counts.
    std::ifstream in(c.text);
    // Only the first line is used. An empty file fails, while one that starts with a line break
    // gives an empty text.
    if (!in || !std::getline(in, text))
      return Fail(c, "type-file " + c.path + " failed: cannot read a line from " + c.text);
    // getline leaves the carriage return of a CRLF line end, which would otherwise be typed as
    // part of the text.
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  field->Type(text);
  return true;
}

bool ScriptRunner::Clear(const ScriptCommand& c) {
  SceneObject* o = FirstActive(c.path);
  if (!o) return Fail(c, "clear " + c.path + " failed: " + DescribePathMiss(c.path));
  auto* field = o->GetComponentInChildren<platform::InputField>();
  if (!field)
    return Fail(c, "clear " + c.path + " failed: no input field at or under the object (components: " +
                       ComponentNames(*o) + ")");
  // As a player would: focus the field and delete every character.
  std::string deletes;
  // A value whose size is 4 gives four backspaces. An empty field gives none, and Type is still
  // called with an empty text.
  for (std::size_t i = 0; i < field->value().size(); ++i) deletes += '\b';
  field->Type(deletes.empty() ? std::string_view{} : std::string_view{deletes});
  return true;
}

// Only stores the condition; the first look at it comes in the next Step. Waiting 5 seconds from
// 20.0 sets the deadline to 25.0. A pending condition would be replaced, but Step starts no
// command while one is left.
void ScriptRunner::WaitUntil(const ScriptCommand& c, double now, std::function<bool()> done,
                             std::function<std::string()> why) {
  waitFor_ = Condition{c, now + c.seconds, std::move(done), std::move(why)};
}

namespace {

// The hand's cards that the table lit for play (the colour of a playable card and a collider
// that takes touches), in hand order; `inHand` counts the cards still in the hand.
std::vector<Card*> PlayableCards(std::size_t& inHand, std::string& whyNone) {
  // Set before the early return, so a scene without a hand reports 0 cards.
  inHand = 0;
  const auto hands = platform::Scene::FindObjectsOfType<CardsController>();
  if (hands.empty()) {
    whyNone = "no hand of cards is on the screen";
    return {};
  }
  std::vector<Card*> lit;
  for (CardsController* hand : hands) {
    for (const platform::Ref<Card>& ref : hand->cardsInHand()) {
      Card* card = ref.get();
      // Played, inactive and vanished cards are not counted, so the count can fall to 0 while the
      // hand still lists them.
      if (!card || card->cardPlayed || !card->object().activeInHierarchy()) continue;
      ++inHand;
      const auto* collider = card->object().GetComponent<platform::Collider>();
      const auto front = card->FrontMat();
      // The collider must be enabled and the front's colour must equal the hand's activeColor;
      // either sign alone does not make the card playable.
      if (collider && collider->enabled() && front && front->color() == hand->activeColor)
        lit.push_back(card);
    }
  }
  if (lit.empty())
    whyNone = std::to_string(inHand) + (inHand == 1 ? " card is" : " cards are") +
              " in the hand and none is lit for play";
  return lit;
}

}  // namespace

// Both commands run as a condition that looks for a lit card on each poll. play-card is met once
// the first touch on a card is down; play-hand goes on until the hand is empty.
bool ScriptRunner::PlayCard(const ScriptCommand& c, double now, bool wholeHand) {
  const std::string verb = wholeHand ? "play-hand" : "play-card";
  // What stood in the way the last time no card could be played.
  auto why = std::make_shared<std::string>();
  // play-hand: whether the hand held a card since the command began.
  auto heldCards = std::make_shared<bool>(false);
  WaitUntil(
      c, now,
      [this, c, verb, why, heldCards, wholeHand] {
        std::size_t inHand = 0;
        std::string whyNone;
        const std::vector<Card*> lit = PlayableCards(inHand, whyNone);
        if (inHand > 0) *heldCards = true;
        // An empty hand ends play-hand only after a card has been seen. Before that it may mean
        // the cards are not dealt yet, so the wait goes on.
        if (wholeHand && *heldCards && inHand == 0) return true;
        for (Card* card : lit) {
          ScriptCommand aimed = c;
          aimed.path = card->object().Path();
          SceneObject* target = nullptr;
          platform::Vector2 at;
          // A lit card that cannot be touched, for example because something covers it, is passed
          // over for the next one; its reason is kept for the message on timeout.
          if (!Reach(aimed, verb, target, at, *why)) continue;
          out_ << verb << ": " << CardsController::CodeOf(*card) << " (" << aimed.path << ") at "
               << PointText(at) << std::endl;
          // Two taps inside the double tap's time limit, one touch event a frame.
          platform::Input::TouchDown(kScriptFinger, at);
          steps_.push_back([at] {
            platform::Input::TouchUp(kScriptFinger, at);
            return true;
          });
          steps_.push_back([at] {
            platform::Input::TouchDown(kScriptFinger, at);
            return true;
          });
          steps_.push_back([at] {
            platform::Input::TouchUp(kScriptFinger, at);
            return true;
          });
          if (!wholeHand) return true;
          // The next card gets the whole bound again.
          waitFor_->deadline = now_ + c.seconds;
          return false;
        }
        // Empty when cards were lit but out of reach; the reason Reach wrote is then left in
        // place.
        if (!whyNone.empty()) *why = whyNone;
        return false;
      },
      [c, verb, why] {
        return verb + " failed after " + SecondsText(c.seconds) + ": " +
               (why->empty() ? std::string("no card is lit for play") : *why);
      });
  return true;
}

}  // namespace app
