// Connects the application core, the reply parser and the game socket to the folders built on top
// of them (see core/CoreLinks.h, net/parse/ParseLinks.h and net/socket/SocketLinks.h).
#pragma once

namespace app {

// Installs every link the client has so far; run once before the launch scene is built.
void InstallCoreLinks();
// The reply parser's links (net/parse/ParseLinks.h); part of InstallCoreLinks.
void InstallParseLinks();
// The game socket's links (net/socket/SocketLinks.h); part of InstallCoreLinks.
void InstallSocketLinks();

}  // namespace app
