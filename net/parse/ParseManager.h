// The response parser of the game's REST service: the one place where a reply text becomes
// session state, picked by the reply kind the request named. Nothing is returned; the caller
// waits for its request and then reads UserPrefs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/SingletonBase.h"
#include "core/protocol/ReplyKinds.h"
#include "core/records/JsonFields.h"
#include "core/records/MemberRecords.h"
#include "core/records/ShopRecords.h"
#include "core/records/SocialRecords.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class Button;
}  // namespace platform
class PromoDealView;

class ParseManager : public SingletonBase<ParseManager> {
 public:
  // The reply kinds live below every folder that names one (core/protocol/ReplyKinds.h).
  using ParserType = ::ParserType;
  // Which member record a member reply fills: the own member or one seat of the live table.
  enum class MembersType {
    MEMBER_INFO = 0,
    MEMBER_INFO_0 = 1,
    MEMBER_INFO_1 = 2,
    MEMBER_INFO_2 = 3,
    MEMBER_INFO_3 = 4
  };
  enum class LeaderBoardType { COUNTRY = 0, ALL_TIME = 1, FRIENDS = 2 };

  // The server's clock answer, in Unix milliseconds.
  struct TimeSyncBO {
    // The client's send time, echoed.
    std::int64_t t1 = 0;
    // The server's time when it answered.
    std::int64_t t2 = 0;
    JSON_FIELDS(TimeSyncBO, t1, t2)
  };

  // One row of the versions reply.
  struct RawVersionInfo {
    std::string DeviceType;
    bool Mandatory = false;
    std::string Version;
    std::string VersionDate;
    std::string UpdateUrl;
  };

  // A failure of the engine layer while a reply is applied, such as a scene object or component
  // the handler needs that is not there.
  class EngineFailure : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Applies one reply at once, in the caller's frame. A kind the parser ignores, or any value
  // outside the table, reads, stores and logs nothing. A reply a handler cannot read may throw
  // (see RunGuarded); what the handler wrote before stays written. A null reply arrives as the
  // empty text.
  static void ParseResponse(const std::string& response, ParserType parseType);
  // Raised with every reply and its kind as it arrives, before the handler runs.
  static inline platform::Event<const std::string&, ParserType> OnResponse;
  FRESH_PER_TEST_ELSEWHERE(OnResponse);
  // Raised after a full member record was read (MEMBER_FULL_INFO).
  static inline platform::Event<const MemberBO&> OnMemberUpdated;
  FRESH_PER_TEST_ELSEWHERE(OnMemberUpdated);

  // Runs a handler's reading under the filter every guarded handler shares: an engine failure
  // goes to the console, an arithmetic overflow to the in-app log, each as "Exception : " and
  // its text, and ends the handler quietly; any other failure passes to the caller. True when
  // the reading ran to its end.
  static bool RunGuarded(const std::function<void()>& read);

  // A decimal integer as the server and the stored settings write it: optional blanks around an
  // optional sign and digits. Throws std::invalid_argument for any other text and
  // std::overflow_error for a number beyond the type.
  static std::int32_t ParseInt(std::string_view text);
  static std::int64_t ParseInt64(std::string_view text);

  // The promotion button may be pressed again.
  static inline bool _canClick = true;
  FRESH_PER_TEST_ELSEWHERE(_canClick);
  // Friend states of the last friends merge, by screen name.
  static inline std::map<std::string, FriendDataContract> lastFriendsState;
  FRESH_PER_TEST_ELSEWHERE(lastFriendsState);

  // Account replies.
  // The stored language replayed at launch: sets UserPrefs::LangType; 0 switches the texts to
  // English, 1 to Arabic, any other number leaves them as they are.
  static void ParseLanguage(const std::string& response);
  static void LoginDataResponse(const std::string& response);
  static void SignUpDataResponse(const std::string& response);
  static void ForgotPasswordResponse(const std::string& response);
  static void ChangePasswordResponse(const std::string& response);
  static void PhotoUploadResponse(const std::string& response);
  static void FacebookVerify(const std::string& response);
  static void Success(const std::string& response);
  static void EmailExist(const std::string& response);
  static void AssociateFBid(const std::string& response);
  static void UpgradeUser(const std::string& response);

  // Member replies.
  // The own member (replacing UserPrefs::MemberInfo and caching the reply) or one seat of the
  // live table (updated in place).
  static void MemberInfoResponse(const std::string& response, MembersType memberType);
  // A detached record of any member; absent for a reply that is not a member.
  static std::optional<MemberBO> ParseMemberJsonData(const std::string& response);
  // A detached record for a profile view. Never fails outward: a reply it cannot read leaves the
  // record absent or partly filled.
  static void ParseGetMemberInfoById(const std::string& response, std::optional<MemberBO>& record,
                                     bool parseHistory);
  // After a life bought in the arena: the life-reward checks, a member refresh and the arena
  // screen's refresh, each waited for.
  static platform::Routine UpdateUser(std::string response);
  static void OnKeyValueGet(const std::string& response);
  // Does nothing: the score kind is ignored.
  static void ScoreResponse(const std::string& response);

  // Catalogue and configuration replies.
  static void GameDataURL(const std::string& response);
  // Fills one mode ("FFA", "Premium", "Rotating", "Friendly", "League") of UserPrefs::GameData
  // from its list of rooms.
  static void GameData(const nlohmann::json& list, std::string_view mode);
  static void LevelsInfo(const std::string& response);
  static void VersionsInfo(const std::string& response);
  static void PlayersOnline(const std::string& response);
  static void ParseRateAppInfo(const std::string& response);
  static void OnlinePlayerCountParse(const std::string& response);
  // Unguarded: a reply without both clock fields throws and the drift stays as it was.
  static void OnTimeSync(const std::string& response);
  // One store or closet item. Failures pass to the calling handler.
  static ClosetItemsBO ItemsT(const nlohmann::json& item);
  // Hides a notification everywhere and blanks its id among the received items.
  static void removeEntity(int id);

  // Notification replies.
  static void GeneralNotifications(const std::string& response);
  static void GeneralNotificationResponse(const std::string& response);
  static void FriendNotificationResponse(const std::string& response);

  // Friend and transfer replies.
  static void FriendResponse(const std::string& response);
  static platform::Routine FriendResponsePostUpdate();
  static void TransferGL(const std::string& response);
  static void AddFriendByName(const std::string& response);
  static void InviteUserByAPI(const std::string& response);
  static void FacebookFriendList(const std::string& response);

  // Shop, closet and purchase replies.
  static void Categories(const std::string& response);
  static void CategoriesItems(const std::string& response, std::string_view type);
  static void Closet(const std::string& response);
  static void buyLocal(const std::string& response);
  static void WearItem(const std::string& response);
  static void ListItem(const std::string& response);
  static void ListItemCrystals(const std::string& response);
  static void QuorinTransactionVerify(const std::string& response);
  static void UpdateSubscriptionValidity(const std::string& response);
  static void UpdateSubscriptionInfo(const std::string& response);

  // Reward, chest, deal and lives replies.
  static void DailyBonus(const std::string& response, ParserType kind);
  static void RandomReward(const std::string& response);
  static void RotatingLives(const std::string& response);
  static void DailyDeals(const std::string& response);
  static void Rewards(const std::string& response);
  static void RewardApplyResponse(const std::string& response);
  static void ConsumeChest(const std::string& response);
  static void ChestPlacements(const std::string& response);
  static void UpdateLifeReward(const std::string& response);
  static void DailyVideoReward(const std::string& response);

  // Promotions.
  // One promotion of the promotion reply.
  struct PromoData {
    // The area of the buy button on the picture, in the picture's pixels as the server gives it.
    struct Rect {
      float x = 0;
      float y = 0;
      float width = 0;
      float height = 0;
    };
    PromoData(std::int32_t id, std::string bundle, std::string url, std::string storePackageId, Rect button,
              std::chrono::milliseconds timeSpan);
    std::int32_t Id = 0;
    // The promotion's "Bundle" written back as JSON text; empty without one.
    std::string Bundle;
    // The 16:9 picture in the player's language.
    std::string Url;
    // The platform store's product id, also the registry's key.
    std::string StorePackageId;
    Rect Button;
    // The promotion's end minus the time the reply was read.
    std::chrono::milliseconds TimeSpan{0};
  };
  // The promotions by store package id, in the order in which their package ids first came.
  class PromoDataMap {
   public:
    const PromoData* Find(std::string_view storePackageId) const;
    // A new package id goes to the end; a known one keeps its place and takes the new promotion.
    void InsertOrAssign(PromoData data);
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::vector<PromoData>::const_iterator begin() const { return entries_.begin(); }
    std::vector<PromoData>::const_iterator end() const { return entries_.end(); }

   private:
    std::vector<PromoData> entries_;
  };
  // Rebuilt from each promotion reply; absent before the first.
  static inline std::optional<PromoDataMap> PROMO_DATA;
  FRESH_PER_TEST_ELSEWHERE(PROMO_DATA);
  // One popup per entry of PROMO_DATA, in its order; absent before the first reply and after
  // sign-out. A popup destroyed meanwhile reads as empty.
  static inline std::optional<std::vector<platform::Ref<PromoDealView>>> PROMO_DEALS;
  FRESH_PER_TEST_ELSEWHERE(PROMO_DEALS);
  // The next popup of PROMO_DEALS to consider.
  static inline std::int32_t PROMO_INDEX = 0;
  FRESH_PER_TEST_ELSEWHERE(PROMO_INDEX);
  // The home screen button that got the promotion click handler, so no button gets it twice.
  static inline platform::Ref<platform::Button> promoButtonBound;
  FRESH_PER_TEST_ELSEWHERE(promoButtonBound);
  static void OnPromoDeal(const std::string& response);
  // Replaces PROMO_DATA and PROMO_DEALS with the reply's promotions; the popups of the old list
  // go once they are closed.
  static void UpdatePromoDealData(const std::string& response);
  // Shows the next promotion of the list not yet shown on this device, or else the home screen's
  // promotion button.
  static void CheckNextPromo();
  // Brings the home screen's promotion button in, unless it is shown already.
  static void ShowPromoButton();
  // Forgets which promotions of the current list were shown (saved by the next CheckNextPromo).
  static void ResetPromoRegistry();
  // The click handler of the home screen's promotion button.
  static void OnNextPromoClicked();
  // Sign-out: no list until the next reply; its popups go once they are closed.
  static void ClearPromoDeals();

  // Leaderboard, tiered-award and spectator replies.
  static void WallOfFame(const std::string& response);
  static void LeaderBoardDataParserUser(const std::string& response);
  static void LeaderBoard(const std::string& response, LeaderBoardType type);
  // The rows of a week, by rank from the first place; equal ranks in any order. Failures pass to
  // the calling handler.
  static std::vector<DataLeaderBoard> LeaderBoardDataParser(const nlohmann::json& rows);
  // Appends a spectator to the live game. Nothing requests it.
  static void SpectatorInfoResponse(const std::string& response);
  // Gives the member a fresh tiered-award record from the object's "TopTieredRankAchievements";
  // without that value the member keeps its record.
  static void ParseTieredRankingAwards(MemberBO& member, const nlohmann::json& object);

 private:
  // The retry after a lost game (SUBSCRIBER_GAMEOVER_RETRY).
  static void SubscriberGameOverRetry(const std::string& response);
  // Starts a routine on the parser's component; an empty handle (with a console line) when there
  // is none.
  static platform::RoutineHandle StartOnParser(platform::Routine routine, std::string_view what);
};
