// A gallery picker double: answers from its fields; permission requests and picks wait until the
// test answers them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/vendor/GalleryPicker.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

class RecordingGalleryPicker final : public platform::GalleryPicker, public CallRecorder {
 public:
  platform::GalleryPermission ReadPermission() override {
    Record("ReadPermission");
    return permission;
  }
  void RequestReadPermission(PermissionAnswered answered) override {
    Record("RequestReadPermission");
    pendingPermission.push_back(std::move(answered));
  }
  void PickImage(std::string mimeType, std::string title, Picked picked) override {
    Record("PickImage", {std::move(mimeType), std::move(title)});
    pendingPicks.push_back(std::move(picked));
  }
  // Records the path and the bound; gives `image`.
  std::optional<platform::Image> LoadImage(std::string path, int maxSide) override {
    Record("LoadImage", {std::move(path), std::to_string(maxSide)});
    return image;
  }

  // Runs the waiting permission callbacks with `answer`, which becomes the permission.
  void AnswerPermission(platform::GalleryPermission answer) {
    permission = answer;
    auto waiting = std::move(pendingPermission);
    pendingPermission.clear();
    for (auto& answered : waiting)
      if (answered) answered(answer);
  }
  // Ends the waiting picks with `path` (empty: cancelled).
  void FinishPicks(const std::string& path) {
    auto waiting = std::move(pendingPicks);
    pendingPicks.clear();
    for (auto& picked : waiting)
      if (picked) picked(path);
  }

  platform::GalleryPermission permission = platform::GalleryPermission::ShouldAsk;
  std::optional<platform::Image> image;
  std::vector<PermissionAnswered> pendingPermission;
  std::vector<Picked> pendingPicks;
};

}  // namespace testing_support
