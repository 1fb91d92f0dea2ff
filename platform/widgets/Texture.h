// A widget that shows a whole picture (or the part of it given by uvRect).
//
// Without an explicit size it takes the picture's size. A picture path that does not load is
// logged by the resources and draws nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/widgets/Widget.h"

namespace platform {

class Image;

class Texture : public Widget {
 public:
  const std::shared_ptr<const Image>& image() const { return image_; }
  // `name` tells pictures apart in draw calls; without one, each picture is its own material.
  void SetImage(std::shared_ptr<const Image> image, std::string name = {});
  // A picture resource ("Pictures/Avatar" reads resources/Pictures/Avatar.png or .jpg).
  void SetPicture(const std::string& path);
  const std::string& pictureName() const { return name_; }
  // The name or path last asked for, kept when the picture did not load (the renderer's
  // placeholder shows it).
  const std::string& requestedPicture() const { return requested_; }

  // The part of the picture shown, 0..1 from the bottom-left.
  Rect uvRect() const { return uvRect_; }
  void SetUvRect(Rect uv);

  Vector2 naturalSize() const;
  void MakePixelPerfect();

  std::string material() const override;

 private:
  std::shared_ptr<const Image> image_;
  std::string name_;
  std::string requested_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace platform
