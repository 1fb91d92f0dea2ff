/*
 * Uploads text and PNG pictures to a blob store with signed HTTP PUT requests. Both public methods
 * end in Upload, which checks the names, then the settings, then signs the request and hands it to
 * Http::Put. A failed check goes through Refused instead, so the caller gets a BlobUpload either
 * way. The class keeps no state: settings are read anew for each upload, and the result travels
 * through the BlobUpload and its callback.
 */
#include "platform/vendor/BlobStorage.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/engine/Clock.h"
#include "platform/engine/MainThread.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Files.h"
#include "platform/vendor/Vendor.h"

namespace platform {

namespace {

// Goes into both the x-ms-version header and the signed text, which must agree for the signature
// to match.
constexpr const char* kVersion = "2020-10-02";
constexpr double kTimeoutSeconds = 60;

// The store's own rules for container names.
std::optional<std::string> ContainerProblem(std::string_view container) {
  // Returns the end of a sentence that Upload begins with "the container name". This length test
  // also makes front() and back() below valid. "my-box" passes; "my--box" does not.
  if (container.size() < 3 || container.size() > 63) return "must be 3 to 63 characters";
  for (unsigned char c : container)
    if (!(std::islower(c) || std::isdigit(c) || c == '-')) return "may hold only a-z, 0-9 and '-'";
  if (container.front() == '-' || container.back() == '-' || container.find("--") != std::string_view::npos)
    return "may not start or end with '-' or hold \"--\"";
  return std::nullopt;
}

// Names come partly from outside data (member and game ids): nothing in one may reach another path.
std::optional<std::string> NameProblem(std::string_view name) {
  // Must come first, since back() further down needs at least one character. Lengths here are in
  // bytes, so accented letters count more than once.
  if (name.empty()) return "is empty";
  if (name.size() > 1024) return "is longer than 1024 characters";
  // URL handling folds such segments away, which would make the address point somewhere else.
  if (name == "." || name == "..") return "is a relative path segment";
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return "holds a path separator";
  // Unsigned, because as signed values the bytes of multi-byte UTF-8 characters would be negative
  // and count as below 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return "holds a control character";
  if (!IsValidUtf8(name)) return "is not UTF-8";
  if (name.back() == '.') return "ends with '.'";
  return std::nullopt;
}

// Gives text such as "Mon, 05 Jan 2026 07:08:09 GMT", 29 characters, well within the buffer.
// gmtime_r fills a local struct, so uploads on several threads do not share one.
std::string HttpDate(Clock::TimePoint when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

// The request needs the full base, but the signature covers only the path, so both are kept.
struct Endpoint {
  std::string base;  // ends with '/'
  std::string path;  // the base's path, ends with '/'
};

// Returns nothing on failure, with the reason in `why`. A base of just scheme and host gains a '/'
// and has the path "/"; one that ends in host/store gets the path "/store/".
std::optional<Endpoint> ParseBase(std::string base, std::string* why) {
  *why = ServiceAddressProblem("BlobStorageUrl", base);
  if (!why->empty()) return std::nullopt;
  const std::size_t rest = base.find("://") + 3;
  if (!base.ends_with('/')) base += '/';
  const auto slash = base.find('/', rest);
  if (slash == rest) {
    *why = "BlobStorageUrl has no host";
    return std::nullopt;
  }
  return Endpoint{base, base.substr(slash)};
}

class LocalBlobStorage final : public BlobStorage {
 public:
  BlobUpload UploadText(std::string container, std::string name, std::string text, Done done) override {
    return Upload(container, name, std::move(text), "text/plain; charset=UTF-8", std::move(done));
  }

  BlobUpload UploadPicture(std::string container, std::string name, std::vector<std::uint8_t> png,
                           Done done) override {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size test guards std::equal, which reads eight bytes from the picture. Only this
    // signature is compared, not the image data after it.
    const bool isPng = png.size() >= sizeof kSignature &&
                       std::equal(std::begin(kSignature), std::end(kSignature), png.begin());
    std::string bytes(png.begin(), png.end());
    if (!isPng) return Refused(container, name, "the picture is not PNG", std::move(done));
    return Upload(container, name, std::move(bytes), "image/png", std::move(done));
  }

 private:
  // Gives a refusal the same shape as a started upload, so callers need no second error path.
  // `address` stays empty for refusals that happen before it has been built.
  static BlobUpload Refused(std::string_view container, std::string_view name, std::string why, Done done,
                            std::string address = {}) {
    // The names may be the very ones that failed a check, so they are made fit for one log line.
    // This comes before `why` is moved away.
    VendorLog("BlobStorage",
              "upload of " + VendorOneLine(container) + "/" + VendorOneLine(name) + " refused: " + why);
    BlobUpload upload = BlobUpload::Start(std::move(address), std::move(done));
    upload.Refuse(std::move(why));
    return upload;
  }

  static BlobUpload Upload(const std::string& container, const std::string& name, std::string body,
                           const std::string& contentType, Done done) {
    if (auto problem = ContainerProblem(container))
      return Refused(container, name, "the container name " + *problem, std::move(done));
    if (auto problem = NameProblem(name))
      return Refused(container, name, "the blob name " + *problem, std::move(done));

    const std::string base = Settings::Text("BlobStorageUrl");
    if (base.empty()) return Refused(container, name, "no BlobStorageUrl is set", std::move(done));
    std::string why;
    const auto endpoint = ParseBase(base, &why);
    if (!endpoint) return Refused(container, name, why, std::move(done));
    // Only the blob name is escaped; the container check leaves nothing that needs it. The same
    // text goes into the address and the signature, so the two cannot drift apart.
    const std::string resource = container + "/" + Http::Escape(name);
    const std::string address = endpoint->base + resource;

    const std::string account = Settings::Text("BlobStorageAccount");
    if (account.empty())
      return Refused(container, name, "no BlobStorageAccount is set", std::move(done), address);
    // The account becomes part of the Authorization header and the signed path, where a ':' or a
    // line break would change the structure.
    for (unsigned char c : account)
      if (!std::islower(c) && !std::isdigit(c))
        return Refused(container, name, "BlobStorageAccount may hold only a-z and 0-9", std::move(done),
                       address);
    const std::string keyText = Settings::Text("BlobStorageAccountKey");
    if (keyText.empty())
      return Refused(container, name, "no BlobStorageAccountKey is set", std::move(done), address);
    const auto key = Base64Decode(keyText);
    // Text that decodes to no bytes is refused too, as there would be no key to sign with.
    if (!key || key->empty())
      return Refused(container, name, "BlobStorageAccountKey is not Base64", std::move(done), address);

    HttpOptions options;
    options.timeoutSeconds = kTimeoutSeconds;
    options.headers["Content-Type"] = contentType;
    options.headers["x-ms-blob-type"] = "BlockBlob";
    // The clock is read once; the signed text takes the date back from this header, as a second
    // reading could differ by a second.
    options.headers["x-ms-date"] = HttpDate(Clock::UtcNow());
    options.headers["x-ms-version"] = kVersion;
    // Shared-key form: the verb, the standard headers in their fixed order (those not sent stay
    // empty, a zero length too), the x-ms- headers sorted, then the account and the path.
    const std::string signedText = "PUT\n\n\n" +
                                   (body.empty() ? std::string() : std::to_string(body.size())) + "\n\n" +
                                   contentType + "\n\n\n\n\n\n\n" +
                                   "x-ms-blob-type:BlockBlob\n"
                                   "x-ms-date:" +
                                   options.headers["x-ms-date"] + "\nx-ms-version:" + kVersion + "\n/" +
                                   account + endpoint->path + resource;
    // The HMAC key is the decoded bytes, not the Base64 text of the setting.
    const std::string keyBytes(key->begin(), key->end());
    options.headers["Authorization"] =
        "SharedKey " + account + ":" + Base64Encode(HmacSha256(keyBytes, signedText));

    // Built now because the body, and with it its size, is moved into Http::Put below.
    const std::string what =
        container + "/" + VendorOneLine(name) + " (" + std::to_string(body.size()) + " bytes)";
    BlobUpload upload = BlobUpload::Start(address, std::move(done));
    // Captures copies, since the answer may come after this function has returned.
    options.onDone = [upload, what](const HttpRequest& r) {
      // Without a usable HTTP answer there is no status to report, so the upload finishes with 0
      // and the transport's error.
      if (!r.error().empty()) {
        VendorLog("BlobStorage", "upload of " + what + " failed: " + r.error());
        upload.Finish(0, r.error());
        return;
      }
      std::string error;
      // Any 2xx counts as success and leaves `error` empty. A 403 with the code
      // AuthenticationFailed becomes "HTTP 403 (AuthenticationFailed)".
      if (r.status() < 200 || r.status() >= 300) {
        error = "HTTP " + std::to_string(r.status());
        if (auto code = r.responseHeaders().find("x-ms-error-code"); code != r.responseHeaders().end())
          error += " (" + VendorOneLine(code->second) + ")";
        VendorLog("BlobStorage", "upload of " + what + " failed: " + error);
      } else {
        VendorLog("BlobStorage", "uploaded " + what + ": HTTP " + std::to_string(r.status()));
      }
      upload.Finish(r.status(), std::move(error));
    };
    // Comes last, once the headers and the callback are in place, because body and options are
    // given away here.
    Http::Put(address, std::move(body), std::move(options));
    return upload;
  }
};

}  // namespace

std::shared_ptr<BlobStorage> BlobStorage::MakeLocal() {
  return std::make_shared<LocalBlobStorage>();
}

}  // namespace platform
