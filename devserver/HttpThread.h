// An HTTP server of the library served from a thread of its own on 127.0.0.1, with the limits
// every server of the back end shares.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace httplib {
class Server;
}

namespace devserver {

class HttpThread {
 public:
  HttpThread() = default;
  HttpThread(const HttpThread&) = delete;
  HttpThread& operator=(const HttpThread&) = delete;

  // Binds the wanted port (0: a free one) and serves until Stop; the bound port, or 0 when it
  // cannot be bound.
  int Start(httplib::Server& server, int wantedPort, std::size_t maxPayload);
  void Stop(httplib::Server& server);

 private:
  std::thread thread_;
  std::atomic<bool> ended_{false};
};

}  // namespace devserver
