/*
 * Loads a picture from its disk file when there is one and from the network otherwise.
 * getCachedWWW chooses the source, creates the transfer and returns a shared request, while Load
 * runs as a routine that waits for the transfer and fills in the outcome. The picture or the error
 * is set before the finished flag, so a caller polling done() finds the result complete. A
 * downloaded body reaches the disk only after it has decoded.
 */
#include "core/ImageLoaderUtils.h"

#include <filesystem>
#include <utility>

#include "core/DownloadableResourcesManager.h"
#include "core/links/Link.h"
#include "core/links/ServicesLink.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace {

// A file address of a local path; each part escaped, so a data directory with spaces or '#'
// still names the same file.
std::string FileAddress(const std::filesystem::path& path) {
  std::string address = "file://";
  for (const std::filesystem::path& part : path) {
    const std::string text = part.string();
    if (text == "/") continue;
    address += "/" + platform::Http::Escape(text);
  }
  return address;
}

// The component the load runs on: the app-events manager, which lives for the whole run; before
// the services exist (or without them) a core manager that lives as long.
platform::Component* LoadHost() {
  platform::Component* host = Link<ServicesLink>::Ask(
      "AppEventsHost", "the picture load's host", static_cast<platform::Component*>(nullptr),
      [](ServicesLink& services) { return services.AppEventsHost(); });
  // A host that is inactive or disabled is passed over in favour of the resources manager.
  if (host && host->isActiveAndEnabled()) return host;
  platform::Console::Log(
      "[ImageLoaderUtils] no app-events manager; the picture loads on the resources manager");
  return DownloadableResourcesManager::Instance();
}

}  // namespace

CachedPictureRequest::CachedPictureRequest(std::string address, bool cacheLoad, platform::HttpRequest request)
    : url(std::move(address)), isCacheLoad(cacheLoad), request_(std::move(request)) {}

// The hash gives a name of fixed length with no characters a file system could refuse, however
// long the address. Addresses that differ only in their query get separate files.
std::string ImageLoaderUtils::CachePath(std::string_view url) {
  return (platform::Paths::PersistentData() / platform::ToHex(platform::Sha256(url))).string();
}

std::shared_ptr<CachedPictureRequest> ImageLoaderUtils::getCachedWWW(
    std::string url, std::function<void(const CachedPictureRequest&)> callback) {
  // The refused request comes back already finished with its error set, so a polling caller does
  // not wait forever. The callback is not called.
  if (!platform::Http::IsWebAddress(url)) {
    auto refused = std::make_shared<CachedPictureRequest>(url, false, platform::HttpRequest());
    refused->error_ = "not an http(s) address";
    refused->finished_ = true;
    platform::Console::Error("[ImageLoaderUtils] not fetched, not an http(s) address: \"" + url + "\"");
    return refused;
  }
  const std::string path = CachePath(url);
  const bool cached = platform::Files::Exists(path);
  std::string address = url;
  if (cached) {
    address = FileAddress(path);
    platform::Console::Log("TRYING FROM CACHE " + url + "  file " + address);
  }
  auto request = std::make_shared<CachedPictureRequest>(url, cached, platform::Http::GetImage(address));
  platform::Component* host = LoadHost();
  platform::RoutineHandle running;
  // Load shares ownership of the request, so the load completes even if the caller drops what it
  // was given.
  if (host) running = host->StartRoutine(Load(request, path, std::move(callback)));
  // Covers both a missing host and a host that did not start the routine. Nothing would wait for
  // the transfer then, so it is aborted and the request is ended here.
  if (!running.valid()) {
    request->request_.Abort();
    request->error_ = "no component to load on";
    request->finished_ = true;
    platform::Console::Error("[ImageLoaderUtils] not loaded, nothing to run the load on: " + url);
  }
  return request;
}

platform::Routine ImageLoaderUtils::Load(std::shared_ptr<CachedPictureRequest> request, std::string path,
                                         std::function<void(const CachedPictureRequest&)> callback) {
  co_await request->request_;
  const platform::HttpRequest& web = request->request_;
  if (!web.ok() || !web.image()) {
    request->error_ = web.error().empty() ? "no picture" : web.error();
    // A copy that does not load would fail every later request: the next one fetches again.
    if (request->isCacheLoad) platform::Files::Delete(path);
    platform::Console::Log("WWW ERROR " + request->error_);
    request->finished_ = true;
    co_return;
  }
  if (request->isCacheLoad) {
    platform::Console::Log("SUCCESS CACHE LOAD");
  } else {
    platform::Console::Log("SAVING DOWNLOAD  " + request->url + " to " + path);
    // The original bytes are stored, not the decoded picture, so a later load decodes the same
    // data. An error page does not get this far.
    platform::Files::Write(path, web.body());
    platform::Console::Log("SAVING DONE  " + request->url + " to " + path);
  }
  request->picture_ = std::make_shared<const platform::Image>(*web.image());
  // Set before the callback runs, so the callback sees a finished request.
  request->finished_ = true;
  if (callback) callback(*request);
}
