#include "app/Automation.h"

#include <cstdlib>
#include <ostream>
#include <sstream>

#include "app/SceneDump.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"

namespace app {
namespace {

using platform::SceneObject;

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits "word rest of line".
std::pair<std::string, std::string> Head(const std::string& s) {
  std::size_t sp = s.find_first_of(" \t");
  if (sp == std::string::npos) return {s, {}};
  return {s.substr(0, sp), Trim(s.substr(sp + 1))};
}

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

}  // namespace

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
        for (SceneObject* o : Matches(prefix))
          there.insert(there.end(), o->children().begin(), o->children().end());
      }
      return "no object \"" + part + "\" " +
             (prefix.empty() ? "at the scene root" : "under \"" + prefix + "\"") +
             "; found: " + ChildNames(there);
    }
    prefix = next;
  }
  auto all = Matches(path);
  if (!all.empty() && !FirstActive(path)) return "\"" + path + "\" exists but is inactive";
  return "\"" + path + "\" is there";
}

ScriptParse ParseScript(const std::string& text) {
  ScriptParse result;
  std::stringstream in(text);
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    auto [word, rest] = Head(line);
    ScriptCommand c{ScriptCommand::Kind::Quit, lineNo, 0, {}, {}};
    auto fail = [&](const std::string& why) {
      result.error = "script line " + std::to_string(lineNo) + ": " + why + ": " + line;
      result.commands.clear();
      return result;
    };
    if (word == "wait") {
      char* end = nullptr;
      c.kind = ScriptCommand::Kind::Wait;
      c.seconds = std::strtod(rest.c_str(), &end);
      if (rest.empty() || *end != '\0' || c.seconds < 0) return fail("wait needs a number of seconds");
    } else if (word == "tap" || word == "expect") {
      c.kind = word == "tap" ? ScriptCommand::Kind::Tap : ScriptCommand::Kind::Expect;
      c.path = rest;
      if (c.path.empty() || c.path.find_first_of(" \t") != std::string::npos)
        return fail(word + " needs one PATH");
    } else if (word == "expect-text") {
      c.kind = ScriptCommand::Kind::ExpectText;
      auto [path, t] = Head(rest);
      c.path = path;
      c.text = Unquote(t);
      if (c.path.empty()) return fail("expect-text needs PATH and TEXT");
    } else if (word == "key") {
      if (rest != "back") return fail("the only key is \"back\"");
      c.kind = ScriptCommand::Kind::KeyBack;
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

ScriptRunner::Status ScriptRunner::Step(platform::Engine& engine, double now) {
  if (quit_) return Status::Quit;
  if (waitUntil_) {
    if (now < *waitUntil_) return Status::Running;
    waitUntil_.reset();
  }
  if (next_ >= commands_.size()) return Status::Finished;
  const ScriptCommand& c = commands_[next_++];
  if (!Run(c, engine, now)) return Status::Failed;
  if (quit_) return Status::Quit;
  return Status::Running;
}

bool ScriptRunner::Fail(const ScriptCommand& c, const std::string& why) {
  err_ << "script line " << c.line << ": " << why << std::endl;
  return false;
}

bool ScriptRunner::Run(const ScriptCommand& c, platform::Engine& engine, double now) {
  using Kind = ScriptCommand::Kind;
  switch (c.kind) {
    case Kind::Wait:
      waitUntil_ = now + c.seconds;
      return true;
    case Kind::Tap: {
      // With "*" in the path, the first matching object that is a button.
      SceneObject* o = FirstActive(c.path);
      if (!o) return Fail(c, "tap " + c.path + " failed: " + DescribePathMiss(c.path));
      for (SceneObject* m : Matches(c.path))
        if (m->activeInHierarchy() && m->GetComponent<platform::Button>()) {
          o = m;
          break;
        }
      auto* button = o->GetComponent<platform::Button>();
      if (!button) {
        std::string comps;
        for (const auto& comp : o->components()) comps += (comps.empty() ? "" : ", ") + comp->TypeName();
        return Fail(c, "tap " + c.path + " failed: the object has no Button (components: " +
                           (comps.empty() ? "none" : comps) + ")");
      }
      if (!button->Click()) return Fail(c, "tap " + c.path + " failed: the button is disabled");
      return true;
    }
    case Kind::KeyBack:
      platform::Input::PressKey(platform::KeyCode::Escape);
      return true;
    case Kind::Expect:
      if (!FirstActive(c.path)) return Fail(c, "expect " + c.path + " failed: " + DescribePathMiss(c.path));
      return true;
    case Kind::ExpectText: {
      std::vector<std::string> seen;
      for (SceneObject* o : Matches(c.path)) {
        if (!o->activeInHierarchy()) continue;
        for (auto* label : o->GetComponentsInChildren<platform::Label>()) {
          if (label->Text() == c.text) return true;
          seen.push_back("\"" + label->Text() + "\"");
        }
      }
      if (!FirstActive(c.path))
        return Fail(c, "expect-text " + c.path + " failed: " + DescribePathMiss(c.path));
      std::string shown;
      for (const auto& s : seen) shown += (shown.empty() ? "" : ", ") + s;
      return Fail(c, "expect-text " + c.path + " failed: no label shows \"" + c.text +
                         "\"; labels show: " + (shown.empty() ? "no labels" : shown));
    }
    case Kind::Pause:
      if (!paused_) {
        paused_ = true;
        engine.Focus(false);
        engine.Pause(true);
      }
      return true;
    case Kind::Resume:
      if (paused_) {
        paused_ = false;
        engine.Pause(false);
        engine.Focus(true);
      }
      return true;
    case Kind::Dump:
      DumpScene(out_);
      return true;
    case Kind::Quit:
      quit_ = true;
      return true;
  }
  return true;
}

}  // namespace app
