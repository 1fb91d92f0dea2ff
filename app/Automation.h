// The automation script: one command a line, read whole before anything runs.
//
//   wait S              real seconds, frames keep running
//   tap PATH            a touch down and up at the centre of the object's widget (or collider),
//                       through the UI input system: it fails when something else is on top
//   type PATH TEXT      types TEXT (the rest of the line) into the input field at PATH
//   drag PATH DX DY     presses at the object's centre, moves DX, DY screen pixels (y up) over
//                       a few frames and lets go
//   swipe DIRECTION     a fast flick (left, right, up or down) across the screen's centre
//   key back            the back key
//   key enter           the enter key: submits the input field that has the keyboard focus
//   clear PATH          focuses the input field at PATH and deletes its whole text
//   press-box N         presses button N (from 0) of the oldest open native message box
//   expect PATH         the object exists and is active
//   expect-gone PATH    no active object matches the path (destroyed, hidden or never there)
//   expect-text PATH T  a label at or under the object shows T (the rest of the line)
//   expect-log TEXT     the in-app log holds TEXT (the rest of the line)
//   wait-for S PATH     frames run until an active object matches PATH; fails after S seconds
//   wait-text S PATH T  the same until a label at or under PATH shows T (the rest of the line)
//   play-card S         waits up to S seconds for a card of the hand lit for play that a finger
//                       reaches, then double-taps it as a finger would
//   play-hand S         plays each card the table lights, as play-card does, until the hand
//                       holds none; fails when S seconds pass without one lit while some are left
//   pause / resume      the application's pause and resume notices
//   dump                print the object tree
//   screenshot FILE     writes the screen as it stands as a PNG (FILE is the rest of the line;
//                       a relative one is taken from the current directory)
//   quit                quit the client
//
// PATH is a "/"-separated name path from a scene root; "*" matches any one name. Blank lines and
// lines starting with "#" are skipped.
#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {
class Engine;
}

namespace app {

struct ScriptCommand {
  enum class Kind {
    Wait,
    Tap,
    Type,
    Drag,
    Hold,
    Swipe,
    KeyBack,
    KeyEnter,
    Clear,
    PressBox,
    Expect,
    ExpectGone,
    ExpectText,
    ExpectLog,
    WaitFor,
    WaitText,
    PlayCard,
    PlayHand,
    Pause,
    Resume,
    Dump,
    Screenshot,
    Quit
  };
  Kind kind;
  int line = 0;
  double seconds = 0;
  std::string path;  // also the screenshot's file
  std::string text;  // also the swipe's direction
  float dx = 0, dy = 0;
  int index = 0;              // press-box
  bool textFromFile = false;  // type-file: `text` names the file whose first line is typed
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;  // empty when the whole script reads
};

ScriptParse ParseScript(const std::string& text);

// Runs the commands between frames, one command per frame. Touch commands take several frames:
// one touch event a frame, the next command after the last one has been seen.
class ScriptRunner {
 public:
  ScriptRunner(std::vector<ScriptCommand> commands, std::ostream& out, std::ostream& err);

  enum class Status { Running, Finished, Failed, Quit };
  // `now` is real seconds since start.
  Status Step(platform::Engine& engine, double now);
  bool paused() const { return paused_; }

 private:
  bool Run(const ScriptCommand& c, platform::Engine& engine, double now);
  bool Fail(const ScriptCommand& c, const std::string& why);
  bool Tap(const ScriptCommand& c);
  void Stroke(platform::Vector2 from, platform::Vector2 delta, int frames);
  bool Drag(const ScriptCommand& c);
  bool Hold(const ScriptCommand& c, double now);
  bool Swipe(const ScriptCommand& c);
  bool Type(const ScriptCommand& c);
  bool Clear(const ScriptCommand& c);
  // Runs `done` each frame from now on until it holds (true) or `seconds` have passed, then fails
  // with `why()`, which says what the screen showed instead.
  void WaitUntil(const ScriptCommand& c, double now, std::function<bool()> done,
                 std::function<std::string()> why);
  bool PlayCard(const ScriptCommand& c, double now, bool wholeHand);

  struct Condition {
    ScriptCommand command;
    double deadline = 0;
    std::function<bool()> done;
    std::function<std::string()> why;
  };
  std::optional<Condition> waitFor_;
  double now_ = 0;

  // Touch steps still to run, one a frame; a step that fails ends the script.
  std::deque<std::function<bool()>> steps_;

  std::vector<ScriptCommand> commands_;
  std::ostream& out_;
  std::ostream& err_;
  std::size_t next_ = 0;
  std::optional<double> waitUntil_;
  bool paused_ = false;
  bool quit_ = false;
};

// Why nothing active matches the path, for a failed expectation.
std::string DescribePathMiss(const std::string& path);
// The screens showing now, for a failed command: the active UI roots and layout copies at the
// root, each followed by the copies opened directly under it.
std::string ScreensShown();

}  // namespace app
