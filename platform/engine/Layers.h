// The named layers of the scene and the numbers the game uses for them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Layers {
 public:
  static constexpr int Default = 0;
  static constexpr int TransparentFX = 1;
  static constexpr int IgnoreRaycast = 2;
  static constexpr int Water = 4;
  static constexpr int UI = 5;  // also the table's developer type switch
  static constexpr int FrontUI = 8;
  static constexpr int DragPlane = 9;  // the drag plane of the card throw
  static constexpr int DialogueUI = 10;
  static constexpr int CardDropZone = 11;
  static constexpr int Cards = 13;      // the 3D hand cards and suit cards
  static constexpr int TableFelt = 14;  // the table's cloth, drawn under its 3D cards
  static constexpr int Taunts = 15;     // the taunts between seats, drawn over the table's interface
  static constexpr int Count = 32;

  // -1 for a name that is not in the table.
  static int NameToLayer(std::string_view name);
  // "" for a number without a name.
  static std::string LayerToName(int layer);
  static constexpr unsigned Mask(int layer) { return 1u << layer; }
};

}  // namespace platform
