// The PINs of forgotten-password resets: one live PIN per member, "e-mailed" by appending the
// mail to a file (readable by its owner only), never written to the log. Safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace devserver {

class PasswordResets {
 public:
  static constexpr std::size_t kPinLength = 6;
  static constexpr std::int64_t kPinLifeMs = 30LL * 60 * 1000;
  // Wrong tries after which a PIN is spent.
  static constexpr int kMaxTries = 5;

  // Empty: there is nowhere to send mail, and every PIN request fails.
  explicit PasswordResets(std::string mailFile) : mailFile_(std::move(mailFile)) {}

  // A new PIN for the member in place of any earlier one, mailed to the address; false when the
  // mail cannot be written (the PIN is then dropped).
  bool Issue(int memberId, const std::string& email);

  enum class Verdict { kRedeemed, kWrong, kNoPin };
  // A right PIN is spent by its use; a wrong one counts against it.
  Verdict Redeem(int memberId, const std::string& pin);

 private:
  struct Pin {
    std::string code;
    std::int64_t expiresMs = 0;
    int triesLeft = kMaxTries;
  };
  bool Mail(const std::string& email, const std::string& pin);

  const std::string mailFile_;
  std::mutex mutex_;
  std::map<int, Pin> pins_;
};

}  // namespace devserver
