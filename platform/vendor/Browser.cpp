/*
 * Vets web addresses before they reach a browser and, on this machine, keeps a list instead of
 * showing them. OpenUrl runs Check and stops at a refusal; otherwise it hands the address to the
 * virtual Open. The local Open appends it to one process-wide record, guarded by its own mutex,
 * and LocalRecord returns a copy of that list.
 */
#include "platform/vendor/Browser.h"

#include <mutex>
#include <optional>
#include <string_view>

#include "platform/engine/StaticReset.h"
#include "platform/vendor/Vendor.h"

namespace platform {
namespace {

constexpr const char* kService = "Browser";
// Longer addresses are a broken or hostile definition, not a page.
constexpr std::size_t kMaxAddress = 8192;

struct Record {
  std::mutex mutex;
  std::vector<std::string> opened;
};

Record& TheRecord() {
  static Record record;
  // This static's initialiser registers the reset once, on the first call. The reset takes the
  // same lock as the readers and writers, so it cannot clear the list under them.
  [[maybe_unused]] static const bool reset = StaticReset::Register("Browser", [] {
    std::lock_guard lock(record.mutex);
    record.opened.clear();
  });
  return record;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSchemeChar(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "host", "host:port" or "[v6]:port"; what the host spells is the browser's business.
bool ValidHostAndPort(std::string_view authority) {
  std::string_view host = authority;
  std::string_view port;
  // Brackets come first because a v6 host holds colons itself. For "[v6]:80" close is 3, the host
  // is "v6" and the port "80"; "[]" has close 1 and is refused, as is text after the bracket that
  // does not start with a colon.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close < 2) return false;
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (port.empty()) return false;
  }
  // AllDigits is true for empty text, which lets a host without a port pass. "a:b:c" is split at
  // its first colon and fails here, since "b:c" is not all digits.
  return !host.empty() && port.size() <= 5 && AllDigits(port);
}

// An empty refusal means the address passed; shown is filled only then.
struct Checked {
  std::string shown;  // what the log may show: no query or fragment, which can carry tokens
  std::string refusal;
};

Checked Check(std::string_view address) {
  if (address.empty()) return {{}, "an empty address"};
  if (address.size() > kMaxAddress) return {{}, "an address of " + std::to_string(address.size()) + " bytes"};
  // The cast keeps bytes above 0x7f from turning negative where char is signed, which would refuse
  // them as control characters.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
      return {{}, "an address holding spaces or control characters"};
  std::size_t colon = 0;
  while (colon < address.size() && IsSchemeChar(address[colon], colon == 0)) ++colon;
  if (colon == 0 || colon >= address.size() || address[colon] != ':')
    return {{}, "an address without a scheme"};
  std::string scheme;
  for (char c : address.substr(0, colon)) scheme += Lower(c);
  // The scheme alone: the rest of a refused address is of no use in the log.
  if (scheme != "http" && scheme != "https")
    return {{}, "the scheme \"" + scheme + "\": only http and https addresses are opened"};
  std::string_view rest = address.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return {{}, "an " + scheme + " address without a host"};
  rest.remove_prefix(2);
  // A backslash ends the host too, because browsers read it as a slash in http and https
  // addresses. With none of these characters present, the whole rest is the authority.
  const std::size_t authorityEnd = rest.find_first_of("/?#\\");
  const std::string_view authority = rest.substr(0, authorityEnd);
  if (authority.find('@') != std::string_view::npos)
    return {{}, "an " + scheme + " address with a user name or password"};
  if (!ValidHostAndPort(authority)) return {{}, "an " + scheme + " address without a valid host"};
  const std::size_t cut = address.find_first_of("?#");
  std::string shown(address.substr(0, cut));
  if (cut != std::string_view::npos) shown += "?...";
  return {shown, {}};
}

class LocalBrowser final : public Browser {
 protected:
  bool Open(std::string address) override {
    // Run again for its log text only, and before the address is moved into the record.
    const Checked checked = Check(address);
    {
      auto& record = TheRecord();
      std::lock_guard lock(record.mutex);
      record.opened.push_back(std::move(address));
    }
    VendorLog(kService, "recorded " + checked.shown + " (no browser on this machine: not shown)");
    return true;
  }
};

}  // namespace

bool Browser::OpenUrl(std::string address) {
  const Checked checked = Check(address);
  if (!checked.refusal.empty()) {
    VendorLog(kService, "refused " + checked.refusal);
    return false;
  }
  return Open(std::move(address));
}

std::shared_ptr<Browser> Browser::MakeLocal() {
  return std::make_shared<LocalBrowser>();
}

std::vector<std::string> Browser::LocalRecord() {
  auto& record = TheRecord();
  std::lock_guard lock(record.mutex);
  return record.opened;
}

}  // namespace platform
