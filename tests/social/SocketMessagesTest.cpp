// The chat and friends clients' share of the services websocket: one event per kind of news a
// message carries, nothing for what it lacks, and nothing thrown for a message of another form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "social/ChatManager.h"
#include "social/FriendsManager.h"
#include "tests/support/TestEngine.h"

namespace {

using nlohmann::json;

// Hands parsed messages straight to ChatManager and FriendsManager, without a socket, and collects
// what their events raise. The handlers are attached before the first message. The chat test
// stores each event as its name plus the dumped node, so one comparison covers kind, content and
// order. The friends test keeps the nodes themselves and sends one good message followed by four
// that must raise nothing.
TEST(ChatManagerSocketMessage, RaisesOneEventPerMemberOfItsData) {
  testing_support::TestEngine engine;
  auto& chat = platform::SceneObject::Create("ServicesManager").AddComponent<ChatManager>();
  std::vector<std::string> seen;
  chat.OnNewChatMessage.Add([&](const json& node) { seen.push_back("newChatMessage " + node.dump()); });
  chat.OnMessageRead.Add([&](const json& node) { seen.push_back("messageRead " + node.dump()); });
  chat.OnPeerTyping.Add([&](const json& node) { seen.push_back("peerTyping " + node.dump()); });
  chat.OnPeerOnlineStatus.Add([&](const json& node) { seen.push_back("peerOnlineStatus " + node.dump()); });

  struct Case {
    const char* message;
    std::vector<std::string> events;
  };
  // Rows one and two carry two members each and raise two events. A null newChatMessage counts as
  // absent, and the unknown member "other" is passed over. In the last three rows data is a text,
  // data is missing, or the message is an array; none of them may throw.
  const Case cases[] = {
      {R"({"service":"chat","data":{"newChatMessage":{"id":1},"peerTyping":true}})",
       {"newChatMessage {\"id\":1}", "peerTyping true"}},
      {R"({"service":"chat","data":{"messageRead":{"id":2},"peerOnlineStatus":{"online":false}}})",
       {"messageRead {\"id\":2}", "peerOnlineStatus {\"online\":false}"}},
      {R"({"service":"chat","data":{"newChatMessage":null,"other":1}})", {}},
      {R"({"service":"chat","data":"ping"})", {}},
      {R"({"service":"chat"})", {}},
      {R"([1,2])", {}},
  };
  for (const Case& c : cases) {
    seen.clear();
    chat.SocketMessageReceived(json::parse(c.message));
    EXPECT_EQ(seen, c.events) << c.message;
  }
}

TEST(FriendsManagerSocketMessage, RaisesTheFriendsPlayingStatusWhenItIsThere) {
  testing_support::TestEngine engine;
  auto& friends = platform::SceneObject::Create("ServicesManager").AddComponent<FriendsManager>();
  std::vector<json> seen;
  friends.OnFriendPlayingStatus.Add([&](const json& node) { seen.push_back(node); });

  const json status =
      json::parse(R"({"friendId":"7","playingStatus":{"status":1,"room":{"roomId":"r1","winScore":31}}})");
  // The event must deliver the friendPlayingStatus node alone, without the message around it. The
  // node is passed on as it came: roomId "r1" is no number and still arrives unchanged.
  friends.SocketMessageReceived(json{{"service", "friends"}, {"data", {{"friendPlayingStatus", status}}}});
  for (const char* other : {R"({"service":"friends","data":{}})", R"({"service":"friends","data":[1]})",
                            R"({"service":"friends"})", R"("friends")"}) {
    friends.SocketMessageReceived(json::parse(other));
  }
  // The count spans all five messages, so it also fails if one of the later four raised an event.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front(), status);
}

}  // namespace
