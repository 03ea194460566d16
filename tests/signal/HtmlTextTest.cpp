// Text made HTML character data: nothing taken from a file or an argument
// may open or close an element or leave a quoted attribute, and what is
// plain text stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "signal/EscapedText.h"

namespace {
struct TCase {
  const char* Name;
  std::string Text, Html;
};

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(HtmlText, MarkupBecomesReferencesAndBadBytesTheReplacement) {
  const TCase cases[] = {
      {"plain", "room 1.wav", "room 1.wav"},
      {"element", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"attribute end", "a\" onload=\"x", "a&quot; onload=&quot;x"},
      {"single quote", "it's", "it&#39;s"},
      {"reference kept literal", "&amp; &lt;", "&amp;amp; &amp;lt;"},
      {"comment", "<!-- x -->", "&lt;!-- x --&gt;"},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc"},
      {"carriage return, escape, DEL", std::string("a\rb\x1b[2Jc\x7f"),
       "a" + kReplacement + "b" + kReplacement + "[2Jc" + kReplacement},
      {"NUL", std::string("a\0b", 3), "a" + kReplacement + "b"},
      {"letters of other scripts stay", "Z\xC3\xA9zavo \xE2\x80\x94 \xF0\x9F\x8E\xB5",
       "Z\xC3\xA9zavo \xE2\x80\x94 \xF0\x9F\x8E\xB5"},
      {"C1 control", "a\xC2\x85z", "a" + kReplacement + "z"},
      {"lone continuation byte", "a\x80z", "a" + kReplacement + "z"},
      {"Latin-1 byte", "caf\xE9", "caf" + kReplacement},
      {"overlong <", "\xC0\xBC", kReplacement + kReplacement},
      {"cut sequence at the end", "a\xE2\x80", "a" + kReplacement + kReplacement},
      {"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"noncharacter", "a\xEF\xBF\xBEz", "a" + kReplacement + "z"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(HtmlText(c.Text), c.Html) << c.Name;
}
} // namespace
