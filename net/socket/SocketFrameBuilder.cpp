/*
 * Builds a frame by writing the comma before each field except the first, so Close only has to
 * append the "*".
 */
#include "net/socket/SocketFrameBuilder.h"

#include "net/socket/FrameText.h"

void SocketFrameBuilder::Separate() {
  // A flag is needed because an empty first field leaves frame_ empty: Empty() then Number(5) must
  // give ",5".
  if (hasField_) frame_ += ',';
  hasField_ = true;
}

SocketFrameBuilder& SocketFrameBuilder::Text(std::string_view text) {
  Separate();
  frame_ += FrameText::Field(text);
  return *this;
}

SocketFrameBuilder& SocketFrameBuilder::Empty() {
  Separate();
  return *this;
}

std::string SocketFrameBuilder::Close() const {
  return frame_ + '*';
}
