// The card pictures the table loads by code, against the game's own resources: every card the
// development back end deals has its face and its small picture, and the back is there.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "devserver/Rules.h"
#include "platform/engine/Material.h"
#include "platform/engine/Resources.h"
#include "platform/image/Image.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Image;
using platform::Resources;
using platform::Rgba;

class CardPicturesTest : public ::testing::Test {
 protected:
  CardPicturesTest() { Resources::SetRoot(testing_support::TestEngine::GameResources()); }

  // Collects the codes of one full deal into a set, so a card dealt twice would shrink the result.
  // The test's check for 52 codes therefore proves a complete deck.
  static std::set<std::string> DealtCodes() {
    // A fixed seed gives the same deal on every run.
    devserver::rules::Rng rng(20260101);
    std::set<std::string> codes;
    for (const devserver::rules::Hand& hand : devserver::rules::Deal(rng))
      for (devserver::rules::Card card : hand) codes.insert(devserver::rules::Code(card));
    return codes;
  }

  testing_support::TestEngine engine;
};

// The alpha limit leaves out the transparent corners, and the colour limits leave out blends with
// a light card face.
bool IsRed(Rgba p) {
  return p.a > 200 && p.r > 150 && p.g < 90 && p.b < 90;
}
bool IsDark(Rgba p) {
  return p.a > 200 && p.r < 70 && p.g < 70 && p.b < 70;
}

// The index a fanned card leaves in view: the left strip, top part, in the suit's colour only.
void ExpectIndexInSuitColour(const Image& picture, const std::string& code) {
  // The suit is the last character, which also holds for the three characters of "10H".
  const bool red = code.back() == 'H' || code.back() == 'D';
  int inColour = 0;
  int otherColour = 0;
  // On a face of 200 by 280 this is 50 columns by 112 rows, on a small picture of 60 by 84 it is
  // 15 by 33, as the division rounds down.
  for (int y = 0; y < picture.height() * 2 / 5; ++y)
    for (int x = 0; x < picture.width() / 4; ++x) {
      const Rgba p = picture.Pixel(x, y);
      inColour += red ? IsRed(p) : IsDark(p);
      otherColour += red ? IsDark(p) : IsRed(p);
    }
  // The least count grows with the picture: more than 50 pixels on a face, more than 15 on a small
  // one.
  EXPECT_GT(inColour, picture.width() / 4) << code << ": no index in the strip a fanned card shows";
  EXPECT_EQ(otherColour, 0) << code;
}

TEST_F(CardPicturesTest, EveryDealtCardHasAFaceAndASmallPictureThatLoad) {
  const std::set<std::string> codes = DealtCodes();
  ASSERT_EQ(codes.size(), 52U);
  struct Kind {
    std::string folder;
    int width;
    int height;
  };
  for (const Kind& kind : {Kind{"Cards/", 200, 280}, Kind{"Cards/PrevRoundCards/", 60, 84}}) {
    // Holds whole pixel buffers, so two codes with identical pictures leave fewer entries than
    // there are codes.
    std::set<std::vector<std::uint8_t>> distinct;
    for (const std::string& code : codes) {
      std::shared_ptr<const Image> picture = Resources::Load<Image>(kind.folder + code);
      ASSERT_NE(picture, nullptr) << kind.folder << code;
      EXPECT_EQ(picture->width(), kind.width) << code;
      EXPECT_EQ(picture->height(), kind.height) << code;
      EXPECT_EQ(picture->Pixel(0, 0).a, 0) << code << ": the corners are rounded off";
      // A point in the middle near the top, 100, 35 on a face, must be solid, so a wholly
      // transparent picture cannot pass on its corner alone.
      EXPECT_EQ(picture->Pixel(kind.width / 2, kind.height / 8).a, 255) << code;
      ExpectIndexInSuitColour(*picture, code);
      distinct.insert(picture->pixels());
    }
    EXPECT_EQ(distinct.size(), codes.size()) << kind.folder << ": two codes share a picture";
  }
}

TEST_F(CardPicturesTest, TheBackIsACardMaterialsPicture) {
  platform::Material back("CardBack");
  back.SetMainTexture("Cards/00");
  ASSERT_NE(back.mainTexture(), nullptr);
  // The material reports the picture's name without its folder.
  EXPECT_EQ(back.mainTextureName(), "00");
  EXPECT_EQ(back.mainTexture()->width(), 200);
  EXPECT_EQ(back.mainTexture()->height(), 280);
  std::shared_ptr<const Image> face = Resources::Load<Image>("Cards/AS");
  ASSERT_NE(face, nullptr);
  // Guards against a back that is merely a copy of a face.
  EXPECT_NE(back.mainTexture()->pixels(), face->pixels());
}

}  // namespace
