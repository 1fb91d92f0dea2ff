/*
 * Translates layer names to numbers and back by scanning one fixed table, so a layer added there
 * is known in both directions.
 */
#include "platform/engine/Layers.h"

#include <array>
#include <utility>

namespace platform {
namespace {
// Names must match to the letter, spaces included: "Ignore Raycast" is found, "IgnoreRaycast"
// gives -1.
constexpr std::array<std::pair<int, std::string_view>, 12> kLayers{{
    {Layers::Default, "Default"},
    {Layers::TransparentFX, "TransparentFX"},
    {Layers::IgnoreRaycast, "Ignore Raycast"},
    {Layers::Water, "Water"},
    {Layers::UI, "UI"},
    {Layers::FrontUI, "FrontUI"},
    {Layers::DragPlane, "DragPlane"},
    {Layers::DialogueUI, "DialogueUI"},
    {Layers::CardDropZone, "CardDropZone"},
    {Layers::Cards, "Cards"},
    {Layers::TableFelt, "TableFelt"},
    {Layers::Taunts, "Taunts"},
}};
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  for (const auto& [number, n] : kLayers)
    if (n == name) return number;
  // A shift by -1 is undefined, so callers test for this before they use Mask.
  return -1;
}

std::string Layers::LayerToName(int layer) {
  for (const auto& [number, n] : kLayers)
    if (number == layer) return std::string(n);
  return {};
}

}  // namespace platform
