// How game code reaches a vendor service (analytics, help desk, remote configuration, ...).
//
// Each service is an abstract interface with a local implementation for this machine. Game code
// calls `Vendor<Clipboard>::Get()->SetText(...)`; a test swaps in a double with
// `ScopedVendor<Clipboard> double_(std::make_shared<RecordingClipboard>())`. Every test starts
// with the local implementations again (the statics reset between tests).
//
// An interface names its local implementation with a static `MakeLocal()`. A local
// implementation does the job as far as this machine allows, never reports success for work it
// did not do, and writes one console line per call through VendorLog, never with a secret.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/StaticReset.h"

namespace platform {

// "[Clipboard] set 12 characters": one console line for one call of a service.
void VendorLog(std::string_view service, std::string_view text);

// Outside text (titles, paths, names from the server) shown in such a line: platform::OneLine
// (escaped, on one line, cut within `shown` bytes); quoted or not.
std::string VendorOneLine(std::string_view text, std::size_t shown = 160);
std::string VendorQuoted(std::string_view text, std::size_t shown = 160);

template <typename Interface>
class Vendor {
 public:
  // The current implementation; the local one until something else is set. Safe from any thread;
  // the pointer keeps the implementation alive while the caller uses it.
  static std::shared_ptr<Interface> Get() {
    std::lock_guard lock(Mutex());
    auto& current = Current();
    if (!current) current = Interface::MakeLocal();
    return current;
  }

  static void Set(std::shared_ptr<Interface> implementation) {
    std::lock_guard lock(Mutex());
    Current() = std::move(implementation);
  }

  // Back to a fresh local implementation at the next Get.
  static void Reset() { Set(nullptr); }

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::shared_ptr<Interface>& Current() {
    static std::shared_ptr<Interface> current;
    [[maybe_unused]] static const bool reset = StaticReset::Register("Vendor", [] { Reset(); });
    return current;
  }
};

// Sets an implementation for one scope and puts the previous one back.
template <typename Interface>
class ScopedVendor {
 public:
  explicit ScopedVendor(std::shared_ptr<Interface> implementation)
      : previous_(Vendor<Interface>::Get()), current_(implementation) {
    Vendor<Interface>::Set(std::move(implementation));
  }
  ~ScopedVendor() { Vendor<Interface>::Set(std::move(previous_)); }
  ScopedVendor(const ScopedVendor&) = delete;
  ScopedVendor& operator=(const ScopedVendor&) = delete;

  Interface& operator*() const { return *current_; }
  Interface* operator->() const { return current_.get(); }

 private:
  std::shared_ptr<Interface> previous_;
  std::shared_ptr<Interface> current_;
};

}  // namespace platform
