// A blocking game-socket client for the development server's tests: it writes frames closed by
// "*" and reads the server's frames, split at ";" and at ",". Every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace devserver_test {

using Fields = std::vector<std::string>;

// Empty fields are kept: "a,,b" gives three fields, and an empty text gives one empty field, so
// the result has at least one element.
inline Fields Split(const std::string& frame) {
  Fields out;
  for (std::size_t start = 0;;) {
    const std::size_t comma = frame.find(',', start);
    out.push_back(frame.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

class ScriptedClient {
 public:
  // A failed connection leaves no exception, only fd_ at -1, so a test should check connected()
  // first.
  explicit ScriptedClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Without this the kernel may hold back small frames to join them, which would add delays to
    // the tests.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Close();
  }
  ~ScriptedClient() { Close(); }
  // The object owns the descriptor; a copy would close it a second time.
  ScriptedClient(const ScriptedClient&) = delete;
  ScriptedClient& operator=(const ScriptedClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // May be called repeatedly, since fd_ is reset to -1 after the first close.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Sends the text as it stands, so the caller supplies the closing "*". A partial write counts as
  // failure, and MSG_NOSIGNAL turns a broken connection into false instead of a SIGPIPE that would
  // end the test program.
  bool Send(const std::string& text) {
    return fd_ >= 0 &&
           ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  // The next frame of the server, or none when `limit` passes or the server closes first.
  std::optional<Fields> Next(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    // The deadline is fixed once, so data arriving in small pieces can't stretch the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    // Frames already queued are handed out even when the socket is closed or no time is left.
    while (frames_.empty()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (fd_ < 0 || left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      // A timeout leaves the socket and any half-read frame in place, so a later call can carry
      // on.
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero is an orderly close and a negative value an error; both are recorded as a close by
      // the server.
      if (n <= 0) {
        closedByServer_ = true;
        Close();
        return std::nullopt;
      }
      pending_.append(buffer, static_cast<std::size_t>(n));
      // One read may hold several frames or part of one: "1,2;3" queues {1,2} and keeps "3" for
      // the next read. Empty frames are dropped.
      for (std::size_t semi; (semi = pending_.find(';')) != std::string::npos;) {
        if (semi > 0) frames_.push_back(Split(pending_.substr(0, semi)));
        pending_.erase(0, semi + 1);
      }
    }
    Fields out = std::move(frames_.front());
    frames_.pop_front();
    seen_.push_back(out);
    return out;
  }

  // Frames until one that `match` accepts (returned); none when the limit passes first.
  std::optional<Fields> Until(const std::function<bool(const Fields&)>& match,
                              std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    // One deadline covers the whole search, however many frames are passed over. Those frames are
    // not queued again and remain only in seen().
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      auto frame = Next(left);
      if (!frame) return std::nullopt;
      if (match(*frame)) return frame;
    }
  }

  // A table frame of command `command`.
  std::optional<Fields> UntilCommand(const std::string& command,
                                     std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    // The command is the second field, hence the size check before f[1]. Frames that start with
    // "-10" are passed over even if their second field matches.
    return Until([&](const Fields& f) { return f.size() > 1 && f[0] != "-10" && f[1] == command; }, limit);
  }

  // Stays false after a failed connection or when the test itself calls Close().
  bool closedByServer() const { return closedByServer_; }
  // Every frame read so far, in order.
  const std::vector<Fields>& seen() const { return seen_; }

 private:
  int fd_ = -1;
  std::string pending_;
  std::deque<Fields> frames_;
  std::vector<Fields> seen_;
  bool closedByServer_ = false;
};

}  // namespace devserver_test
