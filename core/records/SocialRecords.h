// Social, notification, leaderboard and service records: the friends list, the notification
// centre, lobby invitations, weekly leaderboards, request bodies of the referral and report flows,
// and the services' answer envelope and error record.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Extensions.h"
#include "core/records/JsonFields.h"
#include "core/records/MemberRecords.h"
#include "platform/text/Format.h"

struct FriendCollectionBO : EventArgs {
  int Total = 0;
  int previousTotal = 0;
  // Absent until the first friends answer.
  std::optional<std::vector<::FriendDataContract>> FriendDataContract;

  JSON_FIELDS(FriendCollectionBO, Total, previousTotal, FriendDataContract)
};

// One friend's live state as the friends-status service reports it.
struct FullFriendStatus {
  // The friend's member id as decimal text.
  std::string UserId;
  bool Online = false;
  // At a running table.
  bool PlayingGame = false;
  // Matching for a game: waiting for a table to fill.
  bool CreatingGame = false;
  // Not in the service's replies: 0 unless a caller gives one.
  int WinScore = 0;
  // The room's type-setting id; 0 when not given.
  int RoomId = 0;

  // Playing wins over creating a game; neither counts while the friend is offline.
  constexpr FriendDataContract::OnlineStatus GetOnlineStatus() const {
    using S = FriendDataContract::OnlineStatus;
    if (!Online) return S::Offline;
    if (PlayingGame) return S::PlayingGame;
    if (CreatingGame) return S::CreatingGame;
    return S::Online;
  }
};

struct NotificationIgnoreItem {
  bool CanShowPopup = false;
  bool CanShowTopHoverPopup = false;
  bool CanShowInNotificationCenter = false;

  JSON_FIELDS(NotificationIgnoreItem, CanShowPopup, CanShowTopHoverPopup, CanShowInNotificationCenter)
};

// One notification.
struct Items {
  enum class isType {
    FRIEND_REQUEST = 1,
    MISSED_GAME_INVITATION = 2,
    MISSED_PRIVATE_CHAT = 3,
    BUILD_COMPLETE = 4,
    NEW_NEWS_IN_STORE = 5,
    GENERAL_UPDATE = 6,
    NEW_LEVEL = 7,
    KOLVISA_WARNING = 8,
    FRIEND_REQUEST_ACCEPT = 9,
    TRANSFER_GRAPE_LEAVES = 10,
    FRIEND_NOTIFICATION = 11,
    GOOD_GAME = 12,
    SERVER_NOTIFICATION = 13,
    NONE = 14
  };

  std::string Content;
  int requesterId = 0;
  std::string requesterName;
  std::string friendName;
  int friendId = 0;
  int acceptorId = 0;
  std::string acceptorName;
  std::optional<platform::DateTime> CreateDate;
  std::optional<platform::DateTime> ExpirationDate;
  int Id = 0;
  long Amount = 0;
  bool isActive = false;
  bool isCompleted = false;
  bool isRead = false;
  std::optional<std::string> Title;
  std::optional<std::string> Body;
  isType IsType = isType::NONE;

  JSON_FIELDS(Items, Content, requesterId, requesterName, friendName, friendId, acceptorId, acceptorName,
              CreateDate, ExpirationDate, Id, Amount, isActive, isCompleted, isRead, Title, Body, IsType)
};

constexpr auto EnumNames(Items::isType) {
  using K = Items::isType;
  return std::array{std::pair{K::FRIEND_REQUEST, "FRIEND_REQUEST"},
                    std::pair{K::MISSED_GAME_INVITATION, "MISSED_GAME_INVITATION"},
                    std::pair{K::MISSED_PRIVATE_CHAT, "MISSED_PRIVATE_CHAT"},
                    std::pair{K::BUILD_COMPLETE, "BUILD_COMPLETE"},
                    std::pair{K::NEW_NEWS_IN_STORE, "NEW_NEWS_IN_STORE"},
                    std::pair{K::GENERAL_UPDATE, "GENERAL_UPDATE"},
                    std::pair{K::NEW_LEVEL, "NEW_LEVEL"},
                    std::pair{K::KOLVISA_WARNING, "KOLVISA_WARNING"},
                    std::pair{K::FRIEND_REQUEST_ACCEPT, "FRIEND_REQUEST_ACCEPT"},
                    std::pair{K::TRANSFER_GRAPE_LEAVES, "TRANSFER_GRAPE_LEAVES"},
                    std::pair{K::FRIEND_NOTIFICATION, "FRIEND_NOTIFICATION"},
                    std::pair{K::GOOD_GAME, "GOOD_GAME"},
                    std::pair{K::SERVER_NOTIFICATION, "SERVER_NOTIFICATION"},
                    std::pair{K::NONE, "NONE"}};
}

// The notification centre. The display rules are the client's own and are never read from or
// written to a reply.
struct GeneralNotificationsBO : EventArgs {
  std::optional<std::vector<Items>> items;
  int Total = 0;
  int UnreadCount = 0;
  bool IsUnreadNotificationMessageShow = false;

  // Replaces any earlier rule for the id.
  void AddToIgnoreList(int id, bool canShowPopup, bool canShowTopHoverPopup,
                       bool canShowInNotificationCenter);
  // Both true for an id without a rule.
  bool CanShowInNotificationList(int id) const;
  bool CanShowPopup(int id) const;
  const std::map<int, NotificationIgnoreItem>& NotificationIgnoreList() const {
    return _notificationIgnoreList;
  }

  JSON_FIELDS(GeneralNotificationsBO, items, Total, UnreadCount, IsUnreadNotificationMessageShow)

 private:
  std::map<int, NotificationIgnoreItem> _notificationIgnoreList;
};

// A game invitation received over the lobby.
struct InviteGame {
  enum class COMM { GAME_INVITE = 1, GAME_INVITE_RESPONSE = 0, NONE = 2 };
  enum class RequestResponse { NO = 0, YES = 1, NONE = 2 };

  COMM Comm = COMM::NONE;
  int memberIDFrom = 0;
  int memberIDTo = 0;
  std::string memberUserNameFrom;
  std::string memberUserNameTo;
  int GameId = 0;
  RequestResponse requestResponse = RequestResponse::NONE;
  int EntryFee = 0;
  int WinPrize = 0;
  int ThemeID = 1;
  // Room id.
  int GameTypeSetting = 0;

  JSON_FIELDS(InviteGame, Comm, memberIDFrom, memberIDTo, memberUserNameFrom, memberUserNameTo, GameId,
              requestResponse, EntryFee, WinPrize, ThemeID, GameTypeSetting)
};

constexpr auto EnumNames(InviteGame::COMM) {
  using C = InviteGame::COMM;
  return std::array{std::pair{C::GAME_INVITE, "GAME_INVITE"},
                    std::pair{C::GAME_INVITE_RESPONSE, "GAME_INVITE_RESPONSE"}, std::pair{C::NONE, "NONE"}};
}

constexpr auto EnumNames(InviteGame::RequestResponse) {
  using R = InviteGame::RequestResponse;
  return std::array{std::pair{R::NO, "NO"}, std::pair{R::YES, "YES"}, std::pair{R::NONE, "NONE"}};
}

// One leaderboard row.
struct DataLeaderBoard {
  std::string DisplayName;
  int MemberId = 0;
  std::string Country;
  std::string CountryCode;
  std::string MemberPhoto;
  std::optional<std::string> FBImage;
  std::string QuorinRank;
  platform::DateTime WeekStartDate{};
  long MemberRank = 0;
  long TotalQuorinCoins = 0;
  int QuorinLevel = 0;
  int MaxConsecutiveWins = 0;
  std::optional<::TopRankAchievement> TopRankAchievement;
  int leagueGameCount = 0;
  int RankedTier = 0;

  JSON_FIELDS(DataLeaderBoard, DisplayName, MemberId, Country, CountryCode, MemberPhoto, FBImage, QuorinRank,
              WeekStartDate, MemberRank, TotalQuorinCoins, QuorinLevel, MaxConsecutiveWins,
              TopRankAchievement, leagueGameCount, RankedTier)
};

// One weekly leaderboard; Status -1 until it is loaded.
struct LeaderBoardBO {
  int Status = -1;
  std::string Message;
  std::optional<std::vector<DataLeaderBoard>> CurrentWeek;
  std::optional<std::vector<DataLeaderBoard>> PreviousWeek;

  // Both weeks are present.
  bool IsLoaded() const;

  JSON_FIELDS(LeaderBoardBO, Status, Message, CurrentWeek, PreviousWeek)
};

struct UserLeaderBoard {
  long CurrentWeekRank = 0;
  long CurrentWeekRankCountry = 0;
  long CurrentWeekCoins = 0;
  long PreviousWeekRank = 0;
  long PreviousWeekRankCountry = 0;
  long PreviousWeekCoins = 0;

  JSON_FIELDS(UserLeaderBoard, CurrentWeekRank, CurrentWeekRankCountry, CurrentWeekCoins, PreviousWeekRank,
              PreviousWeekRankCountry, PreviousWeekCoins)
};

// The member's own ranks.
struct UserLeaderBoardBO {
  int Status = -1;
  std::string Message;
  std::optional<UserLeaderBoard> UserData;

  JSON_FIELDS(UserLeaderBoardBO, Status, Message, UserData)
};

// One wall-of-fame entry; the reply is a map from category name to a list of entries.
struct WallOfFameBO {
  std::string Name;
  int Position = 0;
  int MemberId = 0;
  long Counter = 0;

  JSON_FIELDS(WallOfFameBO, Name, Position, MemberId, Counter)
};

struct Invite {
  std::string Channel;
  std::string Id;
  std::string InviteDate;
  std::string MemberId;

  JSON_FIELDS(Invite, Channel, Id, InviteDate, MemberId)
};

// Body of the invitation-reward request of the referral flow.
struct MemberRewardInvites {
  std::vector<Invite> Invites;

  JSON_FIELDS(MemberRewardInvites, Invites)
};

// Body of the report-member request.
struct ReportMemberBO {
  std::string Reason;
  std::string Comments;

  JSON_FIELDS(ReportMemberBO, Reason, Comments)
};

struct AdsReferralDataDetail {
  std::string Url;
  std::string PromoCode;

  JSON_FIELDS(AdsReferralDataDetail, Url, PromoCode)
};

// The install referral; Detail holds the engine JSON of an AdsReferralDataDetail as text.
struct AdsReferralData {
  std::string Origin;
  std::string Detail;

  JSON_FIELDS(AdsReferralData, Origin, Detail)
};

// The services' standard answer envelope.
template <typename T>
struct DefaultResponseBO {
  int Status = 0;
  std::string Message;
  std::optional<T> Data;

  JSON_FIELDS(DefaultResponseBO, Status, Message, Data)
};

// The last error a reply reported; ErrorNo 0 is no error.
struct ErrorBO {
  int ErrorNo = 0;
  std::string ErrorMessage;

  JSON_FIELDS(ErrorBO, ErrorNo, ErrorMessage)
};
