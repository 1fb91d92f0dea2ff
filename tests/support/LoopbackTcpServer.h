// A loopback TCP server on a free port, driven step by step from the test thread: accept one
// client, read text, write text, close. Every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace testing_support {

class LoopbackTcpServer {
 public:
  LoopbackTcpServer() {
    listener_ = BoundSocket(&port_);
    if (listener_ >= 0) ::listen(listener_, 4);
  }
  ~LoopbackTcpServer() {
    CloseClient();
    if (listener_ >= 0) ::close(listener_);
  }
  LoopbackTcpServer(const LoopbackTcpServer&) = delete;
  LoopbackTcpServer& operator=(const LoopbackTcpServer&) = delete;

  std::uint16_t port() const { return port_; }

  bool Accept(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    if (!Readable(listener_, limit)) return false;
    client_ = ::accept(listener_, nullptr, nullptr);
    return client_ >= 0;
  }

  // Reads until `bytes` bytes arrived, the peer closed or `limit` passed.
  std::string Read(std::size_t bytes, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (client_ >= 0 && text.size() < bytes) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Readable(client_, left)) break;
      char buffer[4096];
      const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  bool Write(const std::string& text) {
    return client_ >= 0 &&
           ::send(client_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  // Bytes written that the client's side has not taken yet (still queued here).
  std::size_t Unsent() const {
    int queued = 0;
    if (client_ < 0 || ::ioctl(client_, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<std::size_t>(queued);
  }

  void CloseClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
  }

  // A loopback port bound but never listening, so a connection to it is refused. Closed with
  // the returned descriptor.
  static int ReservedRefusingPort(std::uint16_t* port) { return BoundSocket(port); }

  // A TCP socket bound to a free loopback port, not yet listening; -1 on failure.
  static int BoundSocket(std::uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ::close(fd);
      return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
  }

 private:
  static bool Readable(int fd, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
  }

  int listener_ = -1;
  int client_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace testing_support
