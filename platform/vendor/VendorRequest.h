// A handle on one request of a vendor service that talks HTTP (an upload, a log post); copies
// share it. Awaitable in a routine (`co_await request;`): routines wait for anything with done().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Why the base address of an HTTP vendor service, read from the setting `settingName`, cannot
// serve; empty when it can. Only http and https, without blanks, control characters, a query or
// a fragment (the path is built from it).
std::string ServiceAddressProblem(std::string_view settingName, std::string_view base);

class VendorRequest {
 public:
  using Done = std::function<void(const VendorRequest&)>;

  // An empty handle reads as done and failed.
  VendorRequest() = default;

  bool done() const;
  // Done, and the service answered with a 2xx status.
  bool ok() const;
  // 0 until the service answered, and for requests refused before sending.
  int status() const;
  // Empty unless it failed.
  const std::string& error() const;
  // Where the result can be reached afterwards, when the service gives one (a blob's address).
  const std::string& address() const;

  // For implementations and doubles: a pending request whose callback runs when it finishes.
  static VendorRequest Start(std::string address, Done onDone);
  // Marks it done and runs the callback now (main thread). A status outside 2xx is an error.
  void Finish(int status, std::string error) const;
  // Marks it done now and runs the callback at the next frame: callers never see it inside their call.
  void Refuse(std::string error) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
