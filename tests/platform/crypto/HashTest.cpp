/*
 * Checks SHA-1, SHA-256, MD5 and the two HMACs against published results. Digests are mostly
 * compared as lower-case hex made by ToHex, so a fault in that encoder would fail these tests too.
 * SHA-1 is also fed in pieces through a hasher object, which must give the one-shot result and be
 * ready for a new message after Finish. The long inputs are shared constants chosen for how they
 * fall on the 64-byte blocks.
 */
#include "platform/crypto/Hash.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Encoding.h"

namespace {

using platform::ToHex;

// At 56 bytes the text fits one block, but the padding byte and the 8-byte length no longer do, so
// the hash has to run a second block.
const std::string kTwoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// A million bytes is exactly 15625 blocks of 64, so the padding gets a block of its own.
const std::string kMillionA(1000000, 'a');

// One input with the digests expected from both SHA functions, in lower-case hex as ToHex writes
// it.
struct DigestCase {
  std::string input;
  const char* sha1;
  const char* sha256;
};

// FIPS 180 examples.
TEST(Hash, ShaMatchesPublishedVectors) {
  const DigestCase cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {kTwoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const auto& c : cases) {
    // Cut to 16 characters, so a failure on the long input does not print a million letters.
    SCOPED_TRACE(c.input.substr(0, 16));
    EXPECT_EQ(ToHex(platform::Sha1(c.input)), c.sha1);
    EXPECT_EQ(ToHex(platform::Sha256(c.input)), c.sha256);
  }
}

// RFC 1321 test suite.
TEST(Hash, Md5MatchesPublishedVectors) {
  // The last input is 80 bytes long and so crosses from the first block into the second.
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [input, md5] : cases) EXPECT_EQ(ToHex(platform::Md5(input)), md5) << input;
}

TEST(Hash, IncrementalSha1EqualsOneShotAcrossBlockBoundaries) {
  platform::Sha1Hasher hasher;
  // Chunk sizes around the 64-byte block straddle its edges.
  const std::size_t sizes[] = {1, 63, 64, 65, 7};
  // The position advances by the current size before k moves on to the next one. One round of
  // sizes adds 200 bytes, so 5000 rounds end exactly at the million. As 200 is 8 more than three
  // blocks, each round also starts 8 bytes further into a block than the last.
  for (std::size_t at = 0, k = 0; at < kMillionA.size(); at += sizes[k], k = (k + 1) % 5) {
    hasher.Update(std::string_view(kMillionA).substr(at, sizes[k]));
  }
  EXPECT_EQ(ToHex(hasher.Finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");

  // The same hasher is used again without a reset, and the empty update between the two pieces
  // must change nothing.
  hasher.Update("ab");
  hasher.Update("");
  hasher.Update("c");
  EXPECT_EQ(ToHex(hasher.Finish()), "a9993e364706816aba3e25717850c26c9cd0d89d") << "starts over after Finish";
}

// Key and data are std::string because some cases are runs of bytes that are not text.
struct HmacCase {
  std::string key;
  std::string data;
  const char* expected;
};

// RFC 2202 cases 1, 2, 3 and 6.
TEST(Hash, HmacSha1MatchesPublishedVectors) {
  // Keys of 20 and 4 bytes are filled up with zeros to the 64-byte block; the 80-byte key is
  // longer than a block and is hashed first.
  const HmacCase cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(platform::HmacSha1(c.key, c.data)), c.expected) << c.data;
}

// RFC 4231 cases 1, 2, 3 and 6.
TEST(Hash, HmacSha256MatchesPublishedVectors) {
  // SHA-256 also works on 64-byte blocks, so the 131-byte key takes the path where the key is
  // hashed first.
  const HmacCase cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(platform::HmacSha256(c.key, c.data)), c.expected) << c.data;
}

TEST(Hash, HmacWithEmptyKeyIsTheZeroKey) {
  // An empty key pads to a block of zeros, so it must equal an explicit one-zero-byte key.
  EXPECT_EQ(platform::HmacSha256("", "data"), platform::HmacSha256(std::string(1, '\0'), "data"));
  // With neither key nor data there is still a full SHA-1 digest of 20 bytes.
  EXPECT_EQ(platform::HmacSha1("", "").size(), 20u);
}

}  // namespace
