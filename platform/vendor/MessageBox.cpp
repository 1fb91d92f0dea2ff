/*
 * Stands in for the native dialog by keeping boxes in one process-wide registry. Show either
 * answers a box at once from the MessageBoxAnswer setting or leaves it in the registry, where
 * OpenBoxes lists it and Press answers it. Both ways of answering end in Deliver, which posts the
 * click to the main thread. The registry's mutex is released before logging and before delivery.
 */
#include "platform/vendor/MessageBox.h"

#include <charconv>
#include <mutex>

#include "platform/engine/MainThread.h"
#include "platform/engine/StaticReset.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"

namespace platform {
namespace {

constexpr const char* kService = "MessageBox";

struct Held {
  MessageBox::OpenBox box;
  MessageBox::Clicked clicked;
};

// Shared by every local implementation, so the automation reaches a box whoever showed it.
struct Registry {
  // Guards both fields below.
  std::mutex mutex;
  std::vector<Held> open;
  // Raised before use, so the first box is #1. A refused box uses up a number too.
  int lastId = 0;
};

// The first call also registers the reset, which drops the open boxes without answering them and
// starts the numbering again at #1.
Registry& TheRegistry() {
  static Registry registry;
  [[maybe_unused]] static const bool reset = StaticReset::Register("MessageBox", [] {
    std::lock_guard lock(registry.mutex);
    registry.open.clear();
    registry.lastId = 0;
  });
  return registry;
}

// Gives a line such as #3 "Title" "Text" ["Yes" | "No"], assuming VendorQuoted adds plain quotes.
std::string Describe(const MessageBox::OpenBox& box) {
  std::string out =
      "#" + std::to_string(box.id) + " " + VendorQuoted(box.title) + " " + VendorQuoted(box.message) + " [";
  for (std::size_t i = 0; i < box.buttons.size(); ++i) out += (i ? " | " : "") + VendorQuoted(box.buttons[i]);
  return out + "]";
}

// Posting keeps the callback out of the caller's stack, so it may itself call Show or Press. An
// empty callback is dropped.
void Deliver(MessageBox::Clicked clicked, std::string button) {
  if (!clicked) return;
  MainThread::Post([clicked = std::move(clicked), button = std::move(button)] { clicked(button); });
}

class LocalMessageBox final : public MessageBox {
 public:
  void Show(std::string title, std::string message, std::vector<std::string> buttons,
            Clicked clicked) override {
    auto& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    Held held{{++registry.lastId, std::move(title), std::move(message), std::move(buttons)},
              std::move(clicked)};
    // Made now because the box is moved into the registry on some of the paths below, and the log
    // line still needs its text.
    const std::string shown = Describe(held.box);
    if (held.box.buttons.empty()) {
      lock.unlock();
      VendorLog(kService, shown + " refused: a box needs at least one button");
      return;
    }
    // Read for every box, so a changed setting applies from the next Show on.
    const std::string answer = Settings::Text("MessageBoxAnswer");
    if (answer.empty()) {
      registry.open.push_back(std::move(held));
      lock.unlock();
      VendorLog(kService, shown + " open, waiting for a press");
      return;
    }
    int index = -1;
    auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), index);
    const int count = static_cast<int>(held.box.buttons.size());
    // The whole setting must be a number in range. With two buttons "1" presses the second, while
    // "2", "-1" and "1x" leave the box open for Press.
    if (ec != std::errc() || end != answer.data() + answer.size() || index < 0 || index >= count) {
      registry.open.push_back(std::move(held));
      lock.unlock();
      VendorLog(kService, shown + " open: MessageBoxAnswer " + VendorQuoted(answer) +
                              " is no button index (0 to " + std::to_string(count - 1) +
                              "), waiting for a press");
      return;
    }
    // An answered box never enters the registry, so OpenBoxes does not list it and Press cannot
    // find it.
    lock.unlock();
    std::string button = held.box.buttons[static_cast<std::size_t>(index)];
    VendorLog(kService, shown + " pressed " + VendorQuoted(button) + " (MessageBoxAnswer " + answer + ")");
    Deliver(std::move(held.clicked), std::move(button));
  }
};

}  // namespace

std::shared_ptr<MessageBox> MessageBox::MakeLocal() {
  return std::make_shared<LocalMessageBox>();
}

// Returns copies taken under the lock, so the list may be out of date by the time the caller
// presses a button.
std::vector<MessageBox::OpenBox> MessageBox::OpenBoxes() {
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<OpenBox> out;
  out.reserve(registry.open.size());
  for (const auto& held : registry.open) out.push_back(held.box);
  return out;
}

bool MessageBox::Press(int id, int index) {
  auto& registry = TheRegistry();
  std::unique_lock lock(registry.mutex);
  auto it = registry.open.begin();
  while (it != registry.open.end() && it->box.id != id) ++it;
  if (it == registry.open.end()) {
    lock.unlock();
    VendorLog(kService, "press on #" + std::to_string(id) + " refused: no such box is open");
    return false;
  }
  // At least 1, since Show refuses boxes without buttons; the range in the message below therefore
  // makes sense.
  const int count = static_cast<int>(it->box.buttons.size());
  if (index < 0 || index >= count) {
    lock.unlock();
    VendorLog(kService, "press of button " + std::to_string(index) + " on #" + std::to_string(id) +
                            " refused: the box has buttons 0 to " + std::to_string(count - 1));
    return false;
  }
  // The box leaves the registry under the lock, so of two threads pressing the same box only one
  // finds it and the callback is posted once.
  Held held = std::move(*it);
  registry.open.erase(it);
  lock.unlock();
  std::string button = held.box.buttons[static_cast<std::size_t>(index)];
  VendorLog(kService, "#" + std::to_string(id) + " pressed " + VendorQuoted(button));
  Deliver(std::move(held.clicked), std::move(button));
  return true;
}

}  // namespace platform
