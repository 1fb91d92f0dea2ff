/*
 * Turns each event or bulk form into one HTTP post and hands back a LogPost that reports how it
 * ended. The tag and the two settings are checked first, and a post that fails a check is refused
 * without touching the network. A post still under way is kept in one shared list, swept before
 * each frame's update. It is finished by the HTTP completion when the request ends, or by the
 * sweep once its time is up.
 */
#include "platform/vendor/LogCollection.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/StaticReset.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"

namespace platform {

namespace {

// Counted on the engine clock by ExpirePosts, not by the HTTP layer.
constexpr double kTimeoutSeconds = 30;

double EngineNow() {
  Engine* engine = Engine::TryCurrent();
  return engine ? engine->clock().Now() : 0.0;
}

// The transfer layer's own time-out line names the address, and the address holds the token:
// posts run without it and time out here instead.
struct Pending {
  HttpRequest request;
  LogPost post;
  // Engine-clock seconds: a post sent at 12.0 has the deadline 42.0 and expires in the first sweep
  // at or after it.
  double deadline;
  // Log text for the post, with a placeholder where the token stands.
  std::string what;
};

std::vector<Pending>& PendingPosts() {
  static std::vector<Pending> pending;
  return pending;
}

// Rebuilds the list on each sweep: finished posts drop out, those with time left go back in, and
// the rest are aborted and finished with status 0.
void ExpirePosts() {
  auto& pending = PendingPosts();
  const double now = EngineNow();
  // The list is emptied before any post is finished, so a completion that sends a new post appends
  // to the live list and not to the one being walked.
  auto expired = std::move(pending);
  pending.clear();
  for (auto& p : expired) {
    if (p.post.done()) continue;
    if (now < p.deadline) {
      pending.push_back(std::move(p));
      continue;
    }
    p.request.Abort();
    VendorLog("LogCollection", p.what + " timed out");
    p.post.Finish(0, "timed out");
  }
}

// The comma expression runs both registrations during static initialisation and then yields true.
[[maybe_unused]] const bool kHooked =
    (Engine::AddFrameHook(FramePhase::BeforeUpdate, [] { ExpirePosts(); }),
     StaticReset::Register("LogCollection", [] { PendingPosts().clear(); }), true);

bool ValidTag(std::string_view tag) {
  // The tag goes into the path unescaped, so only characters that need no escaping pass. The
  // lambda takes unsigned char because isalnum is undefined for negative values.
  return !tag.empty() && tag.size() <= 64 && std::all_of(tag.begin(), tag.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

class LocalLogCollection final : public LogCollection {
 public:
  LogPost PostEvent(std::string tag, Form form, Done done) override {
    return Post("inputs", tag, form, std::move(done));
  }
  LogPost PostBulk(std::string tag, Form form, Done done) override {
    return Post("bulk", tag, form, std::move(done));
  }

 private:
  // The caller gets a LogPost here too, so a refusal is read the same way as a failed post.
  static LogPost Refused(std::string_view kind, std::string why, Done done) {
    VendorLog("LogCollection", std::string(kind) + " post refused: " + why);
    LogPost post = LogPost::Start({}, std::move(done));
    post.Refuse(std::move(why));
    return post;
  }

  static LogPost Post(std::string_view kind, const std::string& tag, const Form& form, Done done) {
    (void)kHooked;
    if (!ValidTag(tag))
      return Refused(kind, "the tag must be 1 to 64 of A-Z, a-z, 0-9, '-', '_', '.'", std::move(done));
    std::string base = Settings::Text("LogCollectionUrl");
    if (base.empty()) return Refused(kind, "no LogCollectionUrl is set", std::move(done));
    if (std::string problem = ServiceAddressProblem("LogCollectionUrl", base); !problem.empty())
      return Refused(kind, std::move(problem), std::move(done));
    while (base.ends_with('/')) base.pop_back();
    const std::string token = Settings::Text("LogCollectionToken");
    if (token.empty()) return Refused(kind, "no LogCollectionToken is set", std::move(done));

    const std::string tail = "/tag/" + tag + "/";
    // Only the token is escaped, as it may hold any character. Trailing slashes were cut from the
    // base, so exactly one slash precedes the kind.
    const std::string url = base + "/" + std::string(kind) + "/" + Http::Escape(token) + tail;
    // What a log line may show of the address.
    const std::string what = std::string(kind) + " post of " + std::to_string(form.size()) + " fields to " +
                             base + "/" + std::string(kind) + "/<LogCollectionToken>" + tail;

    LogPost post = LogPost::Start({}, std::move(done));
    HttpOptions options;
    options.timeoutSeconds = std::numeric_limits<double>::infinity();
    options.onDone = [post, what](const HttpRequest& r) {
      if (!r.error().empty()) {
        VendorLog("LogCollection", what + " failed: " + r.error());
        post.Finish(0, r.error());
      } else {
        // An answer outside 200 to 299 is logged as failed, yet the post finishes with that status
        // and an empty error; callers tell the two apart by the status.
        const bool accepted = r.status() >= 200 && r.status() < 300;
        VendorLog("LogCollection",
                  what + (accepted ? ": HTTP " : " failed: HTTP ") + std::to_string(r.status()));
        post.Finish(r.status(), {});
      }
    };
    HttpRequest request = Http::PostForm(url, form, std::move(options));
    // A request that is already done has nothing left to time out.
    if (!request.done()) PendingPosts().push_back({request, post, EngineNow() + kTimeoutSeconds, what});
    return post;
  }
};

}  // namespace

std::shared_ptr<LogCollection> LogCollection::MakeLocal() {
  return std::make_shared<LocalLogCollection>();
}

}  // namespace platform
