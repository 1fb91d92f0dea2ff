// Connects the application core and the reply parser to the folders built on top of them (see
// core/CoreLinks.h and net/parse/ParseLinks.h).
#pragma once

namespace app {

// Installs every link the client has so far; run once before the launch scene is built.
void InstallCoreLinks();
// The reply parser's links (net/parse/ParseLinks.h); part of InstallCoreLinks.
void InstallParseLinks();

}  // namespace app
