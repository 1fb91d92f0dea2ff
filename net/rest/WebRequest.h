// A typed request to the second back end (auth, chat, friends-status and ranking services): no
// fixed headers, no signature, no retries, no reply parser. The caller gives the address, the
// query, the headers and a converter from the reply's body to the result, then waits on the
// returned object and reads the result once it succeeded:
//
//   auto request = WebRequest<Token>::Post(*this, url, body, {{"api-version", "1.0"}}, {}, ReadToken);
//   co_await *request;
//   if (request->IsCompletedSuccessfully()) Use(request->Result());
//
// The request is stepped by a routine on its owner component; when the owner goes first, the
// transfer is aborted and the request ends unsuccessful. A request still unanswered after the
// setting "ServicesRequestTimeout" (seconds of the engine clock, 30 by default) is aborted and
// ends unsuccessful too, so no caller waits forever. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/net/Http.h"

namespace platform {
class Component;
}

// Pairs go out in the order given.
using WebQuery = std::vector<std::pair<std::string, std::string>>;
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

// What every request has whatever its result type.
class WebRequestBase {
 public:
  WebRequestBase(const WebRequestBase&) = delete;
  WebRequestBase& operator=(const WebRequestBase&) = delete;
  virtual ~WebRequestBase() = default;

  // Lets a routine `co_await *request`.
  bool done() const { return _completed; }
  bool IsCompleted() const { return _completed; }
  bool IsCompletedSuccessfully() const { return _success; }
  // 0 while the transfer runs, 1 once it has ended in any way.
  float Progress() const { return _progress; }
  // The reply's status; 0 without a reply (a network error, a time-out, a refused address).
  long long ResponseCode() const { return _responseCode; }
  bool TimedOut() const { return timedOut_; }

  // The address with its query: "?" (or "&" after a query already in the address), then each
  // escaped key "=" escaped value, joined by "&".
  static std::string Address(const std::string& url, const WebQuery& query);
  // "Content-Type" "application/json" first, then every given header with its value as given; a
  // given "Content-Type" replaces the first.
  static platform::HttpHeaders Headers(const WebHeaders& headers);
  // The engine seconds a request may take (the setting, or 30 when it is not a positive number).
  static double TimeoutSeconds();

 protected:
  WebRequestBase() = default;

  // Builds and starts the transfer, then the stepping routine on the owner.
  static void Begin(const std::shared_ptr<WebRequestBase>& self, platform::Component& owner,
                    platform::HttpMethod method, const std::string& url, std::string body,
                    const WebQuery& query, const WebHeaders& headers);

  // Turns the body of a successful reply into the result; may throw.
  virtual void Convert(const std::string& body) = 0;

 private:
  static platform::Routine Run(std::shared_ptr<WebRequestBase> self);
  // True once the request has ended.
  bool Step();
  void Finish();
  void Abandon();

  platform::HttpRequest _www;
  long long _responseCode = 0;
  float _progress = 0;
  bool _completed = false;
  bool _success = false;
  bool timedOut_ = false;
  double deadline_ = 0;
  double timeout_ = 0;
  std::string method_;
  // The address as logs may show it.
  std::string shownUrl_;
};

template <typename T>
class WebRequest final : public WebRequestBase {
  struct Private {};

 public:
  using Converter = std::function<T(const std::string& body)>;

  WebRequest(Private, Converter converter) : _transformer(std::move(converter)) {}

  static std::shared_ptr<WebRequest> Get(platform::Component& owner, std::string url, WebQuery query,
                                         WebHeaders headers, Converter converter) {
    return Make(owner, platform::HttpMethod::Get, url, {}, query, headers, std::move(converter));
  }
  // A GET that sends the body's bytes when the body is not empty.
  static std::shared_ptr<WebRequest> GetWithBody(platform::Component& owner, std::string url,
                                                 std::string body, WebQuery query, WebHeaders headers,
                                                 Converter converter) {
    return Make(owner, platform::HttpMethod::Get, url, std::move(body), query, headers, std::move(converter));
  }
  // The body's bytes as the raw body.
  static std::shared_ptr<WebRequest> Post(platform::Component& owner, std::string url, std::string body,
                                          WebQuery query, WebHeaders headers, Converter converter) {
    return Make(owner, platform::HttpMethod::Post, url, std::move(body), query, headers,
                std::move(converter));
  }
  // A POST of an empty form; the retry count is kept for callers and not used: nothing retries.
  static std::shared_ptr<WebRequest> PostForm(platform::Component& owner, std::string url, WebQuery query,
                                              WebHeaders headers, Converter converter, int retryCount) {
    (void)retryCount;
    return Make(owner, platform::HttpMethod::Post, url, {}, query, headers, std::move(converter));
  }
  // The reply's body reaches the converter as with the other methods.
  static std::shared_ptr<WebRequest> Delete(platform::Component& owner, std::string url, WebQuery query,
                                            WebHeaders headers, Converter converter) {
    return Make(owner, platform::HttpMethod::Delete, url, {}, query, headers, std::move(converter));
  }

  // The converted answer (for text results, the body itself); throws std::logic_error unless the
  // request succeeded.
  const T& Result() const {
    if (!IsCompletedSuccessfully() || !_result)
      throw std::logic_error("WebRequest: there is no result, the request has not succeeded");
    return *_result;
  }

 private:
  static std::shared_ptr<WebRequest> Make(platform::Component& owner, platform::HttpMethod method,
                                          const std::string& url, std::string&& body, const WebQuery& query,
                                          const WebHeaders& headers, Converter converter) {
    auto request = std::make_shared<WebRequest>(Private{}, std::move(converter));
    Begin(request, owner, method, url, std::move(body), query, headers);
    return request;
  }

  void Convert(const std::string& body) override {
    if constexpr (std::is_same_v<T, std::string>) {
      _result = body;
    } else if (_transformer) {
      _result = _transformer(body);
    } else if constexpr (std::is_default_constructible_v<T>) {
      _result.emplace();
    } else {
      throw std::logic_error("WebRequest: no converter for the result");
    }
  }

  std::optional<T> _result;
  Converter _transformer;
};
