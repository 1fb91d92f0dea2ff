// What every fuzz target sets up for one input: clean statics, a fresh engine on a manual clock,
// an offline device, an empty data directory and a signed-in member; torn down to clean statics
// again afterwards, so inputs do not depend on each other and memory does not grow.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "app/Links.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Paths.h"

namespace fuzzing {

constexpr int kOwnMemberId = 5001;
constexpr double kFrame = 1.0 / 30.0;

inline const std::filesystem::path& DataDir() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kolvisa-fuzz-" + std::to_string(::getpid()));
  return dir;
}

inline void RemoveDataDir() {
  std::error_code ec;
  std::filesystem::remove_all(DataDir(), ec);
}

class Session {
 public:
  Session() {
    platform::StaticReset::RunAll();
    platform::MainThread::Clear();
    platform::Input::Reset();
    platform::Clock::Pin(
        std::chrono::sys_days{std::chrono::year{2026} / std::chrono::January / 1} + std::chrono::hours{12},
        std::chrono::hours(3));
    platform::Paths::SetPersistentData(DataDir());
    platform::Settings::Override("Network", "offline");
    // Port 9 (discard) is closed on loopback; nothing listens, nothing is sent off the machine.
    Constants::SetSERVICE_URL("http://127.0.0.1:9/v0.1/");

    auto clock = std::make_unique<platform::ManualClock>();
    clock_ = clock.get();
    engine_ = std::make_unique<platform::Engine>(std::move(clock));
    app::InstallLinks();
    // The launch scene's managers that handlers reach for: the parser runs follow-up requests, the
    // REST client their retries.
    platform::SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();

    UserPrefs::SetMemberId(kOwnMemberId);
    UserPrefs::LogInApproved = 1;
    UserPrefs::MemberInfo.Id = kOwnMemberId;
    // A member who has played: the notification list is read only for one.
    UserPrefs::MemberInfo.GamesStarted = 12;
  }

  ~Session() {
    engine_.reset();
    platform::StaticReset::RunAll();
    platform::MainThread::Clear();
    platform::Resources::ClearCache();
    platform::Clock::Unpin();
    RemoveDataDir();
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      clock_->Advance(kFrame);
      engine_->RunFrame();
    }
  }

 private:
  platform::ManualClock* clock_ = nullptr;
  std::unique_ptr<platform::Engine> engine_;
};

}  // namespace fuzzing
