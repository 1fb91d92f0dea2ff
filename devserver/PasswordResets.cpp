/*
 * Makes, mails and checks password-reset PINs. Issue draws a code from the cryptographic random
 * source, writes the mail and only then stores the PIN; Redeem compares a typed code with the
 * stored one and drops a PIN that matches, has expired or is out of tries. Both hold the mutex
 * while they use the map, which is keyed by member id.
 */
#include "devserver/PasswordResets.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "devserver/Crypto.h"
#include "devserver/Text.h"

namespace devserver {
namespace {

// No 0/O or 1/I, which a player reading the mail would mix up.
constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

std::string NewPin() {
  std::array<unsigned char, PasswordResets::kPinLength> bytes{};
  // An empty result tells Issue that the random source failed; its length check then returns
  // before the member's earlier PIN is touched.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
  std::string pin;
  // 256 is a multiple of the alphabet's 32 letters, so every letter is as likely.
  for (unsigned char b : bytes) pin += kAlphabet[b % kAlphabet.size()];
  return pin;
}

bool SamePin(const std::string& a, const std::string& b) {
  return SameSecret(a, b);
}

}  // namespace

bool PasswordResets::Mail(const std::string& email, const std::string& pin) {
  if (mailFile_.empty()) return false;
  const std::string mail = "To: " + email + "\nSubject: Your Kolvisa password reset PIN\n\nYour PIN is " +
                           pin + ". It is valid for 30 minutes.\n\n";
  // Called with the mutex held, so mails never interleave.
  const int fd = ::open(mailFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const ssize_t written = ::write(fd, mail.data(), mail.size());
  const bool closed = ::close(fd) == 0;
  // A short write counts as a failure, so Issue does not store a PIN whose mail may be cut off.
  return closed && written == static_cast<ssize_t>(mail.size());
}

bool PasswordResets::Issue(int memberId, const std::string& email) {
  const std::string code = NewPin();
  if (code.size() != kPinLength) return false;
  std::lock_guard lock(mutex_);
  // The earlier PIN goes before the mail is tried, so a failed mail leaves the member with no live
  // PIN at all.
  pins_.erase(memberId);
  if (!Mail(email, code)) return false;
  pins_[memberId] = Pin{code, NowMs() + kPinLifeMs, kMaxTries};
  return true;
}

PasswordResets::Verdict PasswordResets::Redeem(int memberId, const std::string& pin) {
  std::lock_guard lock(mutex_);
  auto it = pins_.find(memberId);
  if (it == pins_.end()) return Verdict::kNoPin;
  if (it->second.expiresMs < NowMs()) {
    pins_.erase(it);
    return Verdict::kNoPin;
  }
  if (SamePin(it->second.code, pin)) {
    pins_.erase(it);
    return Verdict::kRedeemed;
  }
  // From 5 tries, four wrong ones leave 4, 3, 2 and 1; the fifth reaches 0 and removes the PIN.
  // That fifth try is still answered kWrong, and the next one kNoPin.
  if (--it->second.triesLeft <= 0) pins_.erase(it);
  return Verdict::kWrong;
}

}  // namespace devserver
