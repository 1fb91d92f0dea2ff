// The client executable: options, the launch scene and the main loop (real-time or unpaced).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Options {
  // The scene built at start: "Launch" (the client) unless told otherwise.
  std::string scene = "Launch";
  std::optional<double> seconds;
  std::optional<long long> frames;
  std::optional<std::string> script;
  std::optional<std::string> dataDir;
  std::optional<std::string> screenshot;  // a PNG of the last frame, written at exit
  bool dumpScene = false;
  // Frames run back to back instead of at the frame rate; the engine's clock still advances by
  // one frame step each, so game time, --seconds and a script's waits count frames, not real time.
  bool unpaced = false;
  bool help = false;
  // `prefs` and the words after it: the preference command instead of the client.
  std::optional<std::vector<std::string>> prefs;
};

struct OptionsParse {
  Options options;
  std::string error;  // empty when every option read
};

OptionsParse ParseOptions(const std::vector<std::string>& args);
std::string Usage();

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitStartFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitScriptFailed = 3;
// The run itself went well but the --screenshot file could not be written.
constexpr int kExitScreenshotFailed = 4;

int RunClient(const Options& options, std::ostream& out, std::ostream& err);

// The setting "ScreenSize": "WIDTHxHEIGHT" in pixels, each side 1 to kMaxScreenSide; nullopt for a
// text that does not read so.
struct ScreenSize {
  int width = 0;
  int height = 0;
};
constexpr int kMaxScreenSide = 8192;
std::optional<ScreenSize> ParseScreenSize(std::string_view text);

// The preference command's own exits: a missing key or an unreadable store (left as it is), and a
// change that could not be saved.
constexpr int kExitPrefsNotFound = 1;
constexpr int kExitPrefsSaveFailed = 5;

// `kolvisa [--data-dir DIR] prefs list|get KEY|set KEY int|float|text VALUE|delete KEY
// [--data-dir DIR]`, the arguments after "prefs" (main puts a --data-dir given before "prefs"
// first). A bad command exits 2 before the store is read.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
