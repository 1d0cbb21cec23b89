// The one table of UTF-8 cases: every text conversion of the project goes
// through this codec, so these cases hold for all of them.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage1252.h"

namespace qz::platform {
namespace {

constexpr char16_t R = 0xFFFD;

struct Utf8Case {
  const char* what;
  std::string bytes;
  std::u16string text;
  bool valid;
};

const Utf8Case kUtf8Cases[] = {
    {"ascii", "plain", u"plain", true},
    {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600", true},
    {"smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", u"\u0080\u0800\U00010000", true},
    {"largest of each length", "\x7F\xDF\xBF\xEF\xBF\xBF", u"\u007F\u07FF\uFFFF", true},
    {"maximum code point U+10FFFF", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
    {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000", true},
    {"the replacement character itself", "\xEF\xBF\xBD", {R}, true},
    // Cut sequences: one U+FFFD, and the byte that cut it (\x41 is "A") is read again.
    {"cut lead byte before ASCII", "x\xE2\x41", {u'x', R, u'A'}, false},
    {"cut after two of three bytes", "x\xE2\x82\x41", {u'x', R, u'A'}, false},
    {"cut three of four bytes", "\xF0\x9F\x98\x41", {R, u'A'}, false},
    {"cut at the end", "x\xE2\x82", {u'x', R}, false},
    {"lead byte at the end", "x\xF0", {u'x', R}, false},
    {"two cut sequences in a row", "\xE2\x82\xE2\x82\xAC", {R, u'\u20AC'}, false},
    {"cut by a lead byte", "\xC3\xC3\xA9", {R, u'\u00E9'}, false},
    {"lone continuation bytes", "\x80\xBF", {R, R}, false},
    {"bytes never used", "\xFE\xFF", {R, R}, false},
    // Overlong forms: the lead byte alone is the maximal subpart.
    {"overlong two bytes (NUL)", "\xC0\x80", {R, R}, false},
    {"overlong two bytes (C1)", "\xC1\xBF", {R, R}, false},
    {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}, false},
    {"overlong three bytes, largest", "\xE0\x9F\xBF", {R, R, R}, false},
    {"overlong four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}, false},
    {"overlong four bytes, largest", "\xF0\x8F\xBF\xBF", {R, R, R, R}, false},
    // Surrogate code points encoded in UTF-8.
    {"encoded high surrogate", "\xED\xA0\x80", {R, R, R}, false},
    {"encoded low surrogate", "\xED\xBF\xBF", {R, R, R}, false},
    {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}, false},
    // Above U+10FFFF.
    {"0x110000", "\xF4\x90\x80\x80", {R, R, R, R}, false},
    {"lead byte F5", "\xF5\x80\x80\x80", {R, R, R, R}, false},
    {"five-byte form", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}, false},
};

TEST(TextCodecTest, Utf8Cases) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
    EXPECT_EQ(IsValidUtf8(c.bytes.data(), c.bytes.size()), c.valid);
    // What is valid comes back byte for byte.
    if (c.valid) {
      EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes);
    }
    // The measuring form agrees and never writes past its capacity.
    const size_t length = Utf16FromUtf8(c.bytes.data(), c.bytes.size(), nullptr, 0);
    EXPECT_EQ(length, c.text.size());
    if (length > 0) {
      std::u16string cut(length, u'#');
      cut.push_back(u'!');
      EXPECT_EQ(Utf16FromUtf8(c.bytes.data(), c.bytes.size(), cut.data(), length - 1), length);
      EXPECT_EQ(cut.substr(0, length - 1), c.text.substr(0, length - 1));
      EXPECT_EQ(cut.substr(length - 1), u"#!");
    }
  }
}

struct Utf16Case {
  const char* what;
  std::u16string text;
  std::string utf8;
  std::string cp1252;
  bool wellFormed;
};

const Utf16Case kUtf16Cases[] = {
    {"pair", u"\U0001F600", "\xF0\x9F\x98\x80", "?", true},
    {"maximum code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF", "?", true},
    {"U+FFFF", u"\uFFFF", "\xEF\xBF\xBF", "?", true},
    {"code page 1252 letters", u"\u20ACt\u00E9", "\xE2\x82\xACt\xC3\xA9", "\x80t\xE9", true},
    {"lone high surrogate", {0xD800, u'x'}, "\xEF\xBF\xBDx", "?x", false},
    {"lone low surrogate", {u'x', 0xDC00}, "x\xEF\xBF\xBD", "x?", false},
    {"high surrogate at the end", {u'x', 0xDBFF}, "x\xEF\xBF\xBD", "x?", false},
    {"pair in the wrong order", {0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD", "??", false},
    {"two high surrogates then a low", {0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80", "??", false},
};

TEST(TextCodecTest, Utf16Cases) {
  for (const Utf16Case& c : kUtf16Cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf16ToUtf8(c.text), c.utf8);
    EXPECT_EQ(Utf16ToCp1252(c.text), c.cp1252);
    EXPECT_EQ(IsWellFormedUtf16(c.text), c.wellFormed);
    EXPECT_EQ(Utf8FromUtf16(c.text.data(), c.text.size(), nullptr, 0), c.utf8.size());
    // Every cut of the output buffer writes exactly the start of the text.
    for (size_t capacity = 0; capacity <= c.utf8.size(); ++capacity) {
      std::string out(c.utf8.size(), '#');
      Utf8FromUtf16(c.text.data(), c.text.size(), out.data(), capacity);
      EXPECT_EQ(out.substr(0, capacity), c.utf8.substr(0, capacity));
      EXPECT_EQ(out.substr(capacity), std::string(c.utf8.size() - capacity, '#'));
    }
  }
}

// Every scalar value survives UTF-16 -> UTF-8 -> UTF-16, and its UTF-8 form is
// the one the single-step encoder writes.
TEST(TextCodecTest, EveryCharacterRoundTrips) {
  for (uint32_t c = 0; c <= kMaxCodePoint; ++c) {
    if (IsSurrogate(c)) continue;
    std::u16string text;
    if (c >= 0x10000) {
      text = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
    } else {
      text = {static_cast<char16_t>(c)};
    }
    const std::string bytes = Utf16ToUtf8(text);
    ASSERT_EQ(bytes.size(), Utf8Length(c)) << c;
    const Utf8Step step = DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_TRUE(step.valid && step.character == c && step.length == bytes.size()) << c;
    ASSERT_EQ(Utf8ToUtf16(bytes), text) << c;
  }
}

// ASCII runs go eight bytes (four units) at a time: runs of every length up to
// 20 with one other sequence at every place in them convert as the one-step
// decoder and encoder do, and every cut of the output writes exactly their start.
TEST(TextCodecTest, AsciiRunsConvertAsSingleSteps) {
  const std::string others[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x82", "\x80", ""};
  for (size_t run = 0; run <= 20; ++run) {
    for (const std::string& other : others) {
      for (size_t at = 0; at <= run; ++at) {
        std::string bytes;
        for (size_t i = 0; i < run; ++i) bytes += char('a' + i % 26);
        bytes.insert(at, other);
        SCOPED_TRACE(testing::Message() << "run " << run << " at " << at << " of " << other.size() << " bytes");
        // The one-step decoder, and the encoder of each character it gives.
        std::u16string wide;
        std::string utf8;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        for (size_t i = 0; i < bytes.size();) {
          const Utf8Step step = DecodeUtf8(p + i, bytes.size() - i);
          i += step.length;
          char put[4];
          utf8.append(put, size_t(PutUtf8(put, step.character) - put));
          if (step.character >= 0x10000) {
            wide += char16_t(0xD800 + ((step.character - 0x10000) >> 10));
            wide += char16_t(0xDC00 + (step.character & 0x3FF));
          } else {
            wide += char16_t(step.character);
          }
        }
        ASSERT_EQ(Utf16FromUtf8(bytes.data(), bytes.size(), nullptr, 0), wide.size());
        ASSERT_EQ(Utf8FromUtf16(wide.data(), wide.size(), nullptr, 0), utf8.size());
        for (size_t capacity = 0; capacity <= wide.size(); ++capacity) {
          std::u16string out(wide.size() + 1, u'#');
          EXPECT_EQ(Utf16FromUtf8(bytes.data(), bytes.size(), out.data(), capacity), wide.size());
          EXPECT_EQ(out.substr(0, capacity), wide.substr(0, capacity));
          EXPECT_EQ(out.substr(capacity), std::u16string(wide.size() + 1 - capacity, u'#'));
        }
        for (size_t capacity = 0; capacity <= utf8.size(); ++capacity) {
          std::string out(utf8.size() + 1, '#');
          EXPECT_EQ(Utf8FromUtf16(wide.data(), wide.size(), out.data(), capacity), utf8.size());
          EXPECT_EQ(out.substr(0, capacity), utf8.substr(0, capacity));
          EXPECT_EQ(out.substr(capacity), std::string(utf8.size() + 1 - capacity, '#'));
        }
      }
    }
  }
}

}  // namespace
}  // namespace qz::platform
