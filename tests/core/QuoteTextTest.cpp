// Outside text in messages: escaped so it cannot break or steer a log line,
// and cut so it cannot flood one.
#include <gtest/gtest.h>

#include "engine/core/QuoteText.h"

using engine::EscapeForMessage;
using engine::QuoteForMessage;

TEST(QuoteText, EscapesWhatCouldBreakALineOrSteerATerminal) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"ring", "\"ring\""},
      {"", "\"\""},
      {"two\nlines\r\tx", "\"two\\nlines\\r\\tx\""},
      {"\x1b]0;owned\x07", "\"\\x1b]0;owned\\x07\""},          // a terminal title change
      {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},  // quotes cannot end the quote
      {std::string("nul\0byte", 8), "\"nul\\x00byte\""},
      {"del\x7f", "\"del\\x7f\""},
      {"caf\xc3\xa9 \xe2\x80\xa6", "\"caf\xc3\xa9 \xe2\x80\xa6\""},  // valid UTF-8 stays readable
      {"\xc2\x9b" "2J", "\"\\xc2\\x9b2J\""},                        // a C1 control sequence introducer
      {"bad\xff\xfe", "\"bad\\xff\\xfe\""},
      {"overlong\xc0\xaf", "\"overlong\\xc0\\xaf\""},
      {"surrogate\xed\xa0\x80", "\"surrogate\\xed\\xa0\\x80\""},
      {"cut\xe2\x80", "\"cut\\xe2\\x80\""},  // a character cut short at the end of the text
      {"\xef\xbb\xbf" "10", "\"\\xef\\xbb\\xbf10\""},                   // a byte-order mark, not read as "10"
      {"abc\xe2\x80\xae" "gnp.exe", "\"abc\\xe2\\x80\\xaegnp.exe\""},  // a right-to-left override
      {"one\xe2\x80\xa8two", "\"one\\xe2\\x80\\xa8two\""},             // a line separator
      {"zero\xe2\x80\x8bwidth", "\"zero\\xe2\\x80\\x8bwidth\""},       // a zero-width space
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteForMessage(c.in), c.out) << c.in;
}

TEST(QuoteText, LongTextIsCutWithAnEllipsisNeverInsideACharacter) {
  const std::string big(4096, 'a');
  const std::string quoted = QuoteForMessage(big, 10);
  EXPECT_EQ(quoted, "\"aaaaaaaaaa\xe2\x80\xa6\"");
  // The limit counts the original's bytes; a two-byte character that would
  // cross it is left out whole.
  EXPECT_EQ(EscapeForMessage("abc\xc3\xa9", 4), "abc\xe2\x80\xa6");
  EXPECT_EQ(EscapeForMessage("abc\xc3\xa9", 5), "abc\xc3\xa9");
  // Exactly at the limit: nothing is cut.
  EXPECT_EQ(EscapeForMessage("abcd", 4), "abcd");
  // A 4 KB name full of escapes stays a short single line.
  std::string hostile;
  for (int i = 0; i < 1024; ++i) hostile += "\n\x1b[";
  const std::string line = QuoteForMessage(hostile);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_LT(line.size(), 4 * engine::kQuotedTextBytes);
}
