// The cloud blob store: text and picture files uploaded into a container under a name, each
// reachable afterwards at base address + container + "/" + name. Uploads are signed with the
// account's shared key; the key never leaves this machine and never reaches a log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vendor/VendorRequest.h"

namespace platform {

// One upload; its address is the blob's public address, known at once (empty when the name was
// refused).
using BlobUpload = VendorRequest;

class BlobStorage {
 public:
  using Done = std::function<void(const BlobUpload&)>;

  virtual ~BlobStorage() = default;
  // Stored as "text/plain; charset=UTF-8".
  virtual BlobUpload UploadText(std::string container, std::string name, std::string text,
                                Done done = {}) = 0;
  // PNG bytes, stored as "image/png"; anything else is refused.
  virtual BlobUpload UploadPicture(std::string container, std::string name, std::vector<std::uint8_t> png,
                                   Done done = {}) = 0;

  // PUT to the BlobStorageUrl setting, signed with BlobStorageAccount and BlobStorageAccountKey.
  static std::shared_ptr<BlobStorage> MakeLocal();
};

}  // namespace platform
