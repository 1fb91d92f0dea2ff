// Member pictures: the download into the memory cache, the circular crop, the saved copy of the
// own picture, and the upload of a picture picked from the gallery.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/GameManager.h"
#include "core/records/MemberRecords.h"
#include "platform/image/Image.h"
#include "platform/net/Http.h"
#include "platform/widgets/Texture.h"

platform::Routine GameManager::DownloadProfilePic(std::string url, platform::Ref<platform::Texture> gObject,
                                                  bool saveToDisk, MemberBO* member) {
  (void)url;
  (void)gObject;
  (void)saveToDisk;
  (void)member;
  co_return;
}

bool GameManager::ValidateDownloadedTexture(const platform::HttpRequest& request,
                                            std::shared_ptr<platform::Image>& texture) {
  (void)request;
  texture.reset();
  return false;
}

void GameManager::SetTextureAfterDownload(platform::Texture* gObject, MemberBO* member,
                                          std::shared_ptr<platform::Image> texture) {
  if (member) member->profileTexture = texture;
  if (gObject) gObject->SetImage(std::move(texture));
}

std::shared_ptr<platform::Image> GameManager::CircularTextureCrop(int h, int w, float r, float cx, float cy,
                                                                  const platform::Image& source) {
  (void)r;
  (void)cx;
  (void)cy;
  (void)source;
  return std::make_shared<platform::Image>(w, h);
}

std::optional<std::string> GameManager::SaveProfilePicture(std::int32_t memberId,
                                                           const platform::Image* picture) {
  (void)memberId;
  (void)picture;
  return std::nullopt;
}

void GameManager::ImagePicked(const std::string& path) {
  (void)path;
}

platform::Routine GameManager::LoadPic(std::string Data) {
  (void)Data;
  co_return;
}
