// HTTP requests on libcurl's multi interface, stepped by the main loop once a frame.
//
//   HttpRequest r = Http::Get(url);
//   co_await r;                      // in a routine
//   if (r.ok()) Use(r.body());
//
// Every callback and every change a caller can see happens on the main thread. Time-outs count
// the engine clock's seconds, so a paused test clock never times out. Certificates are always
// verified (peer and host name).
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/image/Image.h"

namespace platform {

enum class HttpMethod { Get, Post, Put, Delete };

// Header fields in the order they were first set, which is the order they go out in (some
// services read them in a fixed order). Names compare without regard to case; setting a name
// again changes its value in place.
class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;
  using const_iterator = std::vector<Field>::const_iterator;

  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<Field> fields);

  // The value of the field of that name, appended empty when there is none.
  std::string& operator[](std::string_view name);
  void Set(std::string_view name, std::string value) { (*this)[name] = std::move(value); }
  const_iterator find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != end(); }
  std::size_t count(std::string_view name) const { return contains(name) ? 1 : 0; }
  // Throws std::out_of_range for a name that is not there.
  const std::string& at(std::string_view name) const;
  void erase(std::string_view name);
  void clear() { fields_.clear(); }
  bool empty() const { return fields_.empty(); }
  std::size_t size() const { return fields_.size(); }
  const_iterator begin() const { return fields_.begin(); }
  const_iterator end() const { return fields_.end(); }

 private:
  std::vector<Field> fields_;
};

namespace detail {
struct HttpState;
}

// A handle on one request; copies share it.
class HttpRequest {
 public:
  HttpRequest() = default;
  explicit HttpRequest(std::shared_ptr<detail::HttpState> state) : state_(std::move(state)) {}

  // True once it finished in any way (reply, error, time-out, abort), and for an empty handle.
  bool done() const;
  // Finished with a reply whose status is below 400 (any completed file:// read), and for a
  // picture, one that decoded.
  bool ok() const;
  // 0 until a reply came, and for file:// reads.
  int status() const;
  const std::string& body() const;
  const HttpHeaders& responseHeaders() const;
  // Empty unless the request failed; a status of 400 or more is not itself an error here.
  const std::string& error() const;
  bool timedOut() const;
  // The decoded picture of a picture download.
  const std::optional<Image>& image() const;

  // Ends the transfer; the request is done with the error "aborted". Nothing after it.
  void Abort();

 private:
  std::shared_ptr<detail::HttpState> state_;
};

struct HttpOptions {
  HttpHeaders headers;
  double timeoutSeconds = 30;
  // PEM roots to trust instead of the system's (a private server's own); verification stays on.
  std::string trustedRootsPem;
  // Runs on the main thread when the request is done.
  std::function<void(const HttpRequest&)> onDone;
};

// What the certificate hook sees of the server's own certificate, after the library's checks passed.
struct CertificateInfo {
  std::string subject;
  std::string issuer;
  std::string sha256Hex;  // of the DER encoding, lower case
};

class Http {
 public:
  // A body that is not empty goes with any method, a GET's too.
  static HttpRequest Send(HttpMethod method, std::string url, std::string body = {},
                          HttpOptions options = {});
  static HttpRequest Get(std::string url, HttpOptions options = {});
  static HttpRequest Post(std::string url, std::string body, HttpOptions options = {});
  static HttpRequest Put(std::string url, std::string body, HttpOptions options = {});
  static HttpRequest Delete(std::string url, HttpOptions options = {});
  // application/x-www-form-urlencoded, fields in the order given.
  static HttpRequest PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields,
                              HttpOptions options = {});
  // A PNG or JPEG download; a status of 400 or more or bytes that do not decode are an error.
  static HttpRequest GetImage(std::string url, HttpOptions options = {});

  // An http:// or https:// address (any letter case) with something after the scheme: the only
  // addresses taken from outside, such as a server's picture address, that may be fetched.
  static bool IsWebAddress(std::string_view url);
  // Percent-encoding of everything but unreserved characters (RFC 3986).
  static std::string Escape(std::string_view text);
  // Also turns '+' into a space, as form bodies write it.
  static std::string Unescape(std::string_view text);

  // May refuse a certificate the library accepted; it is never asked about one it refused.
  // Runs on the main thread. An empty function removes it.
  static void SetCertificateHook(std::function<bool(const CertificateInfo&)> hook);

  // One step of every transfer; the engine runs it once a frame.
  static void Step();
  static int activeCount();
};

}  // namespace platform
