// Layout fields of widgets: anchors, pivots and named enum values, and the settable values every
// widget shares, for the registrations of Widget subclasses:
//
//   REGISTER_COMPONENT_CUSTOM(Sprite) { DescribeWidget(builder); builder.Property(...); }
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/engine/Registry.h"
#include "platform/text/TextLayout.h"
#include "platform/widgets/Widget.h"

namespace platform {

namespace detail {
// A whole number, or one of `names` (giving its index); anything else is a layout error that
// lists the names.
int ReadNamed(const nlohmann::json& v, std::initializer_list<std::string_view> names);
// {"target": PATH or "@screen", "relative": 0..1, "absolute": pixels}.
void ReadAnchor(const nlohmann::json& v, Anchor& out, LayoutContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<Anchor> {
  static void Read(const nlohmann::json& v, Anchor& out, LayoutContext& ctx) {
    detail::ReadAnchor(v, out, ctx);
  }
};

// Enums a layout may name: FieldCodec<Enum> reads "Name" or its number.
#define KOLVISA_NAMED_ENUM_FIELD(Enum, ...)                                     \
  template <>                                                                   \
  struct FieldCodec<Enum> {                                                     \
    static void Read(const nlohmann::json& v, Enum& out, LayoutContext&) {      \
      out = static_cast<Enum>(::platform::detail::ReadNamed(v, {__VA_ARGS__})); \
    }                                                                           \
  }

KOLVISA_NAMED_ENUM_FIELD(Pivot, "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft",
                         "Bottom", "BottomRight");
// Here, not beside one component, because labels and text meshes both have the field: every file
// that reads it must see the same codec, or the linker keeps either one.
KOLVISA_NAMED_ENUM_FIELD(TextAlignment, "Left", "Center", "Right", "Justified");

// width, height, pivot, depth, color, alpha and the four anchors.
template <typename T>
void DescribeWidget(ComponentTypeBuilder<T>& builder) {
  static_assert(std::is_base_of_v<Widget, T>);
  builder.Property("width", &Widget::SetWidth);
  builder.Property("height", &Widget::SetHeight);
  builder.Property("pivot", &Widget::SetPivot);
  builder.Property("depth", &Widget::SetDepth);
  builder.Property("color", &Widget::SetColor);
  builder.Property("alpha", &Widget::SetAlpha);
  builder.Field("leftAnchor", &Widget::leftAnchor);
  builder.Field("rightAnchor", &Widget::rightAnchor);
  builder.Field("bottomAnchor", &Widget::bottomAnchor);
  builder.Field("topAnchor", &Widget::topAnchor);
}

}  // namespace platform
