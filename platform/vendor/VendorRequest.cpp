/*
 * Implements a request handle whose copies share one State, so a result set through one copy shows
 * in the others. Start makes the State pending and the first Finish or Refuse settles it; later
 * calls change nothing. A handle without State reads as done but not ok.
 */
#include "platform/vendor/VendorRequest.h"

#include <utility>

#include "platform/engine/MainThread.h"

namespace platform {

struct VendorRequest::State {
  std::string address;
  Done onDone;
  bool done = false;
  int status = 0;
  std::string error;
};

namespace {
const std::string kNothing;
}  // namespace

bool VendorRequest::done() const {
  return !state_ || state_->done;
}

bool VendorRequest::ok() const {
  return state_ && state_->done && state_->error.empty() && state_->status >= 200 && state_->status < 300;
}

int VendorRequest::status() const {
  return state_ ? state_->status : 0;
}

const std::string& VendorRequest::error() const {
  return state_ ? state_->error : kNothing;
}

const std::string& VendorRequest::address() const {
  return state_ ? state_->address : kNothing;
}

VendorRequest VendorRequest::Start(std::string address, Done onDone) {
  VendorRequest request;
  request.state_ = std::make_shared<State>();
  request.state_->address = std::move(address);
  request.state_->onDone = std::move(onDone);
  return request;
}

void VendorRequest::Finish(int status, std::string error) const {
  if (!state_ || state_->done) return;
  state_->status = status;
  state_->error = std::move(error);
  // An error passed in wins over the status: 404 without a text becomes "HTTP 404", while 200 with
  // a text keeps that text and is not ok.
  if (state_->error.empty() && (status < 200 || status >= 300))
    state_->error = "HTTP " + std::to_string(status);
  state_->done = true;
  // done is already set here, so the callback sees the final result. Moving it out lets go of its
  // captures after the call instead of keeping them as long as the State.
  if (auto call = std::move(state_->onDone)) call(*this);
}

void VendorRequest::Refuse(std::string error) const {
  if (!state_ || state_->done) return;
  state_->error = std::move(error);
  state_->done = true;
  // The lambda holds a copy of the handle, so the State lives until the callback runs even if the
  // caller drops its own. The status stays 0.
  if (auto call = std::move(state_->onDone)) MainThread::Post([call, self = *this] { call(self); });
}

std::string ServiceAddressProblem(std::string_view settingName, std::string_view base) {
  const std::string name(settingName);
  if (!base.starts_with("https://") && !base.starts_with("http://"))
    return name + " must start with http:// or https://";
  // Unsigned, so bytes from 0x80 up pass; as negative signed values they would fail the test
  // against 0x20.
  for (unsigned char c : base)
    if (c <= 0x20 || c == 0x7f || c == '?' || c == '#')
      return name + " may not hold blanks, control characters, a query or a fragment";
  return {};
}

}  // namespace platform
