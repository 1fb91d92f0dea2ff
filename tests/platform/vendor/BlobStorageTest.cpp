// Blob uploads against a loopback store: the signed request as sent, refusals and failures.
#include "platform/vendor/BlobStorage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingBlobStorage.h"

namespace {

using platform::BlobStorage;
using platform::BlobUpload;
using platform::ConsoleCapture;
using platform::Settings;
using platform::Vendor;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// Uploads go through Vendor<BlobStorage>::Get() to an HTTP server on the loopback, and the tests
// compare what it received with what the upload handle, the callback and the console report.
// Configure must run before an upload, as it puts the server's address, the account and the key
// into the settings. A sent upload finishes while the engine runs frames, and a refused one is
// done at once but still calls back on a later frame. The expected signature is computed here from
// the raw key bytes, separately from the code under test.
const std::string kKeyBytes = "kolvisa-test-account-key-0123456789";
// The colons are there on purpose: they show where the name must be escaped and where it must stay
// readable.
const std::string kName = "2026-01-01T12:00:00_42_7.txt";
// Each ':' becomes %3A. This form belongs in the address and in the signed text, while the log and
// the path reported by the server use kName.
const std::string kEscapedName = "2026-01-01T12%3A00%3A00_42_7.txt";

// The setting takes the key as Base64, but the signature is made with the bytes behind it. The log
// checks look for both forms.
std::string KeyText() {
  return platform::Base64Encode(kKeyBytes);
}

// The container name is appended straight after the prefix, so a prefix has to end with '/'.
void Configure(const LoopbackHttpServer& server, const std::string& prefix = "/") {
  Settings::Override("BlobStorageUrl", server.Url(prefix));
  Settings::Override("BlobStorageAccount", "kolvisatest");
  Settings::Override("BlobStorageAccountKey", KeyText());
}

ScriptedReply Status(int status, std::map<std::string, std::string> headers = {}) {
  ScriptedReply reply;
  reply.status = status;
  reply.headers = std::move(headers);
  return reply;
}

struct UploadCase {
  const char* label;
  const char* prefix;  // the base address's path
  const char* container;
  // Chooses UploadPicture over UploadText; the body is then handed over as a vector of bytes.
  bool picture;
  std::string body;
  const char* contentType;
};

// The lengths are given because the second half starts with zero bytes, which would end a plain C
// string at once. The result is 8 + 8 = 16 bytes, just the beginning of a PNG, so the upload has
// to accept it without decoding a whole picture.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR", 8);

class BlobStorageUploadTest : public ::testing::TestWithParam<UploadCase> {};

TEST_P(BlobStorageUploadTest, PutsTheBlobSignedWithTheSharedKey) {
  const UploadCase c = GetParam();
  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server;
  Configure(server, c.prefix);
  const std::string path = std::string(c.prefix) + c.container + "/" + kName;
  // The reply is scripted under the unescaped path before the upload starts, so the server has its
  // answer ready when the request arrives.
  server.Reply("PUT", path, Status(201));

  int calls = 0;
  BlobUpload seen;
  // The callback keeps a copy of the handle it was given, so its outcome can be checked after the
  // call has returned.
  auto done = [&](const BlobUpload& u) {
    ++calls;
    seen = u;
  };
  BlobUpload upload =
      c.picture ? Vendor<BlobStorage>::Get()->UploadPicture(
                      c.container, kName, std::vector<std::uint8_t>(c.body.begin(), c.body.end()), done)
                : Vendor<BlobStorage>::Get()->UploadText(c.container, kName, c.body, done);
  // The address is known as soon as the call returns, before the store has answered, and it
  // carries the escaped name.
  EXPECT_EQ(upload.address(), server.Url(std::string(c.prefix) + c.container + "/" + kEscapedName));
  EXPECT_FALSE(upload.done());
  ASSERT_TRUE(engine.RunUntil([&] { return upload.done(); }, 10));

  EXPECT_TRUE(upload.ok()) << upload.error();
  EXPECT_EQ(upload.status(), 201);
  // This is read right after done() turned true, so the callback must have run by then, and only
  // once.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(seen.ok());
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "PUT");
  EXPECT_EQ(r.path, path);
  EXPECT_EQ(r.body, c.body);
  EXPECT_EQ(r.Header("Content-Type"), c.contentType);
  // The length counts bytes, not characters: the text body is 9 + 2 + 10 = 21 bytes, although its
  // two bytes \xd8\xb9 form a single UTF-8 character.
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(c.body.size()));
  EXPECT_EQ(r.Header("x-ms-blob-type"), "BlockBlob");
  EXPECT_EQ(r.Header("x-ms-version"), "2020-10-02");
  EXPECT_EQ(r.Header("x-ms-date"), "Thu, 01 Jan 2026 12:00:00 GMT");
  // The Shared Key text has a fixed order, and an unused header still takes up its empty line.
  // After the content type, one line break ends that line and six more stand for the unused
  // headers. The x-ms- headers follow in alphabetical order, then the account and the escaped
  // path, for example /kolvisatest/devstore/screenshots/2026-01-01T12%3A00%3A00_42_7.txt. One line
  // break more or less changes the whole signature.
  const std::string signedText = "PUT\n\n\n" + std::to_string(c.body.size()) + "\n\n" + c.contentType +
                                 "\n\n\n\n\n\n\n"
                                 "x-ms-blob-type:BlockBlob\n"
                                 "x-ms-date:Thu, 01 Jan 2026 12:00:00 GMT\n"
                                 "x-ms-version:2020-10-02\n"
                                 "/kolvisatest" +
                                 std::string(c.prefix) + c.container + "/" + kEscapedName;
  EXPECT_EQ(r.Header("Authorization"),
            "SharedKey kolvisatest:" + platform::Base64Encode(platform::HmacSha256(kKeyBytes, signedText)));

  EXPECT_EQ(console.Count("[BlobStorage] uploaded " + std::string(c.container) + "/" + kName), 1);
  // Neither the Base64 text nor the raw bytes of the key may show up in the log, even on success.
  EXPECT_FALSE(console.Contains(KeyText()));
  EXPECT_FALSE(console.Contains(kKeyBytes));
}

// The second case has a path prefix, which must appear in the address, the request path and the
// signed text alike. The labels become part of the test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(BlobStorage, BlobStorageUploadTest,
                         ::testing::Values(UploadCase{"Text", "/", "client", false,
                                                      "line one\n\xd8\xb9 line two\n",
                                                      "text/plain; charset=UTF-8"},
                                           UploadCase{"PictureUnderAPathPrefix", "/devstore/", "screenshots",
                                                      true, kPng, "image/png"}),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(BlobStorage, ARefusalFailsAtOnceAndCallsBackAtTheNextFrameWithoutSending) {
  struct Case {
    const char* label;
    std::string container;
    std::string name;
    std::string expected;
  };
  // The first six rows are wrong in their container or blob name and use working settings. The
  // last four have good names, and the loop below spoils one setting for each. The row "..\\x"
  // counts as a separator, while a bare ".." has none and needs its own rule.
  const std::vector<Case> cases = {
      {"empty name", "client", "", "the blob name is empty"},
      {"separator", "client", "42/../../etc", "the blob name holds a path separator"},
      {"backslash", "client", "..\\x", "the blob name holds a path separator"},
      {"parent", "client", "..", "the blob name is a relative path segment"},
      {"control", "client", "a\nb.txt", "the blob name holds a control character"},
      {"container", "../client", "a.txt", "the container name may hold only a-z, 0-9 and '-'"},
      {"no url", "client", "a.txt", "no BlobStorageUrl is set"},
      {"no key", "client", "a.txt", "no BlobStorageAccountKey is set"},
      {"bad key", "client", "a.txt", "BlobStorageAccountKey is not Base64"},
      {"scheme", "client", "a.txt", "BlobStorageUrl must start with http:// or https://"},
  };
  for (const Case& c : cases) {
    TestEngine engine;
    ConsoleCapture console;
    LoopbackHttpServer server;
    Configure(server);
    // The expected text picks the setting to spoil, so rewording a message in the table without
    // these conditions would leave the settings intact. These lines must follow Configure, which
    // would otherwise overwrite them.
    if (c.expected.starts_with("no BlobStorageUrl")) Settings::Override("BlobStorageUrl", "");
    if (c.expected.starts_with("no BlobStorageAccountKey")) Settings::Override("BlobStorageAccountKey", "");
    if (c.expected.ends_with("not Base64")) Settings::Override("BlobStorageAccountKey", "not base64!");
    if (c.expected.starts_with("BlobStorageUrl must")) Settings::Override("BlobStorageUrl", "file:///tmp/");

    int calls = 0;
    BlobUpload upload = Vendor<BlobStorage>::Get()->UploadText(c.container, c.name, "text",
                                                               [&](const BlobUpload&) { ++calls; });
    EXPECT_TRUE(upload.done()) << c.label;
    EXPECT_FALSE(upload.ok()) << c.label;
    EXPECT_EQ(upload.error(), c.expected) << c.label;
    // The handle is already done, yet the callback has not run: the caller has the handle in hand
    // before its callback is entered.
    EXPECT_EQ(calls, 0) << c.label;
    // Two frames are run, so a callback repeated on the second one would show as a count of 2.
    engine.RunFrames(2);
    EXPECT_EQ(calls, 1) << c.label;
    EXPECT_TRUE(server.Requests().empty()) << c.label;
    EXPECT_EQ(console.Count("[BlobStorage] upload of "), 1) << c.label;
    EXPECT_TRUE(console.Contains("refused: " + c.expected)) << c.label;
    // Matters for the row with a control character: a raw line break in the name would split the
    // log entry in two.
    EXPECT_FALSE(console.Contains("a\nb")) << c.label;
  }
}

TEST(BlobStorage, BytesThatAreNotPngAreRefused) {
  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server;
  Configure(server);
  // The name ends in .png but the bytes do not begin like kPng, so the refusal goes by content and
  // not by name. The callback is left out here, which the call allows.
  BlobUpload upload =
      Vendor<BlobStorage>::Get()->UploadPicture("screenshots", "shot.png", {0xff, 0xd8, 0xff, 0xe0});
  EXPECT_TRUE(upload.done());
  EXPECT_EQ(upload.error(), "the picture is not PNG");
  EXPECT_TRUE(server.Requests().empty());
}

TEST(BlobStorage, AStoreThatRefusesTheRequestFailsTheUploadWithItsErrorCode) {
  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server;
  Configure(server);
  // The store's x-ms-error-code header is what ends up in brackets after the status in the
  // upload's error.
  server.Reply("PUT", "/client/" + kName, Status(403, {{"x-ms-error-code", "AuthenticationFailed"}}));
  bool failed = false;
  // The callback runs for failures too, so game code has to ask ok() rather than take the call as
  // success.
  BlobUpload upload = Vendor<BlobStorage>::Get()->UploadText("client", kName, "log",
                                                             [&](const BlobUpload& u) { failed = !u.ok(); });
  ASSERT_TRUE(engine.RunUntil([&] { return upload.done(); }, 10));
  EXPECT_FALSE(upload.ok());
  EXPECT_EQ(upload.status(), 403);
  EXPECT_EQ(upload.error(), "HTTP 403 (AuthenticationFailed)");
  EXPECT_TRUE(failed);
  EXPECT_TRUE(console.Contains("[BlobStorage] upload of client/" + kName + " (3 bytes) failed: HTTP 403"));
  EXPECT_FALSE(console.Contains(KeyText()));
}

TEST(BlobStorage, TheRecordingDoubleServesGameCodeAndFinishesAtTheNextFrame) {
  TestEngine engine;
  auto recording = std::make_shared<testing_support::RecordingBlobStorage>();
  // No Configure is needed: while the double is in place, no address or key setting is set and no
  // server is running.
  platform::ScopedVendor<BlobStorage> swap(recording);
  bool ok = false;
  BlobUpload upload = Vendor<BlobStorage>::Get()->UploadText("client", "a.txt", "hello",
                                                             [&](const BlobUpload& u) { ok = u.ok(); });
  EXPECT_EQ(upload.address(), "https://blobs.test/client/a.txt");
  EXPECT_FALSE(upload.done());
  engine.RunFrames(1);
  EXPECT_TRUE(ok);
  EXPECT_EQ(recording->Calls("UploadText").at(0).args,
            (std::vector<std::string>{"client", "a.txt", "hello"}));
}

}  // namespace
