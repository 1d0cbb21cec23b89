#include "foundation/text/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace qz {
namespace {

std::string Encode(std::string_view bytes) {
  char* text = nullptr;
  size_t length = 99;
  const size_t answer = Base64EncodeAlloc(bytes.data(), bytes.size(), &text, &length);
  EXPECT_EQ(answer, length);
  EXPECT_NE(text, nullptr);
  std::string result(text, length);
  EXPECT_EQ(text[length], '\0');
  std::free(text);
  return result;
}

std::string Decode(std::string_view text) {
  uint8_t* bytes = nullptr;
  size_t length = 99;
  const size_t answer = Base64DecodeAlloc(text.data(), text.size(), &bytes, &length);
  EXPECT_EQ(answer, length);
  EXPECT_NE(bytes, nullptr);
  std::string result(reinterpret_cast<char*>(bytes), length);
  EXPECT_EQ(bytes[length], 0);
  std::free(bytes);
  return result;
}

TEST(Base64Test, EncodesAndDecodes) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  } cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"foobar", "Zm9vYmFy"},
      {std::string_view("\x00\xFF\xFE", 3), "AP/+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.bytes), c.text);
    EXPECT_EQ(Decode(c.text), c.bytes);
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (size_t n = 0; n <= all.size(); n += 37) EXPECT_EQ(Decode(Encode(all.substr(0, n))), all.substr(0, n));
}

TEST(Base64Test, DecodingIsLenient) {
  const std::string text = Encode("The quick brown fox jumps over the lazy dog, twice over.");
  std::string crlf;
  for (size_t i = 0; i < text.size(); i += 8) crlf += text.substr(i, 8) + "\r\n";
  EXPECT_EQ(Decode(crlf), Decode(text));

  struct Case {
    std::string_view text;
    std::string_view bytes;
  } cases[] = {
      {"YW Jj\n", "abc"},         // spaces and line feeds are skipped
      {"YWJj\rYWI=\r\nYQ==", "abcaba"},  // CR and CR LF are skipped; padding is per group
      {"YWI=\rYWJj", "ababc"},    // the next group continues where the padded one stopped
      {"YW\r\nJj", "abc"},        // a break inside a group
      {"YWI", "ab"},              // unpadded last group
      {"YQ", "a"},
      {"Y", ""},
      {"YQ==\n", "a"},            // padding counted before the trailing line feed
      {"====", std::string_view("\0", 1)},
      {"\r\r\n\r", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
}

TEST(Base64Test, LineBreaksAnywhere) {
  // A text broken every w characters (w = 1 to 80) by CR, LF or CR LF decodes to
  // the same bytes as the unbroken text, whether or not w is a multiple of 4.
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
  for (size_t n : {size_t(200), size_t(199), size_t(198)}) {
    const std::string text = Encode(std::string_view(bytes).substr(0, n));
    for (const char* lineBreak : {"\r\n", "\r", "\n"}) {
      for (size_t width = 1; width <= 80; ++width) {
        std::string broken;
        for (size_t i = 0; i < text.size(); i += width) broken += text.substr(i, width) + lineBreak;
        ASSERT_EQ(Decode(broken), bytes.substr(0, n)) << "width " << width << ", length " << n;
      }
    }
  }
}

TEST(Base64Test, CharactersOutsideTheAlphabetCountAsZero) {
  // Bytes 0x80 and above, controls and punctuation are neither refused nor
  // looked up outside the table.
  EXPECT_EQ(Decode("\x80\xFF\xC3\xA9"), std::string_view("\0\0\0", 3));
  EXPECT_EQ(Decode("YW*j"), Decode("YWAj"));
  std::string every;
  for (int i = 0; i < 256; ++i) every.push_back(static_cast<char>(i));
  EXPECT_LE(Decode(every).size(), every.size());
  // Many short lines still fit the block sized from the text's length; their
  // groups go on across the breaks.
  EXPECT_EQ(Decode("YWI\rYWI\rYWI\rYW\r"), Decode("YWIYWIYWIYW"));
  EXPECT_EQ(Decode("YWIYWIYWIYW").size(), 8u);
  EXPECT_EQ(Decode("YW\rYW\rYW\r"), Decode("YWYWYW"));
}

TEST(Base64Test, EmptyAndNullInput) {
  uint8_t* bytes = nullptr;
  size_t length = 7;
  EXPECT_EQ(Base64DecodeAlloc(nullptr, 0, &bytes, &length), 0u);
  ASSERT_NE(bytes, nullptr);  // an empty text still decodes into a block
  EXPECT_EQ(length, 0u);
  std::free(bytes);
  EXPECT_EQ(Base64DecodeAlloc(nullptr, 4, &bytes, &length), 0u);
  EXPECT_EQ(bytes, nullptr);
  char* text = nullptr;
  EXPECT_EQ(Base64EncodeAlloc(nullptr, 3, &text, nullptr), 0u);
  EXPECT_EQ(text, nullptr);
}

}  // namespace
}  // namespace qz
