// The system clipboard (text only).
#pragma once

#include <memory>
#include <string>

namespace platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string GetText() = 0;
  virtual void SetText(std::string text) = 0;

  // This machine has no desktop clipboard: the local one is shared by the whole process.
  static std::shared_ptr<Clipboard> MakeLocal();
};

}  // namespace platform
