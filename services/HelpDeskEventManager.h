// The help desk's session, rating, notification, conversation and survey callbacks as events that
// any part of the client may subscribe to, from any thread. The desk addresses its callbacks by
// method name to the scene object it was installed with; the relay hears those sent to its own
// object and raises each event on the thread the callback came on.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class HelpDesk;
struct HelpDeskCallback;
}  // namespace platform

class HelpDeskEventManager : public SingletonBase<HelpDeskEventManager> {
 public:
  using SurveyResult = std::map<std::string, nlohmann::json>;

  static inline platform::Event<const std::string&> OnHelpDeskSessionBegan;
  FRESH_PER_TEST(OnHelpDeskSessionBegan);
  static inline platform::Event<const std::string&> OnHelpDeskSessionEnded;
  FRESH_PER_TEST(OnHelpDeskSessionEnded);
  static inline platform::Event<const std::string&> OnAlertToRateAppAction;
  FRESH_PER_TEST(OnAlertToRateAppAction);
  static inline platform::Event<const std::string&> OnDidReceiveNotificationCount;
  FRESH_PER_TEST(OnDidReceiveNotificationCount);
  static inline platform::Event<const std::string&> OnDidReceiveInAppNotificationCount;
  FRESH_PER_TEST(OnDidReceiveInAppNotificationCount);
  static inline platform::Event<const std::string&> OnNewConversationStarted;
  FRESH_PER_TEST(OnNewConversationStarted);
  static inline platform::Event<const std::string&> OnUserRepliedToConversation;
  FRESH_PER_TEST(OnUserRepliedToConversation);
  // Null when the survey's text was not a JSON object.
  static inline platform::Event<const SurveyResult*> OnUserCompletedCustomerSatisfactionSurvey;
  FRESH_PER_TEST(OnUserCompletedCustomerSatisfactionSurvey);

  // The desk's callbacks, by the names it calls them.
  void helpDeskSessionBegan(const std::string& message);
  void helpDeskSessionEnded(const std::string& message);
  void alertToRateAppAction(const std::string& result);
  void didReceiveNotificationCount(const std::string& count);
  void didReceiveInAppNotificationCount(const std::string& count);
  void newConversationStarted(const std::string& message);
  void userRepliedToConversation(const std::string& newMessage);
  void userCompletedCustomerSatisfactionSurvey(const std::string& json);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnCallback(const platform::HelpDeskCallback& callback);

  std::shared_ptr<platform::HelpDesk> desk_;
  platform::EventToken callbackToken_ = 0;
};
