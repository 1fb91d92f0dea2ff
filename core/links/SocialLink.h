// What the reply parser, the periodic requests, the services websocket, the widgets and the core
// ask of the social layer built above them: the notification hub, the notification poll, the chat
// and friends clients, voice chat and the member profile panel.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct FriendCollectionBO;
struct FullFriendStatus;
struct GeneralNotificationsBO;
struct MemberBO;
template <typename T>
class WebRequest;

namespace platform {
class SceneObject;
}  // namespace platform

class SocialLink {
 public:
  static constexpr std::string_view kName = "SocialLink";
  virtual ~SocialLink() = default;

  // NotificationEventManager: a member record was read (the own member, or a full record).
  virtual void MemberInfoUpdated(const MemberBO& member) = 0;
  // NotificationEventManager: a profile-view record, absent when none was read.
  virtual void MemberInfoByIdReceived(const std::optional<MemberBO>& member) = 0;
  // NotificationEventManager: the friends list was read and merged with the friends' states.
  virtual void FriendsListUpdated(const FriendCollectionBO& friends) = 0;
  // NotificationEventManager: the notification list was handled.
  virtual void NotificationListUpdated(const GeneralNotificationsBO& notifications) = 0;
  // NotificationManager::SyncNotifications: the poll of the unread notifications.
  virtual void SyncNotifications() = 0;
  // ChatManager::SocketMessageReceived: a services websocket message whose "service" is "chat".
  virtual void ChatSocketMessageReceived(const nlohmann::json& message) = 0;
  // FriendsManager::SocketMessageReceived: one whose "service" is "friends".
  virtual void FriendsSocketMessageReceived(const nlohmann::json& message) = 0;
  // FriendsManager::GetFriendsStatus: the friends' live states, already started; empty when there
  // is no friends client to ask.
  virtual std::shared_ptr<WebRequest<std::vector<FullFriendStatus>>> GetFriendsStatus() = 0;
  // VoiceChatManager: the own microphone, another player's voice heard here, and their volume.
  virtual void VoiceMuteMyself(bool mute) = 0;
  virtual void VoiceLocalMuteOther(const std::string& screenName, bool mute) = 0;
  virtual void VoiceAdjustPlayerVolume(float volume, const std::string& screenName) = 0;
  // VoiceChatManager::OnSpeechDetectedEvent; returns a token for RemoveSpeechDetected.
  virtual int AddSpeechDetected(
      std::function<void(const std::string& userName, const std::string& channel, bool speaking)>
          handler) = 0;
  virtual void RemoveSpeechDetected(int token) = 0;
  // UserProfileDialogue: adds "MenusPrefab/NewPlayerProfilePanel" under `root`, names it
  // "PlayerProfile", SetProfileData(member), and calls onClose when it closes. Null without one.
  virtual platform::SceneObject* OpenUserProfile(platform::SceneObject& root, const MemberBO& member,
                                                 std::function<void()> onClose) = 0;
  virtual void RefillUserProfile(platform::SceneObject& panel, const MemberBO& member) = 0;
  virtual void ChatLogout() = 0;  // ChatChannelManager::Logout
};
