// The two secret-bound values besides the "X-signature": the "AuthorizationKey" header of the
// POST requests that ask for it and the `hash` query value of the reward and ticket requests.
// Their material comes from settings; neither it nor what is derived from it is ever logged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class RequestSigning {
 public:
  RequestSigning() = delete;

  // The SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal characters.
  static std::string GetSha256FromString(std::string_view text);
  // A key that changes every second, from the local UTC clock (not the server's).
  static std::string AuthorizationKey();
  // A fresh GUID, ".", and the SHA-256 of the member id, the salt and that GUID.
  static std::string GetSecurityHash(std::int64_t memberId);
  // The same with UserPrefs::MemberId.
  static std::string GetSecurityHash();

  // The signing material; empty (after one console error per setting) when not configured.
  static std::string SignatureSecret();
  static std::string RequestHashSalt();
  static std::string AuthorizationKeyPrefix();
};
