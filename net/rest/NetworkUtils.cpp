/*
 * Turns the local clock into an estimate of the server's by adding one shared offset, and stamps
 * every signature with the result. SendRequest gives the local time to the time-sync request;
 * ProcessPing works out the offset, expecting t1 on the local clock and t2 on the server's. Until
 * a measurement is accepted, signatures carry plain local time.
 */
#include "net/rest/NetworkUtils.h"

#include <cmath>
#include <cstdlib>

#include "core/protocol/Constants.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "net/rest/Signing.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Registry.h"

namespace {

std::int64_t LocalNowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(platform::Clock::UtcNow().time_since_epoch())
      .count();
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string NetworkUtils::GetHash(std::string_view method, std::string_view path,
                                  const std::vector<std::uint8_t>* content) {
  // Read once, because the text in front of the digest and the eight bytes hashed below must be
  // the same number.
  const std::int64_t serverTime = GetServerNowLong();
  platform::Sha1Hasher sha;
  sha.Update(AsciiLower(method));
  sha.Update(AsciiLower(path));
  sha.Update(RequestSigning::SignatureSecret());
  if (content && method != "GET") {
    sha.Update(std::string_view(reinterpret_cast<const char*>(content->data()), content->size()));
  }
  char stamp[8];
  const auto bits = static_cast<std::uint64_t>(serverTime);
  // Least significant byte first whatever the machine's byte order: 0x0102 is hashed as 02 01 and
  // six zero bytes.
  for (int i = 0; i < 8; ++i) stamp[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  sha.Update(std::string_view(stamp, sizeof stamp));
  return std::to_string(serverTime) + "_" + platform::Base64Encode(sha.Finish());
}

std::int64_t NetworkUtils::GetServerNowLong() {
  return LocalNowMillis() + _drift.value_or(0);
}

std::chrono::system_clock::time_point NetworkUtils::GetServerNow() {
  return platform::Clock::UtcNow() + std::chrono::milliseconds(_drift.value_or(0));
}

void NetworkUtils::ProcessPing(std::int64_t t1, std::int64_t t2) {
  const std::int64_t now = LocalNowMillis();
  const double half = static_cast<double>(now - t1) / 2.0;
  // The local clock went back while the request travelled.
  if (half < 0) return;
  // Assumes the reply took half the round trip: t1 = 1000, now = 1200 and t2 = 5100 give 5100 +
  // 100 - 1200 = 4000.
  const auto candidate = static_cast<std::int64_t>(std::trunc(static_cast<double>(t2) + half)) - now;
  // With 4000 stored, 3990 replaces it, while 4010 and -4000 do not.
  if (_drift && std::llabs(candidate) >= std::llabs(*_drift)) return;
  _drift = candidate;
}

void NetworkUtils::SendRequest() {
  StartRoutine(NetworkManager::Request(Constants::TIME_SYNC, LocalNowMillis()));
}

void NetworkUtils::Start() {
  SendRequest();
  InvokeRepeating([this] { SendRequest(); }, REQUEST_FREQUENCY, REQUEST_FREQUENCY, platform::TimeBase::Real);
}

REGISTER_COMPONENT(NetworkUtils, REQUEST_FREQUENCY);
