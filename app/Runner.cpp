/*
 * Turns the command line into options, then either runs the client's frame loop or carries out one
 * prefs command, and reports the outcome as an exit code. Parsing has no side effects: it fills an
 * options struct and stops at the first error. The client path reads its script, claims the data
 * directory, builds the engine and scene, and loops until a quit, a signal, a limit or the script
 * ends it. The prefs path works on the store without an engine. Both paths set the data directory
 * override before claiming it, since the claim applies to whatever path is current.
 */
#include "app/Runner.h"

#include "app/Links.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/Automation.h"
#include "app/SceneDump.h"
#include "core/IntegerText.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/render/ScreenCapture.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Paths.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/Screen.h"

namespace app {
namespace {

// Set by the signal handler and polled once per turn of the frame loop. A volatile sig_atomic_t is
// a type that a handler may portably write.
volatile std::sig_atomic_t g_stopSignal = 0;
// Only stores the flag, because little else is allowed inside a signal handler. The loop then ends
// normally, so the dump, screenshot and prefs save still happen after Ctrl+C.
void OnStopSignal(int) {
  g_stopSignal = 1;
}

// Succeeds only when the number runs to the end of the text: extraction has to hit end of stream
// as well as not fail. For a whole number, "12" passes, while "12x" and "1.5" stop early and are
// refused. Empty or out-of-range text sets the fail bit.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  std::istringstream in(text);
  in >> out;
  return !in.fail() && in.eof();
}

// The screen the client draws on, from its setting; one that does not read is one console line and
// the default size.
void ApplyScreenSize() {
  const std::string text = platform::Settings::Text("ScreenSize");
  if (const std::optional<ScreenSize> size = ParseScreenSize(text)) {
    platform::Screen::SetSize(size->width, size->height);
    return;
  }
  platform::Console::Error("settings: ScreenSize \"" + text + "\" is not WIDTHxHEIGHT with sides of 1 to " +
                           std::to_string(kMaxScreenSide) + " pixels; the screen stays " +
                           std::to_string(platform::Screen::kDefaultWidth) + "x" +
                           std::to_string(platform::Screen::kDefaultHeight));
  // The default is set explicitly, so the size after a bad setting does not depend on what the
  // screen held before.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

// Holds the data directory for this process; the reason it cannot, else empty.
std::string ClaimDataDirectory() {
  std::string why;
  const std::string dir = platform::Paths::PersistentDataPath().string();
  // Held and InUse return from inside the switch; Unusable leaves it for the shared return below,
  // the only message that uses the reason filled in by the claim. Callers take an empty result as
  // success, so every refusal must return some text.
  switch (platform::Paths::ClaimPersistentData(why)) {
    case platform::Paths::Claim::Held:
      return "";
    case platform::Paths::Claim::InUse:
      return "the data directory " + dir + " is in use by another kolvisa; nothing was written";
    case platform::Paths::Claim::Unusable:
      break;
  }
  return "the data directory " + dir + " cannot be used: " + why;
}

}  // namespace

// Splits at the first 'x': "1280x720" gives 1280 and 720. For "1280x" the second substr starts
// exactly at the end of the text, which is legal and yields an empty height.
std::optional<ScreenSize> ParseScreenSize(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<int> width = IntegerText::Parse<int>(text.substr(0, x));
  const std::optional<int> height = IntegerText::Parse<int>(text.substr(x + 1));
  // Tests that the side has a value before reading it, so a side that did not parse is refused
  // like one out of range. The dereferences in the return below rely on this check.
  const auto fits = [](const std::optional<int>& side) {
    return side && *side >= 1 && *side <= kMaxScreenSide;
  };
  if (!fits(width) || !fits(height)) return std::nullopt;
  return ScreenSize{*width, *height};
}

std::string Usage() {
  return "usage: kolvisa [--seconds S] [--frames N] [--script FILE] [--dump-scene] [--screenshot FILE]\n"
         "               [--data-dir DIR] [--scene NAME] [--unpaced]\n"
         "  --seconds S        stop after S seconds\n"
         "  --frames N         stop after N frames\n"
         "  --script FILE      run an automation script\n"
         "  --dump-scene       print the object tree at exit\n"
         "  --screenshot FILE  write the last frame as a PNG at exit\n"
         "  --data-dir DIR     the data directory (also KOLVISA_DATA_DIR)\n"
         "  --scene NAME       build resources/NAME.json instead of the client's Launch scene\n"
         "  --unpaced          run frames back to back; game time still advances a frame step each\n"
         "       kolvisa [--data-dir DIR] prefs list|get KEY|set KEY int|float|text VALUE|delete KEY\n"
         "               [--data-dir DIR]\n";
}

// Walks the arguments once, left to right. When an option is repeated the later value replaces the
// earlier one. On an error the options read so far remain in the result, so the caller has to look
// at the error first.
OptionsParse ParseOptions(const std::vector<std::string>& args) {
  OptionsParse r;
  std::string clientOption;  // the first option that only the client takes
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it again
    // as an option. The reference a still names the option itself, which keeps the error text
    // right.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    // Recorded before the option is handled, so that a later "prefs" can name the offender:
    // "--unpaced prefs list" is refused with "--unpaced" in the message.
    if (a != "--data-dir" && a != "prefs" && clientOption.empty()) clientOption = a;
    if (a == "--seconds") {
      double s = 0;
      if (!value(v)) return r;
      if (!ParseNumber(v, s) || s < 0) {
        r.error = "--seconds needs a number of seconds, not \"" + v + "\"";
        return r;
      }
      r.options.seconds = s;
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v)) return r;
      if (!ParseNumber(v, n) || n < 0) {
        r.error = "--frames needs a whole number, not \"" + v + "\"";
        return r;
      }
      r.options.frames = n;
    } else if (a == "--script") {
      if (!value(v)) return r;
      r.options.script = v;
    } else if (a == "--data-dir") {
      if (!value(v)) return r;
      r.options.dataDir = v;
    } else if (a == "--scene") {
      if (!value(v)) return r;
      r.options.scene = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--screenshot needs a file name";
        return r;
      }
      r.options.screenshot = v;
    } else if (a == "--dump-scene") {
      r.options.dumpScene = true;
    } else if (a == "--unpaced") {
      r.options.unpaced = true;
    } else if (a == "--help" || a == "-h") {
      r.options.help = true;
    } else if (a == "prefs") {
      if (!clientOption.empty()) {
        r.error = clientOption + " does not go with prefs (only --data-dir does)";
        return r;
      }
      // Everything after "prefs" is handed over unparsed and parsing ends here. "--data-dir d
      // prefs get k" leaves dataDir as "d" and prefs as {"get", "k"}; a --data-dir that follows
      // "prefs" is handled by RunPrefsCommand.
      r.options.prefs.emplace(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      return r;
    } else {
      r.error = "unknown option \"" + a + "\"";
      return r;
    }
  }
  return r;
}

// The script is read and parsed before the data directory is claimed or the engine built, so a bad
// script ends the run before either is touched. Failures up to the claim return kExitUsage, and a
// scene that does not build returns kExitStartFailed.
int RunClient(const Options& options, std::ostream& out, std::ostream& err) {
  std::vector<ScriptCommand> commands;
  if (options.script) {
    // A folder opens as a file would and reads as nothing, an empty script that runs nothing.
    std::error_code ec;
    if (std::filesystem::is_directory(*options.script, ec)) {
      err << "kolvisa: the script " << *options.script << " is a folder, not a file\n";
      return kExitUsage;
    }
    std::ifstream in(*options.script);
    if (!in) {
      err << "kolvisa: cannot read the script " << *options.script << " ("
          << (std::filesystem::exists(*options.script, ec) ? "not readable" : "no such file") << ")\n";
      return kExitUsage;
    }
    std::stringstream text;
    text << in.rdbuf();
    ScriptParse parsed = ParseScript(text.str());
    if (!parsed.error.empty()) {
      err << "kolvisa: " << parsed.error << "\n";
      return kExitUsage;
    }
    commands = std::move(parsed.commands);
  }
  if (options.dataDir) platform::Paths::SetPersistentData(*options.dataDir);
  if (const std::string refused = ClaimDataDirectory(); !refused.empty()) {
    err << "kolvisa: " << refused << "\n";
    return kExitUsage;
  }

  // Cleared before the handlers are installed, so a signal that arrives while the scene loads is
  // kept and ends the loop before its first frame.
  g_stopSignal = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);

  // Unpaced, the engine runs on a clock that only the loop below advances.
  platform::ManualClock* frameClock = nullptr;
  std::unique_ptr<platform::MonotonicClock> clock;
  if (options.unpaced) {
    auto manual = std::make_unique<platform::ManualClock>();
    // The raw pointer is taken before the move empties manual. It is used only inside the loop,
    // while the engine that was given the clock is still alive. In a paced run it stays null, and
    // the loop uses that to tell the two modes apart.
    frameClock = manual.get();
    clock = std::move(manual);
  }
  platform::Engine engine(std::move(clock));
  ApplyScreenSize();
  // Must come before LoadScene, because the links have to be installed by the time the scene is
  // built.
  InstallLinks();
  if (!platform::Resources::LoadScene(options.scene)) {
    err << "kolvisa: the scene \"" << options.scene << "\" could not be built (see the lines above)\n";
    return kExitStartFailed;
  }

  std::optional<ScriptRunner> script;
  if (options.script) script.emplace(std::move(commands), out, err);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto nextFrame = start;
  long long frames = 0;
  int exitCode = kExitOk;
  bool paused = false;

  // Length of one frame in seconds, with 30 frames a second standing in when the target rate is
  // zero or negative. It is worked out afresh on each call, so a rate changed during the run
  // applies from the next step. At 60 it gives about 0.0167.
  auto frameStep = [&engine] {
    int fps = engine.targetFrameRate() > 0 ? engine.targetFrameRate() : 30;
    return 1.0 / fps;
  };
  while (!engine.hasQuit() && !engine.quitRequested()) {
    if (g_stopSignal) break;
    if (frameClock) frameClock->Advance(frameStep());
    // While paused no frame runs and the count stands still, but elapsed time goes on, so
    // --seconds can still end a paused run.
    if (!paused) {
      engine.RunFrame();
      ++frames;
    }
    // Unpaced, this is the manual clock's time, so --seconds measures game time and not how long
    // the run really took.
    double elapsed =
        frameClock ? frameClock->Now() : std::chrono::duration<double>(Clock::now() - start).count();
    // The limits are tested after the frame and before the script's turn: --frames 3 stops once
    // the third frame is done, without stepping the script again, and the exit code stays kExitOk.
    if (options.frames && frames >= *options.frames) break;
    if (options.seconds && elapsed >= *options.seconds) break;
    if (script) {
      // Stepped even while paused, which is what lets a script resume the run. The paused state
      // read after it takes effect on the next turn.
      auto status = script->Step(engine, elapsed);
      paused = script->paused();
      if (status == ScriptRunner::Status::Failed) {
        exitCode = kExitScriptFailed;
        break;
      }
      if (status == ScriptRunner::Status::Finished || status == ScriptRunner::Status::Quit) break;
    }
    if (frameClock) continue;
    // The step is added to the planned time and not to the present, so small delays do not add up.
    // At 30 frames a second, a frame that takes 50 ms leaves the plan about 17 ms behind; the
    // sleep returns at once and later frames catch up. Only a lag above 250 ms drops the backlog.
    nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameStep()));
    auto now = Clock::now();
    if (nextFrame < now - std::chrono::milliseconds(250)) nextFrame = now;  // fell far behind: don't race
    std::this_thread::sleep_until(nextFrame);
  }

  // The dump and the screenshot come before Quit, while the engine has not yet been shut down.
  if (options.dumpScene) DumpScene(out);
  // Drawn once, here, after the last frame: a run without the option never renders.
  if (options.screenshot) {
    std::string error;
    if (!platform::ScreenCapture::WritePng(*options.screenshot, &error)) {
      err << "kolvisa: the screenshot " << *options.screenshot << " was not written: " << error << "\n";
      // A script failure keeps its own exit code; the screenshot error only replaces success.
      if (exitCode == kExitOk) exitCode = kExitScreenshotFailed;
    }
  }
  engine.Quit();
  // Comes after Quit, so prefs changed during shutdown are included in the save.
  platform::Prefs::SaveIfChanged();
  return exitCode;
}

namespace {

// The key must exist, because the kind is dereferenced unchecked. Both callers ensure it: list
// takes its keys from the store, and get runs after the HasKey test.
std::string ShowPref(const std::string& key) {
  // A stored credential ("ServiceToken") reads as a secret setting does: named so, never shown.
  if (platform::Settings::IsSecret(key)) return "(hidden)";
  switch (*platform::Prefs::KindOf(key)) {
    case platform::Prefs::Kind::Int:
      return std::to_string(platform::Prefs::GetInt(key));
    case platform::Prefs::Kind::Float: {
      char buf[32];
      // to_chars writes the shortest text that reads back as the same value, so 0.1 shows as "0.1"
      // and not "0.100000". It adds no terminating zero, which is why the string is built from the
      // end pointer.
      auto end = std::to_chars(buf, buf + sizeof buf, platform::Prefs::GetFloat(key)).ptr;
      return std::string(buf, end);
    }
    case platform::Prefs::Kind::Text:
      break;
  }
  return platform::Prefs::GetString(key);
}

const char* KindName(platform::Prefs::Kind kind) {
  switch (kind) {
    case platform::Prefs::Kind::Int:
      return "int";
    case platform::Prefs::Kind::Float:
      return "float";
    case platform::Prefs::Kind::Text:
      break;
  }
  return "text";
}

}  // namespace

// Works in stages: sort the words, check the command and its value, check or claim the directory,
// load the store, then act. Each stage returns on failure, so the store is read only for a
// well-formed command.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words;
  // --data-dir may stand anywhere among the words: "get --data-dir d volume" leaves {"get",
  // "volume"}. The path is set here, ahead of every later use of the data directory.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size()) {
        err << "kolvisa: --data-dir needs a value\n";
        return kExitUsage;
      }
      platform::Paths::SetPersistentData(args[++i]);
    } else {
      words.push_back(args[i]);
    }
  }
  auto usage = [&](const std::string& why) {
    err << "kolvisa prefs: " << why << "\n" << Usage();
    return kExitUsage;
  };
  if (words.empty()) return usage("a command is needed");
  const std::string& command = words[0];
  // Word counts include the command itself. Passing this check is what makes the later reads of
  // words[1] to words[3] valid.
  const bool reads = (command == "list" && words.size() == 1) || (command == "get" && words.size() == 2);
  const bool deletes = command == "delete" && words.size() == 2;
  const bool sets = command == "set" && words.size() == 4;
  if (!reads && !deletes && !sets)
    return usage("unknown prefs command \"" + command + "\" or wrong number of arguments");

  // The value is checked before the store is touched: a bad command changes nothing.
  std::optional<int> intValue;
  std::optional<float> floatValue;
  if (sets) {
    const std::string& kind = words[2];
    const std::string& text = words[3];
    if (words[1].empty()) return usage("the key is empty");
    if (kind == "int") {
      intValue = IntegerText::Parse<int>(text);
      if (!intValue) return usage("\"" + text + "\" is not a whole number");
    } else if (kind == "float") {
      float v = 0;
      const char* last = text.data() + text.size();
      auto [end, ec] = std::from_chars(text.data(), last, v);
      // The whole text must be used up: "1.5abc" stops at the "a" and is refused, as is a number
      // out of float's range. from_chars ignores the locale, so the decimal sign is always a
      // point.
      if (ec != std::errc() || end != last || text.empty()) return usage("\"" + text + "\" is not a number");
      floatValue = v;
    } else if (kind != "text") {
      return usage("the kind is int, float or text, not \"" + kind + "\"");
    }
  }

  // Reading makes nothing, not even the directory; a change is refused while a client runs there.
  std::error_code ec;
  if (reads && !std::filesystem::exists(platform::Paths::PersistentDataPath(), ec)) {
    err << "kolvisa prefs: there is no store: the data directory "
        << platform::Paths::PersistentDataPath().string() << " does not exist\n";
    return kExitPrefsNotFound;
  }
  if (!reads) {
    if (const std::string refused = ClaimDataDirectory(); !refused.empty()) {
      err << "kolvisa prefs: " << refused << "\n";
      return kExitUsage;
    }
  }

  // Unlike the client, the shell never sets an unreadable store aside; reading it changes nothing.
  std::string why;
  const auto access = reads ? platform::Prefs::Access::ReadOnly : platform::Prefs::Access::Recover;
  if (!platform::Prefs::ReadKeepingUnreadable(access, why)) {
    err << "kolvisa prefs: the store " << platform::Prefs::StoreFile().string() << " cannot be read (" << why
        << "); it was left as it is\n";
    return kExitPrefsNotFound;
  }
  // Shared ending of set and delete, which turns the result of the save into the exit code.
  auto save = [&] {
    if (platform::Prefs::Save()) return kExitOk;
    err << "kolvisa prefs: the change was not saved to " << platform::Prefs::StoreFile().string()
        << " (see the line above)\n";
    return kExitPrefsSaveFailed;
  };

  if (command == "list") {
    for (const auto& key : platform::Prefs::Keys())
      out << key << " " << KindName(*platform::Prefs::KindOf(key)) << " " << ShowPref(key) << "\n";
    return kExitOk;
  }
  const std::string& key = words[1];
  // Handled before the HasKey test because set may create a key, whereas get and delete need one
  // that exists.
  if (sets) {
    // The kind was settled during the value check: at most one of the two optionals is filled, and
    // neither means text.
    if (intValue)
      platform::Prefs::SetInt(key, *intValue);
    else if (floatValue)
      platform::Prefs::SetFloat(key, *floatValue);
    else
      platform::Prefs::SetString(key, words[3]);
    return save();
  }
  if (!platform::Prefs::HasKey(key)) {
    err << "kolvisa prefs: no key \"" << key << "\"\n";
    return kExitPrefsNotFound;
  }
  if (command == "get") {
    out << ShowPref(key) << "\n";
    return kExitOk;
  }
  // Only delete gets this far, since the other commands have returned by now.
  platform::Prefs::DeleteKey(key);
  return save();
}

}  // namespace app
