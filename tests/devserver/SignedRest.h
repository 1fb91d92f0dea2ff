// Signed REST requests to the development server, the way the client signs them, written from
// the signature's definition so the server's check meets an independent signer.
#pragma once

#include <httplib.h>
#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace devserver_test {

// Wall-clock time, since a steady clock has no origin that two programs could agree on.
inline std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Changes ASCII letters only and ignores the locale, so other bytes go into the signature as they
// are.
inline std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Hashes the lower-cased method and path, the key, the body and the time with SHA-1, in that
// order, and returns the time, an underscore and the digest in Base64.
inline std::string Sign(const std::string& method, const std::string& pathText, const std::string& body,
                        std::int64_t t, const std::string& key) {
  std::string material = Lower(method) + Lower(pathText) + key;
  if (!body.empty() && method != "GET") material += body;
  // Adds the time as eight bytes, lowest first: 258 gives 02 01 and then six zero bytes.
  for (int i = 0; i < 8; ++i)
    material += static_cast<char>((static_cast<std::uint64_t>(t) >> (8 * i)) & 0xffU);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(material.data(), material.size(), digest.data(), &size, EVP_sha1(), nullptr);
  // The 20 bytes of a SHA-1 digest become 28 characters and a closing zero, which fit.
  std::array<unsigned char, 64> text{};
  const int length = EVP_EncodeBlock(text.data(), digest.data(), static_cast<int>(size));
  return std::to_string(t) + "_" + std::string(reinterpret_cast<const char*>(text.data()), length);
}

// Header values travel form-URL-encoded.
inline std::string FormEncode(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '!' || c == '*' || c == '(' || c == ')') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      // Base64 can hold '+', '/' and '='. An unescaped '+' would decode to a space and spoil the
      // signature.
      out += '%';
      out += kHex[c >> 4U];
      out += kHex[c & 15U];
    }
  }
  return out;
}

// A signed POST under "/v0.1/" with the client's fixed headers.
inline httplib::Result SignedPost(httplib::Client& client, int port, const std::string& key,
                                  const std::string& path, const std::string& body) {
  const std::string target = "/v0.1/" + path;
  // The signature covers the whole address, scheme and port included, while the request line
  // carries only the target.
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + target;
  httplib::Headers headers = {{"appName", "Pendramor"},
                              {"appVersion", "2.14.0"},
                              {"store", "PlayStore"},
                              {"X-signature", FormEncode(Sign("POST", address, body, NowMs(), key))}};
  return client.Post(target.c_str(), headers, body, "application/json");
}

}  // namespace devserver_test
