/*
 * Walks the scene depth first from its roots and writes one line per object, a parent before its
 * children, indented two spaces per level. An object marked for destruction is left out together
 * with its whole subtree, while a marked component only drops out of its owner's list.
 */
#include "app/SceneDump.h"

#include <ostream>

#include "platform/engine/Scene.h"
#include "platform/widgets/Label.h"

namespace app {
namespace {

void DumpObject(std::ostream& out, const platform::SceneObject& o, int depth) {
  if (o.IsMarkedForDestroy()) return;
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name();
  if (!o.tag().empty()) out << "  tag=" << o.tag();
  if (o.layer() != 0) out << "  layer=" << o.layer();
  if (!o.activeSelf())
    out << "  (inactive)";
  else if (!o.activeInHierarchy())
    out << "  (inactive parent)";
  if (!o.components().empty()) {
    out << "  [";
    // Cleared only once a component is printed, so a skipped one at the front leaves no stray
    // comma.
    bool first = true;
    for (const auto& c : o.components()) {
      if (c->IsMarkedForDestroy()) continue;
      out << (first ? "" : ", ") << c->TypeName();
      if (!c->enabled()) out << " (disabled)";
      if (auto* label = dynamic_cast<const platform::Label*>(c.get())) out << " \"" << label->Text() << "\"";
      first = false;
    }
    out << "]";
  }
  out << "\n";
  for (const platform::SceneObject* child : o.children()) DumpObject(out, *child, depth + 1);
}

}  // namespace

void DumpScene(std::ostream& out) {
  for (const platform::SceneObject* root : platform::Scene::Roots()) DumpObject(out, *root, 0);
  out.flush();
}

}  // namespace app
