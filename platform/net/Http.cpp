/*
 * Runs HTTP and file transfers on curl's multi interface, driven by Http::Step from a frame hook
 * before Update, without threads of its own. Start builds a shared HttpState, hands its easy
 * handle to curl and puts it on the active list; Step moves the bytes, takes finished or expired
 * transfers off that list and ends them through Complete or Fail. Both lead to Finish, which frees
 * curl's objects, marks the request done and runs the callback. HttpRequest is a handle on the
 * same state, so callers can poll it or wait for the callback.
 */
#include "platform/net/Http.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StaticReset.h"

namespace platform {

namespace detail {

// Shared by the caller's handles and the active list. curl holds raw pointers into it, so it must
// stay alive until Release; the list sees to that even when the caller drops the handle.
struct HttpState {
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string url;
  // curl reads this buffer in place and makes no copy, so it must not change while the transfer
  // runs.
  std::string requestBody;
  std::string body;
  HttpHeaders responseHeaders;
  std::string error;
  std::optional<Image> image;
  std::function<void(const HttpRequest&)> onDone;
  // A moment on the engine clock, not a length of time.
  double deadline = 0;
  int status = 0;
  bool wantsImage = false;
  bool isFile = false;
  bool done = false;
  bool timedOut = false;
};

}  // namespace detail

using detail::HttpState;

namespace {

struct Transfers {
  CURLM* multi = nullptr;
  // Requests handed to curl and not yet ended; whoever ends one takes it off first.
  std::vector<std::shared_ptr<HttpState>> active;
  std::function<bool(const CertificateInfo&)> certificateHook;
};

// Built on first use, so static initialisers in other files can reach it in whatever order they
// run.
Transfers& State() {
  static Transfers t;
  return t;
}

// Without a current engine the time is 0.
double EngineNow() {
  Engine* engine = Engine::TryCurrent();
  return engine ? engine->clock().Now() : 0.0;
}

// The easy handle leaves the multi handle before it is cleaned up, and the header list goes last
// because curl uses it without copying. The null tests make a second call do nothing.
void Release(HttpState& s) {
  if (s.easy) {
    if (State().multi) curl_multi_remove_handle(State().multi, s.easy);
    curl_easy_cleanup(s.easy);
    s.easy = nullptr;
  }
  if (s.headerList) {
    curl_slist_free_all(s.headerList);
    s.headerList = nullptr;
  }
}

// Marks the request done and runs its callback; the caller has already taken it off the list.
void Finish(const std::shared_ptr<HttpState>& s) {
  // The transfer is released and marked done before the callback, so the callback sees a finished
  // request and may start a new one.
  Release(*s);
  s->done = true;
  if (s->onDone) {
    auto call = std::move(s->onDone);
    call(HttpRequest(s));
  }
}

// Sets the error before Finish so that the callback can read it. Status, headers and body received
// so far are kept.
void Fail(const std::shared_ptr<HttpState>& s, std::string error) {
  s->error = std::move(error);
  Finish(s);
}

// Matches by identity; a request that is not on the list changes nothing.
void Remove(const std::shared_ptr<HttpState>& s) {
  auto& active = State().active;
  active.erase(std::remove(active.begin(), active.end(), s), active.end());
}

// curl may call this many times for one body. Returning a number other than the bytes given would
// make curl abort the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<HttpState*>(user)->body.append(data, size * count);
  return size * count;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* s = static_cast<HttpState*>(user);
  std::string_view line(data, size * count);
  // A new status line (after a redirect or 100 Continue) starts a new set of headers.
  if (line.starts_with("HTTP/")) s->responseHeaders.clear();
  // curl passes one header line a call, line end included. Splitting at the first colon keeps
  // later colons in the value, and the closing blank line has none and is skipped. A repeated name
  // overwrites the earlier value.
  auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    auto trim = [](std::string_view v) {
      while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
      while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
      return std::string(v);
    };
    s->responseHeaders[trim(line.substr(0, colon))] = trim(line.substr(colon + 1));
  }
  return size * count;
}

// Two lower-case digits a byte, high half first: 0xAF gives "af".
std::string Hex(const unsigned char* bytes, unsigned int length) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// A name too long for the buffer is cut short to fit.
std::string Name(const X509_NAME* name) {
  char buffer[512] = {};
  X509_NAME_oneline(name, buffer, sizeof buffer);
  return buffer;
}

// Runs after OpenSSL's own check of each certificate in the chain; it can only make a pass fail.
int VerifyCertificate(int preverified, X509_STORE_CTX* context) {
  // A certificate OpenSSL has refused stays refused, and the hook is not asked.
  if (!preverified) return 0;
  // Depth 0 is the server's own certificate; the issuers above it pass on OpenSSL's verdict
  // without reaching the hook.
  if (X509_STORE_CTX_get_error_depth(context) != 0) return 1;
  const auto& hook = State().certificateHook;
  if (!hook) return 1;
  X509* cert = X509_STORE_CTX_get_current_cert(context);
  if (!cert) return 0;
  CertificateInfo info;
  info.subject = Name(X509_get_subject_name(cert));
  info.issuer = Name(X509_get_issuer_name(cert));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(cert, EVP_sha256(), digest, &length) == 1) info.sha256Hex = Hex(digest, length);
  // Returning 0 instead breaks off the handshake, and the request then ends with curl's error
  // text.
  if (hook(info)) return 1;
  Console::Warning("Http: certificate refused by the client: " + info.subject);
  return 0;
}

// curl calls this when it sets up TLS for a connection, which is the chance to install
// VerifyCertificate. The cast relies on curl using OpenSSL as its TLS library.
CURLcode OnSslContext(CURL*, void* sslContext, void*) {
  SSL_CTX_set_verify(static_cast<SSL_CTX*>(sslContext), SSL_VERIFY_PEER, &VerifyCertificate);
  return CURLE_OK;
}

// The global setup runs once per process, and its failure is final. A multi handle that could not
// be created is tried again on the next call.
bool EnsureMulti() {
  auto& t = State();
  if (t.multi) return true;
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (initialised) t.multi = curl_multi_init();
  return t.multi != nullptr;
}

// Empties the list first and drops the callbacks, so a reset runs no game code, while handles
// still held elsewhere turn done with the error "aborted".
void AbortAll() {
  auto active = std::move(State().active);
  State().active.clear();
  for (auto& s : active) {
    s->onDone = nullptr;
    Fail(s, "aborted");
  }
}

// The comma expression registers both hooks during static initialisation and yields true. A reset
// ends the transfers and forgets the certificate hook, but the multi handle stays for the next
// request.
const bool kHooked = (Engine::AddFrameHook(FramePhase::BeforeUpdate, [] { Http::Step(); }),
                      StaticReset::Register("Http",
                                            [] {
                                              AbortAll();
                                              State().certificateHook = nullptr;
                                            }),
                      true);

// Sets up the transfer and queues it; the bytes move in later calls of Step. If the setup fails,
// the callback runs before Start returns, so it can come before the caller has the handle.
HttpRequest Start(HttpMethod method, std::string url, std::string body, HttpOptions options,
                  bool wantsImage) {
  (void)kHooked;
  auto s = std::make_shared<HttpState>();
  s->url = std::move(url);
  s->requestBody = std::move(body);
  s->onDone = std::move(options.onDone);
  s->wantsImage = wantsImage;
  s->isFile = s->url.size() >= 7 && strncasecmp(s->url.c_str(), "file://", 7) == 0;
  // Covers the whole request, redirects included: started at 10 with 30 seconds, it expires at 40.
  // A negative timeout counts as 0.
  s->deadline = EngineNow() + std::max(0.0, options.timeoutSeconds);

  if (!EnsureMulti() || !(s->easy = curl_easy_init())) {
    Console::Error("Http: the transfer library could not start");
    Fail(s, "the transfer library could not start");
    return HttpRequest(s);
  }
  CURL* e = s->easy;
  curl_easy_setopt(e, CURLOPT_URL, s->url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // Narrower than the line above: a web server's redirect may not lead to a local file.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate's name match the host.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
  // A resumed TLS session skips the certificate checks, and with them the hook.
  if (State().certificateHook) curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  if (!options.trustedRootsPem.empty()) {
    // The options go away when Start returns, so curl is told to take its own copy.
    curl_blob roots{options.trustedRootsPem.data(), options.trustedRootsPem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &roots);
  }
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, s.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, s.get());
  switch (method) {
    case HttpMethod::Get:
      // Rare, but some services read a GET's body; curl would send a POST without the method.
      if (!s->requestBody.empty()) {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s->requestBody.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, s->requestBody.data());
      }
      break;
    case HttpMethod::Post:
    case HttpMethod::Put:
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // An explicit size lets the body hold zero bytes; otherwise curl would measure it as a C
      // string.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s->requestBody.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, s->requestBody.data());
      // PUT travels as a POST with another method word, so it too sends from requestBody and needs
      // no read callback.
      if (method == HttpMethod::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
      break;
    case HttpMethod::Delete:
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
      if (!s->requestBody.empty()) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s->requestBody.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, s->requestBody.data());
      }
      break;
  }
  // Without this curl waits a second for "100 Continue" before sending a larger body.
  s->headerList = curl_slist_append(s->headerList, "Expect:");
  for (const auto& [name, value] : options.headers) {
    // A line break would start another header line, and a colon would move the end of the name.
    // Just this header is left out; the request still goes.
    if (name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
      Console::Warning("Http: header dropped, it holds a line break or colon: " + name);
      continue;
    }
    // "Name;" is curl's way to send a header with an empty value; "Name:" would tell it to leave
    // the header out.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    s->headerList = curl_slist_append(s->headerList, line.c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, s->headerList);

  if (curl_multi_add_handle(State().multi, e) != CURLM_OK) {
    Fail(s, "the transfer could not start");
    return HttpRequest(s);
  }
  // Listed only after curl has accepted the handle, so the failures above have nothing to take off
  // the list.
  State().active.push_back(s);
  return HttpRequest(s);
}

// Expects a request already off the active list. A plain request answered with 404 finishes
// without an error text, its body readable, and ok() turns false by the status; for a picture the
// same answer is an error, since the body would not be the picture.
void Complete(const std::shared_ptr<HttpState>& s, CURLcode result) {
  if (result != CURLE_OK) {
    Fail(s, curl_easy_strerror(result));
    return;
  }
  long code = 0;
  curl_easy_getinfo(s->easy, CURLINFO_RESPONSE_CODE, &code);
  // A file read has no HTTP status; it stays 0, and ok() accepts that through isFile.
  s->status = s->isFile ? 0 : static_cast<int>(code);
  if (s->wantsImage) {
    if (s->status >= 400) {
      Fail(s, "HTTP status " + std::to_string(s->status));
      return;
    }
    std::string why;
    s->image = Image::Decode(s->body, &why);
    if (!s->image) {
      Fail(s, "picture did not decode: " + why);
      return;
    }
  }
  Finish(s);
}

}  // namespace

namespace {
// Compares without regard to case. The sizes are tested first, so std::equal cannot run past the
// end of b; the casts are needed because tolower takes no negative char values.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) {
  for (const Field& field : fields) Set(field.first, field.second);
}

// A missing name is added with an empty value. A field found under another spelling keeps the
// spelling it was first stored with.
std::string& HttpHeaders::operator[](std::string_view name) {
  for (Field& field : fields_)
    if (SameName(field.first, name)) return field.second;
  return fields_.emplace_back(std::string(name), std::string()).second;
}

HttpHeaders::const_iterator HttpHeaders::find(std::string_view name) const {
  return std::find_if(fields_.begin(), fields_.end(),
                      [name](const Field& field) { return SameName(field.first, name); });
}

// Unlike operator[], throws for a missing name instead of adding it.
const std::string& HttpHeaders::at(std::string_view name) const {
  const auto it = find(name);
  if (it == end()) throw std::out_of_range("no header " + std::string(name));
  return it->second;
}

void HttpHeaders::erase(std::string_view name) {
  std::erase_if(fields_, [name](const Field& field) { return SameName(field.first, name); });
}

namespace {
// The accessors below return references, so a handle without a state needs lasting empty objects
// to refer to.
const std::string kEmpty;
const HttpHeaders kNoHeaders;
const std::optional<Image> kNoImage;
}  // namespace

// A handle without a request counts as done, so waiting on it ends at once, though ok() is false.
bool HttpRequest::done() const {
  return !state_ || state_->done;
}
// Needs a finished request without an error: 204 is ok, 404 is not, and 0 is ok only for a file.
bool HttpRequest::ok() const {
  return state_ && state_->done && state_->error.empty() && state_->status < 400 &&
         (state_->status != 0 || state_->isFile);
}
int HttpRequest::status() const {
  return state_ ? state_->status : 0;
}
const std::string& HttpRequest::body() const {
  return state_ ? state_->body : kEmpty;
}
const HttpHeaders& HttpRequest::responseHeaders() const {
  return state_ ? state_->responseHeaders : kNoHeaders;
}
const std::string& HttpRequest::error() const {
  return state_ ? state_->error : kEmpty;
}
bool HttpRequest::timedOut() const {
  return state_ && state_->timedOut;
}
const std::optional<Image>& HttpRequest::image() const {
  return state_ ? state_->image : kNoImage;
}

void HttpRequest::Abort() {
  if (!state_ || state_->done) return;
  // Dropping the callback may destroy the object that owns this handle, so the local copy keeps
  // the state alive to the end.
  auto keep = state_;
  Remove(keep);
  // An aborted request does not call back.
  keep->onDone = nullptr;
  Fail(keep, "aborted");
}

HttpRequest Http::Send(HttpMethod method, std::string url, std::string body, HttpOptions options) {
  return Start(method, std::move(url), std::move(body), std::move(options), false);
}
HttpRequest Http::Get(std::string url, HttpOptions options) {
  return Send(HttpMethod::Get, std::move(url), {}, std::move(options));
}
HttpRequest Http::Post(std::string url, std::string body, HttpOptions options) {
  return Send(HttpMethod::Post, std::move(url), std::move(body), std::move(options));
}
HttpRequest Http::Put(std::string url, std::string body, HttpOptions options) {
  return Send(HttpMethod::Put, std::move(url), std::move(body), std::move(options));
}
HttpRequest Http::Delete(std::string url, HttpOptions options) {
  return Send(HttpMethod::Delete, std::move(url), {}, std::move(options));
}

// Builds name=value pairs joined by '&': the field "a b" with "1&2" becomes "a%20b=1%262". A
// Content-Type given by the caller is kept.
HttpRequest Http::PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields,
                           HttpOptions options) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += Escape(name) + "=" + Escape(value);
  }
  if (!options.headers.contains("Content-Type"))
    options.headers["Content-Type"] = "application/x-www-form-urlencoded";
  return Send(HttpMethod::Post, std::move(url), std::move(body), std::move(options));
}

// Goes straight to Start, as Send asks for no picture. The bytes are decoded on completion, inside
// Step.
HttpRequest Http::GetImage(std::string url, HttpOptions options) {
  return Start(HttpMethod::Get, std::move(url), {}, std::move(options), true);
}

// Ignores case and wants at least one character after the scheme. The size test comes first
// because a string_view need not end in a zero byte.
bool Http::IsWebAddress(std::string_view url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.size() > scheme.size() && strncasecmp(url.data(), scheme.data(), scheme.size()) == 0) return true;
  }
  return false;
}

// Works on bytes, so a UTF-8 letter stored as C3 A9 becomes "%C3%A9". A space becomes "%20", not
// '+'.
std::string Http::Escape(std::string_view text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// Reads '+' as a space, as in form data: "a+b%2F" gives "a b/", with 2 * 16 + 15 = 47 for the
// slash. Text from Escape survives, since it writes a real plus as "%2B".
std::string Http::Unescape(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && value(text[i + 1]) >= 0 && value(text[i + 2]) >= 0) {
      out += static_cast<char>(value(text[i + 1]) * 16 + value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];  // a stray '%' stays as written
    }
  }
  return out;
}

// VerifyCertificate looks the hook up at each handshake, so a change also reaches transfers
// already started. An empty function removes it.
void Http::SetCertificateHook(std::function<bool(const CertificateInfo&)> hook) {
  State().certificateHook = std::move(hook);
}

int Http::activeCount() {
  return static_cast<int>(State().active.size());
}

// Moves bytes first, then ends finished transfers, then expired ones, so a request that completes
// in the frame of its deadline still counts as completed.
void Http::Step() {
  auto& t = State();
  if (!t.multi || t.active.empty()) return;
  int running = 0;
  curl_multi_perform(t.multi, &running);
  // A short poll lets a loopback exchange finish within a frame or two instead of many.
  if (running > 0) {
    // Waits at most one millisecond for network activity, which bounds the cost to the frame.
    curl_multi_poll(t.multi, nullptr, 0, 1, nullptr);
    curl_multi_perform(t.multi, &running);
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(t.multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(t.active.begin(), t.active.end(),
                           [&](const auto& s) { return s->easy == message->easy_handle; });
    if (it == t.active.end()) continue;
    // The copy keeps the state alive once the list lets go of it. It is erased before Complete
    // because the callback may start or abort requests and so change the list.
    auto s = *it;
    t.active.erase(it);
    // The result is passed by value, as curl's message is no longer valid once Release removes the
    // handle.
    Complete(s, message->data.result);
  }
  const double now = EngineNow();
  // Loops over a copy, since Remove and the callbacks change the active list. The done test below
  // skips requests that an earlier callback in this loop has aborted.
  auto expired = t.active;
  for (auto& s : expired) {
    if (s->done || now < s->deadline) continue;
    Remove(s);
    // Set before Fail so that the callback can tell a timeout from other errors.
    s->timedOut = true;
    Console::Warning("Http: timed out: " + s->url);
    Fail(s, "timed out");
  }
}

}  // namespace platform
