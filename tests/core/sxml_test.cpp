/*
 * Checks how nested lists are written out as markup, by reading each row's list from text and
 * comparing the result.
 */
#include "core/sxml.h"

#include <gtest/gtest.h>

namespace {

TEST(Sxml, WritesElementsAttributesAndText) {
  struct Row {
    const char* sxml;
    const char* xml;
  };
  // An element with nothing after its tag gets no closing tag. A number is written as an attribute
  // value but not as content, and an attribute list counts only directly after the tag.
  const Row rows[] = {
      {R"((p "Hello"))", "<p>Hello</p>"},
      {R"((a (@ (href "next") (target "_top")) "link"))",
       R"(<a href="next" target="_top">link</a>)"},
      {"(br)", "<br>"},
      {R"((img (@ (src "pic"))))", R"(<img src="pic">)"},
      {R"((p "a" (& amp) "b"))", "<p>a&amp;b</p>"},
      {R"((ul (li "1") (li "2")))", "<ul><li>1</li><li>2</li></ul>"},
      {R"((xml-concat (b "x") "y"))", "<b>x</b>y"},
      {R"((p "a" br "b"))", "<p>a<br>b</br>"},
      {R"(("loose" "text"))", "loosetext"},
      {R"((p "<&>"))", "<p><&></p>"},
      {R"((td (@ (width 5)) 7))", R"(<td width="5"></td>)"},
      {R"((p (@ (x "1")) "a" (@ (y "2"))))", R"(<p x="1">a</p>)"},
      {"()", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sxml);
    EXPECT_EQ(core::sxml_to_xml(core::Value::read(r.sxml)), r.xml);
  }
}

}  // namespace
