// The system share sheet: a subject, a text and a link offered to the apps that share.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ShareRequest {
  std::string subject;
  std::string text;
  std::string link;
};

// How the sheet closed: shared or not, and the app the player chose (empty when the system names
// none).
struct ShareResult {
  bool shared = false;
  std::string target;
};

class ShareSheet {
 public:
  using Done = std::function<void(const ShareResult&)>;

  virtual ~ShareSheet() = default;
  // `done` runs once, on the thread the sheet reports from.
  virtual void Share(ShareRequest request, Done done) = 0;

  // No share sheet on this machine: the local one records what it was given, logs it and reports
  // that nothing was shared.
  static std::shared_ptr<ShareSheet> MakeLocal();
  // What local implementations were given so far this run, in order.
  static std::vector<ShareRequest> LocalRecord();
};

}  // namespace platform
