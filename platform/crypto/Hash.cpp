/*
 * Wraps OpenSSL's digest and HMAC calls so that callers get their results as byte vectors. The
 * one-shot functions pick an algorithm and pass it to one of two shared helpers, while the hasher
 * keeps an OpenSSL context between calls for input that comes in pieces. When a digest cannot be
 * computed the result is an empty vector, not an exception.
 */
#include "platform/crypto/Hash.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace platform {

namespace {

Bytes Digest(const EVP_MD* md, std::string_view data) {
  Bytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
  unsigned int size = 0;
  if (!EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr)) return {};
  out.resize(size);
  return out;
}

Bytes Hmac(const EVP_MD* md, std::string_view key, std::string_view data) {
  // Starts at the largest digest OpenSSL can produce and is cut to the size HMAC reports, for
  // example from 64 bytes to 32 for SHA-256.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  // OpenSSL reads a null key pointer as "no key", which differs from an empty one.
  static const unsigned char kEmpty = 0;
  const void* key_bytes = key.empty() ? static_cast<const void*>(&kEmpty) : key.data();
  if (!HMAC(md, key_bytes, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out.data(), &size)) {
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace

Bytes Sha1(std::string_view data) {
  return Digest(EVP_sha1(), data);
}
Bytes Sha256(std::string_view data) {
  return Digest(EVP_sha256(), data);
}
Bytes Md5(std::string_view data) {
  return Digest(EVP_md5(), data);
}
Bytes HmacSha1(std::string_view key, std::string_view data) {
  return Hmac(EVP_sha1(), key, data);
}
Bytes HmacSha256(std::string_view key, std::string_view data) {
  return Hmac(EVP_sha256(), key, data);
}

struct Sha1Hasher::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(context); }
};

Sha1Hasher::Sha1Hasher() : state_(std::make_unique<State>()) {
  EVP_DigestInit_ex(state_->context, EVP_sha1(), nullptr);
}

Sha1Hasher::~Sha1Hasher() = default;

void Sha1Hasher::Update(std::string_view data) {
  EVP_DigestUpdate(state_->context, data.data(), data.size());
}

Bytes Sha1Hasher::Finish() {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (!EVP_DigestFinal_ex(state_->context, out.data(), &size)) size = 0;
  out.resize(size);
  // A finalised context takes no more data until it is initialised again, so this readies it for
  // the next payload.
  EVP_DigestInit_ex(state_->context, EVP_sha1(), nullptr);
  return out;
}

}  // namespace platform
