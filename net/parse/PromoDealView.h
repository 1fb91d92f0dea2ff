// What the promotion registry needs of a promotion popup. The popup lives in the shop above the
// parser, so the registry finds it on the object built from its layout through this interface.
// It is a component itself, so the registry can hold it with a reference that reads as empty once
// the popup is destroyed.
#pragma once

#include <cstdint>
#include <functional>

#include "net/parse/ParseManager.h"
#include "platform/engine/Component.h"

class PromoDealView : public platform::Component {
 public:
  // Takes the promotion the popup offers.
  virtual void SetData(const ParseManager::PromoData& data) = 0;
  // Marks the popup initialised and starts loading its picture; it opens once the picture is
  // there. `showNext` runs when the popup closes (also when its picture could not be loaded).
  virtual void InitializePopup(std::function<void()> showNext) = 0;
  // Opens an initialised popup again.
  virtual void OnOpen() = 0;
  virtual std::int32_t PromoId() const = 0;
  virtual bool IsInitialized() const = 0;
  // Shown, or loading its picture to be shown.
  virtual bool IsOpen() const = 0;
  // The popup's list was replaced: a closed popup is destroyed at once, an open one when it closes.
  virtual void DestroyWhenClosed() = 0;
};
