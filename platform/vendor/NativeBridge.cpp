/*
 * Replaces the device's mail, SMS and picture features with files and log lines. SendEmail and
 * SendSms each build a text and pass it to Write, which asks OutboxFile for an unused name, saves
 * the text there and logs a short summary. A failed write is logged and the message dropped, with
 * nothing reported to the caller. The picker only logs, and the network check turns the
 * reachability into the bridge's number.
 */
#include "platform/vendor/NativeBridge.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/engine/Clock.h"
#include "platform/net/Connectivity.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/vendor/Vendor.h"

namespace platform {
namespace {

// A header line of the outbox file: outside text may not start a line of its own.
std::string OneLine(std::string_view text) {
  // Each line break becomes one blank, so the length stays the same: a subject "a\nTo: b" turns
  // into "a To: b" and cannot pass for a second header.
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

// "outbox/2026-01-01T12-00-00Z-mail.txt"; a second message within the same second gets "-2", ...
std::optional<std::filesystem::path> OutboxFile(std::string_view kind) {
  // The folder is made on demand; when that fails there is no name to give, and the caller drops
  // the message.
  const auto dir = Paths::PersistentData() / "outbox";
  if (!Files::MakeDirectory(dir)) return std::nullopt;
  const std::time_t t = std::chrono::system_clock::to_time_t(Clock::UtcNow());
  std::tm tm{};
  // UTC, to match the Z at the end of the stamp.
  gmtime_r(&t, &tm);
  // The stamp takes 20 characters and the closing null.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%SZ", &tm);
  // Tries at most 999 names. The kind is part of the name, so a mail and an SMS of the same second
  // both go without a number. The file is not created here, only found to be free.
  for (int n = 1; n < 1000; ++n) {
    const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
    auto file = dir / (std::string(stamp) + suffix + "-" + std::string(kind) + ".txt");
    if (!Files::Exists(file)) return file;
  }
  return std::nullopt;
}

class LocalNativeBridge final : public NativeBridge {
 public:
  void SendEmail(std::string subject, std::string body, std::string recipient,
                 std::string attachment) override {
    // Recipient and subject are flattened because they form the header; the body and the
    // attachment keep their line breaks. The attachment section is written even when it is empty,
    // as 0 bytes.
    const std::string text = "To: " + OneLine(recipient) + "\nSubject: " + OneLine(subject) + "\n\n" + body +
                             "\n\n--- attachment (" + std::to_string(attachment.size()) + " bytes) ---\n" +
                             attachment;
    // Subject and sizes only: the body and the attachment may hold private log text.
    Write("sendEmail", "mail", text,
          "\"" + OneLine(subject).substr(0, 80) + "\" with " + std::to_string(attachment.size()) +
              " bytes attached");
  }

  void SendSms(std::string message, std::string recipient) override {
    // The summary gives only the size, so the message text stays out of the log.
    Write("sendSMS", "sms", "To: " + OneLine(recipient) + "\n\n" + message,
          "message of " + std::to_string(message.size()) + " bytes");
  }

  void ImagePicker(std::string sceneObject, std::string method) override {
    // As when the player closes the picker without a choice: the method is never called.
    VendorLog("NativeBridge", "imagePicker for " + OneLine(sceneObject).substr(0, 80) + "." +
                                  OneLine(method).substr(0, 80) +
                                  ": no picture library on this machine; no picture chosen");
  }

  int CheckNetworkConnectivity() override {
    const NetworkReachability reachability = Connectivity::Reachability();
    // Any value other than the two named here counts as no connection and gives 0.
    const int answer = reachability == NetworkReachability::ReachableViaLocalAreaNetwork     ? 2
                       : reachability == NetworkReachability::ReachableViaCarrierDataNetwork ? 1
                                                                                             : 0;
    VendorLog("NativeBridge", "checkNetworkConnectivity: " + std::to_string(answer) + " (" +
                                  std::string(NetworkReachabilityName(reachability)) + ")");
    return answer;
  }

 private:
  // The summary goes into the log whether the write succeeds or fails, so it must not hold message
  // text.
  static void Write(std::string_view method, std::string_view kind, const std::string& text,
                    const std::string& summary) {
    const auto file = OutboxFile(kind);
    // The check for a missing name comes first, as the file may only be dereferenced when there is
    // one.
    if (!file || !Files::Write(*file, text)) {
      VendorLog("NativeBridge", std::string(method) + ": could not write the outbox file; " + summary +
                                    " dropped, nothing sent");
      return;
    }
    VendorLog("NativeBridge", std::string(method) + ": this machine cannot send; " + summary +
                                  " written to outbox/" + file->filename().string() + ", not sent");
  }
};

}  // namespace

std::shared_ptr<NativeBridge> NativeBridge::MakeLocal() {
  return std::make_shared<LocalNativeBridge>();
}

}  // namespace platform
