// A loopback game server on a free port that runs by itself on a thread of its own, for tests that
// drive the whole client: it welcomes every visitor identification with the lobby's 900, sends
// heartbeats straight back as their -911 echo, and keeps every frame it received. A test scripts it
// further: text pushed to every client now (Push), and text written back whenever a received frame
// begins with a given prefix (AnswerFramesStartingWith).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoopbackTcpServer.h"

namespace testing_support {

class LoopbackGameServer {
 public:
  LoopbackGameServer() {
    listener_ = LoopbackTcpServer::BoundSocket(&port_);
    if (listener_ < 0 || ::listen(listener_, 8) != 0 || ::pipe(wake_) != 0) return;
    for (int fd : wake_) ::fcntl(fd, F_SETFL, O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackGameServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (Client& c : clients_) ::close(c.fd);
    if (listener_ >= 0) ::close(listener_);
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }
  LoopbackGameServer(const LoopbackGameServer&) = delete;
  LoopbackGameServer& operator=(const LoopbackGameServer&) = delete;

  std::uint16_t port() const { return port_; }

  std::vector<std::string> Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  int Connections() const { return connections_.load(); }

  // Written to every connected client from the server's thread, in the order pushed.
  void Push(const std::string& text) {
    {
      std::lock_guard lock(mutex_);
      pushed_.push_back(text);
    }
    // The server's thread writes it now, not at its next poll: a test's frames run meanwhile.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
  }
  // Whenever a received frame (without its "*") begins with `prefix`, `reply` is written back; the
  // latest answer for a prefix wins.
  void AnswerFramesStartingWith(const std::string& prefix, const std::string& reply) {
    std::lock_guard lock(mutex_);
    answers_[prefix] = reply;
  }
  // Whether every pushed text has been written.
  bool PushedAll() const {
    std::lock_guard lock(mutex_);
    return pushed_.empty();
  }

 private:
  struct Client {
    int fd = -1;
    std::string pending;
  };

  void Run() {
    while (!stop_) {
      std::vector<pollfd> watched{{listener_, POLLIN, 0}};
      for (const Client& c : clients_) watched.push_back({c.fd, POLLIN, 0});
      watched.push_back({wake_[0], POLLIN, 0});
      WritePushed();
      if (::poll(watched.data(), watched.size(), 5) <= 0) continue;
      if (watched.back().revents & POLLIN) {
        char drained[64];
        while (::read(wake_[0], drained, sizeof drained) > 0) {
        }
      }
      if (watched[0].revents & POLLIN) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd >= 0) {
          clients_.push_back({fd, {}});
          ++connections_;
        }
      }
      for (std::size_t i = 1; i <= clients_.size(); ++i) {
        if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Client& client = clients_[i - 1];
        char buffer[4096];
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
          ::close(client.fd);
          client.fd = -1;
          continue;
        }
        client.pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = client.pending.find('*')) != std::string::npos;) {
          Answer(client.fd, client.pending.substr(0, end));
          client.pending.erase(0, end + 1);
        }
      }
      std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
    }
  }

  void WritePushed() {
    std::vector<std::string> texts;
    {
      std::lock_guard lock(mutex_);
      if (clients_.empty()) return;
      texts.swap(pushed_);
    }
    for (const std::string& text : texts)
      for (const Client& c : clients_) ::send(c.fd, text.data(), text.size(), MSG_NOSIGNAL);
  }

  void Answer(int fd, const std::string& frame) {
    std::string scripted;
    {
      std::lock_guard lock(mutex_);
      frames_.push_back(frame);
      for (const auto& [prefix, reply] : answers_)
        if (frame.rfind(prefix, 0) == 0) scripted = reply;
    }
    if (!scripted.empty()) {
      ::send(fd, scripted.data(), scripted.size(), MSG_NOSIGNAL);
      return;
    }
    std::string reply;
    if (frame.rfind("102,", 0) == 0) {
      reply = "-10,900," + frame.substr(4, frame.find(',', 4) - 4) + ",0,1;";
    } else if (frame.rfind("-10,911,", 0) == 0) {
      // The relayed part starts after the addressed member id.
      const std::size_t relayed = frame.find(',', 8);
      if (relayed != std::string::npos) reply = frame.substr(relayed + 1) + ";";
    }
    if (!reply.empty()) ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  int listener_ = -1;
  int wake_[2] = {-1, -1};  // a pipe: Push wakes the server's poll
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::vector<Client> clients_;  // the server's thread only
  mutable std::mutex mutex_;
  std::vector<std::string> frames_;
  std::vector<std::string> pushed_;
  std::map<std::string, std::string> answers_;
};

}  // namespace testing_support
