// The help desk's callbacks, sent by method name to the relay's object as the desk sends them,
// come out as the relay's events with their payloads.
#include "services/HelpDeskEventManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingHelpDesk.h"

namespace {

using testing_support::RecordingHelpDesk;
using testing_support::TestEngine;

using Raised = std::pair<std::string, std::string>;

// The relay on the object the desk was installed with, and every raise of its events, in order.
struct Relay {
  // The order matters: the desk is installed under the object's name, the object with the relay is
  // created, the listeners are added, and one frame runs so that the relay has had its first frame
  // before a test sends anything.
  Relay() {
    desk->Install("GameManager", {});
    platform::SceneObject::Create("GameManager").AddComponent<HelpDeskEventManager>();
    using M = HelpDeskEventManager;
    // Pairs the address of each static text event with the name to record for it. The survey event
    // is subscribed on its own below because its payload is a map pointer, not a string.
    for (auto [event, name] : {std::pair{&M::OnHelpDeskSessionBegan, "OnHelpDeskSessionBegan"},
                               {&M::OnHelpDeskSessionEnded, "OnHelpDeskSessionEnded"},
                               {&M::OnAlertToRateAppAction, "OnAlertToRateAppAction"},
                               {&M::OnDidReceiveNotificationCount, "OnDidReceiveNotificationCount"},
                               {&M::OnDidReceiveInAppNotificationCount, "OnDidReceiveInAppNotificationCount"},
                               {&M::OnNewConversationStarted, "OnNewConversationStarted"},
                               {&M::OnUserRepliedToConversation, "OnUserRepliedToConversation"}}) {
      // The name is copied into the listener, which outlives this loop. The listener also keeps
      // this, so a Relay has to stay at one address while its events can be raised.
      event->Add(
          [this, name = std::string(name)](const std::string& text) { raised.emplace_back(name, text); });
    }
    // A null pointer means the answer was no JSON object. Otherwise the map is copied, so a test
    // can still read it once the raise is over.
    M::OnUserCompletedCustomerSatisfactionSurvey.Add([this](const M::SurveyResult* result) {
      raised.emplace_back("OnUserCompletedCustomerSatisfactionSurvey", result ? "map" : "none");
      if (result) survey = *result;
    });
    engine.RunFrames(1);
  }

  // Runs a frame after sending, so the tests look at the results only once the engine has had a
  // turn to pass the callback on.
  void Deliver(const std::string& method, const std::string& argument) {
    desk->Deliver(method, argument);
    engine.RunFrames(1);
  }

  // Members are built in this order and destroyed in reverse: the engine comes first and goes
  // last, and the desk must exist before the swap that takes it.
  TestEngine engine;
  platform::ConsoleCapture console;
  std::shared_ptr<RecordingHelpDesk> desk = std::make_shared<RecordingHelpDesk>();
  platform::ScopedVendor<platform::HelpDesk> deskSwap{desk};
  std::vector<Raised> raised;
  std::optional<HelpDeskEventManager::SurveyResult> survey;
};

// The whole list of raises must equal one entry, so a callback that also set off a second event
// would fail. A new Relay for each row keeps earlier raises out.
TEST(HelpDeskEventManager, EachCallbackRaisesItsOwnEventWithItsText) {
  struct Case {
    const char* method;
    const char* argument;
    Raised expected;
  };
  const std::vector<Case> cases = {
      {"helpDeskSessionBegan", "session 1", {"OnHelpDeskSessionBegan", "session 1"}},
      {"helpDeskSessionEnded", "", {"OnHelpDeskSessionEnded", ""}},
      {"alertToRateAppAction",
       "HSAlertToRateAppActionClose",
       {"OnAlertToRateAppAction", "HSAlertToRateAppActionClose"}},
      {"didReceiveNotificationCount", "3", {"OnDidReceiveNotificationCount", "3"}},
      {"didReceiveInAppNotificationCount", "12", {"OnDidReceiveInAppNotificationCount", "12"}},
      {"newConversationStarted", "My cards froze", {"OnNewConversationStarted", "My cards froze"}},
      {"userRepliedToConversation", "Still frozen", {"OnUserRepliedToConversation", "Still frozen"}},
      {"userCompletedCustomerSatisfactionSurvey",
       R"({"rating":5})",
       {"OnUserCompletedCustomerSatisfactionSurvey", "map"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Relay relay;
    relay.Deliver(c.method, c.argument);
    EXPECT_EQ(relay.raised, std::vector<Raised>{c.expected});
  }
}

// The event is raised even when the answer cannot be used, with null in place of the map. An array
// is valid JSON and still counts as unusable, just like text that does not parse.
TEST(HelpDeskEventManager, TheSurveyRaisesItsMapOnlyForAJsonObject) {
  struct Case {
    const char* label;
    const char* json;
    const char* expected;
  };
  for (const Case& c :
       {Case{"an array", R"([{"rating":5}])", "none"}, Case{"not JSON", "rating=5", "none"},
        Case{"a number", "5", "none"}, Case{"an object", R"({"rating":5,"comment":"ok"})", "map"}}) {
    SCOPED_TRACE(c.label);
    Relay relay;
    relay.Deliver("userCompletedCustomerSatisfactionSurvey", c.json);
    EXPECT_EQ(relay.raised, (std::vector<Raised>{{"OnUserCompletedCustomerSatisfactionSurvey", c.expected}}));
    // One side is made a std::string because comparing two char pointers would compare addresses,
    // not text.
    if (std::string(c.expected) == "none") {
      EXPECT_FALSE(relay.survey);
      EXPECT_TRUE(relay.console.Contains(platform::LogLevel::Warning, "not a JSON object"));
      EXPECT_FALSE(relay.console.Contains("rating")) << "the player's answers stay off the console";
    }
  }
  // The values keep their JSON types in the map: 5 stays a number and the tags stay an array.
  Relay relay;
  relay.Deliver("userCompletedCustomerSatisfactionSurvey", R"({"rating":5,"comment":"ok","tags":["fast"]})");
  ASSERT_TRUE(relay.survey);
  EXPECT_EQ(*relay.survey, (HelpDeskEventManager::SurveyResult{
                               {"comment", "ok"}, {"rating", 5}, {"tags", nlohmann::json::array({"fast"})}}));
}

TEST(HelpDeskEventManager, CallbacksForAnotherObjectOrOfOtherNamesRaiseNothing) {
  Relay relay;
  // The unread count is the game manager's own callback.
  relay.Deliver("didReceiveUnreadMessagesCount", "2");
  // Raised directly on the desk's event because Deliver takes no object name. The method is one
  // the relay knows, so only the foreign object name can keep it quiet.
  relay.desk->OnCallback.Raise({"SomeOtherObject", "newConversationStarted", "hello"});
  relay.engine.RunFrames(1);
  EXPECT_TRUE(relay.raised.empty());

  // The frame after Destroy lets the removal finish before the subscription is checked.
  platform::Scene::Destroy(platform::Scene::Find("GameManager"));
  relay.engine.RunFrames(1);
  EXPECT_FALSE(relay.desk->OnCallback.HasSubscribers()) << "the relay leaves the desk with its object";
}

}  // namespace
