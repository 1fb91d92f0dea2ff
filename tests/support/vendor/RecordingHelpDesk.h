// A help-desk double: keeps the state a desk would, records each call (metadata as "key=value"
// in key order) and answers the unread count with `unreadCount`. `Deliver` sends a callback on
// the main thread, as the desk would.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/MainThread.h"
#include "platform/vendor/HelpDesk.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

// Stands in for the help desk by keeping its state in memory. Calls are recorded first and then
// change `state_` under `mutex_`; the three page calls share `Show`, which adds an entry to the
// shown pages. Tests read a copy through `State`, and callbacks travel through `Deliver` to the
// main thread, where `OnCallback` is raised.
class RecordingHelpDesk final : public platform::HelpDesk, public CallRecorder {
 public:
  void Install(std::string callbackTarget, std::map<std::string, std::string> config) override {
    // The arguments are built from copies because `callbackTarget` and `config` are moved into the
    // state further down.
    std::vector<std::string> args{callbackTarget};
    for (const auto& [key, value] : config) args.push_back(key + "=" + value);
    Record("Install", std::move(args));
    std::lock_guard lock(mutex_);
    state_.installed = true;
    state_.callbackTarget = std::move(callbackTarget);
    state_.config = std::move(config);
  }
  bool IsInstalled() const override {
    std::lock_guard lock(mutex_);
    return state_.installed;
  }
  void Login(platform::HelpDeskUser user) override {
    Record("Login", {user.userId, user.userName, user.userEmail});
    std::lock_guard lock(mutex_);
    state_.user = std::move(user);
  }
  void Logout() override {
    Record("Logout");
    std::lock_guard lock(mutex_);
    state_.user.reset();
  }
  void SetLanguage(std::string language) override {
    Record("SetLanguage", {language});
    std::lock_guard lock(mutex_);
    state_.language = std::move(language);
  }
  void ShowFaqs(platform::HelpDeskData metadata) override {
    Show("ShowFaqs", platform::HelpDeskPage::Faqs, {}, std::move(metadata));
  }
  void ShowSingleFaq(std::string faqId, platform::HelpDeskData metadata) override {
    Show("ShowSingleFaq", platform::HelpDeskPage::SingleFaq, std::move(faqId), std::move(metadata));
  }
  void ShowConversation(platform::HelpDeskData metadata) override {
    Show("ShowConversation", platform::HelpDeskPage::Conversation, {}, std::move(metadata));
  }
  void RequestUnreadMessagesCount(bool fromServer) override {
    Record("RequestUnreadMessagesCount", {fromServer ? "server" : "cache"});
    // The count is turned into text now, so a later change to `unreadCount` does not reach this
    // callback.
    Deliver("didReceiveUnreadMessagesCount", std::to_string(unreadCount));
  }
  platform::HelpDeskState State() const override {
    std::lock_guard lock(mutex_);
    return state_;
  }

  void Deliver(std::string method, std::string argument = {}) {
    // `State` takes and releases `mutex_`, which is not recursive, so this must not be called with
    // the lock held. The target is the one installed at this moment, not at delivery.
    platform::HelpDeskCallback callback{State().callbackTarget, std::move(method), std::move(argument)};
    // The posted task holds `this`, so the double must still exist when the main thread runs it.
    platform::MainThread::Post([this, callback] { OnCallback.Raise(callback); });
  }

  static std::string Text(const platform::HelpDeskValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>)
            return v;
          else if constexpr (std::is_same_v<T, bool>)
            return v ? "true" : "false";
          else
            return std::to_string(v);
        },
        value);
  }

  int unreadCount = 0;

 private:
  void Show(std::string call, platform::HelpDeskPage page, std::string faqId,
            platform::HelpDeskData metadata) {
    std::vector<std::string> args;
    // Only a single-FAQ call records an ID, as its first argument, ahead of the metadata.
    if (page == platform::HelpDeskPage::SingleFaq) args.push_back(faqId);
    for (const auto& [key, value] : metadata) args.push_back(key + "=" + Text(value));
    Record(std::move(call), std::move(args));
    std::lock_guard lock(mutex_);
    // The language and user are copied into the entry, so a later `SetLanguage`, `Login` or
    // `Logout` leaves pages already shown as they were.
    state_.shown.push_back(
        {page, std::move(faqId), std::move(metadata), state_.language, state_.user, false});
  }

  mutable std::mutex mutex_;
  platform::HelpDeskState state_;
};

}  // namespace testing_support
