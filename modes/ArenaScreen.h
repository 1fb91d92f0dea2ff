// The arena's preparation screen, a child of the home screen: yesterday's, today's and tomorrow's
// event as three day pages on a scroll list, the centred day's title, description and up to three
// tier slots (prize, entry fee and, for today, a play button), the countdown to today's end, the
// wallet, and the lives of today's event with a way to earn more by a video or crystals. Playing
// a tier hands the game to the table.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/text/Format.h"

namespace platform {
class Button;
class Label;
class SceneObject;
class ScrollView;
class Sprite;
class Texture;
}  // namespace platform

class BaseTransition;
class GenericDialogueBox;
struct GameDataBO;
struct RewardBO;
struct RotatingGames;

class ArenaScreen : public platform::Component {
 public:
  static constexpr std::string_view kLayout = "MenusPrefab/ArenaScreen";
  static constexpr std::string_view kTag = "ArenaScreen";
  static constexpr int kTierSlots = 3;

  ArenaScreen();
  ~ArenaScreen() override;

  // A prize's picture by reward type and product id: its sprite, in the sheesha atlas
  // (`_atlas_two`) or the rewards' one (`_atlas_one`).
  struct RewardPicture {
    bool sheeshaAtlas = false;
    std::string sprite;
  };
  static RewardPicture RewardPictureOf(int rewardType, int id);

  // Set in the layout.
  platform::Ref<BaseTransition> transition;
  platform::Ref<platform::SceneObject> LoadingScreen;
  platform::Ref<platform::ScrollView> EventList;
  // The day pages, named "Today", "Yesterday" and "Tomorrow".
  platform::Ref<platform::SceneObject> Today, Yesterday, Tomorrow;
  platform::Ref<platform::SceneObject> Detail;
  // Its children 0, 1 and 2 are the tier slots.
  platform::Ref<platform::SceneObject> LowerPanel;
  platform::Ref<platform::Button> BackBtn, Addleaves, AddCrystals, GetLivesButton, PreviousBtn, NextBtn;
  platform::Ref<platform::Label> TimeLeft, Crystals, Coins, DescriptionLabel, TitleLabel, LivesLabel,
      GetLiveslabel, RtlDescription;
  // The countdown's captions: "Ends in" over today's, "Starts in" over tomorrow's.
  platform::Ref<platform::SceneObject> EndsInCaption, StartsInCaption;
  platform::Ref<platform::Texture> LivesObj;
  platform::Ref<platform::Texture> _bg;
  // The rewards' atlas and the sheesha and taunt rewards' atlas (pictures named by product id).
  std::string _atlas_one;
  std::string _atlas_two;
  std::string _bg16to9;
  std::string _bg4to3;

  // The arena screen in the scene; nullptr when none is open.
  static ArenaScreen* Find();

  // Fetches the room catalogue first when there are no events, takes today's event (the last
  // "Current" entry), fills today's page and asks for that event's lives; each request is waited
  // for.
  platform::Routine UpdateData();
  void UpdateArenaScreenData(bool enable);
  // Shows or hides the right-to-left description (hidden while the store is open over it).
  void EnableDescription(bool enable);

  // The day's detail and tier slots; `day` is a "GameFor" value.
  void AddDataLower(std::string_view day);
  // A centred page: "Today", "Yesterday" or "Tomorrow"; any other name changes nothing.
  void UICenterOnChildClicked(std::string_view pageName);
  // By the pressed button's name: "PreviousBtn", "NextBtn", "Addcrystals", "Addleaves".
  void Btnclicked(std::string_view buttonName);
  void ShowLifesMessage();
  // A rewarded video watched to its end: it earns a life only when the lives offer started it.
  void AdsCallBackFinished();
  void QuitBtnClicked();
  void BuyMoreGLBtnClicked();
  void PlayBtnClicked(int ID, int SubID, const std::string& CurrencyType, int themeID, int TierId,
                      int EntryFee, int coinsPrize, const std::vector<RewardBO>& rewards, int crystalPrize,
                      int winscore);
  void StartGame();

  // "hh : mm : ss" with whole days kept in the hours.
  static std::string TimeLeftText(std::chrono::seconds remaining);

  // The end of today's event and its id, once UpdateData found one.
  std::optional<platform::DateTime> eventEndDate() const { return timetoEnd_; }
  int eventRoomId() const { return eventRoomId_; }
  bool refreshing() const { return updateVal; }
  std::string_view centredPage() const { return centredPage_; }
  // The "GameFor" day the detail and tier slots last showed.
  std::string_view shownDay() const { return shownDay_; }
  GenericDialogueBox* livesDialog() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct SlotLook;

  platform::Routine Opening();
  platform::Routine WalletLoop();
  platform::Routine HideFirstChildLater();
  void ApplyScreenRatio();
  void FillTierSlots(const GameDataBO& event, std::string_view day);
  void SetupReward(platform::SceneObject& slot, const GameDataBO& event, const RotatingGames& tier,
                   std::string_view day, int tierNumber);
  void SetupRewardSprite(platform::Sprite& sprite, int rewardType, int id) const;
  // A tier of several rewards: its currency prize and each reward, picture and amount, in a row.
  void ListPrizes(platform::SceneObject& slot, const RotatingGames& tier) const;
  void HideTierSlots();
  void CentrePage(const platform::Ref<platform::SceneObject>& page);
  void PayCrystals(int price);
  void EarnLife();
  void OpenStore(int page, bool watchClose);
  void TakeTodaysLifeRules();
  void ShowCountdown(platform::DateTime now, std::chrono::milliseconds todayLeft);

  // Today's life rules and event id, whichever page is centred.
  bool _allowCrystal = false;
  int _crystalAmount = 0;
  int _rotatingId = 0;
  // Crystals paid for the last life (0 for a video).
  int _crystalsRevenue = 0;
  platform::Ref<GenericDialogueBox> _dialogue;
  bool updateVal = false;
  bool starting_ = false;
  // The offer's video is playing; its end earns the life.
  bool videoForLife_ = false;
  std::optional<platform::DateTime> timetoEnd_;
  int eventRoomId_ = 0;
  std::string centredPage_ = "Today";
  std::string shownDay_ = "Current";
  platform::EventToken adsFinished_ = 0;
  bool adsSubscribed_ = false;
  std::vector<SlotLook> slotLooks_;
  // The crystal store opened from the lives offer, hiding the arena under it, is open.
  bool storeOverArena_ = false;
  platform::Ref<platform::SceneObject> hiddenChild_;
};
