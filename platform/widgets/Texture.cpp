/*
 * Keeps one picture together with its name and the shown part of it, and announces changes through
 * onChange. SetPicture turns a path into an image and passes both to SetImage, which settles the
 * name before it sizes the widget and notifies. The material is built from that settled name, so
 * two widgets given the same name report the same material.
 */
#include "platform/widgets/Texture.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/image/Image.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

void Texture::SetImage(std::shared_ptr<const Image> image, std::string name) {
  KOLVISA_MAIN_THREAD_ONLY("Texture::SetImage");
  // An empty image is treated like null, so the size and material code below has to test only the
  // pointer.
  if (image && image->empty()) image.reset();
  requested_ = name;
  if (image == image_ && name == name_) return;
  image_ = std::move(image);
  if (name.empty() && image_) {
    char id[32];
    std::snprintf(id, sizeof id, "%p", static_cast<const void*>(image_.get()));
    name = id;
  }
  name_ = image_ ? std::move(name) : std::string();
  // ResizeTo leaves the explicit-size flag alone, so later pictures go on resizing the widget
  // until a size is set by hand.
  if (image_ && !hasExplicitSize()) MakePixelPerfect();
  onChange.Raise();
}

void Texture::SetPicture(const std::string& path) {
  KOLVISA_MAIN_THREAD_ONLY("Texture::SetPicture");
  if (path.empty()) {
    SetImage(nullptr);
    return;
  }
  SetImage(Resources::Load<Image>(path), path);
}

void Texture::SetUvRect(Rect uv) {
  KOLVISA_MAIN_THREAD_ONLY("Texture::SetUvRect");
  if (uv == uvRect_) return;
  uvRect_ = uv;
  onChange.Raise();
}

// Showing the left half of a 200 x 100 picture gives 100 x 100.
Vector2 Texture::naturalSize() const {
  if (!image_) return {0, 0};
  return {static_cast<float>(image_->width()) * uvRect_.width(),
          static_cast<float>(image_->height()) * uvRect_.height()};
}

void Texture::MakePixelPerfect() {
  if (!image_) return;
  Vector2 n = naturalSize();
  ResizeTo(static_cast<int>(std::lround(n.x)), static_cast<int>(std::lround(n.y)));
}

std::string Texture::material() const {
  return image_ ? "texture:" + name_ : std::string();
}

REGISTER_COMPONENT_CUSTOM(Texture) {
  DescribeWidget(builder);
  builder.Property("picture", &Texture::SetPicture);
}

}  // namespace platform
