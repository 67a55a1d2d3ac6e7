#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(Utf8Text, WellFormedTextPassesAndEveryKindOfBrokenSequenceFails) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case c : {
           Case{"", true}, Case{"Kullanıcı Adı", true}, Case{"İĞŞÇÖÜ ığşçöü", true},
           Case{"\xF0\x9F\x98\x80", true},   // U+1F600, four bytes
           Case{"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last code point
           Case{"\xC4", false},              // the first byte of "İ" alone
           Case{"ab\xE2\x80", false},        // cut short at the end
           Case{"a\x80", false},             // a continuation byte with no lead
           Case{"\xC4(", false},             // a lead followed by no continuation
           Case{"\xFF", false},              // never in UTF-8
           Case{"\xC0\xAF", false},          // "/" in two bytes: overlong
           Case{"\xE0\x80\xAF", false},      // "/" in three bytes: overlong
           Case{"\xF0\x82\x82\xAC", false},  // U+20AC in four bytes: overlong
           Case{"\xED\xA0\x80", false},      // the surrogate U+D800
           Case{"\xED\xBF\xBF", false},      // the surrogate U+DFFF
           Case{"\xF4\x90\x80\x80", false},  // U+110000, beyond Unicode
       }) {
    EXPECT_EQ(base::isValidUtf8(c.text), c.valid) << testing::PrintToString(std::string(c.text));
  }
}

TEST(Utf8Text, LengthsCountCodePointsAndUtf16UnitsWithABrokenSequenceAsOneMark) {
  struct Case {
    const char* text;
    std::size_t codePoints, utf16Units;
  };
  for (const Case c : {
           Case{"", 0, 0},
           Case{"abc", 3, 3},
           Case{"ğüşıİ", 5, 5},  // ten bytes
           Case{"Işık", 4, 4},
           Case{"\xF0\x9F\x98\x80!", 2, 3},  // a surrogate pair and one unit
           Case{"a\x80"
                "b",
                3, 3},
           Case{"\xC0\xAF", 1, 1},
           Case{"\xED\xA0\x80", 1, 1},
           Case{"ş\xC4", 2, 2},
       }) {
    EXPECT_EQ(base::codePointCount(c.text), c.codePoints) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(base::utf16Length(c.text), c.utf16Units) << testing::PrintToString(std::string(c.text));
  }
}

TEST(Utf8Text, BackspaceTakesTheWholeLastLetterOrOneStrayByte) {
  struct Case {
    const char* text;
    const char* left;
  };
  for (const Case c : {
           Case{"", ""},
           Case{"abc", "ab"},
           Case{"aş", "a"},
           Case{"şİ", "ş"},
           Case{"ı", ""},
           Case{"a\xF0\x9F\x98\x80", "a"},
           Case{"ğ\x80", "ğ"},  // a stray continuation byte goes alone
           Case{"ğ\xC4", "ğ"},  // so does a lead with nothing after it
           Case{"\x80\x80", "\x80"},
       }) {
    const std::string text = c.text;
    EXPECT_EQ(text.substr(0, base::lastCodePointStart(text)), c.left) << testing::PrintToString(text);
  }
}

TEST(Utf8Text, CodePointsComeBackAsTheSameTextAndBrokenOnesAsReplacementMarks) {
  const std::string text = "İstanbul'da ığşçöü \xF0\x9F\x98\x80";
  std::string rebuilt;
  for (char32_t point : base::codePointsOf(text)) base::appendCodePoint(rebuilt, point);
  EXPECT_EQ(rebuilt, text);
  EXPECT_EQ(base::codePointsOf("ı"), U"\u0131");
  EXPECT_EQ(base::codePointsOf("a\xC0\xAF"
                               "b\xED\xA0\x80"),
            U"a\uFFFDb\uFFFD");
}

}  // namespace
}  // namespace engine
