/*
 * Keeps what the local share sheet is given in one list for the whole process and answers that
 * nothing was shared. Share logs, appends and then reports, while LocalRecord returns a copy taken
 * under the same mutex. The registered static reset empties the list.
 */
#include "platform/vendor/ShareSheet.h"

#include <mutex>

#include "platform/engine/StaticReset.h"
#include "platform/vendor/Vendor.h"

namespace platform {
namespace {

struct Record {
  std::mutex mutex;
  std::vector<ShareRequest> given;
};

Record& TheRecord() {
  static Record record;
  [[maybe_unused]] static const bool reset = StaticReset::Register("ShareSheet", [] {
    std::lock_guard lock(record.mutex);
    record.given.clear();
  });
  return record;
}

class LocalShareSheet final : public ShareSheet {
 public:
  void Share(ShareRequest request, Done done) override {
    VendorLog("ShareSheet", "recorded " + VendorQuoted(request.subject) + " with the link " +
                                VendorQuoted(request.link) + " (no share sheet on this machine: not shared)");
    {
      auto& record = TheRecord();
      std::lock_guard lock(record.mutex);
      record.given.push_back(std::move(request));
    }
    // Called after the lock is released, so the callback may itself call Share or LocalRecord
    // without blocking on the mutex.
    if (done) done(ShareResult{});
  }
};

}  // namespace

std::shared_ptr<ShareSheet> ShareSheet::MakeLocal() {
  return std::make_shared<LocalShareSheet>();
}

std::vector<ShareRequest> ShareSheet::LocalRecord() {
  auto& record = TheRecord();
  std::lock_guard lock(record.mutex);
  return record.given;
}

}  // namespace platform
