// The game's two text files: a term written twice would silently lose one of its texts, and a
// term missing from one language would show its key to those players.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/TestEngine.h"

namespace {

// Every top-level key of the file, with how often it is written.
std::map<std::string, int> TermCounts(const std::string& language) {
  std::ifstream in(testing_support::TestEngine::GameResources() / "localization" / (language + ".json"));
  std::stringstream text;
  text << in.rdbuf();
  std::map<std::string, int> counts;
  nlohmann::json::parser_callback_t count = [&counts](int depth, nlohmann::json::parse_event_t event,
                                                      nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth == 1) ++counts[parsed.get<std::string>()];
    return true;
  };
  const nlohmann::json all = nlohmann::json::parse(text.str(), count, false);
  EXPECT_FALSE(all.is_discarded()) << language << " does not read as JSON";
  return counts;
}

TEST(GameTexts, EveryTermIsWrittenOnceAndBothLanguagesHaveTheSameTerms) {
  const std::map<std::string, int> english = TermCounts("English");
  const std::map<std::string, int> arabic = TermCounts("Arabic");
  ASSERT_FALSE(english.empty());
  for (const auto* file : {&english, &arabic})
    for (const auto& [term, count] : *file) EXPECT_EQ(count, 1) << term;
  std::set<std::string> englishTerms, arabicTerms;
  for (const auto& [term, count] : english) englishTerms.insert(term);
  for (const auto& [term, count] : arabic) arabicTerms.insert(term);
  EXPECT_EQ(englishTerms, arabicTerms);
}

}  // namespace
