// kolvisa-devserver: the development back end on loopback ports. Prints one line with its ports,
// then serves until interrupted.
#include <csignal>
#include <cstdio>
#include <string>

#include "devserver/DevServer.h"

int main(int argc, char** argv) {
  std::string error;
  bool help = false;
  auto options = devserver::ParseOptions(argc, argv, &error, &help);
  if (!options) {
    std::fputs(error.c_str(), help ? stdout : stderr);
    return help ? 0 : 2;
  }
  // Wait for the stop signals on this thread rather than in a handler.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  devserver::DevServer server(*options);
  if (!server.Start(&error)) {
    std::fprintf(stderr, "kolvisa-devserver: %s\n", error.c_str());
    return 1;
  }
  std::printf("kolvisa-devserver rest-port=%d game-port=%d service-url=%s services-url=%s websocket-url=%s\n",
              server.restPort(), server.gamePort(), server.ServiceUrl().c_str(), server.ServicesUrl().c_str(),
              server.WebSocketUrl().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stops, &signal);
  server.log().Line("server", "stopping on signal " + std::to_string(signal));
  server.Stop();
  return 0;
}
