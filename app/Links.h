// Connects the lower folders to the subsystems built on top of them: installs the implementation
// of every upward interface (core/links/*.h, net/links/*.h).
#pragma once

namespace app {

// Run once before the launch scene is built.
void InstallLinks();

}  // namespace app
