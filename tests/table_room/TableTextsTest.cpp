// The texts a player reads on the card table and around it (the waiting room, the score sheet,
// the chat panel, the in-game menu) follow the interface language: in Arabic no label shows an
// English word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "tests/support/TableScreenTest.h"

namespace {

using platform::SceneObject;

// The label's text without its colour markup ("[ffc845]", "[-]").
std::string WithoutMarkup(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') {
      const std::size_t close = text.find(']', i);
      if (close != std::string::npos && close - i <= 7) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool HasLatinWord(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (letter(text[i]) && letter(text[i + 1])) return true;
  }
  return false;
}

class TableTextsTest : public testing_support::TableScreenTest {
 protected:
  ~TableTextsTest() override { platform::Localization::SetLanguage("English"); }

  // Every label drawn now whose text holds a word in Latin letters, as "path: text". Brand and
  // membership words that Arabic writes in Latin letters too ("VIP") do not count.
  static std::vector<std::string> LatinLabels() {
    std::vector<std::string> found;
    for (platform::Label* label : platform::Scene::FindObjectsOfType<platform::Label>()) {
      if (!label->isVisible()) continue;
      std::string text = WithoutMarkup(label->Text());
      for (std::size_t at; (at = text.find("VIP")) != std::string::npos;) text.erase(at, 3);
      if (HasLatinWord(text)) found.push_back(label->object().Path() + ": " + label->Text());
    }
    return found;
  }
};

TEST_F(TableTextsTest, InArabicTheTableAndWhatItOpensShowNoEnglishWord) {
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  ASSERT_EQ(platform::Localization::CurrentLanguage(), "Arabic");
  OpenTable();
  ASSERT_EQ(platform::Localization::CurrentLanguage(), "Arabic");
  engine.RunFrames(2);
  ASSERT_NE(platform::Scene::Find("MatchingScreen(Clone)"), nullptr);
  EXPECT_EQ(LatinLabels(), std::vector<std::string>{}) << "the waiting room over the table";
  platform::Destroy(platform::Scene::Find("MatchingScreen(Clone)"));
  engine.RunFrames(1);
  EXPECT_EQ(LatinLabels(), std::vector<std::string>{}) << "the table";

  Tap(*screen->Find("ScoreBoardBtn"));
  engine.RunFrames(2);
  EXPECT_NE(platform::Scene::Find("ScoreSheet(Clone)"), nullptr);
  EXPECT_EQ(LatinLabels(), std::vector<std::string>{}) << "the score sheet";
  platform::Scene::Destroy(platform::Scene::Find("ScoreSheet(Clone)"));
  engine.RunFrames(1);

  Tap(*screen->Find("GPButtons/ChatBtn"));
  engine.RunFrames(2);
  EXPECT_TRUE(screen->Find("ChatPanel/Tabs")->activeInHierarchy());
  EXPECT_EQ(LatinLabels(), std::vector<std::string>{}) << "the chat panel";
  Tap(*screen->Find("GPButtons/ChatBtn"));
  engine.RunFrames(1);

  Tap(*screen->Find("SettingsBtn"));
  engine.RunFrames(2);
  EXPECT_NE(platform::Scene::Find("InGameSettingScreen(Clone)"), nullptr);
  EXPECT_EQ(LatinLabels(), std::vector<std::string>{}) << "the in-game menu";
}

}  // namespace
