// The posted texts of page navigation: the image-map click ("ISMAP" in AJAX requests,
// "POS" otherwise), the redirect texts and the address of a URL fetch. A click
// coordinate is -1 or exactly the 32-bit number at the start of its piece; a redirect
// text reaches the request with no byte below 0x21 (no CR or LF that would split a
// header) and none above 0x7F, and with the escape option word of the requests it
// decodes back to the text's bytes. A fetch address (the text up to its first 0x01 as
// the URL, the rest as the parameters) is the escaped URL, after the request's prefix
// unless it is an http or https URL, then "?" and the escaped parameters unless they
// are the body; it keeps to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "engine/page/PageNavigation.h"
#include "foundation/strings/NarrowTextEncoder.h"
#include "foundation/strings/PercentEncoding.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextConversion.h"

namespace navigation_text_fuzz {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The piece a coordinate is read from, or null when the text has none.
const char* Piece(const char* text, bool ajax, bool wantX) {
  if (*text == '\0') return nullptr;
  if (ajax) {
    text = std::strchr(text, '?');
    if (text == nullptr) return nullptr;
    ++text;
  }
  if (!wantX) {
    text = std::strchr(text, ',');
    if (text == nullptr) return nullptr;
    ++text;
  }
  return text;
}

// The coordinate by an independent reading: blanks, a sign, digits, -1 past 32 bits.
int64_t Expected(const char* piece) {
  if (piece == nullptr) return -1;
  while (*piece == ' ' || *piece == '\t') ++piece;
  bool negative = false;
  if (*piece == '+' || *piece == '-') negative = *piece++ == '-';
  if (*piece < '0' || *piece > '9') return -1;
  int64_t value = 0;
  for (; *piece >= '0' && *piece <= '9'; ++piece) {
    value = value * 10 + (*piece - '0');
    if (value > int64_t(INT32_MAX) + 1) return -1;
  }
  value = negative ? -value : value;
  return value < INT32_MIN || value > INT32_MAX ? -1 : value;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace navigation_text_fuzz

extern "C" int QzFuzz_navigation_text(const uint8_t* data, size_t size) {
  using namespace navigation_text_fuzz;
  const std::string posted(reinterpret_cast<const char*>(data), size);
  for (const bool ajax : {false, true}) {
    for (const bool wantX : {true, false}) {
      const int32_t read = qz::ReadImageMapCoordinate(posted.c_str(), ajax, wantX);
      Check(read == Expected(Piece(posted.c_str(), ajax, wantX)));
    }
  }

  const std::u16string text = qz::WideFromUtf8Text(posted);
  for (const bool utf8 : {false, true}) {
    for (const uint32_t options : {0u, qz::kUrlEncodePercent}) {
      qz::CRefBuffer encoded;
      qz::EncodeRedirectText(text.c_str(), utf8, options, encoded);
      const std::string out(encoded.GetText(), size_t(encoded.GetLength()));
      for (const char c : out) Check(uint8_t(c) > 0x20 && uint8_t(c) < 0x80);
      if (options != qz::kUrlEncodePercent) continue;
      // Every '%' starts an escape: decoding gives the text's 8-bit bytes back.
      std::string decoded;
      for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '%') {
          decoded += out[i];
          continue;
        }
        Check(i + 2 < out.size() && HexValue(out[i + 1]) >= 0 && HexValue(out[i + 2]) >= 0);
        decoded += char(HexValue(out[i + 1]) * 16 + HexValue(out[i + 2]));
        i += 2;
      }
      qz::CNarrowTextEncoder encoder(utf8);
      qz::CRefBuffer narrow;
      int32_t length = 0;
      encoder.Convert(text.c_str(), -1, narrow, length);
      Check(decoded == std::string(narrow.GetText(), size_t(length)));
    }
  }

  // The fetch address.
  const size_t split = posted.find('\x01');
  const std::u16string url = qz::WideFromUtf8Text(posted.substr(0, split));
  const std::u16string parameters =
      split == std::string::npos ? std::u16string() : qz::WideFromUtf8Text(posted.substr(split + 1));
  const std::string prefix = "https://example.org";
  for (const bool asBody : {false, true}) {
    qz::CRefBuffer encodedUrl;
    qz::CRefBuffer encodedParameters;
    qz::EncodeRedirectText(url.c_str(), true, qz::kUrlEncodePercent, encodedUrl);
    qz::EncodeRedirectText(parameters.c_str(), true, qz::kUrlEncodePercent, encodedParameters);
    qz::CRefBuffer address;
    qz::CRefBuffer body;
    const char16_t* given = split == std::string::npos ? nullptr : parameters.c_str();
    qz::ComposeFetchAddress(url.c_str(), given, asBody, true, qz::kUrlEncodePercent, prefix, address, body);
    const std::string out(address.GetText(), size_t(address.GetLength()));
    const std::string sent(body.GetText(), size_t(body.GetLength()));
    for (const char c : out + sent) Check(uint8_t(c) > 0x20 && uint8_t(c) < 0x80);
    std::string expected(encodedUrl.GetText(), size_t(encodedUrl.GetLength()));
    const bool absolute =
        strncasecmp(expected.c_str(), "http://", 7) == 0 || strncasecmp(expected.c_str(), "https://", 8) == 0;
    if (!absolute) expected = prefix + expected;
    const std::string query(encodedParameters.GetText(), size_t(encodedParameters.GetLength()));
    if (given && !asBody) expected += "?" + query;
    Check(out == expected);
    Check(sent == (given && asBody ? query : std::string()));
  }
  return 0;
}
