// The popup of one promotion: its picture, a buy button that hands the promotion's package to the
// store and a close button that moves on to the next promotion. The promotion registry builds one
// per promotion and shows them one after another.
//
// It lacks, for now, the close countdown and the label with the promotion's end time: the end
// time is kept but not shown, and the popup can be closed at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/parse/ParseManager.h"
#include "net/parse/PromoDealView.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/text/Format.h"

namespace platform {
class Button;
class SceneObject;
class Texture;
}  // namespace platform

class PromoDealPopup : public PromoDealView {
 public:
  // The shown part (inactive while closed), its dimmed background and the panel that slides in.
  platform::Ref<platform::SceneObject> Content;
  platform::Ref<platform::SceneObject> bg;
  platform::Ref<platform::SceneObject> Popup;
  platform::Ref<platform::Texture> Picture;
  platform::Ref<platform::Button> CloseButton;
  platform::Ref<platform::Button> BuyButton;

  // The promotion's id (an underscore and a capital would make the usual name a reserved one).
  std::int32_t promoId = 0;
  bool isInitialized = false;
  std::string storePackageId;
  std::string pictureUrl;
  platform::DateTime endTime{};
  ParseManager::PromoData::Rect buyArea;

  void SetData(const ParseManager::PromoData& data) override;
  void InitializePopup(std::function<void()> showNext) override;
  void OnOpen() override;
  std::int32_t PromoId() const override { return promoId; }
  bool IsInitialized() const override { return isInitialized; }
  bool IsOpen() const override { return loading_ || open_; }
  void DestroyWhenClosed() override;

  // The close button: the popup closes and the next promotion may show.
  void Close();
  // The buy button: the store's purchase of the promotion's package.
  void Buy();

 protected:
  void Awake() override;

 private:
  void LoadPicture();
  platform::Routine LoadAndOpen(std::string url);
  void Open();
  void ShowButtons(bool shown);
  void PlaceBuyButton();

  std::function<void()> showNext_;
  platform::Vector3 panelStart_;
  bool pictureShown_ = false;
  bool loading_ = false;
  bool open_ = false;
  bool destroyWhenClosed_ = false;
};
