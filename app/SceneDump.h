// Prints the object tree: names, tags, layers, active flags, components and label texts.
#pragma once

#include <iosfwd>

namespace app {
void DumpScene(std::ostream& out);
}
