/*
 * Stands in for the device gallery with a configured folder and settings that play the player's
 * part. Picking checks the permission, maps the MIME type to extensions, lists the folder and
 * takes the first match; loading accepts a path, confirms it lies in the folder, then reads,
 * decodes and shrinks it. Both go through GalleryRoot and GalleryFile, so they agree on what
 * belongs to the gallery. Helpers report through a text argument, which the public methods turn
 * into one console line, and callbacks are posted to the main thread.
 */
#include "platform/vendor/GalleryPicker.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/engine/MainThread.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Files.h"
#include "platform/vendor/Vendor.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kService = "GalleryPicker";
// A gallery photo is a few megabytes; anything this large is not worth reading whole.
constexpr std::uintmax_t kMaxFileBytes = 64ULL * 1024 * 1024;

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

const char* Name(GalleryPermission permission) {
  switch (permission) {
    case GalleryPermission::Granted:
      return "granted";
    case GalleryPermission::Denied:
      return "denied";
    case GalleryPermission::ShouldAsk:
      break;
  }
  return "ask";
}

// `note` says why a value was not understood.
GalleryPermission PermissionSetting(std::string_view setting, std::string& note) {
  // Compared without regard to case, so "Granted" counts. Any other text, an empty one included,
  // falls through to ask, and only a value other than "ask" fills the note.
  const std::string value = Lowered(Settings::Text(setting));
  if (value == "granted") return GalleryPermission::Granted;
  if (value == "denied") return GalleryPermission::Denied;
  if (value != "ask")
    note = " (" + std::string(setting) + " " + VendorQuoted(Settings::Printable(setting)) +
           " should be granted, denied or ask; taken as ask)";
  return GalleryPermission::ShouldAsk;
}

// The extensions a MIME type selects; empty for types the gallery holds none of.
std::set<std::string> Extensions(std::string_view mimeType) {
  const std::string type = Lowered(mimeType);
  if (type == "image/*") return {".png", ".jpg", ".jpeg"};
  if (type == "image/png") return {".png"};
  if (type == "image/jpeg" || type == "image/jpg") return {".jpg", ".jpeg"};
  return {};
}

// The gallery folder, resolved; nothing, with `why`, when none is usable.
std::optional<fs::path> GalleryRoot(std::string& why) {
  const std::string folder = Settings::Text("GalleryFolder");
  if (folder.empty()) {
    why = "no GalleryFolder is configured";
    return std::nullopt;
  }
  std::error_code ec;
  // canonical fails for a missing folder and otherwise gives an absolute path free of links, the
  // form GalleryFile needs for its comparison with a file's parent.
  fs::path root = fs::canonical(folder, ec);
  if (ec || !fs::is_directory(root, ec)) {
    why = "the GalleryFolder " + VendorQuoted(folder) + " is no folder";
    return std::nullopt;
  }
  return root;
}

// A file of the gallery: straight inside its folder once links and ".." are resolved, so that no
// outside path, relative or through a link, reaches another file.
std::optional<fs::path> GalleryFile(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  // weakly_canonical accepts paths that do not exist, so the regular-file test below is what turns
  // those away. "sub/a.png" resolves to a parent of root/sub and is refused; a link inside the
  // folder is judged by its target, and the target's path is what comes back.
  fs::path resolved = fs::weakly_canonical(file.is_relative() ? root / file : file, ec);
  if (ec || resolved.parent_path() != root || !fs::is_regular_file(resolved, ec)) return std::nullopt;
  return resolved;
}

Image ScaledWithin(const Image& image, int maxSide) {
  const int w = image.width();
  const int h = image.height();
  if (w <= maxSide && h <= maxSide) return image;
  // The longer side sets the factor: 4000x3000 within 1024 gives 0.256 and so 1024x768.
  const double factor = static_cast<double>(maxSide) / std::max(w, h);
  // The lower bound matters for very thin pictures: 10000x2 within 1000 has factor 0.1, and its
  // height of 0.2 would round to 0 without it.
  const int sw = std::clamp(static_cast<int>(std::lround(w * factor)), 1, maxSide);
  const int sh = std::clamp(static_cast<int>(std::lround(h * factor)), 1, maxSide);
  return image.Scaled(sw, sh);
}

std::string SizeText(const Image& image) {
  return std::to_string(image.width()) + "x" + std::to_string(image.height());
}

class LocalGalleryPicker final : public GalleryPicker {
 public:
  GalleryPermission ReadPermission() override {
    std::string note;
    const GalleryPermission permission = Current(note);
    VendorLog(kService, std::string("read permission: ") + Name(permission) + note);
    return permission;
  }

  void RequestReadPermission(PermissionAnswered answered) override {
    std::string note;
    GalleryPermission answer = GalleryPermission::ShouldAsk;
    {
      // Held from the check until the answer is stored, so two requests at once cannot both find
      // the permission open and both ask.
      std::lock_guard lock(mutex_);
      const GalleryPermission before = CurrentLocked(note);
      if (before == GalleryPermission::ShouldAsk) {
        answer = PermissionSetting("GalleryPermissionAnswer", note);
        // The device remembers a player's choice; a dismissed prompt leaves it to be asked again.
        if (answer != GalleryPermission::ShouldAsk) answered_ = answer;
        VendorLog(kService, std::string("read permission asked: the player answered ") + Name(answer) + note);
      } else {
        answer = before;
        VendorLog(kService, std::string("read permission already ") + Name(answer) + ": no prompt" + note);
      }
    }
    // Posted once the lock is released, also when no prompt was needed, so the caller gets an
    // answer either way.
    if (answered) MainThread::Post([answered = std::move(answered), answer] { answered(answer); });
  }

  void PickImage(std::string mimeType, std::string title, Picked picked) override {
    std::string why;
    // A refusal and a cancelled pick look the same to the callback: an empty path. The reason
    // reaches the console only.
    std::string path = Pick(mimeType, why);
    const std::string head = "pick " + VendorQuoted(title) + " for " + VendorQuoted(mimeType);
    VendorLog(kService, path.empty() ? head + " cancelled: " + why : head + ": " + path);
    if (picked) MainThread::Post([picked = std::move(picked), path = std::move(path)] { picked(path); });
  }

  std::optional<Image> LoadImage(std::string path, int maxSide) override {
    std::string why;
    std::optional<Image> image = Load(path, maxSide, why);
    // After a successful load `why` holds the file name and sizes instead of a reason.
    VendorLog(kService, image ? "loaded " + why : "load of " + VendorQuoted(path) + " refused: " + why);
    return image;
  }

 private:
  GalleryPermission Current(std::string& note) {
    std::lock_guard lock(mutex_);
    return CurrentLocked(note);
  }
  // The caller must hold mutex_. A remembered answer wins over the GalleryPermission setting,
  // which is read afresh as long as there is none.
  GalleryPermission CurrentLocked(std::string& note) {
    return answered_ ? *answered_ : PermissionSetting("GalleryPermission", note);
  }

  std::string Pick(const std::string& mimeType, std::string& why) {
    if (const GalleryPermission permission = Current(why); permission != GalleryPermission::Granted) {
      // Current has left its note, or nothing, in `why`; it is put back at the end of the new
      // text.
      why = std::string("the read permission is ") + Name(permission) + why;
      return {};
    }
    const std::set<std::string> extensions = Extensions(mimeType);
    if (extensions.empty()) {
      why = "the gallery holds no files of that type";
      return {};
    }
    std::optional<fs::path> root = GalleryRoot(why);
    if (!root) return {};
    std::vector<fs::path> candidates;
    std::error_code ec;
    // The error_code forms keep an unreadable folder from throwing. A failure ends the loop, and
    // the check after it discards what was found so far.
    for (fs::directory_iterator it(*root, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& file = it->path();
      const std::string name = file.filename().string();
      // The extension is taken from the entry's own name, before any link is followed, and
      // compared in lower case.
      if (name.empty() || name.front() == '.' || !extensions.count(Lowered(file.extension().string())))
        continue;
      if (auto inside = GalleryFile(*root, file)) candidates.push_back(*inside);
    }
    if (ec) {
      why = "the GalleryFolder cannot be read: " + ec.message();
      return {};
    }
    if (candidates.empty()) {
      why = "the GalleryFolder holds no such picture";
      return {};
    }
    // Directory order is unspecified, so sorting makes the pick repeatable. Names compare by
    // character code: "B.png" comes before "a.png".
    std::sort(candidates.begin(), candidates.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return candidates.front().string();
  }

  std::optional<Image> Load(const std::string& path, int maxSide, std::string& why) {
    if (maxSide <= 0) {
      why = "the largest side must be positive, not " + std::to_string(maxSide);
      return std::nullopt;
    }
    // System calls end a path at the first null character, so one inside the text would make them
    // look at a different name than the one checked.
    if (path.empty() || path.find('\0') != std::string::npos) {
      why = "no usable path";
      return std::nullopt;
    }
    std::optional<fs::path> root = GalleryRoot(why);
    if (!root) return std::nullopt;
    std::optional<fs::path> file = GalleryFile(*root, path);
    if (!file) {
      why = "it is no file of the GalleryFolder";
      return std::nullopt;
    }
    std::error_code ec;
    // Checked before reading, so an oversized file never fills memory. A file of exactly 67108864
    // bytes still passes.
    const std::uintmax_t size = fs::file_size(*file, ec);
    if (ec || size > kMaxFileBytes) {
      why = ec ? "its size cannot be read: " + ec.message() : "it holds " + std::to_string(size) + " bytes";
      return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> bytes = Files::ReadBytes(*file);
    if (!bytes) {
      why = "it cannot be read";
      return std::nullopt;
    }
    std::string error;
    std::optional<Image> decoded =
        Image::Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error);
    if (!decoded) {
      why = "it is no readable PNG or JPEG picture: " + error;
      return std::nullopt;
    }
    // The size limit applies to the decoded picture, so the full-size one is held in memory until
    // the scaled copy exists.
    Image scaled = ScaledWithin(*decoded, maxSide);
    if (scaled.empty()) {
      why = "it could not be scaled";
      return std::nullopt;
    }
    why = file->filename().string() + " " + SizeText(*decoded) + " as " + SizeText(scaled);
    return scaled;
  }

  std::mutex mutex_;
  // Empty until a request is answered with granted or denied; nothing clears it afterwards, so the
  // answer lasts as long as this object.
  std::optional<GalleryPermission> answered_;
};

}  // namespace

std::shared_ptr<GalleryPicker> GalleryPicker::MakeLocal() {
  return std::make_shared<LocalGalleryPicker>();
}

}  // namespace platform
