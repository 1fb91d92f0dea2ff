#include "devserver/HttpThread.h"

#include <httplib.h>

#include <chrono>

namespace devserver {

int HttpThread::Start(httplib::Server& server, int wantedPort, std::size_t maxPayload) {
  server.set_payload_max_length(maxPayload);
  server.set_read_timeout(std::chrono::seconds(5));
  server.set_write_timeout(std::chrono::seconds(5));
  // Short, so Stop does not wait long for a client's idle connection.
  server.set_keep_alive_timeout(1);
  int port = 0;
  if (wantedPort == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else {
    port = server.bind_to_port("127.0.0.1", wantedPort) ? wantedPort : -1;
  }
  if (port <= 0) return 0;
  ended_ = false;
  thread_ = std::thread([this, &server] {
    server.listen_after_bind();
    ended_ = true;
  });
  // A stop before the loop runs would be missed by the library, and the join would never end.
  while (!server.is_running() && !ended_) std::this_thread::yield();
  if (ended_) {
    thread_.join();
    return 0;
  }
  return port;
}

void HttpThread::Stop(httplib::Server& server) {
  if (!thread_.joinable()) return;
  server.stop();
  thread_.join();
}

}  // namespace devserver
