// The log-collection web service: diagnostic events and bulk announcements as URL-encoded form
// posts, fields in the order given. The customer token stands in the path of every address and is
// never written to a log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/vendor/VendorRequest.h"

namespace platform {

using LogPost = VendorRequest;

class LogCollection {
 public:
  using Form = std::vector<std::pair<std::string, std::string>>;
  using Done = std::function<void(const LogPost&)>;

  virtual ~LogCollection() = default;
  // One event: POST to base + "/inputs/" + token + "/tag/" + tag + "/".
  virtual LogPost PostEvent(std::string tag, Form form, Done done = {}) = 0;
  // A bulk announcement: POST to base + "/bulk/" + token + "/tag/" + tag + "/".
  virtual LogPost PostBulk(std::string tag, Form form, Done done = {}) = 0;

  // Posts to the LogCollectionUrl setting with the LogCollectionToken setting.
  static std::shared_ptr<LogCollection> MakeLocal();
};

}  // namespace platform
