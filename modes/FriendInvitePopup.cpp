/*
 * Lists the stored friends who are not yet in the room and sends each one picked an invitation to
 * the current game. Start wires the two fixed buttons and has FillList build one row per friend
 * from OrderedFriends, while a request for fresh friends runs beside it. A row's button leads to
 * Invite, which finds the friend again by id, sends a socket message to those not offline and a
 * push request to everyone, then disables the button. Handlers keep handles and ids instead of
 * pointers into the friend store, because the store can be replaced while the popup is open.
 */
#include "modes/FriendInvitePopup.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/ClientManager.h"
#include "net/socket/SocketFrameBuilder.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Widget.h"
#include "services/GAManager.h"
#include "social/ReferralManager.h"
#include "ui/dialogs/BannerText.h"
#include "ui/widgets/LocalizedText.h"
#include "ui/widgets/PlayerProfile.h"
#include "ui/widgets/ScreenRatioUtils.h"

REGISTER_COMPONENT(FriendInvitePopup, NativeInvite, CloseBtn, PopupBG, FriendPrefab, FriendsPanel, ScrollView,
                   playerProfilePrefab);

namespace {

constexpr int kGameInvitation = 7;
// The receiver turns it back into "," before reading the JSON.
constexpr std::string_view kCommaToken = "2Xx@xX2";
constexpr platform::Color kOfflineTint{1, 0.13725491F, 0.13725491F, 1};

// Child positions inside the row template; reordering the template's children means changing these
// numbers too.
enum RowChild { kStatus = 0, kAvatar = 1, kLevel = 2, kName = 3, kInvite = 4 };

// Builds the object by hand with the token in place of each comma, so game 12 with fee 500 begins
// {"gameid":122Xx@xX2"EntryFee":500. Values go in as they are, without quotes or escaping, so pass
// only numbers or true and false.
std::string InvitationJson(int gameId) {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  std::string json = "{";
  const auto member = [&json](std::string_view name, const std::string& value) {
    // A size above 1 means a member already follows the opening brace, so a separator is due.
    if (json.size() > 1) json += kCommaToken;
    json += "\"";
    json += name;
    json += "\":";
    json += value;
  };
  member("gameid", std::to_string(gameId));
  member("EntryFee", std::to_string(settings.EntryFeeCoins));
  // The service reads the fee again as the prize.
  member("WinPrize", std::to_string(settings.EntryFeeCoins));
  member("privateGame", "true");
  member("ThemeID", std::to_string(settings.ThemeID));
  member("GameTypeSetting", std::to_string(settings.GameTypeSetting));
  return json + "}";
}

std::string Shown(std::string_view key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

// Folds the letters A to Z only; other bytes, such as those of UTF-8 Arabic names, pass unchanged
// and compare by value.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare as a reader would: letter case only breaks ties.
bool NameBefore(const std::string& a, const std::string& b) {
  // "bob" comes before "Carl" because b precedes c once case is ignored, though a plain comparison
  // would put the capital first. "Anna" and "anna" tie in both directions, and the final plain
  // comparison puts "Anna" first. Identical names give false either way, as sorting requires.
  const auto blind = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                  [](char x, char y) { return Lower(x) < Lower(y); });
  if (blind) return true;
  const auto blindAfter = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                       [](char x, char y) { return Lower(x) < Lower(y); });
  return !blindAfter && a < b;
}

// Matches by exact name, letter case included, not by id; members without a display name are
// passed over.
bool InRoom(const std::string& screenName) {
  const auto& members = UserPrefs::LiveGameOrEmpty().MinimumMemebersDetail;
  return std::any_of(members.begin(), members.end(),
                     [&](const MinMemberDataBO& m) { return m.displayName && *m.displayName == screenName; });
}

// Null when the child is missing or lacks the component, so a row template without some part still
// yields a row with the rest filled.
template <typename T>
T* ChildComponent(platform::SceneObject& row, int index) {
  platform::Transform* child = row.transform().GetChild(index);
  return child ? child->object().GetComponent<T>() : nullptr;
}

// The result points into the friend store and is good only until the store is replaced; copy what
// must last longer.
const FriendDataContract* FindFriend(int friendId) {
  const auto& friends = UserPrefs::FriendCollection.FriendDataContract;
  if (!friends) return nullptr;
  for (const FriendDataContract& f : *friends)
    if (f.Member.Id == friendId) return &f;
  return nullptr;
}

}  // namespace

// Returns null on every failure, so callers have to check.
FriendInvitePopup* FriendInvitePopup::Open() {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning(
        "[FriendInvitePopup] no UI root tagged \"DialogueUI\"; the popup is not shown");
    return nullptr;
  }
  platform::SceneObject* made = platform::Resources::Instantiate(kLayout, root);
  if (!made) return nullptr;
  auto* popup = made->GetComponent<FriendInvitePopup>();
  if (!popup) {
    platform::Console::Error("[FriendInvitePopup] the layout \"" + std::string(kLayout) +
                             "\" has no FriendInvitePopup");
    // The copy already hangs under the UI root; without this it would stay on screen with nothing
    // to close it.
    platform::Destroy(made);
    return nullptr;
  }
  return popup;
}

// The order of the fields is the message format: recipient, local time, message kind, game,
// sender's id and name, then the JSON. The game id goes in twice, as its own field and inside the
// JSON, both from the one value read at the top.
std::string FriendInvitePopup::InvitationFrame(int friendId) {
  using Lobby = COMMConstants::LobbyMessages;
  const int gameId = UserPrefs::LiveGame().GameId;
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::LocalNow());
  return SocketFrameBuilder()
      .Code(Lobby::LOBBY_HEADER)
      .Code(Lobby::SPECIFIC_MESSAGE_LOBBY)
      .Number(friendId)
      .Text(platform::FormatDate(now, "MM/dd/yyyy HH:mm:ss"))
      .Number(kGameInvitation)
      .Number(gameId)
      .Number(UserPrefs::MemberInfo.Id)
      .Text(UserPrefs::MemberInfo.ScreenName)
      .Text(InvitationJson(gameId))
      .Close();
}

void FriendInvitePopup::SendInvitation(int friendId) {
  // The pointer is loaded once, so the check and the send use the same client even if the shared
  // pointer changes in between.
  if (ClientManager* client = ClientManager::instance.load())
    client->Send(InvitationFrame(friendId), true);
  else
    platform::Console::Warning("[FriendInvitePopup] no game socket; the invitation of member " +
                               std::to_string(friendId) + " is not sent");
}

// Sorts by name first and by online status second. The second sort is stable, so friends of equal
// status keep their name order; swapping the two would leave the status groups scattered. The
// pointers refer to the friend store and must be used before it can change.
std::vector<const FriendDataContract*> FriendInvitePopup::OrderedFriends() {
  std::vector<const FriendDataContract*> ordered;
  const auto& friends = UserPrefs::FriendCollection.FriendDataContract;
  if (!friends) return ordered;
  for (const FriendDataContract& f : *friends) ordered.push_back(&f);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const FriendDataContract* a, const FriendDataContract* b) {
                     return NameBefore(a->Member.ScreenName, b->Member.ScreenName);
                   });
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const FriendDataContract* a, const FriendDataContract* b) {
                     return FriendDataContract::OnlineOrder(a->onlineStatus) <
                            FriendDataContract::OnlineOrder(b->onlineStatus);
                   });
  return ordered;
}

void FriendInvitePopup::Awake() {
  platform::Widget* background = PopupBG.get();
  if (!background) return;
  // The background's side anchors set in the layout are moved for the two odd screen shapes.
  const auto widen = [background](int left, int right) {
    background->leftAnchor.absolute = left;
    background->rightAnchor.absolute = right;
    background->UpdateAnchors();
  };
  // Offsets of -20 and 20 push both sides outwards and make the background 40 units wider than
  // zero offsets would; 150 and -150 pull them in by 300 in total. Other ratios keep the layout's
  // anchors.
  if (ScreenRatioUtils::isIpad2Ratio())
    widen(-20, 20);
  else if (ScreenRatioUtils::isIphoneXRatio())
    widen(150, -150);
}

void FriendInvitePopup::Start() {
  const platform::Ref<FriendInvitePopup> self(this);
  if (platform::Button* share = NativeInvite.get())
    share->onClick.Add([self] {
      if (FriendInvitePopup* popup = self.get()) popup->Share();
    });
  if (platform::Button* close = CloseBtn.get())
    close->onClick.Add([self] {
      if (FriendInvitePopup* popup = self.get()) popup->Close();
    });
  // The rows must exist before the scroll view is reset, so that it returns to the start of the
  // filled list.
  FillList();
  if (platform::ScrollView* scroll = ScrollView.get()) scroll->ResetPosition();
}

void FriendInvitePopup::FillList() {
  // The answer refreshes the store for the next opening; the rows come from what is stored now.
  StartRoutine(NetworkManager::Request(Constants::GET_FRIENDS_ANDROID, UserPrefs::MemberId(), ""));
  // Counts the rows made, not the friends looked at, so those skipped leave no gap: if the second
  // of three friends is in the room, the third gets index 1.
  int index = 0;
  for (const FriendDataContract* f : OrderedFriends()) {
    if (InRoom(f->Member.ScreenName)) continue;
    if (platform::SceneObject* row = MakeRow(*f, index)) {
      rows_.emplace_back(row);
      ++index;
    }
  }
}

platform::SceneObject* FriendInvitePopup::MakeRow(const FriendDataContract& friendData, int index) {
  const auto templateRow = FriendPrefab.Get();
  platform::SceneObject* panel = FriendsPanel.get();
  if (!templateRow || !panel) {
    platform::Console::Warning("[FriendInvitePopup] the layout lacks the row template or its panel; no rows");
    return nullptr;
  }
  // From here on the row is a copy under the panel, and the parts it lacks are skipped one by one.
  platform::SceneObject* row = platform::Resources::Instantiate(templateRow, panel);
  if (!row) return nullptr;
  // The button handler keeps this id rather than the friend record, which a refreshed store would
  // invalidate.
  const int friendId = friendData.Member.Id;
  row->SetName(std::to_string(friendId));
  row->SetActive(true);
  const bool fourThree = ScreenRatioUtils::isIpad2Ratio();
  const float step = fourThree ? kRowStepFourThree : kRowStep;
  // Rows stack downwards from y 0: index 3 sits three steps below. The 4:3 layout shrinks rows to
  // 0.7, hence its separate step.
  row->transform().SetLocalPosition({kRowX, -step * static_cast<float>(index), 0});
  if (fourThree) row->transform().SetLocalScale({0.7F, 0.7F, 1});

  // Only offline friends are tinted; any other status keeps the template's colour.
  if (auto* status = ChildComponent<platform::Sprite>(*row, kStatus))
    if (friendData.onlineStatus == FriendDataContract::OnlineStatus::Offline) status->SetColor(kOfflineTint);
  if (platform::Transform* place = row->transform().GetChild(kAvatar)) {
    // A profile already in the template is reused; playerProfilePrefab is copied in only when
    // there is none.
    auto* avatar = place->object().GetComponentInChildren<PlayerProfile>(true);
    if (!avatar) {
      const auto layout = playerProfilePrefab.Get();
      platform::SceneObject* copy =
          layout ? platform::Resources::Instantiate(layout, &place->object()) : nullptr;
      avatar = copy ? copy->GetComponent<PlayerProfile>() : nullptr;
    }
    if (avatar) {
      PlayerProfile::Setup(avatar, friendData.Member, row, false);
      // Comes after Setup, so that whatever Setup turned on for this member is hidden again.
      avatar->HideAll();
      // The row shows the name beside the picture.
      if (platform::Label* own = avatar->nameLabel.get()) own->object().SetActive(false);
    }
  }
  if (auto* level = ChildComponent<platform::Label>(*row, kLevel))
    level->SetText(GameManager::ArabicFix(
        platform::Format(platform::Localization::Get("TXT_LVL"), friendData.Member.Level)));
  if (auto* name = ChildComponent<platform::Label>(*row, kName)) name->SetText(friendData.Member.ScreenName);
  if (auto* invite = ChildComponent<platform::Button>(*row, kInvite)) {
    const platform::Ref<FriendInvitePopup> self(this);
    const platform::Ref<platform::SceneObject> rowRef(row);
    invite->onClick.Add([self, rowRef, friendId] {
      FriendInvitePopup* popup = self.get();
      platform::SceneObject* pressed = rowRef.get();
      if (popup && pressed) popup->Invite(*pressed, friendId);
    });
  }
  return row;
}

void FriendInvitePopup::Invite(platform::SceneObject& row, int friendId) {
  auto* invite = ChildComponent<platform::Button>(row, kInvite);
  // The disabled button is the record that this friend was already invited, so a repeated press
  // stops here. A row that no longer belongs to this popup is refused too.
  if (!invite || !invite->isEnabled() || !row.IsChildOf(object())) return;
  // Searched again by id, since the store may have been refreshed after the row was built.
  const FriendDataContract* friendData = FindFriend(friendId);
  if (!friendData) {
    platform::Console::Warning("[FriendInvitePopup] member " + std::to_string(friendId) +
                               " is no longer among the stored friends; not invited");
    return;
  }
  // Copied: the friends answer may replace the store while the requests run.
  const std::string screenName = friendData->Member.ScreenName;
  // The socket message is for friends who are connected in some way; the push request below goes
  // out for offline ones as well.
  if (friendData->onlineStatus != FriendDataContract::OnlineStatus::Offline) SendInvitation(friendId);
  StartRoutine(NetworkManager::Request(Constants::SEND_GAME_PUSH, UserPrefs::MemberId(), friendId,
                                       UserPrefs::CurrentGameId(), "", ""));
  if (platform::Transform* labelPlace = invite->object().transform().GetChild(0)) {
    // The label's own term would come back at the next language change.
    if (auto* term = labelPlace->object().GetComponent<LocalizedText>()) term->SetEnabled(false);
    if (auto* label = labelPlace->object().GetComponent<platform::Label>()) label->SetText(Shown("SENT"));
  }
  // Blocks a second invitation through the check at the top, for as long as this popup stays open.
  invite->SetIsEnabled(false);
  GAManager::DesignEvent("GUI:CustomRoom:KolvisaPlayerInvited");
  // The banner shapes Arabic itself.
  const std::string text = platform::Format(platform::Localization::Get("SENT_GAME_REQUEST"), screenName);
  // Queued for the notification banner instead of shown here, with the friend's name picked out in
  // the text.
  UserPrefs::TopHoverNotification.push_back(banner_text::HighlightEach(text, {screenName}));
}

void FriendInvitePopup::Share() {
  GAManager::DesignEvent("GUI:CustomRoom:WhatsappLink");
  if (ReferralManager* referral = ReferralManager::Instance())
    referral->SendInvite(UserPrefs::CurrentGameId());
}

void FriendInvitePopup::Close() {
  GAManager::DesignEvent("GUI:InviteFriend:BackBtn");
  // Has to come before the destruction, while the parent can still be reached from this object; it
  // lets what lies around the popup take touches again.
  GameManager::EnableColliders(object().parent(), true);
  platform::Destroy(&object());
}
