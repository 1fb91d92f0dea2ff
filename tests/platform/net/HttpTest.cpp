// HTTP requests against loopback servers, stepped by the test engine's frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/image/Image.h"
#include "platform/net/Http.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::Http;
using platform::HttpMethod;
using platform::HttpOptions;
using platform::HttpRequest;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// Sends requests through Http and steps the engine until each one is done, then compares the
// result with what the server was told to answer and with what it recorded. The usual order is to
// script a reply, send, call Finish and only then read status, body and error. The tests keep
// three outcomes apart: a good reply, a reply with an error status, and a transfer that failed and
// carries an error text. The limit bounds each wait, so a request that hangs fails its test.
constexpr double kLimit = 10;

ScriptedReply Answer(std::string body, int status = 200, std::map<std::string, std::string> headers = {}) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = std::move(headers);
  return reply;
}

// The body is there so that a reply sent by mistake would show; the tests using this expect the
// request to end by time-out or abort.
ScriptedReply Hanging() {
  ScriptedReply reply = Answer("late");
  reply.hang = true;
  return reply;
}

// Callers assert the result, because the checks that follow read fields that are settled only once
// the request is done.
bool Finish(TestEngine& engine, const HttpRequest& r) {
  return engine.RunUntil([&] { return r.done(); }, kLimit);
}

TEST(HttpHeadersTest, KeepTheOrderTheyWereSetInAndReplaceByNameWithoutRegardToCase) {
  platform::HttpHeaders headers{{"Zeta", "1"}, {"alpha", "2"}};
  headers["Mid"] = "3";
  headers.Set("ZETA", "4");  // in place, under the name first given
  // Finds the field stored as "alpha" and appends through the returned reference, so "2" becomes
  // "25".
  headers["ALPHA"] += "5";
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // "Zeta" keeps both its first place and its first spelling after being set again as "ZETA";
  // "Mid", added last, stays last.
  const Fields expected = {{"Zeta", "4"}, {"alpha", "25"}, {"Mid", "3"}};
  EXPECT_EQ(Fields(headers.begin(), headers.end()), expected);
  EXPECT_TRUE(headers.contains("mid"));
  EXPECT_EQ(headers.count("zeta"), 1u);
  EXPECT_EQ(headers.at("mId"), "3");
  EXPECT_EQ(headers.find("none"), headers.end());
  EXPECT_THROW(static_cast<void>(headers.at("none")), std::out_of_range);
  headers.erase("ALPHA");
  EXPECT_EQ(headers.size(), 2u);
  EXPECT_FALSE(headers.contains("alpha"));
}

struct MethodCase {
  HttpMethod method;
  const char* name;
  const char* body;
};

class HttpMethodTest : public ::testing::TestWithParam<MethodCase> {};

TEST_P(HttpMethodTest, SendsHeadersAndBodyAndReadsTheReply) {
  TestEngine engine;
  LoopbackHttpServer server;
  ASSERT_TRUE(server.listening());
  const MethodCase c = GetParam();
  // Status 201 rather than the default 200 shows that ok() accepts other success codes too.
  server.Reply(c.name, "/api/thing", Answer(std::string("reply to ") + c.name, 201, {{"X-Answer", "42"}}));

  HttpOptions options;
  options.headers["X-Client"] = "kolvisa";
  options.headers["Content-Type"] = "application/json";
  HttpRequest r = Http::Send(c.method, server.Url("/api/thing"), c.body, options);
  ASSERT_TRUE(Finish(engine, r));

  EXPECT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.status(), 201);
  EXPECT_EQ(r.body(), std::string("reply to ") + c.name);
  // The server sent "X-Answer"; reply headers are looked up without regard to case, like request
  // headers.
  EXPECT_EQ(r.responseHeaders().at("x-answer"), "42");
  auto requests = server.Requests();
  // An assertion and not an expectation, since the lines below index the first element.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, c.name);
  EXPECT_EQ(requests[0].path, "/api/thing");
  EXPECT_EQ(requests[0].Header("X-Client"), "kolvisa");
  EXPECT_EQ(requests[0].body, c.body);
}

// The PUT body carries two non-ASCII bytes that must reach the server unchanged. The last argument
// names each instance after its method, so the names must stay unique and usable as test
// identifiers.
INSTANTIATE_TEST_SUITE_P(Http, HttpMethodTest,
                         ::testing::Values(MethodCase{HttpMethod::Get, "GET", ""},
                                           MethodCase{HttpMethod::Post, "POST", "{\"a\":1}"},
                                           MethodCase{HttpMethod::Put, "PUT", "{\"b\":\"\xd8\xb9\"}"},
                                           MethodCase{HttpMethod::Delete, "DELETE", ""}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HttpTest, FormPostEscapesFieldsAndSetsItsContentType) {
  TestEngine engine;
  LoopbackHttpServer server;
  server.Reply("POST", "/token", Answer("ok"));
  HttpRequest r = Http::PostForm(server.Url("/token"), {{"grant type", "password"}, {"pass", "a&b=c+d"}});
  ASSERT_TRUE(Finish(engine, r));
  ASSERT_TRUE(r.ok()) << r.error();
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The space becomes %20 and not a plus. Within the value, "&", "=" and "+" become %26, %3D and
  // %2B; left bare, the first would split the field in two and the last would be read back as a
  // space.
  EXPECT_EQ(requests[0].body, "grant%20type=password&pass=a%26b%3Dc%2Bd");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(HttpTest, AnErrorStatusIsAReplyNotATransferError) {
  TestEngine engine;
  LoopbackHttpServer server;
  server.Reply("GET", "/missing", Answer("broken", 500));
  HttpRequest r = Http::Get(server.Url("/missing"));
  ASSERT_TRUE(Finish(engine, r));
  // ok() is false while error() stays empty, so a caller who looks only at error() would miss a
  // failed status. The body remains readable.
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.status(), 500);
  EXPECT_EQ(r.body(), "broken");
  EXPECT_TRUE(r.error().empty());
}

TEST(HttpTest, AServerThatNeverAnswersTimesOutOnTheEngineClock) {
  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server;
  server.Reply("GET", "/slow", Hanging());
  bool called = false;
  HttpOptions options;
  options.timeoutSeconds = 0.5;
  // Runs for a time-out as well as for a reply, so the handler has to ask the request how it
  // ended.
  options.onDone = [&](const HttpRequest& done) { called = done.timedOut(); };
  HttpRequest r = Http::Get(server.Url("/slow"), options);

  // 0.3 s is still inside the 0.5 s limit, so the request must be pending here; Finish then steps
  // past the limit.
  engine.Step(0.3);
  EXPECT_FALSE(r.done());
  ASSERT_TRUE(Finish(engine, r));
  EXPECT_TRUE(r.timedOut());
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "timed out");
  EXPECT_TRUE(called);
  EXPECT_TRUE(console.Contains("timed out"));
  EXPECT_EQ(Http::activeCount(), 0);
}

TEST(HttpTest, AbortEndsTheRequestWithoutItsCallback) {
  TestEngine engine;
  LoopbackHttpServer server;
  server.Reply("GET", "/slow", Hanging());
  bool called = false;
  HttpOptions options;
  options.onDone = [&](const HttpRequest&) { called = true; };
  HttpRequest r = Http::Get(server.Url("/slow"), options);
  // Gives the request some frames in flight, so that the abort meets one already under way.
  engine.RunFrames(2);
  r.Abort();
  // Checked with no frame in between: Abort settles the request at once.
  EXPECT_TRUE(r.done());
  EXPECT_EQ(r.error(), "aborted");
  // A callback that was merely put off would run in these frames.
  engine.RunFrames(2);
  EXPECT_FALSE(called);
  EXPECT_EQ(Http::activeCount(), 0);
}

TEST(HttpTest, ARefusedConnectionReportsItsError) {
  TestEngine engine;
  int port = 0;
  {
    // The server lives only for this block; just its port number is kept, so the request goes to a
    // port that the server has given up.
    LoopbackHttpServer closed;
    port = closed.port();
  }
  HttpRequest r = Http::Get("http://127.0.0.1:" + std::to_string(port) + "/");
  ASSERT_TRUE(Finish(engine, r));
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error().empty());
  // Zero means that no status line was ever received.
  EXPECT_EQ(r.status(), 0);
}

TEST(HttpTest, ASelfSignedCertificateIsRefusedEvenWhenTheHookWouldAccept) {
  TestEngine engine;
  LoopbackHttpServer server(LoopbackHttpServer::Kind::Https);
  ASSERT_TRUE(server.listening());
  server.Reply("GET", "/secure", Answer("secret"));
  int asked = 0;
  // The hook would accept anything, yet the count below stays 0: it is not consulted once the
  // normal certificate check has failed, so it can narrow trust but not widen it.
  Http::SetCertificateHook([&](const platform::CertificateInfo&) {
    ++asked;
    return true;
  });
  HttpRequest r = Http::Get(server.Url("/secure"));
  ASSERT_TRUE(Finish(engine, r));
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error().empty());
  EXPECT_NE(r.error().find("certificate"), std::string::npos) << r.error();
  EXPECT_NE(r.body(), "secret");
  EXPECT_EQ(asked, 0);
  // The refusal comes during the TLS handshake, before any request line or header is sent.
  EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpTest, ACertificateHookRefusesATrustedServerItDoesNotKnow) {
  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server(LoopbackHttpServer::Kind::Https);
  server.Reply("GET", "/secure", Answer("secret"));
  HttpOptions options;
  // With the server's own certificate as a root the normal check passes. The first request proves
  // this, so the later refusal can only come from the hook.
  options.trustedRootsPem = server.CertificatePem();

  HttpRequest trusted = Http::Get(server.Url("/secure"), options);
  ASSERT_TRUE(Finish(engine, trusted));
  ASSERT_TRUE(trusted.ok()) << trusted.error();
  EXPECT_EQ(trusted.body(), "secret");

  std::string seen;
  Http::SetCertificateHook([&](const platform::CertificateInfo& info) {
    seen = info.subject;
    return false;
  });
  HttpRequest refused = Http::Get(server.Url("/secure"), options);
  ASSERT_TRUE(Finish(engine, refused));
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(seen.find("localhost"), std::string::npos) << seen;
  EXPECT_TRUE(console.Contains("certificate refused"));
  // The one request is the trusted one; the refused connection never delivered its own.
  EXPECT_EQ(server.Requests().size(), 1u);
}

// Two pixels in one row, the second half transparent, so a decoder that dropped alpha or swapped
// columns would be noticed. A failed encode gives an empty string, which then fails the download
// test.
std::string RedGreenPng() {
  platform::Image image(2, 1);
  image.SetPixel(0, 0, {255, 0, 0, 255});
  image.SetPixel(1, 0, {0, 255, 0, 128});
  return image.EncodePng().value_or("");
}

TEST(HttpTest, APictureDownloadDecodes) {
  TestEngine engine;
  LoopbackHttpServer server;
  server.Reply("GET", "/avatar.png", Answer(RedGreenPng()));
  HttpRequest r = Http::GetImage(server.Url("/avatar.png"));
  ASSERT_TRUE(Finish(engine, r));
  ASSERT_TRUE(r.ok()) << r.error();
  // Checked before the dereferences below; image() is empty when there is no decoded picture.
  ASSERT_TRUE(r.image());
  EXPECT_EQ(r.image()->width(), 2);
  EXPECT_EQ(r.image()->Pixel(1, 0), (platform::Rgba{0, 255, 0, 128}));
}

// The fragment must occur somewhere in the error text; the full wording is left free.
struct BadPictureCase {
  const char* name;
  int status;
  bool validPng;
  const char* errorFragment;
};

class HttpBadPictureTest : public ::testing::TestWithParam<BadPictureCase> {};

TEST_P(HttpBadPictureTest, IsAnError) {
  TestEngine engine;
  LoopbackHttpServer server;
  const auto c = GetParam();
  // The 404 case carries a valid PNG, so its failure has to come from the status, and its body
  // must not be handed out as a picture. The 200 case carries plain text, so there only decoding
  // can fail.
  server.Reply("GET", "/p.png", Answer(c.validPng ? RedGreenPng() : "not a picture", c.status));
  HttpRequest r = Http::GetImage(server.Url("/p.png"));
  ASSERT_TRUE(Finish(engine, r));
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.image());
  EXPECT_NE(r.error().find(c.errorFragment), std::string::npos) << r.error();
}

INSTANTIATE_TEST_SUITE_P(HttpPictures, HttpBadPictureTest,
                         ::testing::Values(BadPictureCase{"NotFound", 404, true, "404"},
                                           BadPictureCase{"NotAPicture", 200, false, "decode"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HttpTest, ReadsAFileUrl) {
  TestEngine engine;
  // Needed first, because an output stream does not create missing directories.
  std::filesystem::create_directories(engine.dataDir());
  auto path = std::filesystem::absolute(engine.dataDir() / "note.txt");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the request reads it.
  std::ofstream(path) << "on disk";
  HttpRequest r = Http::Get("file://" + path.string());
  ASSERT_TRUE(Finish(engine, r));
  EXPECT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.body(), "on disk");

  HttpRequest missing = Http::Get("file://" + (engine.dataDir() / "absent.txt").string());
  ASSERT_TRUE(Finish(engine, missing));
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
}

struct Waiter : platform::Component {
  std::string got;
};

// The url is taken by value so that the coroutine frame owns a copy; a reference to the caller's
// temporary would dangle after the first suspension. The waiter is a bare pointer and must outlive
// the routine.
platform::Routine Fetch(Waiter* waiter, std::string url) {
  HttpRequest r = Http::Get(url);
  // Suspends until the request is done, so the body is complete on the next line.
  co_await r;
  waiter->got = r.body();
}

TEST(HttpTest, ARoutineAwaitsARequest) {
  TestEngine engine;
  LoopbackHttpServer server;
  server.Reply("GET", "/hello", Answer("hi"));
  auto& waiter = platform::SceneObject::Create("Waiter").AddComponent<Waiter>();
  waiter.StartRoutine(Fetch(&waiter, server.Url("/hello")));
  // The wait ends on a non-empty string, so the scripted body must not be empty.
  EXPECT_TRUE(engine.RunUntil([&] { return !waiter.got.empty(); }, kLimit));
  EXPECT_EQ(waiter.got, "hi");
}

TEST(HttpTest, EscapeAndUnescapeRoundTrip) {
  EXPECT_EQ(Http::Escape("a b&c/d~e"), "a%20b%26c%2Fd~e");
  EXPECT_EQ(Http::Escape("\xd8\xb9"), "%D8%B9");
  // Unescape turns a plus into a space, takes lower-case hex digits, and keeps a lone "%" at the
  // end as it is.
  EXPECT_EQ(Http::Unescape("a%20b+c%2fd%"), "a b c/d%");
  const std::string odd = "x=1&y=\xd8\xb9 %+";
  // The literal plus survives only because Escape writes it as %2B, and the percent sign as %25.
  EXPECT_EQ(Http::Unescape(Http::Escape(odd)), odd);
}

}  // namespace
