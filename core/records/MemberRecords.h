// Member and account records: the signed-in player, the players at the seats, friends, and the
// small answers of the account requests.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Extensions.h"
#include "core/records/JsonFields.h"
#include "platform/text/Format.h"

namespace platform {
class Image;
}

struct ItemsBO {
  int ProductId = 0;
  std::string Attribute;
  int ArticleTypeId = 0;
  std::string SpecialAttribute;
  int ClosetItemId = 0;

  ItemsBO DeepClone() const;

  JSON_FIELDS(ItemsBO, ProductId, Attribute, ArticleTypeId, SpecialAttribute, ClosetItemId)
};

struct WaderobeBO {
  int Id = 0;
  std::optional<std::vector<ItemsBO>> Items;

  // Always has an Items array, empty when this one has none.
  WaderobeBO DeepClone() const;

  JSON_FIELDS(WaderobeBO, Id, Items)
};

struct TopRankAchievementData {
  int MemberId = 0;
  std::optional<std::string> Type;
  std::optional<std::string> Period;
  int Position = 0;
  bool Global = false;
  std::optional<std::string> Country;
  platform::DateTime Reference = MinimumDateTime;

  JSON_FIELDS(TopRankAchievementData, MemberId, Type, Period, Position, Global, Country, Reference)
};

struct TopRankAchievement {
  // The reply parsers leave either absent when no badge of the current period matches.
  std::optional<TopRankAchievementData> GlobalAchievement = TopRankAchievementData{};
  std::optional<TopRankAchievementData> LocalAchievement = TopRankAchievementData{};
  std::vector<TopRankAchievementData> History;

  JSON_FIELDS(TopRankAchievement, GlobalAchievement, LocalAchievement, History)
};

struct TopTieredRankAchievementData {
  std::optional<std::string> Type;
  std::optional<std::string> Period;
  int Position = 0;
  int Tier = 0;
  platform::DateTime Reference = MinimumDateTime;
  int MemberId = 0;

  JSON_FIELDS(TopTieredRankAchievementData, Type, Period, Position, Tier, Reference, MemberId)
};

struct TopTieredRankAchievement {
  std::vector<TopTieredRankAchievementData> History;

  JSON_FIELDS(TopTieredRankAchievement, History)
};

struct MemberBO : EventArgs {
  enum class AccountType {
    KOLVISA_MEMBER = 1,
    FB_MEMBER = 2,
    KOLVISA_FB_MEMBER = 3,
    GUEST = 4,
    KOLVISA_GUEST_MEMBER = 5,
    NONE = 6
  };

  int Id = 0;
  AccountType accountType = AccountType::NONE;
  long FBId = -1;
  std::string GsId;
  std::string FirstName;
  std::string LastName;
  std::string Email;
  std::string AboutMe;
  std::optional<platform::DateTime> Birthday;
  std::string Code;
  int Gender = 0;
  long GrapeLeaves = 0;
  bool isAdmin = false;
  bool isGuest = false;
  int LanguageId = 0;
  std::optional<platform::DateTime> LastLoginDate;
  std::string Location;
  std::string CountryCode;
  int MessageCount = 0;
  std::optional<platform::DateTime> MessageCountLastUpdate;
  bool NotifyMe = false;
  int PhotoId = 0;
  int Prestige = 0;
  std::string Rank;
  long Score = 0;
  std::string ScreenName;
  std::optional<platform::DateTime> SignUpDate;
  std::string URL;
  int Level = 0;
  int Privacy = 0;
  long XPInCurrentLevel = 0;
  long XPToNextLevel = 0;
  long TotalXP = 0;
  int PercentageUntilNextLevel = 0;
  int ConfirmedMember = 0;
  int GamesWon = 0;
  int GamesLost = 0;
  int GamesStarted = 0;
  int GamesAbondoned = 0;
  int ConsecutiveWins = 0;
  int MaxConsecutiveWins = 0;
  int FriendStatusId = 0;
  int MutualFriendsCount = 0;
  int ReceiveEmails = 0;
  int AvaibleForChat = 0;
  bool NotRanked = false;
  std::string SourceAppName;
  int PhotosCount = 0;
  int DeviceRegistrationId = 0;
  int KivraLevel = 0;
  int Crystals = 0;
  std::string FBImageURL;
  bool IsBanned = false;
  bool isPremium = false;
  std::string MemberImage;
  bool SupportPush = false;
  int LocationsPurchased = 0;
  // Shared by plain copies; DeepClone gives the copy a picture of its own.
  std::shared_ptr<platform::Image> profileTexture;
  int PremiumRemainingDays = 0;
  std::optional<::TopRankAchievement> TopRankAchievement;
  std::optional<::TopTieredRankAchievement> TopTieredRankAchievement;
  bool IsSuspended = false;
  platform::DateTime SuspendedStartTime = MinimumDateTime;
  int SuspendedMinutes = 0;
  // Written by CalculateSuspendDueTo.
  platform::DateTime SuspendedDueTo = MinimumDateTime;
  float TotalPaid = 0;
  int GoodGamesCounter = 0;
  int Tier = 0;
  WaderobeBO Wardrobe;
  bool PremiumSubscriptionActive = false;
  int PremiumSubscriptionRetryCount = 0;
  bool fullListLoaded = false;
  bool hasLeagueTicket = false;
  int leaguePoints = 0;
  int leagueGameCount = 0;

  long CurrentXP() const { return TotalXP - XPInCurrentLevel; }
  // Only a suspended member gets a new end; otherwise SuspendedDueTo stays as it was.
  void CalculateSuspendDueTo();
  // Negative once the suspension has ended.
  std::chrono::milliseconds SuspendedTimeLeft() const;
  // Every experience bar's value: how far TotalXP has come from XPInCurrentLevel towards
  // XPToNextLevel, 0 to 1. A level with no span (the last one) reads as full.
  float ExperienceFraction() const;
  MemberBO DeepClone() const;

  // "guest" followed by a digit anywhere in the name, case-sensitive: "myguest7" is a guest,
  // "Guest12" is not.
  static bool IsGuestScreenName(std::string_view screenName);

  JSON_FIELDS(MemberBO, Id, accountType, FBId, GsId, FirstName, LastName, Email, AboutMe, Birthday, Code,
              Gender, GrapeLeaves, isAdmin, isGuest, LanguageId, LastLoginDate, Location, CountryCode,
              MessageCount, MessageCountLastUpdate, NotifyMe, PhotoId, Prestige, Rank, Score, ScreenName,
              SignUpDate, URL, Level, Privacy, XPInCurrentLevel, XPToNextLevel, TotalXP,
              PercentageUntilNextLevel, ConfirmedMember, GamesWon, GamesLost, GamesStarted, GamesAbondoned,
              ConsecutiveWins, MaxConsecutiveWins, FriendStatusId, MutualFriendsCount, ReceiveEmails,
              AvaibleForChat, NotRanked, SourceAppName, PhotosCount, DeviceRegistrationId, KivraLevel,
              Crystals, FBImageURL, IsBanned, isPremium, MemberImage, SupportPush, LocationsPurchased,
              PremiumRemainingDays, TopRankAchievement, TopTieredRankAchievement, IsSuspended,
              SuspendedStartTime, SuspendedMinutes, SuspendedDueTo, TotalPaid, GoodGamesCounter, Tier,
              Wardrobe, PremiumSubscriptionActive, PremiumSubscriptionRetryCount, fullListLoaded,
              hasLeagueTicket, leaguePoints, leagueGameCount)
};

constexpr auto EnumNames(MemberBO::AccountType) {
  using A = MemberBO::AccountType;
  return std::array{std::pair{A::KOLVISA_MEMBER, "KOLVISA_MEMBER"},
                    std::pair{A::FB_MEMBER, "FB_MEMBER"},
                    std::pair{A::KOLVISA_FB_MEMBER, "KOLVISA_FB_MEMBER"},
                    std::pair{A::GUEST, "GUEST"},
                    std::pair{A::KOLVISA_GUEST_MEMBER, "KOLVISA_GUEST_MEMBER"},
                    std::pair{A::NONE, "NONE"}};
}

// A seated member as the table frames announce it.
struct MinMemberDataBO {
  int memberID = 0;
  std::optional<std::string> displayName;
  int level = 0;
  std::optional<std::string> imageURL;
  bool isVIP = false;

  // Id, screen name (empty for an absent name), level and VIP flag; nothing else of `member`.
  void CopyToMember(MemberBO& member) const;

  JSON_FIELDS(MinMemberDataBO, memberID, displayName, level, imageURL, isVIP)
};

// The members of a table's four absolute seats.
struct GameMemberInfoBO {
  MemberBO Seat0MemberInfo;
  MemberBO Seat1MemberInfo;
  MemberBO Seat2MemberInfo;
  MemberBO Seat3MemberInfo;
  // Indexed by absolute seat.
  std::array<int, 4> localSeats{0, 1, 2, 3};

  // A plain copy keeps the local seats and shares the members' pictures. Clone gives members of
  // their own (DeepClone) and local seats 0, 1, 2, 3, as a table that starts again needs.
  GameMemberInfoBO Clone() const;

  // The four members in seat order, still owned by this record.
  std::array<MemberBO*, 4> GetMembersSeatsInfo();
  std::array<const MemberBO*, 4> GetMembersSeatsInfo() const;
  // Null for any seat outside 0 to 3.
  MemberBO* GetMemberForSeat(int seat);
  const MemberBO* GetMemberForSeat(int seat) const;

  JSON_FIELDS(GameMemberInfoBO, Seat0MemberInfo, Seat1MemberInfo, Seat2MemberInfo, Seat3MemberInfo,
              localSeats)
};

struct FriendDataContract {
  enum class OnlineStatus { Online = 0, Offline = 1, CreatingGame = 2, PlayingGame = 3 };

  // Friends-list position of each status: creating a game, playing, online, offline.
  static constexpr std::array<int, 4> ONLINE_ORDER_MAP{2, 3, 0, 1};

  MemberBO Member;
  std::string Country;
  bool InGame = false;
  std::string PhotoCode;
  std::string PhotoExtension;
  bool SupportPush = false;
  int GameId = 0;
  int gameTypeSetting = 0;
  int winScore = 0;
  OnlineStatus onlineStatus = OnlineStatus::Offline;

  // ONLINE_ORDER_MAP for a known status; a status the reader let through from a reply sorts with
  // the offline friends instead of reading past the map.
  static int OnlineOrder(OnlineStatus status);
  // "(online)" and the like, translated and shaped; "(Offline)" for an unknown status.
  std::string GetOnlineStatusDisplayString() const;

  JSON_FIELDS(FriendDataContract, Member, Country, InGame, PhotoCode, PhotoExtension, SupportPush, GameId,
              gameTypeSetting, winScore, onlineStatus)
};

constexpr auto EnumNames(FriendDataContract::OnlineStatus) {
  using S = FriendDataContract::OnlineStatus;
  return std::array{std::pair{S::Online, "Online"}, std::pair{S::Offline, "Offline"},
                    std::pair{S::CreatingGame, "CreatingGame"}, std::pair{S::PlayingGame, "PlayingGame"}};
}

// Facebook profile.
struct FbBO {
  long Id = 0;
  std::string Email;
  std::string FirstName;
  std::string LastName;
  int gender = 0;

  JSON_FIELDS(FbBO, Id, Email, FirstName, LastName, gender)
};

struct SignUpBO {
  bool Success = false;
  std::string ErrorMessage;
  int Id = 0;

  JSON_FIELDS(SignUpBO, Success, ErrorMessage, Id)
};

struct ExistEmailBO {
  int Id = 0;
  bool isEmailExist = false;

  JSON_FIELDS(ExistEmailBO, Id, isEmailExist)
};

struct AssociateFbBO {
  std::string response;

  JSON_FIELDS(AssociateFbBO, response)
};
