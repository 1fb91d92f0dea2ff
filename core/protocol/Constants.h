// The main REST service's base address and the relative path templates of its requests, each with
// the method it goes by and the reply kind its answer is parsed as, plus a few log formats and
// game constants. Placeholders are filled with the invariant formatter, so booleans read "True"
// and "False"; texts typed by the player are escaped by their senders.
#pragma once

#include <string>
#include <string_view>

#include "core/GameManager.h"
#include "core/protocol/ReplyKinds.h"
#include "platform/net/Http.h"
#include "platform/text/Format.h"

// One request template of the service.
struct Endpoint {
  // Relative to the base address, no leading "/".
  std::string_view path;
  // The tables below fill these fields by position, so inserting or reordering a field shifts the
  // meaning of their trailing flags. An entry that stops after its kind is a request with no
  // special body rule, no security header and the 20 second time-out.
  platform::HttpMethod method = platform::HttpMethod::Get;
  // The kind the senders name; some templates serve several kinds (see the constant).
  ParserType kind = ParserType::None;
  // A PUT sent with the literal body "PUT", which goes out as no body.
  bool noBody = false;
  // A POST that carries "AuthorizationKey".
  bool securityHeader = false;
  // The time-out of a POST, PUT or DELETE, in seconds.
  float timeoutTimer = 20;

  // Lets an Endpoint be passed straight to Address(), which takes a path. The method, kind and
  // flags are lost in that conversion, so the code that sends the request still needs the Endpoint
  // itself.
  constexpr operator std::string_view() const { return path; }
  // The same request read as another kind, for the templates that serve several.
  constexpr Endpoint As(ParserType other) const {
    // Works on a copy, as the shared constants cannot change.
    // GET_PRODUCT.As(ParserType::CATEGORIES_ITEMS_SHISHA), for example, keeps the path and the GET
    // and swaps the reply kind alone.
    Endpoint e = *this;
    e.kind = other;
    return e;
  }
};

// Holds the request table and builds addresses from it. A sender picks an Endpoint, Address()
// turns its path and the arguments into a full address, and the Endpoint's other fields travel
// beside it to the REST client, as Rest does. The argument count and order must match the
// placeholders of the chosen template.
class Constants {
 public:
  using Kind = ParserType;
  using Method = platform::HttpMethod;

  // Everything here is static, so an instance would have no use.
  Constants() = delete;

  // The base address: the "ServiceUrl" setting with one trailing "/", until the developer panel
  // sets another one for the rest of the run.
  static std::string SERVICE_URL();
  // The address is kept exactly as given, without the slash clean-up the setting gets. Templates
  // have no leading "/", so the address passed in has to end with one.
  static void SetSERVICE_URL(std::string url);

  // SERVICE_URL() + the template with its placeholders filled.
  template <typename... Args>
  static std::string Address(std::string_view path, const Args&... args) {
    // Arguments fill the placeholders by position. With 42 and "color", "members/{0}/kv/get/{1}"
    // becomes "members/42/kv/get/color", put directly after the base. The base is read on each
    // call, so a new address applies from the next request built, while addresses already built
    // keep the old one.
    return SERVICE_URL() + platform::Format(path, args...);
  }

  // Refers to GameManager's constant instead of repeating the text, so the two cannot drift apart.
  static constexpr std::string_view EMAIL_LOG_FORMAT = GameManager::EMAIL_LOG_FORMAT;
  // Takes five arguments in this order; leaving one out shifts the later values under the wrong
  // labels.
  static constexpr std::string_view CLIENT_PAYMENT_LOG_FORMAT =
      "ClientPayment: time: {0}; source: {1}; call: {2}; memberId: {3}; data: {4}";
  // Month comes before day, the clock runs to 24 hours and the seconds carry four decimal digits.
  // "MM" is the month and "mm" the minutes, so the letter case matters.
  static constexpr std::string_view DATE_LOG_FORMAT = "MM/dd/yyyy HH:mm:ss.ffff";
  // Seconds between two table-chat messages.
  static constexpr float CHAT_COOLDOWN_TIME = 10.0f;
  static constexpr int MinConsecutiveWins = 1;
  // Not relative to the base address.
  static constexpr std::string_view FACEBOOK_VERIFY = "https://graph.facebook.com/me?access_token={0}";
  // The App Store rating address: the "AppIosHelpdeskLink" setting.
  static std::string APP_IOS_HELPDESK_LINK();

  // --- Catalogue, levels and counts
  static constexpr Endpoint GAME_DATA_URL{"gameTypes/getKolvisaGames?platform=quorin-new", Method::Get,
                                          Kind::GAMEDATA_URL};
  // The game id comes first and the member id second, the reverse of UPDATE_LIFE_REWARD below.
  static constexpr Endpoint ROTATING_GAME_DATA_LIVES{
      "gameTypes/getRotatingGameLives?rotatingGameId={0}&memberId={1}", Method::Get, Kind::ROTATING_LIVES};
  static constexpr Endpoint GET_ONLINE_PLAYERS_COUNT{"scores/quorinGameStats", Method::Get,
                                                     Kind::ONLINE_PLAYERS_COUNT};
  static constexpr Endpoint PLAYERS_ONLINE{"scores/lobbystatsIphone", Method::Get, Kind::PLAYERS_ONLINE};
  static constexpr Endpoint GET_QUORIN_LEVELS{"scores/GetQuorinLevels", Method::Get, Kind::QUORINLEVELSINFO};
  static constexpr Endpoint DEVICE_VERSIONS{"versions/devicesVersion", Method::Get, Kind::DEVICE_VERSION};
  static constexpr Endpoint TIME_SYNC{"sync/time?t1={0}", Method::Get, Kind::TIME_SYNC};

  // --- Members
  // Also MEMBER_FULL_INFO (profiles), MEMBER_INFO_BY_ID_WITH_HISTORY (leaderboard) and
  // SEAT_0_INF0 to SEAT_3_INFO (seat avatars).
  static constexpr Endpoint GET_MEMBER_BY_ID{
      "members/{0}?IncludeWardrobe={1}&IncludeRank={2}&InfoLevel={3}&fullAchievementsHistory={4}&self={5}",
      Method::Get, Kind::MEMBER_INFO};
  // The first six arguments are those of GET_MEMBER_BY_ID in the same order. Placeholder {6}
  // appears twice, so one seventh argument drives both settings: true gives
  // "&forceUpdate=True&includeAchievements=True". The two adjacent literals join into a single
  // path.
  static constexpr Endpoint GET_MEMBER_BY_ID_FORCE_UPDATE{
      "members/{0}?IncludeWardrobe={1}&IncludeRank={2}&InfoLevel={3}&fullAchievementsHistory={4}&self={5}"
      "&forceUpdate={6}&includeAchievements={6}",
      Method::Get, Kind::MEMBER_INFO};
  // The query is fixed and just the member id is filled in. The answer is read as MEMBER_INFO,
  // like the fuller member requests above.
  static constexpr Endpoint GET_MEMBER_TOTAL_PAID{"members/{0}?self=true&includeTotalPaid=true", Method::Get,
                                                  Kind::MEMBER_INFO};
  // The path names just the member, so the key and value have to go in the body, whereas
  // KEY_VALUE_GET puts its key in the path as {1}.
  static constexpr Endpoint KEY_VALUE_SET{"members/{0}/kv/set", Method::Post, Kind::KEY_VALUE_SET};
  static constexpr Endpoint KEY_VALUE_GET{"members/{0}/kv/get/{1}", Method::Get, Kind::KEY_VALUE_GET};
  static constexpr Endpoint WALL_OF_FAME{"wallOfFame", Method::Get, Kind::WALL_OF_FAME};

  // --- Closet and shop
  static constexpr Endpoint GET_CLOSET_FOR_MEMBER{"members/{0}/closet?forQuorin=true", Method::Get,
                                                  Kind::CLOSET};
  // The closing true is noBody: the member and the item in the path say everything. UNWEAR_ITEM
  // has the same shape and reply kind and differs in the last path segment.
  static constexpr Endpoint WEAR_ITEM{"members/{0}/closet/{1}/wearitem", Method::Put,
                                      Kind::GENERAL_NOTIFICATION_RESPONSE, true};
  static constexpr Endpoint UNWEAR_ITEM{"members/{0}/closet/{1}/takeoff", Method::Put,
                                        Kind::GENERAL_NOTIFICATION_RESPONSE, true};
  // Three ids or values fill the path, one more than wearing or taking off an item needs, and
  // again no body is sent.
  static constexpr Endpoint CONSUME_ITEM_FOR_CLOSET{"members/{0}/closet/{1}/{2}/consumeItem", Method::Put,
                                                    Kind::CONSUME_ITEM, true};
  // The cart number 1 is part of the path, not an argument. With 42, true and false it becomes
  // "members/42/cart/1/items?InstantBuy=True&withCrystals=False".
  static constexpr Endpoint NEW_ITEM_TO_CART_AND_CLOSET1{
      "members/{0}/cart/1/items?InstantBuy={1}&withCrystals={2}", Method::Post, Kind::BUY_LOCAL};
  // Shares BUY_LOCAL with the cart purchase above, so a change to how that kind is parsed affects
  // both ways of buying.
  static constexpr Endpoint BUY_COINS_MEMBERSHIP{"members/{0}/buyPurchaseOption", Method::Post,
                                                 Kind::BUY_LOCAL};
  static constexpr Endpoint GET_LIST_COINS_MEM{"members/PurchasesOptions?platformType=quorin", Method::Get,
                                               Kind::LIST_ITEM};
  // Differs from GET_LIST_COINS_MEM by "&Type=crystals" and by its own reply kind, which lets the
  // parser tell the two lists apart.
  static constexpr Endpoint GET_LIST_CRYSTALS{"members/PurchasesOptions?platformType=quorin&Type=crystals",
                                              Method::Get, Kind::LIST_ITEM_CRYSTALS};
  static constexpr Endpoint GET_CATEGORIES{"categories/?forMobile={0}", Method::Get, Kind::CATEGORIES};
  // Also CATEGORIES_ITEMS_SHISHA for the shisha category.
  static constexpr Endpoint GET_PRODUCT{"products/?CategoryId={0}", Method::Get,
                                        Kind::CATEGORIES_ITEMS_TAUNT};

  // --- Rewards, chests, deals and lives
  static constexpr Endpoint CHEST_PLACEMENTS{"members/rewardedVideos", Method::Get, Kind::CHEST_PLACEMENTS};
  // The trailing false, true means that a body is allowed and the "AuthorizationKey" header is
  // sent. Swapping the two would drop both the body and the header. The path differs from
  // CHEST_PLACEMENTS by the member id, which that list request does not take.
  static constexpr Endpoint CONSUME_CHEST{"members/{0}/rewardedVideos", Method::Post, Kind::CONSUME_CHEST,
                                          false, true};
  // Answers are parsed as CONSUME_CHEST, so a bundle reply has to keep the layout that a chest
  // reply has.
  static constexpr Endpoint BUNDLE_REWARD{"members/{0}/bundleReward", Method::Post, Kind::CONSUME_CHEST,
                                          false, true};
  static constexpr Endpoint UPDATE_ROTATING_LIVES{"members/{0}/rotatingLives", Method::Post,
                                                  Kind::UPDATE_ROTATING_LIVES, false, true};
  // Despite its name this is a GET, and everything it says is in the address. The member id comes
  // first and the game id second.
  static constexpr Endpoint UPDATE_LIFE_REWARD{"members/{0}/lifeRewardAllowed?rotatingGameId={1}",
                                               Method::Get, Kind::UPDATE_LIFE_REWARD};
  static constexpr Endpoint RANDOM_REWARD{"members/{0}/randomVideoRewardBundle", Method::Get,
                                          Kind::RANDOM_REWARD};
  static constexpr Endpoint VIDEO_BONUS{"members/{0}/HourlyBonus?timeOnly={1}&dynamic={2}", Method::Post,
                                        Kind::VIDEO_BONUS};
  // {1}: NetworkManager::GetSecurityHash().
  static constexpr Endpoint VIDEO_REWARDS{"members/{0}/VideoReward?currency=coins&hash={1}", Method::Post,
                                          Kind::DAILY_VIDEO_REWARD};
  // {2}: NetworkManager::GetSecurityHash().
  static constexpr Endpoint APPLY_REWARD{"members/{0}/ApplyReward?rewardId={1}&hash={2}", Method::Post,
                                         Kind::REWARD_APPLY};
  static constexpr Endpoint REWARDS{"members/{0}/DailyRewards", Method::Get, Kind::REWARDS};
  // The path is "memberDailyRewards", not the "DailyRewards" that REWARDS reads, so the two differ
  // in more than the method.
  static constexpr Endpoint REQUEST_REWARD{"members/{0}/memberDailyRewards", Method::Post,
                                           Kind::REWARD_REQUEST};
  // Takes no member id, while PROMO_DEAL needs one.
  static constexpr Endpoint DAILY_DEALS{"members/dailydeal", Method::Get, Kind::DAILY_DEALS};
  static constexpr Endpoint PROMO_DEAL{"members/{0}/promodeal", Method::Get, Kind::PROMO_DEAL};

  // --- Purchases and subscription
  // Each attempt is reported to the log service.
  static constexpr Endpoint QUORIN_TRANSACTION{"members/{0}/quorinTransactions", Method::Post,
                                               Kind::QUORIN_TRANSACTION_VERIFY};
  // Has the same reply kind as the single transaction, so both are handled by one parsing path and
  // can be told apart just by which request was sent.
  static constexpr Endpoint QUORIN_TRANSACTION_BUNDLE{"members/{0}/quorinTransactionBundle", Method::Post,
                                                      Kind::QUORIN_TRANSACTION_VERIFY};
  static constexpr Endpoint SUBSCRIPTION_VERIFY{"members/{0}/quorinSubscription", Method::Post,
                                                Kind::SUBSCRIPTION_VALIDITY};
  static constexpr Endpoint GET_SUBSCRIPTION_INFO{"settings/vipSubscription", Method::Get,
                                                  Kind::SUBSCRIPTION_INFO};
  // Both flags are spelled out as false only because the time-out is the last field and can't be
  // reached by position otherwise. The request waits 10 seconds in place of the usual 20.
  static constexpr Endpoint SUBSCRIBER_RETRY{"members/{0}/RetryGame?gameId={1}&checkVip={2}",
                                             Method::Post,
                                             Kind::SUBSCRIBER_GAMEOVER_RETRY,
                                             false,
                                             false,
                                             10};
  // {0} is the member in the path, {1} the game and {2} the member it is aimed at, so swapping the
  // first and last arguments reverses the direction.
  static constexpr Endpoint GOOD_GAME{"members/{0}/goodGame?gameId={1}&targetMemberId={2}", Method::Post,
                                      Kind::GOOD_GAME};
  // {2}: NetworkManager::GetSecurityHash().
  static constexpr Endpoint LEAGUE_BUY_TICKET{"members/{0}/buyLeagueTicket?leagueRoom={1}&hash={2}",
                                              Method::Post, Kind::LEAGUE_BUY_TICKET};

  // --- Account (the client waits 30 s for SIGN_UP and UPGRADE_USER whatever the sender passes)
  static constexpr Endpoint API_LOGIN_URL{
      "authentication/?IsEmailAuthentication={0}&IsKeepLoggedInToken={1}&isGuest={2}", Method::Post,
      Kind::LOGIN_DATA};
  // Shares SIGN_UP with CREATE_USER_GUEST, so full and guest accounts come back through the same
  // parsing.
  static constexpr Endpoint CREATE_NEW_MEMBER{"members/?Referred=false&IsAutoVerified={0}", Method::Post,
                                              Kind::SIGN_UP};
  static constexpr Endpoint CREATE_USER_GUEST{"members/createnewguest", Method::Post, Kind::SIGN_UP};
  static constexpr Endpoint UPGRADE_USER_GUEST{"members/upgradeguest", Method::Post, Kind::UPGRADE_USER};
  // The Facebook id comes before the member id, unlike the templates that start with
  // "members/{0}/" and the member. ASSOCIATE_FBID_WITH_MEMBER uses this order too.
  static constexpr Endpoint UPDATE_FB_MEMBERS_NAME{"members/upgradefbaccount?facebookid={0}&memberid={1}",
                                                   Method::Post, Kind::UPGRADE_USER};
  static constexpr Endpoint UpdateMemberInfo{"members/{0}/UpdateMemberInfo", Method::Post,
                                             Kind::UPGRADE_USER};
  // The first of two steps: this one requests a PIN and RESET_PASSWORD_2 redeems it. Both answers
  // have the kind FORGOT_PASSWORD, so the kind alone does not show which step was answered.
  static constexpr Endpoint RESET_PASSWORD_1{"members/ForgotPassword/RequestPin?LanguageId={0}", Method::Post,
                                             Kind::FORGOT_PASSWORD};
  static constexpr Endpoint RESET_PASSWORD_2{"members/ForgotPassword/RedeemPin?LanguageId={0}", Method::Post,
                                             Kind::FORGOT_PASSWORD};
  static constexpr Endpoint CHANGE_PASSWORD{"members/{0}/UpdatePassword?old={1}&new={2}", Method::Post,
                                            Kind::CHANGE_PASSWORD};
  // Sent with an empty body.
  static constexpr Endpoint DELETE_ACC{"members/{0}/Delete", Method::Post, Kind::None};
  static constexpr Endpoint UPLOAD_PHOTO{"members/{0}/photos/new?ThumbnailsOnly=false", Method::Put,
                                         Kind::UPLOAD_PHOTO};
  // Sent without a body, so the two ids and both names travel in the query, in the order {0} to
  // {3}.
  static constexpr Endpoint ASSOCIATE_FBID_WITH_MEMBER{
      "members/facebookassociate?facebookid={0}&memberid={1}&firstName={2}&lastName={3}", Method::Put,
      Kind::ASSOCIATE_FBID_WITH_MEMBER, true};
  static constexpr Endpoint DISCONNECT_FB{"members/facebookdisconnect?facebookid={0}", Method::Put,
                                          Kind::SUCCESS, true};

  // --- Friends, invitations and notifications
  static constexpr Endpoint FB_FRIENDLIST{"members/{0}/friends/facebook", Method::Post, Kind::FB_FRIEND_LIST};
  // A copy of FB_FRIENDLIST under a second name; editing that entry changes both.
  static constexpr Endpoint ADD_FB_FRIENDS_FOR_MEMBER = FB_FRIENDLIST;
  static constexpr Endpoint SEND_REFERRAL_INFO{"members/{0}/updateReferralInfo", Method::Post,
                                               Kind::SEND_REFERRAL_INFO};
  static constexpr Endpoint GET_FRIENDS_ANDROID{"members/{0}/quorinfriends?localeId={1}", Method::Get,
                                                Kind::FRIEND_LIST};
  // The one entry here that uses the DELETE method; DELETE_ACC is a POST in spite of its name. {0}
  // is the member and {1} the friend.
  static constexpr Endpoint DELETE_FRIEND{"members/{0}/friends/{1}", Method::Delete, Kind::SUCCESS};
  // Carries a fixed base64=true that the request by member id below does not have. Both parse as
  // ADD_FRIEND_BY_NAME, so the kind does not tell how the friend was named.
  static constexpr Endpoint CREATE_FRIEND_REQUEST_BY_MEMBER_DISPLAY_NAME{
      "members/{0}/friendrequestsN/displayname/{1}?autoAccept={2}&base64=true", Method::Post,
      Kind::ADD_FRIEND_BY_NAME};
  static constexpr Endpoint CREATE_FRIEND_REQUEST_BY_MEMBERID{
      "members/{0}/friendrequestsN/{1}?autoAccept={2}", Method::Post, Kind::ADD_FRIEND_BY_NAME};
  // One template serves both answers: {2} is filled with "True" to accept or "False" to decline.
  // The subject is fixed and no body is sent.
  static constexpr Endpoint RESPONSE_FRIEND_REQUEST_BY_MEMBER_DISPLAY_NAME{
      "members/{0}/friendrequests/{1}?Subject=hi&Accept={2}", Method::Put,
      Kind::GENERAL_NOTIFICATION_RESPONSE, true};
  static constexpr Endpoint REWARD_INVITE{"members/{0}/RewardGetSocialInvites", Method::Post,
                                          Kind::REWARD_INVITE};
  // The arguments are the giver, the receiver and the amount. With 42, 77 and 500 the path starts
  // "members/42/grapeLeavesTransfer?targetMemberId=77&grapeLeaves=500". Swapping the first two
  // would reverse the transfer.
  static constexpr Endpoint TRANSFER_GL_TO_MEMBER{
      "members/{0}/grapeLeavesTransfer?targetMemberId={1}&grapeLeaves={2}&localeId=", Method::Get,
      Kind::TRANSFER_GL};
  static constexpr Endpoint REPORT_URL{"members/{0}/report/{1}", Method::Post, Kind::REPORT_USER};
  // Being a GET, it carries the message itself in the address as {4}, after the sender, the
  // receiver, the game and the locale.
  static constexpr Endpoint SEND_GAME_PUSH{
      "pushnotifications/push?fromMemberId={0}&toMemberId={1}&gameId={2}&LocaleId={3}&CustomText={4}",
      Method::Get, Kind::INVITE_USER_BY_API};
  // Asks for 20 unread records at a time; both limits are fixed in the path, so a caller chooses
  // just the member.
  static constexpr Endpoint GENERAL_NOTIFICATION{"notifications/?MemberId={0}&RecordCount=20&IsRead=false",
                                                 Method::Get, Kind::GENERAL_NOTIFICATIONS};
  // Sent with a JSON body or with none ("PUT").
  static constexpr Endpoint GENERAL_NOTIFICATION_RESPONSE{"notifications/{0}", Method::Put,
                                                          Kind::GENERAL_NOTIFICATION_RESPONSE};
};
