// A blob-store double: records each upload and finishes it with `replyStatus` at the next frame,
// or leaves it pending for the test when `holdReplies` is set.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/MainThread.h"
#include "platform/vendor/BlobStorage.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

// Stands in for the blob store without sending anything. Both upload calls record their arguments
// and then share one path that starts the upload, keeps a handle in `uploads` and, unless replies
// are held, posts its completion to the main thread.
class RecordingBlobStorage final : public platform::BlobStorage, public CallRecorder {
 public:
  platform::BlobUpload UploadText(std::string container, std::string name, std::string text,
                                  Done done) override {
    Record("UploadText", {container, name, text});
    return Begin(container, name, std::move(done));
  }
  platform::BlobUpload UploadPicture(std::string container, std::string name, std::vector<std::uint8_t> png,
                                     Done done) override {
    // The picture's bytes are copied one for one into a string, zero bytes included, so its size
    // equals the picture's.
    Record("UploadPicture", {container, name, std::string(png.begin(), png.end())});
    return Begin(container, name, std::move(done));
  }

  std::string baseAddress = "https://blobs.test/";
  int replyStatus = 201;
  bool holdReplies = false;
  std::vector<platform::BlobUpload> uploads;

 private:
  platform::BlobUpload Begin(const std::string& container, const std::string& name, Done done) {
    // No slash is added after `baseAddress`, so a replacement value must end with its own.
    auto upload = platform::BlobUpload::Start(baseAddress + container + "/" + name, std::move(done));
    uploads.push_back(upload);
    // Both fields are read when the upload starts; changing them later affects only later uploads.
    if (!holdReplies)
      platform::MainThread::Post([upload, status = replyStatus] { upload.Finish(status, {}); });
    return upload;
  }
};

}  // namespace testing_support
