/*
 * Runs one HTTP transfer from start to a single end. Begin prepares the address, sends the request
 * and starts Run on the owner; Run calls Step once a frame until it reports the end. Every ending
 * goes through Finish, which sets `_completed`, the flag that waiting callers and the later steps
 * look at. Abandon covers the cases where no routine is left to step the request.
 */
#include "net/rest/WebRequest.h"

#include <strings.h>

#include <string_view>

#include "net/rest/NetworkManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Time.h"
#include "platform/settings/Settings.h"
#include "services/LogManager.h"

namespace {

constexpr int kDefaultTimeout = 30;
// The transfer never gives up on its own: the request keeps the time-out, so the transfer's own
// time-out line, which shows the whole address, never comes.
constexpr double kNoTransferLimit = 1e9;

const char* MethodName(platform::HttpMethod method) {
  switch (method) {
    case platform::HttpMethod::Get:
      return "GET";
    case platform::HttpMethod::Post:
      return "POST";
    case platform::HttpMethod::Put:
      return "PUT";
    case platform::HttpMethod::Delete:
      return "DELETE";
  }
  return "GET";
}

// The length test comes first because a string_view need not end in a zero, and strncasecmp could
// otherwise read past it.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

std::string WebRequestBase::Address(const std::string& url, const WebQuery& query) {
  if (query.empty()) return url;
  std::string address = url;
  // Only the first separator depends on the address: "/a" with b = 2 becomes "/a?b=2", and
  // "/a?x=1" becomes "/a?x=1&b=2". The address itself is not escaped, only the keys and values
  // are.
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : query) {
    address += separator;
    address += platform::Http::Escape(key);
    address += '=';
    address += platform::Http::Escape(value);
    separator = '&';
  }
  return address;
}

platform::HttpHeaders WebRequestBase::Headers(const WebHeaders& headers) {
  platform::HttpHeaders out;
  out.Set("Content-Type", "application/json");
  for (const auto& [name, value] : headers) out.Set(name, value);
  return out;
}

double WebRequestBase::TimeoutSeconds() {
  const int seconds = platform::Settings::Int("ServicesRequestTimeout", kDefaultTimeout);
  if (seconds > 0) return seconds;
  platform::Console::Warning("ServicesRequestTimeout must be a number of seconds above 0; using " +
                             std::to_string(kDefaultTimeout));
  return kDefaultTimeout;
}

void WebRequestBase::Begin(const std::shared_ptr<WebRequestBase>& self, platform::Component& owner,
                           platform::HttpMethod method, const std::string& url, std::string body,
                           const WebQuery& query, const WebHeaders& headers) {
  const std::string address = Address(url, query);
  self->method_ = MethodName(method);
  // Set before anything below can log, as the messages here and in Step and Abandon all print this
  // form instead of the real address.
  self->shownUrl_ = NetworkManager::LoggableAddress(address);
  // The transfer layer also reads files; addresses here come from settings and replies.
  if (!StartsWithIgnoringCase(address, "http://") && !StartsWithIgnoringCase(address, "https://")) {
    platform::Console::Error(self->shownUrl_ + " refused: only http and https addresses are requested");
    // Ends the request before the caller even receives it, so waiting on it returns at once, with
    // status 0 and no success.
    self->Finish();
    return;
  }
  self->timeout_ = TimeoutSeconds();
  self->deadline_ = platform::Time::unscaledTime() + self->timeout_;

  platform::HttpOptions options;
  options.timeoutSeconds = kNoTransferLimit;
  options.headers = Headers(headers);
  // The transfer is stored before the routine is started, so the first Step already has something
  // to ask.
  self->_www = platform::Http::Send(method, address, std::move(body), std::move(options));
  // A routine that never starts is never stepped: the request ends here instead.
  if (!owner.StartRoutine(Run(self)).valid()) self->Abandon();
}

// `self` is taken by value, so the routine's frame shares ownership and the request survives a
// caller that drops its pointer. The guard's raw pointer stays valid because locals are destroyed
// before the frame's copy of the parameter.
platform::Routine WebRequestBase::Run(std::shared_ptr<WebRequestBase> self) {
  // Destroyed with the routine's frame, also when the owner goes first.
  struct Guard {
    explicit Guard(WebRequestBase* r) : request(r) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      // After a normal end `_completed` is already true and nothing happens; otherwise the frame
      // was destroyed early and the transfer must be stopped.
      if (!request->_completed) request->Abandon();
    }
    WebRequestBase* request;
  };
  const Guard guard(self.get());
  while (!self->Step()) co_await platform::Frames{1};
}

bool WebRequestBase::Step() {
  if (_completed) return true;
  // Asked before the deadline, so an answer that is there in the same frame as the time-out still
  // counts.
  if (!_www.done()) {
    if (platform::Time::unscaledTime() < deadline_) return false;
    _www.Abort();
    timedOut_ = true;
    platform::Console::Error(shownUrl_ + " timed out after " +
                             std::to_string(static_cast<long long>(timeout_)) + " s without an answer");
    Finish();
    return true;
  }
  _responseCode = _www.status();
  // Statuses below 400 without a transfer error all go to the converter, including a 204 with its
  // empty body.
  if (!_www.error().empty() || _responseCode >= 400) {
    platform::Console::Error(shownUrl_ + " returned error. Response code: " + std::to_string(_responseCode));
    Finish();
    return true;
  }
  LogManager::LogRequest(shownUrl_, method_);
  try {
    Convert(_www.body());
    // Reached only when Convert did not throw. After a failed conversion the request still
    // completes, without success but with the reply's status kept.
    _success = true;
  } catch (...) {
    // The converter's own message may quote the reply, which can hold a token.
    platform::Console::Error(shownUrl_ + " answered, but its answer could not be converted");
  }
  Finish();
  return true;
}

void WebRequestBase::Finish() {
  _completed = true;
  _progress = 1;
  // Replacing the handle drops the transfer, so the status and body have to be read before Finish
  // is called.
  _www = platform::HttpRequest();
}

void WebRequestBase::Abandon() {
  // Both Begin and the guard in Run may come here for the same request; this makes the second call
  // do nothing. The abort has to precede Finish, which gives up the handle.
  if (_completed) return;
  _www.Abort();
  platform::Console::Warning(shownUrl_ + " stopped unanswered: its owner is gone");
  Finish();
}
