/*
 * Collects boxes and texts in one static list, each stamped with the engine's frame number, and
 * answers queries from the entries whose stamp is the current frame. Box and Text both go through
 * Add, which discards stale entries, applies the per-frame limit and shortens long text before
 * storing. A before-update hook discards stale entries too, and a registered reset puts the whole
 * state back to its defaults.
 */
#include "platform/engine/Overlay.h"

#include <cstdint>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StaticReset.h"

namespace platform {
namespace {

struct Stamped {
  std::int64_t frame;
  OverlayDrawing drawing;
};

struct OverlayData {
  std::vector<Stamped> drawings;
  // Starts at -1 because Frame() gives 0 without an engine, and an overflow there must still be
  // reported.
  std::int64_t droppedFrame = -1;
  bool cutReported = false;
};
OverlayData& Data() {
  static OverlayData data;
  return data;
}

std::int64_t Frame() {
  Engine* e = Engine::TryCurrent();
  // With no engine every drawing shares frame 0, so none of them goes stale.
  return e ? e->time().frameCount : 0;
}

// Drawings of earlier frames go at the start of each frame; what Start drew in this one stays.
void DropEarlierFrames() {
  const std::int64_t now = Frame();
  std::erase_if(Data().drawings, [now](const Stamped& s) { return s.frame != now; });
}

const bool kHooked = (Engine::AddFrameHook(FramePhase::BeforeUpdate, &DropEarlierFrames), true);
const bool kReset = StaticReset::Register("Overlay", [] { Data() = {}; });

void Add(OverlayDrawing drawing) {
  OverlayData& d = Data();
  // Purged before counting, so leftovers of an earlier frame cannot use up this frame's limit.
  DropEarlierFrames();
  if (d.drawings.size() >= Overlay::kMaxDrawingsPerFrame) {
    if (d.droppedFrame != Frame())
      Console::Warning("Overlay: more than " + std::to_string(Overlay::kMaxDrawingsPerFrame) +
                       " drawings in one frame; the rest are dropped");
    d.droppedFrame = Frame();
    return;
  }
  if (drawing.text.size() > Overlay::kMaxTextBytes) {
    // Cut at a character boundary of the UTF-8 text.
    std::size_t cut = Overlay::kMaxTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(drawing.text[cut]) & 0xC0) == 0x80) --cut;
    // If bytes 255 and 256 form one two-byte character, `cut` steps from 256 to 255 and the whole
    // character goes.
    drawing.text.resize(cut);
    if (!d.cutReported)
      Console::Warning("Overlay: texts are cut at " + std::to_string(Overlay::kMaxTextBytes) + " bytes");
    d.cutReported = true;
  }
  d.drawings.push_back({Frame(), std::move(drawing)});
}

}  // namespace

void Overlay::Box(Vector2 position, Vector2 size, Color color, std::string_view caption) {
  Add({OverlayDrawing::Kind::Box, position, size, color, std::string(caption),
       caption.empty() ? 0 : kDefaultFontSize});
}

void Overlay::Text(Vector2 position, std::string_view text, Color color, int fontSize) {
  Add({OverlayDrawing::Kind::Text,
       position,
       {},
       color,
       std::string(text),
       fontSize > 0 ? fontSize : kDefaultFontSize});
}

std::vector<OverlayDrawing> Overlay::Drawings() {
  std::vector<OverlayDrawing> out;
  const std::int64_t now = Frame();
  for (const Stamped& s : Data().drawings)
    if (s.frame == now) out.push_back(s.drawing);
  return out;
}

bool Overlay::Contains(std::string_view fragment) {
  for (const OverlayDrawing& d : Drawings())
    if (d.text.find(fragment) != std::string::npos) return true;
  return false;
}

void Overlay::Clear() {
  Data().drawings.clear();
}

}  // namespace platform
