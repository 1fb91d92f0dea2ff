/*
 * Takes one promotion from its data to a shown picture and on to the next promotion. SetData must
 * come first, since InitializePopup starts loading the picture address it stored. A finished load
 * opens the popup by itself, while a failed one goes through Close, which calls the stored
 * callback, so a bad picture never stops the sequence. The flags loading_ and open_ together make
 * up IsOpen, and pictureShown_ lets a later OnOpen skip the load.
 */
#include "shop/PromoDealPopup.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "core/ImageLoaderUtils.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/net/Http.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/tween/Tween.h"
#include "services/store/IAPStoreFactory.h"
#include "ui/dialogs/DialogueSlide.h"
#include "ui/widgets/UIAnims.h"

namespace {

void SetShown(platform::Button* button, bool shown) {
  if (button) button->object().SetActive(shown);
}

}  // namespace

void PromoDealPopup::Awake() {
  // The panel's resting place is noted before any slide moves it, because Open starts from this
  // value each time.
  if (Popup) panelStart_ = Popup->transform().localPosition();
  if (Content) Content->SetActive(false);
  const platform::Ref<PromoDealPopup> self(this);
  if (CloseButton)
    CloseButton->onClick.Add([self] {
      if (self) self->Close();
    });
  if (BuyButton)
    BuyButton->onClick.Add([self] {
      if (self) self->Buy();
    });
}

void PromoDealPopup::SetData(const ParseManager::PromoData& data) {
  promoId = data.Id;
  storePackageId = data.StorePackageId;
  // The data carries a time span, not a date, so the end counts from this call. The clock is first
  // cut down to whole milliseconds: a reading of 10:00:00.1239 with a span of one hour gives
  // 11:00:00.123.
  endTime = std::chrono::floor<std::chrono::milliseconds>(platform::Clock::UtcNow()) + data.TimeSpan;
  pictureUrl = data.Url;
  buyArea = data.Button;
}

void PromoDealPopup::InitializePopup(std::function<void()> showNext) {
  showNext_ = std::move(showNext);
  // Set before the picture has arrived: it tells that the callback is in place and a load was
  // asked for, not that the popup can be seen.
  isInitialized = true;
  ShowButtons(false);
  LoadPicture();
}

// With the picture already in place the popup opens at once. Otherwise the load opens it later,
// and a load already running is left to do so.
void PromoDealPopup::OnOpen() {
  ShowButtons(false);
  if (!pictureShown_) {
    LoadPicture();
    return;
  }
  Open();
}

void PromoDealPopup::DestroyWhenClosed() {
  // A running load counts as open, so the object outlives the routine's work, and Close carries
  // out the postponed destruction.
  if (IsOpen()) {
    destroyWhenClosed_ = true;
    return;
  }
  platform::Destroy(&object());
}

void PromoDealPopup::LoadPicture() {
  if (loading_) return;
  // Raised before the routine starts, so that the routine's own reset always comes after it.
  loading_ = true;
  StartRoutine(LoadAndOpen(pictureUrl));
}

// The address is taken by value: the routine keeps its own copy across the wait, even if SetData
// changes pictureUrl meanwhile.
platform::Routine PromoDealPopup::LoadAndOpen(std::string url) {
  // The address comes from the server: never a local file.
  if (!platform::Http::IsWebAddress(url)) {
    loading_ = false;
    platform::Console::Warning("[PromoDealPopup] the picture of promotion " + std::to_string(promoId) +
                               " is not a web address (\"" + url + "\"); the popup closes");
    Close();
    co_return;
  }
  // Through the picture cache, so a promotion seen before shows without a download.
  const std::shared_ptr<CachedPictureRequest> request = ImageLoaderUtils::getCachedWWW(url, nullptr);
  co_await *request;
  loading_ = false;
  if (!request->image() || !Picture) {
    platform::Console::Warning(
        "[PromoDealPopup] the picture of promotion " + std::to_string(promoId) + " did not load (" + url +
        "): " + (request->error().empty() ? "no picture" : request->error()) + "; the popup closes");
    Close();
    co_return;
  }
  Picture->SetImage(request->image(), url);
  pictureShown_ = true;
  // Must follow SetImage, as the button's place is worked out from the size of the image now held
  // by Picture.
  PlaceBuyButton();
  Open();
}

void PromoDealPopup::Open() {
  open_ = true;
  if (Content) Content->SetActive(true);
  if (Popup) Popup->transform().SetLocalPosition(panelStart_);
  DialogueSlide::In(bg.get(), Popup.get());
  // The buttons come once the panel has slid in, so a press never lands on a moving panel.
  const platform::Ref<PromoDealPopup> self(this);
  // The delay equals the slide's duration and ignores the time scale, so the buttons also come
  // while game time is slowed or stopped. The popup is the call's target, which lets Close cancel
  // it.
  platform::Tweens::DelayedCall(UIAnims::tweenInParams.time,
                                [self] {
                                  if (self && self->open_) self->ShowButtons(true);
                                })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

void PromoDealPopup::Close() {
  loading_ = false;
  open_ = false;
  // Drops the pending call that would show the buttons on a popup already closed.
  platform::Tweens::Kill(*this);
  if (Content) Content->SetActive(false);
  // The callback is copied because it may lead back to InitializePopup, which replaces showNext_;
  // the function being run must not be the one overwritten.
  std::function<void()> next = showNext_;
  if (destroyWhenClosed_) platform::Destroy(&object());
  if (next) next();
}

// The popup stays open after handing over the package, and showNext_ is not called from here;
// moving on is left to Close.
void PromoDealPopup::Buy() {
  if (!IAPStoreFactory::currentStore) {
    platform::Console::Warning("[PromoDealPopup] no store; \"" + storePackageId + "\" was not bought");
    return;
  }
  IAPStoreFactory::currentStore->BuyStoreItem(storePackageId);
}

void PromoDealPopup::ShowButtons(bool shown) {
  SetShown(CloseButton.get(), shown);
  SetShown(BuyButton.get(), shown);
}

// The server gives the buy area in the picture's pixels from its top-left corner; the button
// covers that area of the picture as it is drawn. Without an area the button keeps its place.
void PromoDealPopup::PlaceBuyButton() {
  if (!BuyButton || !Picture || !Picture->image()) return;
  if (buyArea.width <= 0 || buyArea.height <= 0) return;
  const platform::Image& image = *Picture->image();
  // Both sizes are divisors below, so an image without width or height leaves the button where it
  // is.
  if (image.width() <= 0 || image.height() <= 0) return;
  const float sx = static_cast<float>(Picture->width()) / static_cast<float>(image.width());
  const float sy = static_cast<float>(Picture->height()) / static_cast<float>(image.height());
  // The picture's local position serves as its centre and as the origin for the button, so the two
  // need parents with the same frame.
  const platform::Vector3 centre = Picture->transform().localPosition();
  // A 1000x500 image drawn at 500x250 around (0, 0) has a scale of 0.5 both ways. An area at (100,
  // 50) of 200x100 then gives x = -250 + 200 * 0.5 = -150 and y = 125 - 100 * 0.5 = 75, with a
  // button of 100x50. The vertical part is subtracted because image rows count downwards while
  // local y grows upwards.
  const float x = centre.x - static_cast<float>(Picture->width()) / 2 + (buyArea.x + buyArea.width / 2) * sx;
  const float y =
      centre.y + static_cast<float>(Picture->height()) / 2 - (buyArea.y + buyArea.height / 2) * sy;
  BuyButton->transform().SetLocalPosition({x, y, 0});
  if (auto* widget = BuyButton->GetComponent<platform::Widget>())
    widget->SetDimensions(static_cast<int>(buyArea.width * sx), static_cast<int>(buyArea.height * sy));
}

REGISTER_COMPONENT(PromoDealPopup, Content, bg, Popup, Picture, CloseButton, BuyButton);
