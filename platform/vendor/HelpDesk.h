// The help desk: FAQ pages, single FAQ articles and support conversations, each shown with custom
// metadata about the player, a signed-in user, the language of its screens and the count of unread
// support replies. Its callbacks come on the main thread, as the desk sends them to the game's
// scene object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Event.h"

namespace platform {

// A metadata or event-data value: text, whole number, number or flag.
using HelpDeskValue = std::variant<std::string, std::int64_t, double, bool>;
using HelpDeskData = std::map<std::string, HelpDeskValue>;

struct HelpDeskUser {
  std::string userId;
  std::string userName;
  std::string userEmail;

  friend bool operator==(const HelpDeskUser&, const HelpDeskUser&) = default;
};

// A callback by method name, as the desk sends it to the object named at install:
// "didReceiveUnreadMessagesCount" with the count as text, "helpDeskSessionBegan",
// "helpDeskSessionEnded", "newConversationStarted", "userRepliedToConversation",
// "userCompletedCustomerSatisfactionSurvey" (JSON text), ... Empty argument for those without.
struct HelpDeskCallback {
  std::string target;
  std::string method;
  std::string argument;
};

enum class HelpDeskPage { Faqs, SingleFaq, Conversation };

// One page asked for, with what the desk then held.
struct HelpDeskShown {
  HelpDeskPage page = HelpDeskPage::Faqs;
  std::string faqId;  // SingleFaq only
  HelpDeskData customMetadata;
  std::string language;
  std::optional<HelpDeskUser> user;
  // Whether a player could see it; never true here.
  bool displayed = false;
};

struct HelpDeskState {
  bool installed = false;
  std::string domain;
  std::string appId;
  std::map<std::string, std::string> config;
  std::string callbackTarget;
  std::optional<HelpDeskUser> user;
  std::string language;
  std::vector<HelpDeskShown> shown;
};

class HelpDesk {
 public:
  virtual ~HelpDesk() = default;

  // The domain, app id and API key are the account's (settings). `config` as the desk takes it
  // ("enableInAppNotification" "yes", ...); callbacks go to the object named `callbackTarget`.
  virtual void Install(std::string callbackTarget, std::map<std::string, std::string> config) = 0;
  virtual bool IsInstalled() const = 0;

  virtual void Login(HelpDeskUser user) = 0;
  virtual void Logout() = 0;
  // "en", "ar", ...
  virtual void SetLanguage(std::string language) = 0;

  virtual void ShowFaqs(HelpDeskData customMetadata) = 0;
  virtual void ShowSingleFaq(std::string faqId, HelpDeskData customMetadata) = 0;
  virtual void ShowConversation(HelpDeskData customMetadata) = 0;

  // Answers with the callback "didReceiveUnreadMessagesCount".
  virtual void RequestUnreadMessagesCount(bool fromServer) = 0;

  // What the desk holds and what it was asked to show, in order.
  virtual HelpDeskState State() const = 0;

  // Raised on the main thread.
  Event<const HelpDeskCallback&> OnCallback;
  // The event listener's calls: an event by name with its data, and a failed user sign-in with
  // its reason.
  Event<const std::string&, const HelpDeskData&> OnHelpDeskEvent;
  Event<int> OnAuthenticationFailed;

  // Keeps the state and records every call; it has no screens, so nothing it is asked to show is
  // displayed, and no session or conversation events are raised. The unread count is the
  // HelpDeskUnreadCount setting (0 when unset).
  static std::shared_ptr<HelpDesk> MakeLocal();
};

}  // namespace platform
