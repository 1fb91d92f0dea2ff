// Hiding a notification against a loopback REST service: the read mark sent, the stored id
// zeroed and the notification kept out of the centre; an item without an id sends nothing.
#include "social/NotificationCenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "core/records/SocialRecords.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::TestEngine;

// Hides notifications through NotificationCenter and checks both the PUT that the service records
// and the list kept in UserPrefs. SetUp stores two notifications, 31 and 32; a test passes in a
// separately built item, so the stored one has to be matched by id, not by address. Settle lets
// the request finish before anything is checked. The last test sends nothing and follows the
// static Instance through the life of its scene object.
Items Notification(int id, Items::isType type) {
  Items item;
  item.Id = id;
  item.Content = R"({"reward":"crystals"})";
  item.IsType = type;
  return item;
}

struct NotificationCenterTest : ::testing::Test {
  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackHttpServer http;

  void SetUp() override {
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    // Two items, so that hiding 31 can be seen to leave 32 alone.
    UserPrefs::generalNotifications.items = std::vector<Items>{
        Notification(31, Items::isType::GENERAL_UPDATE), Notification(32, Items::isType::NEW_LEVEL)};
    UserPrefs::generalNotifications.Total = 2;
  }

  // Steps the HTTP layer until no request is active, for at most 3 s of real time so that a stuck
  // request cannot hang the test, then gives the engine two frames to deal with the answer.
  void Settle() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit)
      platform::Http::Step();
    engine.RunFrames(2);
  }
};

TEST_F(NotificationCenterTest, HidingSendsTheReadMarkAndZeroesTheStoredId) {
  NotificationCenter::hideNotificaiton(Notification(31, Items::isType::GENERAL_UPDATE));
  Settle();

  const auto requests = http.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].target, "/v0.1/notifications/31");
  // With exceptions switched off, a body that is not JSON yields a discarded value; the next check
  // then fails and prints the raw body.
  const nlohmann::json body = nlohmann::json::parse(requests[0].body, nullptr, false);
  ASSERT_TRUE(body.is_object()) << requests[0].body;
  EXPECT_EQ(body["Id"], 31);
  EXPECT_EQ(body["IsRead"], true);
  EXPECT_EQ(body["TypeId"], static_cast<int>(Items::isType::GENERAL_UPDATE));
  EXPECT_EQ(body["Content"], R"({"reward":"crystals"})");

  const std::vector<Items>& stored = *UserPrefs::generalNotifications.items;
  // The hidden item keeps its place in the list with its Id set to 0, so 32 is still found at
  // index 1.
  EXPECT_EQ(stored[0].Id, 0);
  EXPECT_EQ(stored[1].Id, 32);
  EXPECT_FALSE(UserPrefs::generalNotifications.CanShowInNotificationList(31));
  EXPECT_FALSE(UserPrefs::generalNotifications.CanShowPopup(31));
  EXPECT_TRUE(UserPrefs::generalNotifications.CanShowInNotificationList(32));
}

TEST_F(NotificationCenterTest, ANotificationWithoutAnIdSendsNothing) {
  // Id 0 is also what hiding writes into a stored item, so passing an already hidden one again
  // takes this same path and sends no second mark.
  NotificationCenter::hideNotificaiton(Notification(0, Items::isType::GENERAL_UPDATE));
  Settle();
  EXPECT_TRUE(http.Requests().empty());
  EXPECT_EQ((*UserPrefs::generalNotifications.items)[0].Id, 31);
  EXPECT_TRUE(console.Contains("cannot be hidden"));
}

TEST_F(NotificationCenterTest, TheInstanceIsTheOpenCentreUntilItIsDestroyed) {
  EXPECT_EQ(NotificationCenter::Instance, nullptr);
  platform::SceneObject& centre = platform::SceneObject::Create("NotificationCenter");
  auto& component = centre.AddComponent<NotificationCenter>();
  EXPECT_EQ(NotificationCenter::Instance, &component);
  platform::Scene::Destroy(&centre);
  // Instance is read one frame after Destroy, which leaves room for the destruction to take
  // effect.
  engine.RunFrames(1);
  EXPECT_EQ(NotificationCenter::Instance, nullptr);
}

}  // namespace
