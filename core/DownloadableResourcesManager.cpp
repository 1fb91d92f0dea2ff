/*
 * Serves pictures by address from three places in turn: the memory map, the PNG file named after
 * the address's hash, then the network. A download writes the file and hands its picture to the
 * callback but leaves the map alone, so the map is filled only when GetLocalTexture reads the file
 * on a later request. A failed request is reported through the services link, and its callback
 * gets false with no picture.
 */
#include "core/DownloadableResourcesManager.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/GameManager.h"
#include "core/links/Link.h"
#include "core/links/ServicesLink.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/engine/Console.h"
#include "platform/image/Image.h"
#include "platform/net/Http.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace {

constexpr std::string_view kFolder = "textures";

std::filesystem::path TexturesFolder() {
  return platform::Paths::PersistentData() / kFolder;
}

void ReportDownloadError(const std::string& message) {
  Link<ServicesLink>::Call("ErrorEvent", message, [&](ServicesLink& services) {
    services.ErrorEvent(platform::ErrorSeverity::Error, message);
  });
}

// Writes without the manager: a download may end after the manager is gone.
void WritePng(const std::string& url, const platform::Image& picture) {
  const std::optional<std::string> png = picture.EncodePng();
  if (!png) {
    platform::Console::Error("[DownloadableResource] no PNG of an empty picture for " + url);
    return;
  }
  // Without the folder the picture is just not cached. DownloadTexture does not look at the
  // outcome, so its caller still gets the picture.
  if (!platform::Files::MakeDirectory(TexturesFolder())) return;
  platform::Files::Write(DownloadableResourcesManager::LocalPath(url), *png);
}

}  // namespace

void DownloadableResourcesManager::LoadOrDownloadTexture2D(const std::string& url, PictureCallback callback) {
  if (url.empty()) {
    if (callback) callback(false, nullptr);
    return;
  }
  if (std::shared_ptr<const platform::Image> picture = GetLocalTexture(url)) {
    if (callback) callback(true, std::move(picture));
    return;
  }
  // DownloadTexture takes both arguments by value, because the routine goes on after this call's
  // references have ended.
  StartRoutine(DownloadTexture(url, std::move(callback)));
}

platform::Routine DownloadableResourcesManager::PreDownload(std::string url) {
  // A file counts as present without being decoded; whether it is readable shows only when
  // GetLocalTexture opens it.
  if (url.empty() || _localTextures.contains(url) || platform::Files::Exists(LocalPath(url))) co_return;
  GameManager::addDataToString("[DownloadableResource] Start pre-downloading: " + url, true);
  co_await DownloadTexture(url, nullptr);
  // Written after a failed download too, since DownloadTexture ends normally either way.
  GameManager::addDataToString("[DownloadableResource] Pre-downloading done: " + url, true);
}

std::shared_ptr<const platform::Image> DownloadableResourcesManager::GetLocalTexture(const std::string& url) {
  if (auto found = _localTextures.find(url); found != _localTextures.end()) return found->second;
  const std::filesystem::path file = LocalPath(url);
  if (!platform::Files::Exists(file)) return nullptr;
  const std::optional<std::vector<std::uint8_t>> bytes = platform::Files::ReadBytes(file);
  // This text stays for the warning when no bytes were read, as Decode is then not called.
  std::string why = "not readable";
  std::optional<platform::Image> decoded;
  if (bytes)
    decoded = platform::Image::Decode(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why);
  if (!decoded) {
    // A damaged copy would stand for the picture for good: drop it so it is fetched again.
    platform::Console::Warning("[DownloadableResource] deleting the unreadable copy of " + url + ": " + why);
    platform::Files::Delete(file);
    return nullptr;
  }
  auto picture = std::make_shared<const platform::Image>(std::move(*decoded));
  // From here on, requests for this address share one picture and no longer touch the disk.
  _localTextures[url] = picture;
  return picture;
}

platform::Routine DownloadableResourcesManager::DownloadTexture(std::string url, PictureCallback callback) {
  if (!platform::Http::IsWebAddress(url)) {
    platform::Console::Error("[DownloadableResource] not fetched, not an http(s) address: \"" + url + "\"");
    if (callback) callback(false, nullptr);
    co_return;
  }
  platform::HttpRequest request = platform::Http::GetImage(url);
  co_await request;
  if (!request.ok() || !request.image()) {
    // A reply without a picture is a failure even when its status is good, so this text can read
    // "HTTP status 200".
    const std::string error =
        request.error().empty() ? "HTTP status " + std::to_string(request.status()) : request.error();
    ReportDownloadError(error);
    if (callback) callback(false, nullptr);
    co_return;
  }
  auto picture = std::make_shared<const platform::Image>(*request.image());
  // Must come before the callback, which takes the pointer away by move.
  WritePng(url, *picture);
  if (callback) callback(true, std::move(picture));
}

std::string DownloadableResourcesManager::GetFileName(std::string_view url) {
  // The address counts exactly as written: one different character, even in the query, gives
  // another file.
  return platform::ToHex(platform::Sha256(url));
}

void DownloadableResourcesManager::Save(const std::string& url, const platform::Image& picture) {
  WritePng(url, picture);
}

std::string DownloadableResourcesManager::LocalPath(std::string_view url) {
  return (TexturesFolder() / GetFileName(url)).string();
}
