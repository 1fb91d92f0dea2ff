// Well-formedness, elements, attributes and text of XML documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/xml/XmlDocument.h"

namespace {

using platform::XmlDocument;
using platform::XmlElement;

// Checks that parsing turns well-formed text into a tree that can be read through light element
// handles, and refuses other text with an error. Parse comes first; Root then gives the handle
// from which children, attributes, text and nodes are reached. A failed lookup gives an empty
// handle or no value, so calls can be chained without a check at each step.
TEST(XmlDocument, ReadsElementsAttributesAndText) {
  XmlDocument doc;
  ASSERT_TRUE(doc.Parse(R"(<?xml version="1.0" encoding="utf-8"?>
<table id="7" name="Gold &amp; Co">
  <player seat="1">Ali<!-- note --> &lt;3</player>
  <player seat="2"><![CDATA[<Sara>]]></player>
  <rules/>
</table>)"));
  const XmlElement root = doc.Root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root.Name(), "table");
  EXPECT_EQ(root.Attribute("name"), "Gold & Co");
  EXPECT_EQ(root.Attribute("missing"), std::nullopt);
  // Pairs come in document order, with entities already decoded.
  const std::vector<std::pair<std::string, std::string>> attributes{{"id", "7"}, {"name", "Gold & Co"}};
  EXPECT_EQ(root.Attributes(), attributes);

  const auto players = root.Children("player");
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].Attribute("seat"), "1");
  // The comment splits the text in two; the pieces are joined and the entity decoded, giving "Ali
  // <3".
  EXPECT_EQ(players[0].Text(), "Ali <3");
  EXPECT_EQ(players[1].Text(), "<Sara>");
  // Counts child elements alone: two players and the rules, not the white space between them.
  EXPECT_EQ(root.Children().size(), 3u);
  EXPECT_TRUE(root.Child("rules"));
  EXPECT_EQ(root.Child("rules").Text(), "");
  // Text is the element's own, not its children's.
  EXPECT_EQ(root.Text().find("Ali"), std::string::npos);

  // The missing child tests false, yet its methods still answer with empty results.
  const XmlElement none = root.Child("nothing");
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Name(), "");
  EXPECT_TRUE(none.Children().empty());
  EXPECT_EQ(none.Attribute("x"), std::nullopt);
}

TEST(XmlDocument, RefusesTextThatIsNotWellFormed) {
  for (const char* bad : {"<a>", "<a></b>", "", "<a/><b/>", "<a b=1/>", "just text", "<?xml version='1.0'?>",
                          "<a><b></a></b>", "<a x='1\"/>", "<a x='1' x='2'/>", "<a/>trailing", "lead<a/>"}) {
    // A new capture for each input, so an error from an earlier one cannot satisfy the check.
    platform::ConsoleCapture capture;
    XmlDocument doc;
    EXPECT_FALSE(doc.Parse(bad)) << bad;
    EXPECT_FALSE(doc.Error().empty()) << bad;
    EXPECT_FALSE(doc.Root()) << bad;
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "XmlDocument")) << bad;
  }
}

TEST(XmlDocument, ListsEveryChildNodeInDocumentOrder) {
  XmlDocument doc;
  ASSERT_TRUE(doc.Parse("<p>one<b>x</b><!--note--><![CDATA[raw<]]><?pi data?>two</p>"));
  using K = platform::XmlNodeKind;
  // Elements are recorded by name and the other kinds by value. For the processing instruction
  // that is "data", without its target "pi".
  std::vector<std::pair<K, std::string>> seen;
  for (const auto& n : doc.Root().Nodes())
    seen.emplace_back(n.kind, n.kind == K::Element ? n.element.Name() : n.value);
  EXPECT_EQ(seen, (std::vector<std::pair<K, std::string>>{{K::Text, "one"},
                                                          {K::Element, "b"},
                                                          {K::Comment, "note"},
                                                          {K::CData, "raw<"},
                                                          {K::ProcessingInstruction, "data"},
                                                          {K::Text, "two"}}));
  platform::ConsoleCapture capture;
  // The second argument keeps the failure out of the console; the result still tells the caller
  // that the text was refused.
  EXPECT_FALSE(doc.Parse("{\"json\": 1}", true));
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(XmlDocument, ReparsingReplacesTheDocument) {
  XmlDocument doc;
  ASSERT_TRUE(doc.Parse("<first/>"));
  // The second parse must discard the first tree, leaving one root.
  ASSERT_TRUE(doc.Parse("<second k='v'/>"));
  EXPECT_EQ(doc.Root().Name(), "second");
  // The tree goes along with the move, so the new document can still read its attributes.
  XmlDocument moved = std::move(doc);
  EXPECT_EQ(moved.Root().Attribute("k"), "v");
}

}  // namespace
