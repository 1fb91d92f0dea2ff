// A label that shows a localisation term follows the interface language, shaped when Arabic; and
// every fixed text of the game's layouts is such a term, with an Arabic wording.
#include "ui/widgets/LocalizedText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;

TEST(LocalizedTexts, ShowTheirTermAndFollowTheLanguage) {
  TestEngine engine;
  platform::Resources::SetRoot(TestEngine::GameResources());
  platform::Localization::Reset();
  ASSERT_TRUE(platform::Localization::SetLanguage("English"));
  platform::SceneObject& o = platform::SceneObject::Create("Caption");
  auto& label = o.AddComponent<platform::Label>();
  o.AddComponent<LocalizedText>().key = "LOGIN_GUEST";
  engine.RunFrames(1);
  EXPECT_EQ(label.Text(), platform::Localization::Get("LOGIN_GUEST"));
  ASSERT_TRUE(platform::Localization::SetLanguage("Arabic"));
  engine.RunFrames(1);
  EXPECT_EQ(label.Text(), platform::ArabicShaper::Shape(platform::Localization::Get("LOGIN_GUEST")));
  EXPECT_NE(label.Text(), platform::Localization::GetIn("English", "LOGIN_GUEST"));
}

// A text of a layout's label that a player reads as words: two Latin letters in a row.
bool HasWords(const std::string& text) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (letter(text[i]) && letter(text[i + 1])) return true;
  return false;
}

// Walks a layout object and its children: the fixed label texts without a term ("file: path:
// text") and the terms of its localised labels.
void Collect(const nlohmann::json& object, const std::string& file, const std::string& path,
             std::vector<std::string>& fixed, std::set<std::string>& keys) {
  if (!object.is_object()) return;
  const std::string name = object.value("name", std::string("?"));
  // Developer tools and the language chooser's own-language name are not translated.
  static const std::set<std::string> untranslated = {"URLChanger", "InAppMsgEditor",   "DevSwitches",
                                                     "isDev",      "DebugChangeBGBtn", "EnglishBtn"};
  if (untranslated.count(name)) return;
  const std::string here = path + "/" + name;
  std::string text;
  bool localized = false;
  if (const auto components = object.find("components");
      components != object.end() && components->is_array()) {
    for (const nlohmann::json& component : *components) {
      const std::string type = component.value("type", std::string());
      if (type == "Label") text = component.value("text", std::string());
      if (type == "LocalizedText") {
        localized = true;
        keys.insert(component.value("key", std::string()));
      }
    }
  }
  if (!localized && HasWords(text)) fixed.push_back(file + ": " + here + ": " + text);
  if (const auto children = object.find("children"); children != object.end() && children->is_array())
    for (const nlohmann::json& child : *children) Collect(child, file, here, fixed, keys);
}

TEST(LocalizedTexts, EveryFixedTextOfTheLayoutsIsATermWithAnArabicWording) {
  TestEngine engine;
  const std::filesystem::path root = TestEngine::GameResources();
  platform::Resources::SetRoot(root);
  platform::Localization::Reset();
  std::vector<std::string> fixed;
  std::set<std::string> keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::filesystem::path relative = entry.path().lexically_relative(root);
    const std::string top = relative.begin()->string();
    // The computer player's dialog keeps its two fixed English button texts on purpose; the splash
    // screen, which no state shows, is a layout of the core, below the localised label.
    if (entry.path().extension() != ".json" || top == "localization" || top == "atlases" ||
        relative == "GamePlay/KivraProfileDialogue.json" || relative == "MenusPrefab/SplashScreen.json")
      continue;
    std::ifstream in(entry.path());
    const nlohmann::json layout = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(layout.is_discarded()) << relative;
    Collect(layout, relative.generic_string(), "", fixed, keys);
  }
  EXPECT_EQ(fixed, std::vector<std::string>{}) << "fixed texts without a term";
  EXPECT_GT(keys.size(), 100U);
  ASSERT_TRUE(platform::Localization::SetLanguage("English"));
  for (const std::string& key : keys) {
    EXPECT_TRUE(platform::Localization::HasKey(key)) << key;
    const std::string arabic = platform::Localization::GetIn("Arabic", key);
    EXPECT_TRUE(platform::ArabicShaper::ContainsArabic(arabic)) << key << ": " << arabic;
  }
}

}  // namespace
