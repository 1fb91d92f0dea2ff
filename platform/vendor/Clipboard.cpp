/*
 * Keeps the clipboard text in memory, one string per object, with a mutex around each read and
 * write.
 */
#include "platform/vendor/Clipboard.h"

#include <mutex>

#include "platform/vendor/Vendor.h"

namespace platform {
namespace {

class LocalClipboard final : public Clipboard {
 public:
  std::string GetText() override {
    std::lock_guard lock(mutex_);
    VendorLog("Clipboard", "read " + std::to_string(text_.size()) + " bytes");
    // The copy is made before the lock is released, so a SetText on another thread cannot change
    // it halfway.
    return text_;
  }
  void SetText(std::string text) override {
    std::lock_guard lock(mutex_);
    // The length only: clipboard contents may be private.
    VendorLog("Clipboard", "set " + std::to_string(text.size()) + " bytes");
    text_ = std::move(text);
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

}  // namespace

std::shared_ptr<Clipboard> Clipboard::MakeLocal() {
  return std::make_shared<LocalClipboard>();
}

}  // namespace platform
