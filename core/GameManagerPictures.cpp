// Member pictures: the download into the memory cache, the circular crop, the saved copy of the
// own picture, and the upload of a picture picked from the gallery.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/TextureCacheManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Rest.h"
#include "core/records/MemberRecords.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/image/Image.h"
#include "platform/net/Http.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/text/Localization.h"
#include "platform/vendor/GalleryPicker.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Texture.h"

namespace {

// Used both as the resource path and as the picture name given to widgets, so the member's record
// and the widget fall back to the same picture.
constexpr std::string_view kBlankProfile = "blankprofile";
// Picked pictures are loaded no larger than this, which bounds the upload body.
constexpr int kPickedMaxSide = 256;

// A copy of the fallback picture; null, with the resources' own log line, while it is missing.
std::shared_ptr<platform::Image> BlankProfile() {
  const std::shared_ptr<const platform::Image> blank =
      platform::Resources::Load<platform::Image>(kBlankProfile);
  // The loaded resource is shared and const, while a member's picture is held as a mutable image,
  // so the caller gets pixels of its own.
  return blank ? std::make_shared<platform::Image>(*blank) : nullptr;
}

// The circle of the picture's largest lower-left square.
std::shared_ptr<platform::Image> CircleOf(const platform::Image& picture) {
  // A 300 by 200 picture gives side 200 and centre and radius 100, so columns 200 to 299 are not
  // read. A 200 by 300 one keeps its bottom 200 rows.
  const int side = std::min(picture.width(), picture.height());
  // Whole pixels: the halving is an integer one.
  const int centre = side / 2;
  const auto half = static_cast<float>(centre);
  // Null comes back when the side is zero or beyond the image limit, so callers check the result
  // before using it.
  return GameManager::CircularTextureCrop(side, side, half, half, half, picture);
}

}  // namespace

// Tries the memory cache, then checks the address, then downloads and hands the body to
// ValidateDownloadedTexture. The routine outlives the call, so the address is held by value and
// the widget is looked up through its Ref again after the wait. The member is a plain pointer
// written after the wait, so it must stay valid until the routine ends.
platform::Routine GameManager::DownloadProfilePic(std::string url, platform::Ref<platform::Texture> gObject,
                                                  bool saveToDisk, MemberBO* member) {
  // With no address, the widget and the member keep the picture they have; the fallback is not
  // shown.
  if (url.empty()) co_return;
  std::shared_ptr<const platform::Image> cached;
  // A hit ends the routine here, before the save step, so saveToDisk takes effect only after a
  // fresh download.
  if (TextureCacheManager::Instance()->TryGetTexture(url, cached) && cached) {
    // The member's picture is its own copy: the cached one stays as it was cropped.
    SetTextureAfterDownload(gObject.get(), member, std::make_shared<platform::Image>(*cached));
    co_return;
  }
  if (!platform::Http::IsWebAddress(url)) {
    // Addresses come from the server: only web ones are fetched.
    platform::Console::Error("[GameManager] profile picture not fetched, not an http(s) address: \"" + url +
                             "\"");
    // The null widget keeps the image from being set here: the member's record gets the fallback
    // pixels, and the widget gets the picture by name on the next line.
    SetTextureAfterDownload(nullptr, member, BlankProfile());
    if (platform::Texture* widget = gObject.get()) widget->SetPicture(std::string(kBlankProfile));
    co_return;
  }
  platform::HttpRequest download = platform::Http::GetImage(url);
  co_await download;
  std::shared_ptr<platform::Image> texture;
  const bool good = ValidateDownloadedTexture(download, texture);
  // Drops this routine's hold on the response body and the decoded image. The texture is a
  // separate image by now, so nothing below needs the request.
  download = platform::HttpRequest();
  if (good) {
    SetTextureAfterDownload(gObject.get(), member, texture);
    // The cache gets a second copy, because the member and the widget share the first one. Only
    // good pictures are stored, so an address that failed is fetched again next time.
    TextureCacheManager::Instance()->SaveTexture(url, std::make_shared<const platform::Image>(*texture));
  } else {
    SetTextureAfterDownload(nullptr, member, texture);
    // Named, so the widget shows the resource's placeholder while the resource is missing.
    if (platform::Texture* widget = gObject.get()) widget->SetPicture(std::string(kBlankProfile));
  }
  // A failed download must not replace the saved file with the fallback picture, so only a good
  // one is written.
  if (good && saveToDisk && member) {
    if (const std::optional<std::string> failure = SaveProfilePicture(member->Id, texture.get()))
      addDataToString(*failure, true);
  }
}

// Returns true with the cropped circle in texture, or false with the fallback in it. The fallback
// itself can be null, so false does not promise a picture.
bool GameManager::ValidateDownloadedTexture(const platform::HttpRequest& request,
                                            std::shared_ptr<platform::Image>& texture) {
  const std::string& body = request.body();
  // Only the signature tells a GIF: a good PNG or JPEG may hold the letters anywhere.
  const bool gif = body.starts_with("GIF8");
  // This text anywhere in the body counts as a missing picture, even when the request itself
  // reports success.
  const bool missingBlob = body.find("BlobNotFound") != std::string::npos;
  // The order matters at the end: the image pointer is tested before empty() is called on it.
  if (!request.done() || !request.error().empty() || !request.ok() || gif || missingBlob ||
      !request.image() || request.image()->empty()) {
    texture = BlankProfile();
    return false;
  }
  texture = CircleOf(*request.image());
  if (!texture) {
    texture = BlankProfile();
    return false;
  }
  return true;
}

// The member and the widget end up sharing one image object, so a change to its pixels would show
// in both. Either target may be null and is then skipped.
void GameManager::SetTextureAfterDownload(platform::Texture* gObject, MemberBO* member,
                                          std::shared_ptr<platform::Image> texture) {
  // The pointer is copied here before it is moved into the widget; the other way round the member
  // would get null.
  if (member) member->profileTexture = texture;
  if (gObject) gObject->SetImage(std::move(texture));
}

// Copies the pixels inside the circle into a new w by h image and leaves the others as the new
// image has them. The size is not compared with the source, so w and h must fit inside it;
// CircleOf ensures this by using the smaller side.
std::shared_ptr<platform::Image> GameManager::CircularTextureCrop(int h, int w, float r, float cx, float cy,
                                                                  const platform::Image& source) {
  if (w <= 0 || h <= 0 || w > platform::Image::kMaxSide || h > platform::Image::kMaxSide) {
    platform::Console::Error("[GameManager] no circular picture of " + std::to_string(w) + " by " +
                             std::to_string(h) + " pixels");
    return nullptr;
  }
  auto circle = std::make_shared<platform::Image>(w, h);
  // Squared distances are compared, which spares a square root for each pixel.
  const float radiusSquared = r * r;
  // Rows count from the bottom, as textures do; the pictures here store them top down.
  for (int y = 0; y < h; ++y) {
    const float dy = static_cast<float>(y) - cy;
    for (int x = 0; x < w; ++x) {
      const float dx = static_cast<float>(x) - cx;
      // The edge belongs to the circle. With centre 2,2 and radius 2, pixel 0,2 gives 4 and is
      // copied, while pixel 0,0 gives 8 and is skipped.
      if (dx * dx + dy * dy > radiusSquared) continue;
      // Each image flips with its own height. For h 200 and a source 300 high, y 0 reads source
      // row 299 and writes row 199, the bottom row of both.
      circle->SetPixel(x, h - 1 - y, source.Pixel(x, source.height() - 1 - y));
    }
  }
  return circle;
}

// Writes the picture as PNG to a data file named by the bare member id. An empty result means
// success; otherwise it holds the message for the log.
std::optional<std::string> GameManager::SaveProfilePicture(std::int32_t memberId,
                                                           const platform::Image* picture) {
  const std::string name = std::to_string(memberId);
  const std::optional<std::filesystem::path> file = platform::Paths::DataFile(name);
  const std::string shown = file ? file->string() : name;
  const auto failure = [&](std::string_view message, std::string_view inner = {}) {
    std::string line =
        "Error when trying to save profile picture: " + shown + " errmsg:" + std::string(message);
    if (!inner.empty()) line += "   inner: " + std::string(inner);
    return std::optional<std::string>(std::move(line));
  };
  if (!file) return failure("the member id names no file");
  // The old file goes before the picture is checked or encoded, so a later failure, a null picture
  // included, leaves no old picture behind.
  if (platform::Files::Exists(*file) && !platform::Files::Delete(*file))
    return failure("the old picture could not be deleted");
  if (!picture) return failure("there is no picture to save");
  std::string error;
  const std::optional<std::string> png = picture->EncodePng(&error);
  if (!png) return failure("the picture could not be encoded as PNG", error);
  if (!platform::Files::Write(*file, *png)) return failure("the picture could not be written");
  return std::nullopt;
}

void GameManager::ImagePicked(const std::string& path) {
  GameManager* manager = Instance();
  if (!manager) {
    platform::Console::Error("[GameManager] the picked picture is not uploaded: no game manager");
    return;
  }
  manager->StartRoutine(LoadPic(path));
}

// Crops the picked picture into the member's record, then uploads whatever picture the record
// holds. If the picked file does not load, that is the picture already there.
platform::Routine GameManager::LoadPic(std::string Data) {
  UserPrefs::TopHoverNotification.push_back(platform::Localization::Get("TXT_IMAGE_PROGRESS"));
  co_await platform::Seconds{0.5};
  const std::optional<platform::Image> picked =
      platform::Vendor<platform::GalleryPicker>::Get()->LoadImage(Data, kPickedMaxSide);
  if (picked && !picked->empty()) {
    if (std::shared_ptr<platform::Image> circle = CircleOf(*picked)) {
      UserPrefs::MemberInfo.profileTexture = std::move(circle);
      // Set only when a new circle has replaced the member's picture, not when the earlier one is
      // sent again.
      UserPrefs::UpdateProfile = true;
    }
  }
  // A reference into the shared record, not a copy. No wait follows, so the routine is not
  // suspended while it reads the picture.
  const std::shared_ptr<platform::Image>& picture = UserPrefs::MemberInfo.profileTexture;
  if (!picture) {
    platform::Console::Error("[GameManager] no picture to upload");
    co_return;
  }
  std::string error;
  const std::optional<std::string> png = picture->EncodePng(&error);
  if (!png) {
    platform::Console::Error("[GameManager] the picture could not be encoded for the upload: " + error);
    co_return;
  }
  // The ordered type keeps the fields in the order they are added, so the body is written in that
  // sequence.
  nlohmann::ordered_json body;
  body["Name"] = "Photo";
  body["ContentBase64"] = platform::Base64Encode(*png);
  body["Title"] = "Pic";
  body["FileExtension"] = "jpeg";
  body["Id"] = UserPrefs::MemberInfo.Id;
  body["Code"] = platform::NewGuid();
  GameManager* manager = Instance();
  if (!manager) {
    platform::Console::Error("[GameManager] the picture is not uploaded: no game manager");
    co_return;
  }
  // The reply parser handles the answer; nothing here waits for it.
  manager->StartRoutine(
      Rest::RequestWithBody(Constants::UPLOAD_PHOTO, body.dump(), UserPrefs::MemberInfo.Id));
}
