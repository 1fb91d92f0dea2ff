/*
 * Imitates a help-desk SDK by keeping in one state object what the game asked for, since there is
 * no screen or server here. Install must succeed first: until then Ready makes login, logout,
 * language, page and unread-count calls log a line and do nothing. The three page calls meet in
 * Show, which adds an entry to the state, and the unread count goes back to the game as a callback
 * posted to the main thread. One mutex guards the state, and State returns a copy of it.
 */
#include "platform/vendor/HelpDesk.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/engine/MainThread.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"

namespace platform {
namespace {

constexpr std::string_view kService = "HelpDesk";

// A bare host name: an address with a scheme, path or port would send the account elsewhere.
bool IsHostName(std::string_view text) {
  // The character test below keeps out schemes, ports and paths, because ':' and '/' are not in
  // its set: "host:443" fails at the colon. Empty parts are caught by the leading-dot test here
  // and the ".." search at the end.
  if (text.empty() || text.size() > 253 || text.front() == '.' || text.front() == '-') return false;
  // The cast is needed: isalnum is undefined for negative values, which bytes above 0x7f have
  // where char is signed.
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  return text.find("..") == std::string_view::npos;
}

bool IsLanguageCode(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

std::string KeysOf(const HelpDeskData& data) {
  std::string out;
  for (const auto& [key, value] : data) out += (out.empty() ? "" : ", ") + key;
  return out.empty() ? "none" : out;
}

const char* NameOf(HelpDeskPage page) {
  switch (page) {
    case HelpDeskPage::Faqs:
      return "the FAQ";
    case HelpDeskPage::SingleFaq:
      return "FAQ article";
    case HelpDeskPage::Conversation:
      return "a conversation";
  }
  return "a page";
}

class LocalHelpDesk final : public HelpDesk, public std::enable_shared_from_this<LocalHelpDesk> {
 public:
  void Install(std::string callbackTarget, std::map<std::string, std::string> config) override {
    std::lock_guard lock(mutex_);
    // The first successful install wins. One that fails below leaves installed false, so a later
    // call can try again with corrected settings.
    if (state_.installed) {
      VendorLog(kService, "already installed for app " + state_.appId + ", install ignored");
      return;
    }
    const std::string domain = Settings::Text("HelpDeskDomain");
    const std::string appId = Settings::Text("HelpDeskAppId");
    // Only the key's presence is noted; its text goes neither into the state nor into the log.
    const bool hasKey = !Settings::Text("HelpDeskApiKey").empty();
    if (domain.empty() || appId.empty() || !hasKey) {
      VendorLog(kService, "not installed: HelpDeskDomain, HelpDeskAppId and HelpDeskApiKey must all be set");
      return;
    }
    if (!IsHostName(domain)) {
      VendorLog(kService, "not installed: HelpDeskDomain must be a bare host name");
      return;
    }
    // Nothing is stored until the checks have passed, so a refused install leaves no half-filled
    // state.
    state_.installed = true;
    state_.domain = domain;
    state_.appId = appId;
    state_.config = std::move(config);
    state_.callbackTarget = std::move(callbackTarget);
    std::string options;
    for (const auto& [key, value] : state_.config)
      options += (options.empty() ? "" : ", ") + key + " " + value;
    VendorLog(kService, "installed for app " + appId + " on " + domain + ", callbacks to \"" +
                            state_.callbackTarget + "\" (" + (options.empty() ? "no options" : options) +
                            ")");
  }

  bool IsInstalled() const override {
    std::lock_guard lock(mutex_);
    VendorLog(kService, state_.installed ? "installed" : "not installed");
    return state_.installed;
  }

  void Login(HelpDeskUser user) override {
    std::lock_guard lock(mutex_);
    if (!Ready("login")) return;
    // The name and e-mail address are the player's own: kept, not logged.
    VendorLog(kService, "logged in user " + user.userId);
    // Moved only after the log line has used the id. A second login replaces the user without a
    // logout.
    state_.user = std::move(user);
  }

  void Logout() override {
    std::lock_guard lock(mutex_);
    if (!Ready("logout")) return;
    VendorLog(kService, state_.user ? "logged out user " + state_.user->userId
                                    : std::string("logout, nobody was logged in"));
    state_.user.reset();
  }

  void SetLanguage(std::string language) override {
    std::lock_guard lock(mutex_);
    if (!Ready("language")) return;
    // An empty code is refused as well, and the earlier language stays in force.
    if (!IsLanguageCode(language)) {
      VendorLog(kService, "language refused, not a language code; stays \"" + state_.language + "\"");
      return;
    }
    VendorLog(kService, "language " + language);
    state_.language = std::move(language);
  }

  void ShowFaqs(HelpDeskData customMetadata) override {
    Show(HelpDeskPage::Faqs, {}, std::move(customMetadata));
  }

  void ShowSingleFaq(std::string faqId, HelpDeskData customMetadata) override {
    Show(HelpDeskPage::SingleFaq, std::move(faqId), std::move(customMetadata));
  }

  void ShowConversation(HelpDeskData customMetadata) override {
    Show(HelpDeskPage::Conversation, {}, std::move(customMetadata));
  }

  void RequestUnreadMessagesCount(bool fromServer) override {
    std::lock_guard lock(mutex_);
    if (!Ready("unread count")) return;
    // A negative setting counts as none: -3 is reported as 0.
    const int count = std::max(0, Settings::Int("HelpDeskUnreadCount"));
    // There is no help-desk server here: the count is the setting's, whatever was asked.
    VendorLog(kService, "unread count " + std::to_string(count) + " from the HelpDeskUnreadCount setting" +
                            (fromServer ? " (no server to ask)" : ""));
    // The count travels as text, addressed to the target given at install.
    Raise({state_.callbackTarget, "didReceiveUnreadMessagesCount", std::to_string(count)});
  }

  HelpDeskState State() const override {
    std::lock_guard lock(mutex_);
    VendorLog(kService, "state read, " + std::to_string(state_.shown.size()) + " pages asked for");
    return state_;
  }

 private:
  // Reads state_ without locking, so the caller must already hold mutex_; locking here again would
  // deadlock.
  bool Ready(std::string_view call) const {
    if (state_.installed) return true;
    VendorLog(kService, "not installed, " + std::string(call) + " ignored");
    return false;
  }

  void Show(HelpDeskPage page, std::string faqId, HelpDeskData customMetadata) {
    std::lock_guard lock(mutex_);
    if (!Ready(NameOf(page))) return;
    if (page == HelpDeskPage::SingleFaq && faqId.empty()) {
      VendorLog(kService, "FAQ article refused, it has no id");
      return;
    }
    // Metadata values identify the player and their logs: the keys only.
    VendorLog(kService, std::string("cannot show ") + NameOf(page) + (faqId.empty() ? "" : " " + faqId) +
                            ", no help-desk screen on this machine; kept with metadata " +
                            KeysOf(customMetadata));
    // Language and user are copied as they are now, so a later SetLanguage or Logout does not
    // alter pages already asked for. The moves come last because the log line above still needs
    // the id and the metadata.
    state_.shown.push_back(
        {page, std::move(faqId), std::move(customMetadata), state_.language, state_.user, false});
  }

  void Raise(HelpDeskCallback callback) {
    // Holding a shared pointer keeps this object alive until the posted callback has run. It
    // requires the object to be owned by a shared_ptr, which MakeLocal sees to.
    auto self = shared_from_this();
    MainThread::Post([self, callback = std::move(callback)] { self->OnCallback.Raise(callback); });
  }

  // Mutable so that the const readers, IsInstalled and State, can lock it.
  mutable std::mutex mutex_;
  HelpDeskState state_;
};

}  // namespace

std::shared_ptr<HelpDesk> HelpDesk::MakeLocal() {
  return std::make_shared<LocalHelpDesk>();
}

}  // namespace platform
