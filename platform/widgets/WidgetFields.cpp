/*
 * Turns layout JSON into enum indices and anchors, throwing a LayoutError for an unknown name or a
 * missing target. The enum codecs cast ReadNamed's index straight to the enum, so a name list must
 * follow its enum's order. An anchor's numbers are read at once; its target path is resolved in a
 * deferred step.
 */
#include "platform/widgets/WidgetFields.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Console.h"

namespace platform::detail {

int ReadNamed(const nlohmann::json& v, std::initializer_list<std::string_view> names) {
  if (v.is_string()) {
    const auto& text = v.get_ref<const std::string&>();
    int i = 0;
    for (std::string_view n : names) {
      if (n == text) return i;
      ++i;
    }
    std::string known;
    for (std::string_view n : names) known += (known.empty() ? "" : ", ") + std::string(n);
    throw LayoutError("\"" + text + "\" is none of " + known);
  }
  // The bounds are the first and last index: 0 and 8 for the nine pivots.
  return static_cast<int>(ReadInteger(v, 0, static_cast<long long>(names.size()) - 1));
}

void ReadAnchor(const nlohmann::json& v, Anchor& out, LayoutContext& ctx) {
  if (!v.is_object()) ThrowFieldType(v, "an anchor object {\"target\", \"relative\", \"absolute\"}");
  out = Anchor{};
  for (const auto& [key, value] : v.items()) {
    if (key == "relative") {
      out.relative = static_cast<float>(ReadNumber(value, 1e6));
    } else if (key == "absolute") {
      out.absolute = static_cast<int>(ReadInteger(value, -1000000, 1000000));
    } else if (key != "target") {
      Console::Warning("layout \"" + ctx.path() + "\": an anchor has no field \"" + key + "\"; ignored");
    }
  }
  if (!v.contains("target")) throw LayoutError("an anchor needs a \"target\"");
  std::string path = ReadString(v["target"]);
  if (path == "@screen") {
    out.screen = true;
    return;
  }
  // The lambda holds out and ctx by reference, so both must outlive the deferred call; path is a
  // local and is copied.
  ctx.Defer([&out, path, &ctx] {
    SceneObject* o = ctx.Resolve(path);
    if (!o) throw LayoutError("no anchor target at \"" + path + "\"");
    out.target = Ref<SceneObject>(o);
  });
}

}  // namespace platform::detail
