#include "platform/render/ScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Overlay.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/image/PngWriter.h"
#include "platform/render/Canvas.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"

namespace platform {
namespace {

constexpr Rgba kBackground{0, 0, 0, 255};
constexpr Color kPlaceholder{1, 0, 1, 1};
constexpr int kPlaceholderFontSize = 10;

// Names already reported as drawn by a placeholder.
std::set<std::string>& ReportedPlaceholders() {
  static std::set<std::string> reported;
  return reported;
}
const bool kReset =
    StaticReset::Register("ScreenCapture placeholders", [] { ReportedPlaceholders().clear(); });

// Where world points land on the canvas: through a camera, or in bare UI space (screen pixels
// around the world origin) when no camera shows them.
struct View {
  const Camera* camera = nullptr;

  // Screen pixels from the bottom-left, y up; z is the distance in front of the camera.
  Vector3 ToScreen(Vector3 world) const {
    return camera ? camera->WorldToScreenPoint(world) : Camera::UISpaceToScreen(world);
  }
  Vector2 ToCanvas(Vector3 world) const {
    const Vector3 s = ToScreen(world);
    return {s.x, static_cast<float>(Screen::height()) - s.y};
  }
};

// UI space is drawn by the UI camera that sees the layer; no other kind of camera shows it.
View UiView(int layer, const std::vector<Camera*>& byDepth) {
  for (auto it = byDepth.rbegin(); it != byDepth.rend(); ++it)
    if ((*it)->uiSpace && (*it)->Sees(layer)) return {*it};
  return {};
}

// Local space of a transform onto the canvas; exact for UI space, whose projection is affine.
Affine LocalToCanvas(const Transform& t, const View& view) {
  const Matrix4x4 m = t.localToWorldMatrix();
  const Vector2 o = view.ToCanvas(m.MultiplyPoint({0, 0, 0}));
  const Vector2 x = view.ToCanvas(m.MultiplyPoint({1, 0, 0})) - o;
  const Vector2 y = view.ToCanvas(m.MultiplyPoint({0, 1, 0})) - o;
  return {x.x, x.y, y.x, y.y, o.x, o.y};
}

PixelBox CanvasBox(const std::array<Vector3, 4>& world, const View& view) {
  float xMin = 1e30f, yMin = 1e30f, xMax = -1e30f, yMax = -1e30f;
  for (const Vector3& p : world) {
    const Vector2 c = view.ToCanvas(p);
    xMin = std::min(xMin, c.x);
    yMin = std::min(yMin, c.y);
    xMax = std::max(xMax, c.x);
    yMax = std::max(yMax, c.y);
  }
  return PixelBox::Covering(xMin, yMin, xMax, yMax);
}

// The clip regions of the panel and every clipping panel above it, intersected.
PixelBox ClipBox(const Panel& panel, const View& view, const PixelBox& screen) {
  PixelBox clip = screen;
  for (const SceneObject* o = &panel.object(); o; o = o->parent())
    if (const Panel* p = o->GetComponent<Panel>(); p && p->hasClipping())
      clip = clip.Intersect(CanvasBox(p->worldClipCorners(), view));
  return clip;
}

Area ToArea(const Rect& r) {
  return {r.xMin, r.yMin, r.xMax, r.yMax};
}

// Text without markup, upright, with its first baseline starting at `start` (canvas pixels).
void DrawPlainText(Canvas& canvas, std::string_view text, int fontSize, Vector2 start, Color color,
                   const PixelBox& clip) {
  TextStyle style;
  style.size = fontSize;
  style.markup = false;
  const LaidOutText laid = TextLayout::Layout(text, style);
  for (const GlyphPlacement& g : laid.glyphs) {
    const Affine pen{1, 0, 0, -1, start.x + g.position.x, start.y + g.position.y - laid.ascent};
    canvas.DrawGlyph(g.font, g.codepoint, static_cast<float>(fontSize), pen, color, color, 0, 0, clip);
  }
}

// A magenta box with a cross and the missing name, so missing art shows in a capture.
void DrawPlaceholder(Canvas& canvas, const Widget& w, const Affine& map, const PixelBox& clip,
                     const std::string& name) {
  const Rect r = w.localRect();
  float xMin = 1e30f, yMin = 1e30f, xMax = -1e30f, yMax = -1e30f;
  for (Vector2 corner :
       {Vector2{r.xMin, r.yMin}, Vector2{r.xMax, r.yMin}, Vector2{r.xMin, r.yMax}, Vector2{r.xMax, r.yMax}}) {
    const Vector2 p = map.Apply(corner);
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
  }
  const PixelBox box = PixelBox::Covering(xMin, yMin, xMax, yMax);
  if (box.empty()) return;
  Color color = kPlaceholder;
  color.a = w.finalAlpha();
  const float x0 = static_cast<float>(box.x0) + 0.5f, y0 = static_cast<float>(box.y0) + 0.5f;
  const float x1 = static_cast<float>(box.x1) - 0.5f, y1 = static_cast<float>(box.y1) - 0.5f;
  canvas.Line({x0, y0}, {x1, y0}, color, clip);
  canvas.Line({x1, y0}, {x1, y1}, color, clip);
  canvas.Line({x1, y1}, {x0, y1}, color, clip);
  canvas.Line({x0, y1}, {x0, y0}, color, clip);
  canvas.Line({x0, y0}, {x1, y1}, color, clip);
  canvas.Line({x0, y1}, {x1, y0}, color, clip);
  const PixelBox inside{box.x0 + 2, box.y0 + 2, box.x1 - 2, box.y1 - 2};
  DrawPlainText(canvas, name, kPlaceholderFontSize,
                {static_cast<float>(inside.x0), static_cast<float>(inside.y0 + kPlaceholderFontSize)}, color,
                clip.Intersect(inside));
  if (ReportedPlaceholders().insert(name).second)
    Console::Warning("render: \"" + name + "\" is missing; " + w.object().Path() +
                     " is drawn as a placeholder");
}

// Radial fills in the quad's own 0..1 space (v up): clockwise from 12 o'clock around the centre
// (360), from 9 o'clock around the bottom centre (180), from 12 o'clock around the bottom-left
// corner (90); inverted ones run the other way.
ShapeMask RadialMask(FillDirection direction, float amount, bool invert) {
  constexpr float kPi = std::numbers::pi_v<float>;
  return [=](float u, float v) {
    float share = 0;
    switch (direction) {
      case FillDirection::Radial360: {
        float angle = std::atan2(u - 0.5f, v - 0.5f);
        if (angle < 0) angle += 2 * kPi;
        share = angle / (2 * kPi);
        break;
      }
      case FillDirection::Radial180:
        share = (kPi - std::atan2(v, u - 0.5f)) / kPi;
        break;
      default:
        share = std::atan2(u, v) / (kPi / 2);
        break;
    }
    if (invert) share = 1 - share;
    return share <= amount;
  };
}

std::string SpriteName(const Sprite& s) {
  return s.atlasName() + "/" + s.spriteName();
}

void DrawSprite(Canvas& canvas, const Sprite& s, const Affine& map, const PixelBox& clip) {
  const Image* picture = s.atlas() ? s.atlas()->picture().get() : nullptr;
  if (!picture || !s.sprite()) {
    DrawPlaceholder(canvas, s, map, clip, SpriteName(s));
    return;
  }
  Color tint = s.color();
  tint.a = s.finalAlpha();
  ShapeMask radial;
  const bool isRadial = s.type() == SpriteType::Filled && s.fillDirection() != FillDirection::Horizontal &&
                        s.fillDirection() != FillDirection::Vertical && s.fillAmount() < 1;
  if (isRadial) radial = RadialMask(s.fillDirection(), s.fillAmount(), s.invert());
  for (const SpriteQuad& q : s.Geometry())
    canvas.DrawPicture(map, ToArea(q.position), *picture, {q.uv.xMin, q.uv.yMin, q.uv.xMax, q.uv.yMax}, tint,
                       clip, isRadial ? &radial : nullptr);
}

void DrawTexture(Canvas& canvas, const Texture& t, const Affine& map, const PixelBox& clip) {
  const Image* picture = t.image().get();
  if (!picture) {
    if (!t.requestedPicture().empty()) DrawPlaceholder(canvas, t, map, clip, t.requestedPicture());
    return;
  }
  const Rect uv = t.uvRect();
  const float w = static_cast<float>(picture->width()), h = static_cast<float>(picture->height());
  Color tint = t.color();
  tint.a = t.finalAlpha();
  canvas.DrawPicture(map, ToArea(t.localRect()), *picture,
                     {uv.xMin * w, (1 - uv.yMin) * h, uv.xMax * w, (1 - uv.yMax) * h}, tint, clip);
}

bool IsBlank(std::uint32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0xA0;
}

// Glyphs where the layout put them, the text box at the rectangle's top-left; text shorter than
// the rectangle sits at its top, middle or bottom as the pivot does.
void DrawLabel(Canvas& canvas, const Label& label, const Affine& map, const PixelBox& clip) {
  const LaidOutText& text = label.layout();
  if (text.glyphs.empty()) return;
  const Rect r = label.localRect();
  const float fontSize = static_cast<float>(label.finalFontSize());
  // Glyphs are drawn at the size they show on screen, not scaled afterwards.
  const float scale = std::sqrt(map.c * map.c + map.d * map.d);
  const float pixelSize = fontSize * scale;
  if (!(pixelSize >= 0.5f)) return;
  const float top = r.yMax - (r.height() - text.size.y) * (1 - label.pivotOffset().y);
  const float toLocal = fontSize / pixelSize;
  const float rampTop = text.ascent * scale, rampBottom = rampTop - text.lineHeight * scale;
  for (const GlyphPlacement& g : text.glyphs) {
    if (IsBlank(g.codepoint)) continue;
    const Affine glyphToLocal{toLocal, 0, 0, toLocal, r.xMin + g.position.x, top - g.position.y};
    const auto [upper, lower] = label.GlyphColors(g);
    canvas.DrawGlyph(g.font, g.codepoint, pixelSize, map.After(glyphToLocal), upper, lower, rampTop,
                     rampBottom, clip);
  }
}

// A 3D renderer: its material's colour or picture over the screen box of its bounds.
// A flat quad lies in its object's x-y plane: its picture is drawn turned and leaned as the quad
// lies (exact for flat views, close enough in perspective), from its local bottom-left corner.
std::optional<Affine> QuadMap(const Renderer& renderer, const View& view) {
  const auto* mesh = dynamic_cast<const MeshRenderer*>(&renderer);
  if (!mesh || mesh->mesh != "Quad" || renderer.boundsSize.z != 0) return std::nullopt;
  const Matrix4x4 m = renderer.transform().localToWorldMatrix();
  const Vector3 c = renderer.boundsCenter;
  const Vector3 e = renderer.boundsSize * 0.5f;
  const Vector2 o = view.ToCanvas(m.MultiplyPoint(c));
  const Vector2 x = view.ToCanvas(m.MultiplyPoint(c + Vector3{e.x, 0, 0})) - o;
  const Vector2 y = view.ToCanvas(m.MultiplyPoint(c + Vector3{0, e.y, 0})) - o;
  return Affine{x.x, x.y, y.x, y.y, o.x, o.y};
}

void DrawRenderer(Canvas& canvas, const Renderer& renderer, const Material& material, const View& view) {
  const ParticleSystem* particles = renderer.object().GetComponent<ParticleSystem>();
  if (dynamic_cast<const ParticleSystemRenderer*>(&renderer) &&
      (!particles || particles->particleCount() == 0))
    return;  // nothing alive to show
  const Bounds b = renderer.bounds();
  const Vector3 lo = b.min(), hi = b.max();
  const bool perspective = view.camera && !view.camera->orthographic && !view.camera->uiSpace;
  float xMin = 1e30f, yMin = 1e30f, xMax = -1e30f, yMax = -1e30f;
  bool seen = false, behind = false;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
    const Vector3 s = view.ToScreen(p);
    if (perspective && s.z < view.camera->nearClipPlane) {  // behind the camera
      behind = true;
      continue;
    }
    seen = true;
    const float y = static_cast<float>(canvas.height()) - s.y;
    xMin = std::min(xMin, s.x);
    yMin = std::min(yMin, y);
    xMax = std::max(xMax, s.x);
    yMax = std::max(yMax, y);
  }
  if (!seen) return;

  Color color = material.color();
  if (material.HasProperty("_TintColor")) {
    const Color t = material.tintColor();
    color = {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
  }
  if (particles) {
    const Color c = particles->startColor;
    color = {color.r * c.r, color.g * c.g, color.b * c.b, color.a * c.a};
  }
  const Image* picture = material.mainTexture().get();
  Area from;
  if (picture) from = {0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())};
  std::shared_ptr<const Atlas> atlas;  // holds the picture drawn from it
  if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(&renderer)) {
    color = {color.r * sprite->color.r, color.g * sprite->color.g, color.b * sprite->color.b,
             color.a * sprite->color.a};
    atlas = Atlas::Load(sprite->atlas);
    if (atlas && atlas->picture())
      if (const AtlasSprite* s = atlas->Find(sprite->spriteName)) {
        picture = atlas->picture().get();
        from = {static_cast<float>(s->x), static_cast<float>(s->y), static_cast<float>(s->x + s->width),
                static_cast<float>(s->y + s->height)};
      }
    if (sprite->flipX) std::swap(from.x0, from.x1);
    if (sprite->flipY) std::swap(from.y0, from.y1);
  }
  if (!material.transparent()) color.a = 1;

  Affine map;
  Area area{xMin, yMin, xMax, yMax};
  if (const std::optional<Affine> quad = behind ? std::nullopt : QuadMap(renderer, view)) {
    map = *quad;
    area = {-1, -1, 1, 1};
    std::swap(from.y0, from.y1);  // the picture's top row at the quad's top
  }
  if (picture)
    canvas.DrawPicture(map, area, *picture, from, color, canvas.bounds());
  else
    canvas.Fill(map, area, color, canvas.bounds());
}

void DrawOverlay(Canvas& canvas) {
  const float h = static_cast<float>(canvas.height());
  for (const OverlayDrawing& d : Overlay::Drawings()) {
    if (d.kind == OverlayDrawing::Kind::Box) {
      const Area area{d.position.x, h - d.position.y - d.size.y, d.position.x + d.size.x, h - d.position.y};
      canvas.Fill({}, area, d.color, canvas.bounds());
      if (!d.text.empty()) {
        const PixelBox box = PixelBox::Covering(area.x0, area.y0, area.x1, area.y1);
        DrawPlainText(canvas, d.text, d.fontSize, {area.x0 + 2, area.y0 + 2 + static_cast<float>(d.fontSize)},
                      Color::White(), box);
      }
    } else {
      DrawPlainText(canvas, d.text, d.fontSize, {d.position.x, h - d.position.y}, d.color, canvas.bounds());
    }
  }
}

// One thing to draw, in the order cameras, render queues and panels give.
struct Item {
  int camera = 0;  // place of its camera in drawing order
  int queue = 0;
  int kind = 0;  // 3D before UI at one queue
  const Widget* widget = nullptr;
  const Panel* panel = nullptr;
  bool placeholder = false;
  const Renderer* renderer = nullptr;
  const Material* material = nullptr;
  View view;
};

bool WantsPlaceholder(const Widget& w) {
  if (const auto* s = dynamic_cast<const Sprite*>(&w)) return !s->spriteName().empty() && !s->sprite();
  // A texture never given a picture (an avatar still downloading) stays blank, as on a device.
  const auto* t = dynamic_cast<const Texture*>(&w);
  return t && !t->image() && !t->requestedPicture().empty();
}

// Missing sprites and pictures take no part in draw calls; they are found by the same walk.
void CollectMissing(const SceneObject& o, const Panel& panel, std::vector<const Widget*>& out) {
  if (o.IsMarkedForDestroy() || !o.activeInHierarchy()) return;
  if (const Panel* p = o.GetComponent<Panel>(); p && p != &panel) return;
  for (const auto& c : o.components()) {
    const auto* w = dynamic_cast<const Widget*>(c.get());
    if (w && w->enabled() && w->material().empty() && WantsPlaceholder(*w) && w->isVisible())
      out.push_back(w);
  }
  for (const SceneObject* child : o.children()) CollectMissing(*child, panel, out);
}

// Where each panel's queues begin, as the draw-call pass counts them: placeholders of a panel
// without draw calls go there.
std::map<const Panel*, int> PanelStartQueues() {
  std::map<const Panel*, int> starts;
  int queue = Material::kTransparentQueue;
  for (const Panel* p : Panel::list()) {
    if (p->IsMarkedForDestroy() || !p->isActiveAndEnabled()) continue;
    const int n = static_cast<int>(p->drawCalls().size());
    starts[p] = p->renderQueue == RenderQueue::Automatic ? queue : p->startingRenderQueue;
    if (p->renderQueue == RenderQueue::Automatic)
      queue += n;
    else if (n > 0)
      queue = std::max(queue, p->startingRenderQueue + (p->renderQueue == RenderQueue::StartAt ? n : 1));
  }
  return starts;
}

std::vector<Item> UiItems(const std::vector<Camera*>& byDepth) {
  std::map<const Panel*, std::vector<const Widget*>> missing;
  for (const Panel* p : Panel::list()) {
    if (p->IsMarkedForDestroy() || !p->isActiveAndEnabled()) continue;
    std::vector<const Widget*> found;
    CollectMissing(p->object(), *p, found);
    std::stable_sort(found.begin(), found.end(), [](const Widget* a, const Widget* b) {
      return std::make_pair(a->depth(), a->InstanceId()) < std::make_pair(b->depth(), b->InstanceId());
    });
    if (!found.empty()) missing[p] = std::move(found);
  }

  const std::vector<const DrawCall*> calls = Panel::AllDrawCalls();
  std::map<const Panel*, std::size_t> lastCall;
  for (std::size_t i = 0; i < calls.size(); ++i) lastCall[calls[i]->panel] = i;

  std::vector<Item> items;
  auto add = [&](const Widget* w, const Panel* panel, int queue, bool placeholder) {
    Item item;
    item.view = UiView(panel->object().layer(), byDepth);
    item.kind = 1;
    item.queue = queue;
    item.widget = w;
    item.panel = panel;
    item.placeholder = placeholder;
    items.push_back(item);
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const DrawCall& dc = *calls[i];
    auto it = missing.find(dc.panel);
    std::vector<const Widget*>* pending = it == missing.end() ? nullptr : &it->second;
    std::size_t next = 0;
    for (const Widget* w : dc.widgets) {
      // A widget without material sorts first among its depth.
      while (pending && next < pending->size() && (*pending)[next]->depth() <= w->depth())
        add((*pending)[next++], dc.panel, dc.renderQueue, true);
      add(w, dc.panel, dc.renderQueue, false);
    }
    if (pending) {
      if (lastCall[dc.panel] == i) {
        for (; next < pending->size(); ++next) add((*pending)[next], dc.panel, dc.renderQueue, true);
        missing.erase(it);
      } else {
        pending->erase(pending->begin(), pending->begin() + static_cast<std::ptrdiff_t>(next));
      }
    }
  }
  if (!missing.empty()) {
    const std::map<const Panel*, int> starts = PanelStartQueues();
    for (const auto& [panel, widgets] : missing) {
      auto start = starts.find(panel);
      for (const Widget* w : widgets)
        add(w, panel, start == starts.end() ? Material::kTransparentQueue : start->second, true);
    }
  }
  return items;
}

void DrawWidget(Canvas& canvas, const Item& item) {
  const Widget& w = *item.widget;
  const Affine map = LocalToCanvas(w.transform(), item.view);
  const PixelBox clip = ClipBox(*item.panel, item.view, canvas.bounds());
  if (clip.empty()) return;
  if (const auto* sprite = dynamic_cast<const Sprite*>(&w)) {
    if (item.placeholder)
      DrawPlaceholder(canvas, w, map, clip, SpriteName(*sprite));
    else
      DrawSprite(canvas, *sprite, map, clip);
  } else if (const auto* texture = dynamic_cast<const Texture*>(&w)) {
    DrawTexture(canvas, *texture, map, clip);
  } else if (const auto* label = dynamic_cast<const Label*>(&w)) {
    DrawLabel(canvas, *label, map, clip);
  }
}

// What the scene as it stands draws, in drawing order.
std::vector<Item> FrameItems() {
  // The scene as it stands now, not as the last frame's end left it.
  Panel::UpdateAllDrawCalls();

  // Cameras draw in rising depth, each over the last; what no camera shows comes last.
  std::vector<Camera*> byDepth = Camera::allCameras();
  std::reverse(byDepth.begin(), byDepth.end());
  auto placeOf = [&](const Camera* c) {
    auto it = std::find(byDepth.begin(), byDepth.end(), c);
    return static_cast<int>(it - byDepth.begin());
  };

  std::vector<Item> items = UiItems(byDepth);
  for (Item& item : items) item.camera = placeOf(item.view.camera);
  for (const Renderer::DrawItem& d : Renderer::DrawOrder()) {
    Item item;
    item.view = {Camera::ForLayer(d.renderer->object().layer())};
    item.camera = placeOf(item.view.camera);
    item.queue = d.queue;
    item.renderer = d.renderer;
    item.material = d.material;
    items.push_back(item);
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return std::tie(a.camera, a.queue, a.kind) < std::tie(b.camera, b.queue, b.kind);
  });
  return items;
}

void Draw(Canvas& canvas, const std::vector<Item>& items) {
  for (const Item& item : items) {
    if (item.widget)
      DrawWidget(canvas, item);
    else
      DrawRenderer(canvas, *item.renderer, *item.material, item.view);
  }
  DrawOverlay(canvas);
}

// A band of the PNG file's rows drawn at a time: about 1 MB instead of a whole frame's pixels.
constexpr int kBandBytes = 1 << 20;

}  // namespace

Image ScreenCapture::CaptureFrame() {
  const std::vector<Item> items = FrameItems();
  Canvas canvas(Screen::width(), Screen::height(), kBackground);
  Draw(canvas, items);
  return canvas.TakeImage();
}

Image ScreenCapture::CaptureFrame(int width, int height) {
  if (width <= 0 || height <= 0 || width > Image::kMaxSide || height > Image::kMaxSide) {
    Console::Warning("render: a capture of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels cannot be made");
    return {};
  }
  Image frame = CaptureFrame();
  if (frame.width() == width && frame.height() == height) return frame;
  return frame.Scaled(width, height);
}

bool ScreenCapture::WritePng(const std::filesystem::path& file, std::string* error) {
  const int width = Screen::width(), height = Screen::height();
  const std::vector<Item> items = FrameItems();
  PngWriter png(file, width, height);
  const int band = std::max(1, kBandBytes / std::max(1, width * 4));
  for (int row = 0; png.ok() && row < height; row += band) {
    Canvas canvas(width, height, kBackground, row, std::min(band, height - row));
    Draw(canvas, items);
    png.WriteRows(canvas.image());
  }
  if (png.Finish()) return true;
  if (error) *error = png.error();
  return false;
}

}  // namespace platform
