// Feeds arbitrary game-socket text to the frame splitter and the table and lobby decoders, as the
// socket's receive completion would. Each byte 0x01 in the input ends one received chunk, so the
// text reaches the splitter cut anywhere; the frames queued are then served at the per-frame pace.
// A decoder may refuse a frame it cannot read, which the splitter logs and drops; only crashes and
// sanitizer reports are findings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GameManager.h"
#include "net/socket/CommParseManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "tests/fuzz/FuzzSession.h"

namespace {

constexpr char kChunkEnd = '\x01';
// A burst waits at most one table and one lobby frame a rendered frame; inputs are small.
constexpr int kMaxFrames = 600;

platform::SceneObject& Tagged(const char* name, const char* tag) {
  platform::SceneObject& object = platform::SceneObject::Create(name);
  object.SetTag(tag);
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(fuzzing::RemoveDataDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool showConsole = std::getenv("KOLVISA_FUZZ_CONSOLE") != nullptr;
  const platform::ConsoleCapture console(!showConsole);

  fuzzing::Session session;
  platform::SceneObject& dialogs = Tagged("DialogueUI", "DialogueUI");
  dialogs.AddComponent<platform::UIRoot>();
  dialogs.AddComponent<platform::Panel>();
  // Some lobby frames act on the game state: the table's, every other input.
  GameManager& manager = platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
  if (size > 0 && (data[0] & 1) != 0) manager.SetCurrentGameState(GameManager::GameState::GAMEPLAYSCCREEN);
  Tagged("KolvisaUIMessage", "KolvisaUIMessage").AddComponent<KolvisaUILayer>();
  Tagged("LobbyParser", "Lobby").AddComponent<Lobby>();
  CommParseManager& parser = Tagged("CommParser", "CommParser").AddComponent<CommParseManager>();
  session.RunFrames(1);

  const std::string text(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(kChunkEnd, start);
    if (end == std::string::npos) end = text.size();
    parser.DataExtractor(text.substr(start, end - start));
    start = end + 1;
  }
  for (int frame = 0; frame < kMaxFrames; ++frame) {
    if (CommParseManager::InstantProcessQueue.Size() + CommParseManager::MessageQueue.Size() +
            CommParseManager::LobbyQueue.Size() ==
        0)
      break;
    session.RunFrames(1);
  }
  return 0;
}
