// Typed requests to the second back end against a loopback service on the manual clock: the
// headers and the query as they arrive, what makes a request unsuccessful, the reply body at the
// converter, the time-out of a service that never answers, the owner going first, and what the
// logs may show of the address.
#include "net/rest/WebRequest.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/settings/Settings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::LogLevel;
using platform::Settings;
using testing_support::LoopbackHttpServer;
using testing_support::RecordedRequest;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// An empty component: requests need an owner, and the waiting routines need something to run on.
struct Owner : platform::Component {};

ScriptedReply Answer(std::string body, int status = 200) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = "application/json";
  return reply;
}

// Throws on malformed JSON, on a missing "count" and on a value that is not a number. The
// failing-converter test relies on the first of these.
int ReadCount(const std::string& body) {
  return nlohmann::json::parse(body).at("count").get<int>();
}

// Waits on the request as a caller's routine does, and notes when it went on.
platform::Routine AwaitRequest(std::shared_ptr<WebRequest<int>> request, std::shared_ptr<double> resumedAt) {
  // Both pointers are taken by value, so the suspended routine keeps the request and the time slot
  // alive for as long as it waits.
  co_await *request;
  *resumedAt = platform::Time::unscaledTime();
}

// Each test gets its own engine, server and owner. Requests make progress only while the engine
// runs frames, so a test can look at a request before, during and after its transfer.
class WebRequestTest : public testing::Test {
 protected:
  void SetUp() override { owner = &platform::SceneObject::Create("Services").AddComponent<Owner>(); }

  // True means only that the request completed within `limit` seconds of engine time. A failed or
  // timed-out request completes too, so callers check for success separately.
  template <typename T>
  bool Finish(const std::shared_ptr<WebRequest<T>>& request, double limit = 10) {
    return engine.RunUntil([&] { return request->IsCompleted(); }, limit);
  }
  std::vector<RecordedRequest> Requests() const { return server.Requests(); }
  // A second log beside the console. Secrets have to be masked in both, so the tests search each
  // of them.
  static std::string InAppLog() { return UserPrefs::DataToEmail.Text(); }
  static std::string ConsoleText(const ConsoleCapture& console) {
    std::string text;
    for (const auto& line : console.Lines()) text += line.text + "\n";
    return text;
  }

  TestEngine engine;
  LoopbackHttpServer server;
  // Dangles once a test destroys the owner's object, so it must not be used after that.
  Owner* owner = nullptr;
};

TEST_F(WebRequestTest, SendsJsonContentTypeFirstAndEveryGivenHeaderAsGiven) {
  struct Case {
    const char* name;
    WebHeaders given;
    // Held apart from `expected` because this header is also checked for appearing exactly once.
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  // The second case would show any percent-encoding of "+", "/", "&" or blanks. The third gives
  // the name in lower case, so replacing the default must ignore case.
  const std::vector<Case> cases = {
      {"none given", {}, "application/json", {}},
      {"values unencoded",
       {{"Authorization", "Bearer a+b c/d"}, {"X-Trace", "1 & 2"}},
       "application/json",
       {{"Authorization", "Bearer a+b c/d"}, {"X-Trace", "1 & 2"}}},
      {"content type replaced",
       {{"content-type", "text/plain; charset=utf-8"}, {"X-Trace", "7"}},
       "text/plain; charset=utf-8",
       {{"X-Trace", "7"}}},
  };
  server.Reply("POST", "/auth/login", Answer("{}"));
  for (const Case& c : cases) {
    // The server keeps the requests of all cases, so each case is judged by what was added after
    // this count.
    const auto before = Requests().size();
    auto request =
        WebRequest<std::string>::Post(*owner, server.Url("/auth/login"), "{\"a\":1}", {}, c.given, {});
    ASSERT_TRUE(Finish(request)) << c.name;
    EXPECT_TRUE(request->IsCompletedSuccessfully()) << c.name;
    // Requests() returns a copy; it needs a name here because `r` below refers into it and would
    // dangle on a temporary.
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), before + 1) << c.name;
    const RecordedRequest& r = requests.back();
    EXPECT_EQ(r.body, "{\"a\":1}") << c.name;
    int contentTypes = 0;
    // Names are compared without case, so a default "Content-Type" sent next to the given
    // "content-type" would count as two and fail.
    for (const auto& [name, value] : r.headers) contentTypes += strcasecmp(name.c_str(), "Content-Type") == 0;
    EXPECT_EQ(contentTypes, 1) << c.name;
    EXPECT_EQ(r.Header("Content-Type"), c.contentType) << c.name;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(r.Header(name), value) << c.name << ": " << name;
    // Nothing fixed rides along: no signature, no device fields.
    EXPECT_EQ(r.Header("X-signature"), "") << c.name;
    EXPECT_EQ(r.Header("appName"), "") << c.name;
  }
}

TEST_F(WebRequestTest, WritesTheQueryInTheGivenOrderWithEachValueEscapedWhole) {
  struct Case {
    std::string path;
    WebQuery query;
    std::string target;
  };
  // Order matters: "z" stays ahead of "a". In "Tom & Jerry" the blank becomes %20 and the
  // ampersand %26, since a bare "&" would start a new parameter. An address that already has a
  // query is continued with "&" instead of a second "?".
  const std::vector<Case> cases = {
      {"/rank", {}, "/rank"},
      {"/rank",
       {{"api-version", "1.0"}, {"period", "2026-01-05"}, {"count", "20"}},
       "/rank?api-version=1.0&period=2026-01-05&count=20"},
      {"/rank", {{"z", "1"}, {"a", "2"}}, "/rank?z=1&a=2"},
      {"/rank", {{"name", "Tom & Jerry"}, {"q", "a=b"}}, "/rank?name=Tom%20%26%20Jerry&q=a%3Db"},
      {"/rank", {{"key with blank", "x"}}, "/rank?key%20with%20blank=x"},
      {"/rank?fixed=1", {{"page", "2"}}, "/rank?fixed=1&page=2"},
  };
  // Replies are matched by path without the query, so this one script answers every case.
  server.Reply("GET", "/rank", Answer("{}"));
  for (const Case& c : cases) {
    const auto before = Requests().size();
    auto request = WebRequest<std::string>::Get(*owner, server.Url(c.path), c.query, {}, {});
    ASSERT_TRUE(Finish(request)) << c.target;
    EXPECT_TRUE(request->IsCompletedSuccessfully()) << c.target;
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), before + 1) << c.target;
    EXPECT_EQ(requests.back().method, "GET");
    // The target is the path and query as they arrived, still escaped, so this compares the
    // encoding itself.
    EXPECT_EQ(requests.back().target, c.target);
  }
}

TEST_F(WebRequestTest, AnErrorStatusOrNoAnswerLeavesItUnsuccessfulWithTheAddressMasked) {
  server.Reply("GET", "/friends", Answer("{\"Error\":\"no such member\"}", 404));
  server.Reply("POST", "/friends", Answer("{\"Error\":\"broken\"}", 500));
  struct Case {
    std::string url;
    bool post;
    long long status;
  };
  // The first two cases share a path and differ by method, which selects the scripted status. The
  // third gets no HTTP response at all, which is reported as status 0.
  const std::vector<Case> cases = {
      {server.Url("/friends"), false, 404},
      {server.Url("/friends"), true, 500},
      // Nothing listens on port 1 of loopback.
      {"http://127.0.0.1:1/friends", false, 0},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so an error line from an earlier case cannot satisfy the check
    // below.
    ConsoleCapture console;
    // One harmless parameter and one secret: the log must keep "memberId=7" readable and replace
    // only the token's value.
    const WebQuery query = {{"memberId", "7"}, {"token", "s3cr3t-token"}};
    auto request = c.post ? WebRequest<int>::Post(*owner, c.url, "{}", query, {}, ReadCount)
                          : WebRequest<int>::Get(*owner, c.url, query, {}, ReadCount);
    ASSERT_TRUE(Finish(request)) << c.status;
    EXPECT_TRUE(request->IsCompleted());
    EXPECT_FALSE(request->IsCompletedSuccessfully()) << c.status;
    EXPECT_EQ(request->ResponseCode(), c.status);
    // Progress measures completion, not success, so a failed request also ends at 1.
    EXPECT_FLOAT_EQ(request->Progress(), 1.0f);
    // Asking a failed request for its result is a logic error and not a default value, so callers
    // must check for success first.
    EXPECT_THROW((void)request->Result(), std::logic_error);
    EXPECT_TRUE(console.Contains(
        LogLevel::Error,
        c.url + "?memberId=7&token=*** returned error. Response code: " + std::to_string(c.status)))
        << ConsoleText(console);
    // Searches for a fragment of the token, so a partly shown value is caught as well.
    EXPECT_EQ(ConsoleText(console).find("s3cr3t"), std::string::npos) << ConsoleText(console);
  }
  // Read after the loop, so this covers the in-app log of all three cases.
  EXPECT_EQ(InAppLog().find("s3cr3t"), std::string::npos);
  EXPECT_EQ(InAppLog().find("[ServerApi]:"), std::string::npos) << "only a success is logged as a request";
}

TEST_F(WebRequestTest, ResultThrowsUntilTheRequestHasSucceeded) {
  server.Reply("GET", "/count", Answer("{\"count\":4}"));
  auto request = WebRequest<int>::Get(*owner, server.Url("/count"), {}, {}, ReadCount);
  // No frame has run since the call, so the request cannot have finished yet, however fast the
  // loopback server is.
  EXPECT_FALSE(request->IsCompleted());
  EXPECT_FLOAT_EQ(request->Progress(), 0.0f);
  EXPECT_THROW((void)request->Result(), std::logic_error);
  ASSERT_TRUE(Finish(request));
  ASSERT_TRUE(request->IsCompletedSuccessfully());
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_EQ(request->Result(), 4);
}

TEST_F(WebRequestTest, ADeletesReplyBodyReachesTheConverterAndTheRequestIsLogged) {
  server.Reply("DELETE", "/friends/9", Answer("{\"count\":3}"));
  // Collects every body the converter is given. Comparing it with a one-element list below proves
  // both that the text arrived unchanged and that the converter ran once.
  std::vector<std::string> seen;
  auto request = WebRequest<int>::Delete(*owner, server.Url("/friends/9"), {{"api-version", "1.0"}}, {},
                                         [&seen](const std::string& body) {
                                           seen.push_back(body);
                                           return ReadCount(body);
                                         });
  ASSERT_TRUE(Finish(request));
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].method, "DELETE");
  ASSERT_TRUE(request->IsCompletedSuccessfully());
  EXPECT_EQ(seen, std::vector<std::string>{"{\"count\":3}"});
  EXPECT_EQ(request->Result(), 3);
  // The log writes the method directly against the address, with no blank between them, so the
  // expected text is joined the same way.
  EXPECT_NE(InAppLog().find("[ServerApi]: DELETE" + server.Url("/friends/9") + "?api-version=1.0"),
            std::string::npos)
      << InAppLog();
}

TEST_F(WebRequestTest, ATextResultIsTheBodyItselfAndTheLoggedAddressHidesSecrets) {
  server.Reply("GET", "/status", Answer("{\"online\":[1,2]}"));
  // The converter returns a different text on purpose: for a string result the body is handed over
  // as it came and the converter's answer is not used.
  auto request = WebRequest<std::string>::Get(*owner, server.Url("/status"),
                                              {{"ids", "1,2"}, {"access_token", "tok-123"}}, {},
                                              [](const std::string&) { return std::string("ignored"); });
  ASSERT_TRUE(Finish(request));
  ASSERT_TRUE(request->IsCompletedSuccessfully());
  EXPECT_EQ(request->Result(), "{\"online\":[1,2]}");
  // The logged address is the escaped one, so "1,2" appears as "1%2C2", while the access token's
  // value is replaced by asterisks.
  EXPECT_NE(InAppLog().find("[ServerApi]: GET" + server.Url("/status") + "?ids=1%2C2&access_token=***"),
            std::string::npos)
      << InAppLog();
  EXPECT_EQ(InAppLog().find("tok-123"), std::string::npos);
}

TEST_F(WebRequestTest, AFailingConverterLeavesItCompletedButUnsuccessful) {
  // The closing brace is left out, so ReadCount throws while parsing. The body also carries a
  // token-like value to search the console for afterwards.
  server.Reply("POST", "/login", Answer("{\"token\":\"abc.def\""));
  ConsoleCapture console;
  auto request = WebRequest<int>::Post(*owner, server.Url("/login"), "{}", {}, {}, ReadCount);
  ASSERT_TRUE(Finish(request));
  EXPECT_TRUE(request->IsCompleted());
  EXPECT_FALSE(request->IsCompletedSuccessfully());
  // The service did answer, so the status stays 200. A caller that looks only at the response code
  // would take this for a success.
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_THROW((void)request->Result(), std::logic_error);
  EXPECT_TRUE(console.Contains(LogLevel::Error,
                               server.Url("/login") + " answered, but its answer could not be converted"))
      << ConsoleText(console);
  EXPECT_EQ(ConsoleText(console).find("abc.def"), std::string::npos) << "the reply is never quoted";
}

// The HTTP test server drops a GET's body, so a plain socket reads what goes out.
TEST_F(WebRequestTest, ARequestWithBodySendsItWithTheGet) {
  testing_support::LoopbackTcpServer raw;
  const std::string body = "{\"name\":\"Nadia\"}";
  auto request = WebRequest<int>::GetWithBody(
      *owner, "http://127.0.0.1:" + std::to_string(raw.port()) + "/search", body, {}, {}, ReadCount);
  // Frames come before Accept so that the client has started to connect by the time the test waits
  // for it.
  engine.RunFrames(2);
  ASSERT_TRUE(raw.Accept(std::chrono::seconds(2)));
  std::string sent;
  // Headers and body may arrive in separate pieces, so reads are joined until the whole body is
  // there. Frames keep running because the client sends only as the engine moves on, and the 60
  // rounds bound the wait if the body never comes.
  for (int frame = 0; frame < 60 && sent.find(body) == std::string::npos; ++frame) {
    engine.RunFrames(1);
    sent += raw.Read(4096, std::chrono::milliseconds(20));
  }
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with the request line.
  EXPECT_EQ(sent.rfind("GET /search HTTP/1.1\r\n", 0), 0u) << sent;
  // The body must follow the blank line that ends the headers directly.
  EXPECT_NE(sent.find("\r\n\r\n" + body), std::string::npos) << sent;
  // The Content-Length of 11 is the exact size of {"count":1}; change the two together, or the
  // client waits for more bytes or cuts the body short.
  EXPECT_TRUE(raw.Write("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"count\":1}"));
  ASSERT_TRUE(Finish(request));
  EXPECT_EQ(request->Result(), 1);
}

TEST_F(WebRequestTest, AnEmptyFormPostSendsNoBodyWithTheJsonContentType) {
  server.Reply("POST", "/ping", Answer("{\"count\":0}"));
  auto request = WebRequest<int>::PostForm(*owner, server.Url("/ping"), {{"a", "1"}}, {}, ReadCount, 3);
  ASSERT_TRUE(Finish(request));
  ASSERT_EQ(Requests().size(), 1u) << "the retry count retries nothing";
  // The given pairs travel in the query, not as a form body, so the body checked next is empty.
  EXPECT_EQ(Requests()[0].target, "/ping?a=1");
  EXPECT_EQ(Requests()[0].body, "");
  EXPECT_EQ(Requests()[0].Header("Content-Type"), "application/json");
  EXPECT_TRUE(request->IsCompletedSuccessfully());
}

TEST_F(WebRequestTest, AServiceThatNeverAnswersEndsInTheTimeOutAndItsWaiterGoesOn) {
  struct Case {
    const char* setting;
    double seconds;
  };
  // The server takes the request but holds its reply back, so only the time-out can end it.
  ScriptedReply hanging = Answer("{\"count\":1}");
  hanging.hang = true;
  server.Reply("GET", "/hang", hanging);
  // The setting is used when it is a positive number: "5" gives 5 s. An empty text, zero and a
  // word all fall back to 30 s.
  for (const Case& c : {Case{"", 30}, Case{"5", 5}, Case{"0", 30}, Case{"soon", 30}}) {
    // Set before the request is made, so that the request starts with this case's limit.
    Settings::Override("ServicesRequestTimeout", c.setting);
    ConsoleCapture console;
    const double started = platform::Time::unscaledTime();
    auto request = WebRequest<int>::Get(*owner, server.Url("/hang"), {{"password", "pw-1"}}, {}, ReadCount);
    // No clock reading is negative, so -1 stands for "not resumed yet".
    auto resumedAt = std::make_shared<double>(-1);
    platform::SceneObject::Create("Caller").AddComponent<Owner>().StartRoutine(
        AwaitRequest(request, resumedAt));
    // Stops half a second early, at 4.5 or 29.5 s, to show that the request is not given up too
    // soon. Finish then allows one more second, and the elapsed time is checked to a tenth.
    engine.Step(c.seconds - 0.5);
    EXPECT_FALSE(request->IsCompleted()) << c.setting;
    ASSERT_TRUE(Finish(request, 1)) << c.setting;
    EXPECT_FALSE(request->IsCompletedSuccessfully());
    // A response code of 0 also stands for a refused connection, so this flag is what tells a
    // time-out apart.
    EXPECT_TRUE(request->TimedOut());
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_NEAR(platform::Time::unscaledTime() - started, c.seconds, 0.1) << c.setting;
    // Gives the routine a frame to go on after the request has completed.
    engine.RunFrames(1);
    EXPECT_GE(*resumedAt, 0) << "the routine waiting on the request ends";
    EXPECT_TRUE(console.Contains(LogLevel::Error, server.Url("/hang") + "?password=*** timed out after"))
        << ConsoleText(console);
    EXPECT_EQ(ConsoleText(console).find("pw-1"), std::string::npos) << ConsoleText(console);
  }
}

TEST_F(WebRequestTest, ARequestWhoseOwnerGoesEndsUnsuccessfulAndLetsItsWaiterGoOn) {
  ScriptedReply hanging = Answer("{\"count\":1}");
  hanging.hang = true;
  server.Reply("GET", "/hang", hanging);
  auto request = WebRequest<int>::Get(*owner, server.Url("/hang"), {}, {}, ReadCount);
  auto resumedAt = std::make_shared<double>(-1);
  // The waiter runs on an object of its own, so destroying the owner ends the request without
  // taking the routine away.
  platform::SceneObject::Create("Caller").AddComponent<Owner>().StartRoutine(
      AwaitRequest(request, resumedAt));
  // Lets the request start and the routine reach its wait before the owner goes.
  engine.RunFrames(2);
  EXPECT_FALSE(request->IsCompleted());
  // Destroys the whole scene object, not only the component, so `owner` is invalid from here on.
  platform::Destroy(&owner->object());
  engine.RunFrames(2);
  // The server is still holding its reply, so nothing but the owner's end can have completed the
  // request.
  EXPECT_TRUE(request->IsCompleted());
  EXPECT_FALSE(request->IsCompletedSuccessfully());
  EXPECT_GE(*resumedAt, 0);
}

TEST_F(WebRequestTest, RefusesAnAddressThatIsNotHttp) {
  ConsoleCapture console;
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not an address"}) {
    auto request = WebRequest<std::string>::Get(*owner, url, {}, {}, {});
    // Checked without running a frame: a refused address completes the request before Get returns,
    // so callers cannot count on a delay.
    EXPECT_TRUE(request->IsCompleted()) << url;
    EXPECT_FALSE(request->IsCompletedSuccessfully()) << url;
    EXPECT_THROW((void)request->Result(), std::logic_error);
    // Each message starts with its own address, so one capture can serve all three.
    EXPECT_TRUE(console.Contains(LogLevel::Error, std::string(url) + " refused")) << url;
  }
}

}  // namespace
