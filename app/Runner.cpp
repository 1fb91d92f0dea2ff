#include "app/Runner.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/Automation.h"
#include "app/SceneDump.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/storage/Paths.h"

namespace app {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int) {
  g_stopSignal = 1;
}

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  std::istringstream in(text);
  in >> out;
  return !in.fail() && in.eof();
}

}  // namespace

std::string Usage() {
  return "usage: kolvisa [--seconds S] [--frames N] [--script FILE] [--dump-scene] [--data-dir DIR]\n"
         "  --seconds S     stop after S seconds\n"
         "  --frames N      stop after N frames\n"
         "  --script FILE   run an automation script\n"
         "  --dump-scene    print the object tree at exit\n"
         "  --data-dir DIR  the data directory (also KOLVISA_DATA_DIR)\n";
}

OptionsParse ParseOptions(const std::vector<std::string>& args) {
  OptionsParse r;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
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
    } else if (a == "--dump-scene") {
      r.options.dumpScene = true;
    } else if (a == "--help" || a == "-h") {
      r.options.help = true;
    } else {
      r.error = "unknown option \"" + a + "\"";
      return r;
    }
  }
  return r;
}

int RunClient(const Options& options, std::ostream& out, std::ostream& err) {
  std::vector<ScriptCommand> commands;
  if (options.script) {
    std::ifstream in(*options.script);
    if (!in) {
      err << "kolvisa: cannot read the script " << *options.script << "\n";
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

  g_stopSignal = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);

  platform::Engine engine;
  if (!platform::Resources::LoadScene("Launch")) {
    err << "kolvisa: the launch scene could not be built (see the lines above)\n";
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

  while (!engine.hasQuit() && !engine.quitRequested()) {
    if (g_stopSignal) break;
    if (!paused) {
      engine.RunFrame();
      ++frames;
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (options.frames && frames >= *options.frames) break;
    if (options.seconds && elapsed >= *options.seconds) break;
    if (script) {
      auto status = script->Step(engine, elapsed);
      paused = script->paused();
      if (status == ScriptRunner::Status::Failed) {
        exitCode = kExitScriptFailed;
        break;
      }
      if (status == ScriptRunner::Status::Finished || status == ScriptRunner::Status::Quit) break;
    }
    int fps = engine.targetFrameRate() > 0 ? engine.targetFrameRate() : 30;
    nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto now = Clock::now();
    if (nextFrame < now - std::chrono::milliseconds(250)) nextFrame = now;  // fell far behind: don't race
    std::this_thread::sleep_until(nextFrame);
  }

  if (options.dumpScene) DumpScene(out);
  engine.Quit();
  return exitCode;
}

}  // namespace app
