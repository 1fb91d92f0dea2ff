// Connects the application core to the folders built on top of it (see core/CoreLinks.h).
#pragma once

namespace app {

// Installs every link the client has so far; run once before the launch scene is built.
void InstallCoreLinks();

}  // namespace app
