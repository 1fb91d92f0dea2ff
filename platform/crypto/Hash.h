// Message digests and keyed digests; every result is the raw digest bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;

Bytes Sha1(std::string_view data);
Bytes Sha256(std::string_view data);
Bytes Md5(std::string_view data);
Bytes HmacSha1(std::string_view key, std::string_view data);
Bytes HmacSha256(std::string_view key, std::string_view data);

// SHA-1 fed in chunks, for payloads that arrive in parts. After Finish it starts over.
class Sha1Hasher {
 public:
  Sha1Hasher();
  ~Sha1Hasher();
  Sha1Hasher(const Sha1Hasher&) = delete;
  Sha1Hasher& operator=(const Sha1Hasher&) = delete;

  void Update(std::string_view data);
  Bytes Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
