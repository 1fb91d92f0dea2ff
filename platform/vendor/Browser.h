// The system browser, for web addresses that leave the client (help pages, offers).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Browser {
 public:
  virtual ~Browser() = default;
  // True when the address went to the browser, which does not say that anyone saw it. Only
  // http and https addresses with a host and without a user name or password are opened: the
  // addresses come from the server, and other schemes (file:, javascript:, intent:) would reach
  // local files, scripts or other applications. The check is here, not in the implementations,
  // so no implementation can skip it; a refused address is logged with the reason.
  bool OpenUrl(std::string address);

  // No browser on this machine: the local one records what it accepted and logs it.
  static std::shared_ptr<Browser> MakeLocal();
  // What local implementations accepted so far this run, in order.
  static std::vector<std::string> LocalRecord();

 protected:
  // Only with an address the check let through.
  virtual bool Open(std::string address) = 0;
};

}  // namespace platform
