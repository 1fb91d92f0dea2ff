/*
 * Builds one JSON line per event, appends it to a file in the data directory and then reports the
 * outcome on the console. The line is prepared outside the lock; a single mutex covers the write,
 * whichever file it goes to.
 */
#include "platform/vendor/EventJournal.h"

#include <chrono>
#include <fstream>
#include <mutex>

#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/storage/Paths.h"
#include "platform/text/Format.h"
#include "platform/vendor/Vendor.h"

namespace platform {

bool JournalEvent(std::string_view file, std::string_view service, std::string_view event,
                  const nlohmann::ordered_json& fields, std::string_view summary) {
  nlohmann::ordered_json line;
  line["service"] = service;
  line["event"] = event;
  // Fields that are not an object, such as null, add nothing. The time is set after them, so a
  // field of that name is overwritten.
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) line[key] = value;
  line["time"] = FormatDate(std::chrono::floor<std::chrono::milliseconds>(Clock::UtcNow()),
                            "yyyy-MM-dd'T'HH:mm:ss.fff'Z'");
  // Outside text may be broken UTF-8; a replaced character beats a lost event.
  const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

  // Several services share a file and may be called from the vendor thread too.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const auto path = Paths::PersistentData() / std::string(file);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (out) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing before the check brings a failed disk write to light in the stream state; left to
    // the destructor, it would go unnoticed.
    out.flush();
  }
  if (!out) {
    Console::Error("[" + std::string(service) + "] " + std::string(summary) +
                   " not recorded: cannot append to " + path.string());
    return false;
  }
  VendorLog(service, summary);
  return true;
}

void JournalRefused(std::string_view service, std::string_view summary) {
  VendorLog(service, summary);
}

}  // namespace platform
