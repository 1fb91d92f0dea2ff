// XML replies turned into the JSON text the reply reader accepts.
#include <gtest/gtest.h>

#include <string>

#include "core/JsonConvert.h"

namespace {

struct Case {
  const char* xml;
  const char* json;
};

TEST(JsonConvertXmlToJSON, WritesTheExactTextOfEachDocument) {
  const Case cases[] = {
      {"<Response><Status>5</Status><Message>Bad</Message></Response>",
       R"({ "Response": {"Message": "Bad", "Status": "5" }})"},
      {R"(<r a="1"><b>x</b><b>y</b></r>)", R"({ "r": {"a": "1",  "b": [ "x", "y" ] }})"},
      {"<r/>", R"({ "r": { }})"},
      // Mixed content: the element first by name, the texts as one array.
      {"<p>one<b>x</b>two</p>", R"({ "p": {"b": "x",  "value": [ "one", "two" ] }})"},
      // An attribute and a child of the same name merge, the attribute first.
      {R"(<r><k>child</k><x/></r>)", R"({ "r": {"k": "child", "x": null }})"},
      {R"(<r k="attr"><k>child</k></r>)", R"({ "r": { "k": [ "attr", "child" ] }})"},
      // Texts are trimmed; white space alone is no text at all.
      {"<r><a> x </a><e>   </e></r>", R"({ "r": {"a": "x", "e": null }})"},
      {"<r>it's a/b</r>", R"({ "r": {"value": "it\u0027s a\/b" }})"},
      // A child with attributes or more than a text stays an object.
      {R"(<r><c id="7">t</c><d><e>1</e></d></r>)",
       R"({ "r": {"c": {"id": "7", "value": "t" }, "d": {"e": "1" } }})"},
      // Comments are skipped but keep their element whole.
      {"<r><c><!-- note --></c></r>", R"({ "r": {"c": { } }})"},
      // Names sort without regard to case, not by byte.
      {"<r><beta>1</beta><Alpha>2</Alpha><gamma>3</gamma></r>",
       R"({ "r": {"Alpha": "2", "beta": "1", "gamma": "3" }})"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>&lt;&amp;</r>\n", R"({ "r": {"value": "<&" }})"},
      {"<r>مرحبا</r>", R"({ "r": {"value": "مرحبا" }})"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonConvert::XmlToJSON(c.xml), c.json) << c.xml;
}

TEST(JsonConvertXmlToJSON, PassesNonXmlThroughUnchanged) {
  const char* inputs[] = {R"({"Status":0})", "<r><open></r>",    "<a/><b/>",
                          "plain text",      "<r>x</r>trailing", "<r a='1' a='2'/>"};
  for (const char* input : inputs) EXPECT_EQ(JsonConvert::XmlToJSON(input), input) << input;
  EXPECT_EQ(JsonConvert::XmlToJSON(""), "");
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  EXPECT_EQ(JsonConvert::XmlToJSON(deep), deep);
}

TEST(JsonConvertSafeJSON, EscapesControlsQuotesAndSlashesOnly) {
  const Case cases[] = {
      {"plain", "plain"},
      {"a\"b\\c/d", R"(a\"b\\c\/d)"},
      {"'", R"(\u0027)"},
      {"\n\t\x01\x1f\x7f", R"(\u000a\u0009\u0001\u001f\u007f)"},
      {"\xc2\x85", R"(\u0085)"},  // C1 control U+0085
      {"é ج", "é ج"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonConvert::SafeJSON(c.xml), c.json) << c.xml;
}

}  // namespace
