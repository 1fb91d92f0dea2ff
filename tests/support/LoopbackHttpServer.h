// A loopback HTTP or HTTPS server for tests: scripted replies per method and path, and a record
// of every request with its headers and body. It listens on a free port of 127.0.0.1 on its own
// thread. The HTTPS variant makes a self-signed certificate for "localhost" when it starts.
#pragma once

#include <httplib.h>
#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TestCertificate.h"

namespace testing_support {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> headers;  // names as the client wrote them
  std::string body;
  std::string target;  // the path with its query, as sent

  std::string Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
      if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
  }
};

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::map<std::string, std::string> headers;
  // Holds the reply back until the server is released or stopped (a server that never answers).
  bool hang = false;
};

class LoopbackHttpServer {
 public:
  enum class Kind { Http, Https };

  explicit LoopbackHttpServer(Kind kind = Kind::Http) {
    if (kind == Kind::Https) {
      certificate_ = std::make_unique<TestCertificate>();
      server_ = std::make_unique<httplib::SSLServer>(certificate_->certificate(), certificate_->key());
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    // One request a connection: a kept-alive connection would hold the server's stop for seconds.
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Delete(".*", handler);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (port_ > 0 && !server_->is_running()) std::this_thread::yield();
  }

  ~LoopbackHttpServer() {
    Release();
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  bool listening() const { return port_ > 0; }
  // "http://127.0.0.1:PORT" + path, or https://localhost:PORT for the HTTPS variant.
  std::string Url(const std::string& path) const {
    return certificate_ ? "https://localhost:" + std::to_string(port_) + path
                        : "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // The HTTPS variant's certificate in PEM, for a client that chooses to trust it.
  std::string CertificatePem() const { return certificate_ ? certificate_->CertificatePem() : std::string(); }

  // Unscripted requests get 404 with an empty body.
  void Reply(const std::string& method, const std::string& path, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    replies_[{method, path}] = std::move(reply);
  }

  std::vector<RecordedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // The recorded requests of one method, in order.
  std::vector<RecordedRequest> Requests(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : requests_)
      if (r.method == method) out.push_back(r);
    return out;
  }

  // Forgets the scripted replies and the recorded requests.
  void Reset() {
    std::lock_guard lock(mutex_);
    replies_.clear();
    requests_.clear();
  }

  // Holds replies marked `hang` back again, until the next Release.
  void Hold() {
    std::lock_guard lock(mutex_);
    released_ = false;
  }

  // Lets held-back replies go.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
  }

 private:
  void Handle(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    RecordedRequest record{req.method, req.path, {}, req.body, req.target};
    for (const auto& [name, value] : req.headers) record.headers.emplace(name, value);
    requests_.push_back(std::move(record));
    auto it = replies_.find({req.method, req.path});
    if (it == replies_.end()) {
      res.status = 404;
      return;
    }
    ScriptedReply reply = it->second;
    if (reply.hang) cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    res.set_content(reply.body, reply.contentType);
  }

  std::unique_ptr<TestCertificate> certificate_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
  std::map<std::pair<std::string, std::string>, ScriptedReply> replies_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace testing_support
