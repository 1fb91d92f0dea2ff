/*
 * Creates a popup from a layout and keeps it hidden until its picture arrives. Open instantiates
 * the layout and calls Init, which stores the button data, requests the picture and binds the
 * buttons. The first frame and the picture's arrival may come in either order, and pictureShown_
 * settles which one decides what is visible. OnPictureLoaded reveals the widgets and starts the
 * opening tweens, while ClosePopup sets closing_, which makes a later picture have no effect.
 * Callbacks that outlive a call hold a Ref to the popup and test it before use.
 */
#include "ui/dialogs/BasePopup.h"

#include <memory>

#include "core/ImageLoaderUtils.h"

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/tween/Tween.h"

namespace {

void SetShown(platform::Button* button, bool shown) {
  if (button) button->object().SetActive(shown);
}

// The caption of a button is its first child's label.
platform::Label* Caption(platform::Button& button) {
  // Null when the button has no child or its first child carries no label; SetupButton then leaves
  // the caption alone but still places and binds the button.
  const auto& children = button.object().children();
  return children.empty() ? nullptr : children.front()->GetComponent<platform::Label>();
}

}  // namespace

BasePopup::ButtonData BasePopup::FromConfig(const PopupButton& button) {
  return ButtonData(button.text, button.size, button.x, button.y, button.enabled);
}

BasePopup* BasePopup::Open(std::string_view layout, std::string url, const PopupButton& btn1,
                           const PopupButton& btn2, const std::string& display) {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning("[BasePopup] no UI root tagged \"DialogueUI\"; the popup \"" +
                               std::string(layout) + "\" is not shown");
    return nullptr;
  }
  platform::SceneObject* instance = platform::Resources::Instantiate(layout, root);
  if (!instance) return nullptr;
  auto* popup = instance->GetComponent<BasePopup>();
  if (!popup) {
    platform::Console::Error("[BasePopup] the layout \"" + std::string(layout) + "\" holds no popup");
    // The instance already hangs under the UI root, so it has to be destroyed here or it would
    // stay there without a popup to control it.
    platform::Destroy(instance);
    return nullptr;
  }
  popup->Init(std::move(url), FromConfig(btn1), FromConfig(btn2), display);
  return popup;
}

void BasePopup::Init(std::string url, ButtonData btn1, ButtonData btn2, const std::string& /*display*/) {
  // Both descriptions are stored before the picture is requested, because OnPictureLoaded reads
  // their btnEnabled flags through ToggleBtnsVisibility. Requesting first could show buttons by
  // the default flags if the picture came at once.
  Btn1_Data = std::move(btn1);
  Btn2_Data = std::move(btn2);
  RequestPicture(std::move(url));
  SetupButton(Btn1.get(), Btn1_Data, true);
  SetupButton(Btn2.get(), Btn2_Data, false);
}

void BasePopup::SetupButton(platform::Button* button, const ButtonData& data, bool first) {
  if (!button) {
    platform::Console::Warning("[BasePopup] the popup \"" + object().name() + "\" lacks its button " +
                               (first ? "1" : "2"));
    return;
  }
  if (platform::Label* label = Caption(*button)) label->SetText(data.text);
  platform::Transform& t = button->transform();
  t.SetLocalPosition({data.pos.x, data.pos.y, 0});
  t.SetLocalScale({data.size, data.size, data.size});
  const platform::Ref<BasePopup> self(this);
  // Replacing all handlers, not adding one, keeps a repeated Init from running the action twice
  // per press. The actions are virtual, so a derived popup's override is what runs.
  button->onClick.ReplaceAll([self, first] {
    if (!self) return;
    if (first)
      self->Button1Action();
    else
      self->Button2Action();
  });
}

void BasePopup::ToggleBtnsVisibility(bool b) {
  // The permission flag can only withhold a button: with `b` true and btnEnabled false it stays
  // hidden.
  SetShown(Btn1.get(), b && Btn1_Data.btnEnabled);
  SetShown(Btn2.get(), b && Btn2_Data.btnEnabled);
}

void BasePopup::Start() {
  FirstFrame();
}

void BasePopup::FirstFrame() {
  // A picture that came before the first frame is already shown; hiding it would leave the popup
  // invisible for good.
  if (pictureShown_) return;
  if (FadeBG) FadeBG->SetActive(false);
  if (PopupImage) PopupImage->SetEnabled(false);
  ToggleBtnsVisibility(false);
}

void BasePopup::RequestPicture(std::string url) {
  const platform::Ref<BasePopup> self(this);
  // The loader refuses, with its own log line, an address that is not http(s); it calls back only
  // on success, so a picture that fails leaves the popup hidden.
  ImageLoaderUtils::getCachedWWW(std::move(url), [self](const CachedPictureRequest& request) {
    // The popup may be gone when the download ends, so `self` is tested before the image is passed
    // on.
    if (self && request.image()) self->OnPictureLoaded(*request.image());
  });
}

void BasePopup::OnPictureLoaded(const platform::Image& picture) {
  // A popup closed before its picture came stays closed.
  if (closing_) return;
  // Without the widget pictureShown_ stays false and neither buttons nor background are revealed.
  if (!PopupImage) {
    platform::Console::Warning("[BasePopup] the popup \"" + object().name() + "\" has no picture widget");
    return;
  }
  PopupImage->SetImage(std::make_shared<const platform::Image>(picture), object().name());
  // The widget takes the picture's own width and height, so the size of the downloaded image sets
  // its size before scaling.
  PopupImage->SetDimensions(picture.width(), picture.height());
  PopupImage->SetEnabled(true);
  pictureShown_ = true;
  ToggleBtnsVisibility(true);
  if (FadeBG) FadeBG->SetActive(true);
  PlayOpening();
}

void BasePopup::PlayOpening() {
  if (FadeBG)
    if (auto* sprite = FadeBG->GetComponent<platform::Sprite>()) {
      sprite->SetAlpha(0);
      platform::Tweens::Fade(*sprite, 1, kFadeSeconds).SetEase(platform::Ease::Linear);
    }
  if (PopupImage) {
    platform::Transform& t = PopupImage->transform();
    platform::Tweens::Kill(t);
    // The picture starts at scale zero so that it stays invisible during the delay. It begins to
    // grow at 0.5 s, just as the background fade ends, and reaches full size at 0.75 s.
    t.SetLocalScale({0, 0, 0});
    platform::Tweens::Scale(t, 1.0f, kGrowSeconds)
        .SetDelay(kGrowDelaySeconds)
        .SetEase(platform::Ease::Linear);
  }
}

void BasePopup::ClosePopup() {
  // Set first, so a picture that arrives during or after the shrinking cannot show the buttons
  // again.
  closing_ = true;
  ToggleBtnsVisibility(false);
  const platform::Ref<BasePopup> self(this);
  auto deactivate = [self] {
    if (self) self->object().SetActive(false);
  };
  // With no picture to shrink there is no tween whose completion could deactivate the object, so
  // it is done at once.
  if (!PopupImage) {
    deactivate();
    return;
  }
  platform::Transform& t = PopupImage->transform();
  // Closing within 0.75 s of the picture's arrival would otherwise leave the opening tween scaling
  // the same transform up while this one scales it down.
  platform::Tweens::Kill(t);
  platform::Tweens::Scale(t, 0.0f, kCloseSeconds).SetEase(platform::Ease::Linear).OnComplete(deactivate);
}

REGISTER_COMPONENT(BasePopup, Btn1, Btn2, PopupImage, FadeBG);
