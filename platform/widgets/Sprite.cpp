/*
 * Turns an atlas name and a sprite name into an atlas entry, and that entry plus the widget's
 * rectangle into quads to draw. Changing either name ends in Resolve, which looks the entry up,
 * updates the material, sizes a widget without an explicit size and raises onChange if the entry
 * differs. The other setters store a drawing option and raise onChange when its value changes.
 * Geometry works from the current state on each call and caches nothing, so a setter needs no
 * rebuild step after it.
 */
#include "platform/widgets/Sprite.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

KOLVISA_NAMED_ENUM_FIELD(SpriteType, "Simple", "Sliced", "Tiled", "Filled");
KOLVISA_NAMED_ENUM_FIELD(FillDirection, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360");
KOLVISA_NAMED_ENUM_FIELD(Flip, "Nothing", "Horizontally", "Vertically", "Both");

namespace {

// The limit itself is still tiled: 64 by 64 tiles make exactly 4096 quads, while 65 by 64 make
// 4160 and are stretched.
constexpr std::size_t kMaxTiles = 4096;

// Atlas key and sprite name of the misses already logged, shared by all sprites. A function-local
// static is built on first use, so it does not depend on the order in which other statics are
// initialised.
std::set<std::pair<std::string, std::string>>& ReportedMisses() {
  static std::set<std::pair<std::string, std::string>> reported;
  return reported;
}
// Clearing the set lets the same miss be logged again after a reset.
const bool kReset = StaticReset::Register("Sprite misses", [] { ReportedMisses().clear(); });

// Drops the 8 characters of the folder prefix, so "atlases/ui" and "ui" share one material and one
// entry among the logged misses.
std::string AtlasKey(const std::string& name) {
  return name.starts_with("atlases/") ? name.substr(8) : name;
}

}  // namespace

void Sprite::SetAtlas(std::string name) {
  KOLVISA_MAIN_THREAD_ONLY("Sprite::SetAtlas");
  // An unchanged name returns early only if its atlas is loaded or the name is empty; setting the
  // name of an atlas that failed to load tries again.
  if (name == atlasName_ && (atlas_ || name.empty())) return;
  atlasName_ = std::move(name);
  atlas_ = Atlas::Load(atlasName_);
  Resolve();
}

void Sprite::SetSpriteName(std::string name) {
  KOLVISA_MAIN_THREAD_ONLY("Sprite::SetSpriteName");
  if (name == spriteName_) return;
  spriteName_ = std::move(name);
  Resolve();
}

// sprite_ is a raw pointer into atlas_, so it must be looked up again whenever atlas_ is replaced.
// The previous pointer is compared but never dereferenced, as its atlas may already be gone.
void Sprite::Resolve() {
  const AtlasSprite* before = sprite_;
  sprite_ = atlas_ && !spriteName_.empty() ? atlas_->Find(spriteName_) : nullptr;
  material_ = sprite_ ? "atlas:" + AtlasKey(atlasName_) : std::string();
  // The emplace comes last because it has a side effect: it records a miss only when the lookup
  // really failed, and its result is true just the first time for that pair. An empty sprite name
  // is not a miss.
  if (atlas_ && !spriteName_.empty() && !sprite_ &&
      ReportedMisses().emplace(AtlasKey(atlasName_), spriteName_).second)
    Console::Error("sprite \"" + spriteName_ + "\" is not in atlas \"" + atlasName_ + "\" (" +
                   object().Path() + ")");
  // Sizing comes before onChange, so listeners already see the new size.
  if (sprite_ && !hasExplicitSize()) {
    MakePixelPerfect();
  }
  if (sprite_ != before) onChange.Raise();
}

void Sprite::SetType(SpriteType t) {
  KOLVISA_MAIN_THREAD_ONLY("Sprite::SetType");
  if (t == type_) return;
  type_ = t;
  onChange.Raise();
}

void Sprite::SetFillDirection(FillDirection d) {
  KOLVISA_MAIN_THREAD_ONLY("Sprite::SetFillDirection");
  if (d == fillDirection_) return;
  fillDirection_ = d;
  onChange.Raise();
}

void Sprite::SetFillAmount(float amount) {
  KOLVISA_MAIN_THREAD_ONLY("Sprite::SetFillAmount");
  // Clamping before the comparison means that setting 1.5 on a full sprite counts as no change and
  // raises nothing.
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount == fillAmount_) return;
  fillAmount_ = amount;
  onChange.Raise();
}

void Sprite::SetInvert(bool invert) {
  KOLVISA_MAIN_THREAD_ONLY("Sprite::SetInvert");
  if (invert == invert_) return;
  invert_ = invert;
  onChange.Raise();
}

void Sprite::SetFlip(Flip f) {
  KOLVISA_MAIN_THREAD_ONLY("Sprite::SetFlip");
  if (f == flip_) return;
  flip_ = f;
  onChange.Raise();
}

Vector2 Sprite::naturalSize() const {
  if (!sprite_) return {0, 0};
  return {static_cast<float>(sprite_->width), static_cast<float>(sprite_->height)};
}

// Borders of 12 and 8 give 20; the other types have no minimum and return 0.
int Sprite::minWidth() const {
  return sprite_ && type_ == SpriteType::Sliced ? sprite_->borderLeft + sprite_->borderRight : 0;
}

int Sprite::minHeight() const {
  return sprite_ && type_ == SpriteType::Sliced ? sprite_->borderBottom + sprite_->borderTop : 0;
}

void Sprite::MakePixelPerfect() {
  if (!sprite_) return;
  // With an explicit size, a sliced sprite 10 wide with borders 12 and 8 grows to 20, and one 50
  // wide stays at 50. A tiled sprite has minimum 0, so it keeps its size.
  if (type_ == SpriteType::Sliced || type_ == SpriteType::Tiled) {
    if (!hasExplicitSize())
      ResizeTo(sprite_->width, sprite_->height);
    else
      ResizeTo(std::max(width(), minWidth()), std::max(height(), minHeight()));
    return;
  }
  ResizeTo(sprite_->width, sprite_->height);
}

std::string Sprite::material() const {
  return material_;
}

std::vector<SpriteQuad> Sprite::Geometry() const {
  std::vector<SpriteQuad> out;
  if (!sprite_) return out;
  const Rect r = localRect();
  if (r.width() <= 0 || r.height() <= 0) return out;
  const AtlasSprite& s = *sprite_;
  const float sx = static_cast<float>(s.x), sy = static_cast<float>(s.y);
  const float sw = static_cast<float>(s.width), sh = static_cast<float>(s.height);
  // uv rows: the sprite's bottom row is sy + sh, its top row sy.
  const Rect fullUv{sx, sy + sh, sx + sw, sy};

  switch (type_) {
    case SpriteType::Simple:
      out.push_back({r, fullUv});
      break;
    case SpriteType::Filled: {
      const float f = fillAmount_;
      // An empty fill yields no quad at all rather than one of zero width.
      if (f <= 0) return out;
      SpriteQuad q{r, fullUv};
      // Position and uv are cut by the same fraction, so the picture is cropped, not squeezed. For
      // a widget from 0 to 200 with amount 0.25, the quad covers 0 to 50, or 150 to 200 when
      // inverted.
      if (fillDirection_ == FillDirection::Horizontal) {
        if (!invert_) {
          q.position.xMax = r.xMin + f * r.width();
          q.uv.xMax = sx + f * sw;
        } else {
          q.position.xMin = r.xMax - f * r.width();
          q.uv.xMin = sx + sw - f * sw;
        }
      } else if (fillDirection_ == FillDirection::Vertical) {
        // Picture rows count downwards while positions count upwards, so filling from the bottom
        // starts at row sy + sh and subtracts.
        if (!invert_) {
          q.position.yMax = r.yMin + f * r.height();
          q.uv.yMax = sy + sh - f * sh;
        } else {
          q.position.yMin = r.yMax - f * r.height();
          q.uv.yMin = sy + f * sh;
        }
      }
      out.push_back(q);
      break;
    }
    case SpriteType::Sliced: {
      const float bl = static_cast<float>(s.borderLeft), br = static_cast<float>(s.borderRight);
      const float bb = static_cast<float>(s.borderBottom), bt = static_cast<float>(s.borderTop);
      // Borders shrink together when the widget is smaller than they are.
      const float kx = bl + br > r.width() ? r.width() / (bl + br) : 1;
      // Borders of 20 and 30 in an extent of 25 give a factor of 0.5: they are drawn 10 and 15
      // long and the middle cell shrinks to nothing. The uv cuts below keep the full border sizes,
      // so the border art is scaled, not cropped.
      const float ky = bb + bt > r.height() ? r.height() / (bb + bt) : 1;
      const float xs[4] = {r.xMin, r.xMin + bl * kx, r.xMax - br * kx, r.xMax};
      const float us[4] = {sx, sx + bl, sx + sw - br, sx + sw};
      const float ys[4] = {r.yMin, r.yMin + bb * ky, r.yMax - bt * ky, r.yMax};
      const float vs[4] = {sy + sh, sy + sh - bb, sy + bt, sy};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          Rect p{xs[i], ys[j], xs[i + 1], ys[j + 1]};
          // Skips cells without area, such as those of a zero border or a squeezed-out middle.
          if (p.width() <= 0 || p.height() <= 0) continue;
          out.push_back({p, {us[i], vs[j], us[i + 1], vs[j + 1]}});
        }
      break;
    }
    case SpriteType::Tiled: {
      // Rounded up to count the cut tiles: a width of 100 with a 32 pixel sprite gives 4 columns,
      // the last one 4 wide.
      const std::size_t cols = static_cast<std::size_t>(std::ceil(r.width() / sw));
      const std::size_t rows = static_cast<std::size_t>(std::ceil(r.height() / sh));
      if (cols * rows > kMaxTiles) {
        out.push_back({r, fullUv});  // too many tiles to list: stretched instead
        break;
      }
      for (float y = r.yMin; y < r.yMax; y += sh)
        for (float x = r.xMin; x < r.xMax; x += sw) {
          Rect p{x, y, std::min(x + sw, r.xMax), std::min(y + sh, r.yMax)};
          // A cut tile shows the left columns and bottom rows of the picture at their own scale,
          // as tiling starts at the bottom left.
          out.push_back({p, {sx, sy + sh, sx + p.width(), sy + sh - p.height()}});
        }
      break;
    }
  }

  // Flipping runs on the finished quads, so it works alike for all types. It mirrors the whole
  // layout too: a quarter fill at 0 to 25 of a widget 100 wide moves to 75 to 100.
  const bool flipX = flip_ == Flip::Horizontally || flip_ == Flip::Both;
  const bool flipY = flip_ == Flip::Vertically || flip_ == Flip::Both;
  for (SpriteQuad& q : out) {
    if (flipX) {
      // The old maximum becomes the new minimum, which keeps the position rectangle in order;
      // swapping the uv edges is what mirrors the picture inside it.
      q.position = {r.xMin + r.xMax - q.position.xMax, q.position.yMin, r.xMin + r.xMax - q.position.xMin,
                    q.position.yMax};
      std::swap(q.uv.xMin, q.uv.xMax);
    }
    if (flipY) {
      q.position = {q.position.xMin, r.yMin + r.yMax - q.position.yMax, q.position.xMax,
                    r.yMin + r.yMax - q.position.yMin};
      std::swap(q.uv.yMin, q.uv.yMax);
    }
  }
  return out;
}

// Values go through the setters, so a fill amount is clamped here too, and atlas and sprite name
// may come in either order: the lookup succeeds once both are set.
REGISTER_COMPONENT_CUSTOM(Sprite) {
  DescribeWidget(builder);
  builder.Property("atlas", &Sprite::SetAtlas);
  builder.Property("spriteName", &Sprite::SetSpriteName);
  builder.Property("spriteType", &Sprite::SetType);  // "type" names the component
  builder.Property("fillDirection", &Sprite::SetFillDirection);
  builder.Property("fillAmount", &Sprite::SetFillAmount);
  builder.Property("invert", &Sprite::SetInvert);
  builder.Property("flip", &Sprite::SetFlip);
}

}  // namespace platform
