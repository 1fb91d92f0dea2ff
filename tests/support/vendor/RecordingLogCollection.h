// A log-collection double: records each post (the tag, then each field as "name=value") and
// finishes it with `replyStatus` at the next frame, or leaves it pending when `holdReplies` is set.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/MainThread.h"
#include "platform/vendor/LogCollection.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

class RecordingLogCollection final : public platform::LogCollection, public CallRecorder {
 public:
  platform::LogPost PostEvent(std::string tag, Form form, Done done) override {
    return Begin("PostEvent", std::move(tag), form, std::move(done));
  }
  platform::LogPost PostBulk(std::string tag, Form form, Done done) override {
    return Begin("PostBulk", std::move(tag), form, std::move(done));
  }

  int replyStatus = 200;
  bool holdReplies = false;
  std::vector<platform::LogPost> posts;

 private:
  platform::LogPost Begin(std::string call, std::string tag, const Form& form, Done done) {
    std::vector<std::string> args{std::move(tag)};
    for (const auto& [name, value] : form) args.push_back(name + "=" + value);
    Record(std::move(call), std::move(args));
    auto post = platform::LogPost::Start({}, std::move(done));
    posts.push_back(post);
    if (!holdReplies) platform::MainThread::Post([post, status = replyStatus] { post.Finish(status, {}); });
    return post;
  }
};

}  // namespace testing_support
