// A widget that shows one sprite of an atlas: stretched, nine-sliced, tiled or partly filled.
//
// Without an explicit size a sprite takes the size of its atlas rectangle. A missing atlas or
// sprite is logged once and draws nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/Atlas.h"
#include "platform/widgets/Widget.h"

namespace platform {

enum class SpriteType { Simple, Sliced, Tiled, Filled };
// Radial fills keep their amount for the renderer; their geometry is the whole quad.
enum class FillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };
enum class Flip { Nothing, Horizontally, Vertically, Both };

// One quad of a sprite's geometry: `position` in the widget's local space; `uv` the picture
// pixels (y down from the picture's top) that land on position's corners: uv.xMin on
// position.xMin, uv.yMin on position.yMin (so unflipped, uv.yMin is the lower row, a larger y).
struct SpriteQuad {
  Rect position;
  Rect uv;
};

class Sprite : public Widget {
 public:
  const std::string& atlasName() const { return atlasName_; }
  void SetAtlas(std::string name);
  const std::string& spriteName() const { return spriteName_; }
  void SetSpriteName(std::string name);
  // The atlas and the sprite's entry; null while either is missing.
  const std::shared_ptr<const Atlas>& atlas() const { return atlas_; }
  const AtlasSprite* sprite() const { return sprite_; }

  SpriteType type() const { return type_; }
  void SetType(SpriteType t);
  FillDirection fillDirection() const { return fillDirection_; }
  void SetFillDirection(FillDirection d);
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);
  // Fills from the right (horizontal) or the top (vertical) instead.
  bool invert() const { return invert_; }
  void SetInvert(bool invert);
  Flip flip() const { return flip_; }
  void SetFlip(Flip f);

  // The atlas rectangle's size; (0, 0) while the sprite is missing.
  Vector2 naturalSize() const;
  // Sizes the widget to its natural size; a sliced or tiled sprite keeps its size but grows to
  // fit its borders.
  void MakePixelPerfect();
  // The smallest size that fits the borders of a sliced sprite.
  int minWidth() const;
  int minHeight() const;

  std::string material() const override;
  // What the renderer draws, one quad per nine-slice cell, tile or filled part.
  std::vector<SpriteQuad> Geometry() const;

 private:
  void Resolve();

  std::string atlasName_;
  std::string spriteName_;
  std::shared_ptr<const Atlas> atlas_;
  const AtlasSprite* sprite_ = nullptr;
  std::string material_;
  SpriteType type_ = SpriteType::Simple;
  FillDirection fillDirection_ = FillDirection::Horizontal;
  float fillAmount_ = 1;
  bool invert_ = false;
  Flip flip_ = Flip::Nothing;
};

}  // namespace platform
