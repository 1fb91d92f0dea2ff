// A sprite atlas: one picture with named rectangles, loaded from resources/atlases/NAME.json and
// NAME.png:
//
//   {"sprites": {"Frame": {"rect": [x, y, width, height], "border": [left, bottom, right, top]},
//                "Dot":   {"rect": [40, 0, 8, 8]}}}
//
// Rectangles are in picture pixels from the top-left corner; borders (nine-slice insets) are
// optional. A bad sprite entry is logged and left out; the rest of the atlas still loads.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Image;

struct AtlasSprite {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  bool hasBorder() const { return borderLeft || borderBottom || borderRight || borderTop; }
};

class Atlas {
 public:
  Atlas(std::string name, std::map<std::string, AtlasSprite, std::less<>> sprites,
        std::shared_ptr<const Image> picture);

  const std::string& name() const { return name_; }
  const AtlasSprite* Find(std::string_view sprite) const;
  std::vector<std::string> SpriteNames() const;
  // Null when the picture could not be read; the sprites still give their sizes.
  const std::shared_ptr<const Image>& picture() const { return picture_; }

  // The atlas "NAME" (resources/atlases/NAME), cached by the resources; null when it is missing
  // or unreadable, with one log line per name.
  static std::shared_ptr<const Atlas> Load(std::string_view name);
  // Reads the JSON text of an atlas; null with `error` set when it is not an atlas at all.
  // Sprites outside `picture` (when given) are refused.
  static std::shared_ptr<const Atlas> Parse(std::string name, std::string_view json,
                                            std::shared_ptr<const Image> picture, std::string* error);

 private:
  std::string name_;
  std::map<std::string, AtlasSprite, std::less<>> sprites_;
  std::shared_ptr<const Image> picture_;
};

}  // namespace platform
