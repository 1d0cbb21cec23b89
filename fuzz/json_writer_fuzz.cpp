// JSON object writer: whatever the member names and texts, the document parses
// back as JSON (no text leaves its string) and every text reads back as written.
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/writers/JsObjectWriter.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextConversion.h"

namespace json_writer_fuzz {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The input cut at every 0xFE byte.
std::vector<std::string> Pieces(const uint8_t* data, size_t size) {
  // Starts with one empty piece, so even empty input yields one member, and n separators give n +
  // 1 pieces.
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(static_cast<char>(data[i]));
    }
  }
  return pieces;
}

// Takes the bytes as 16-bit units in the machine's own byte order; an odd last byte is dropped, so
// 5 bytes give 2 units. Nothing pairs up surrogates here.
std::u16string AsWide(const std::string& bytes) {
  std::u16string wide(bytes.size() / 2, u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
  return wide;
}

}  // namespace json_writer_fuzz

extern "C" int QzFuzz_json_writer(const uint8_t* data, size_t size) {
  using namespace json_writer_fuzz;
  const std::vector<std::string> pieces = Pieces(data, size);
  qz::CJsObjectWriter writer;
  std::vector<std::string> names;
  std::vector<std::string> expected;
  writer.AppendByte('{');
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    // c_str() cuts the name at the piece's first zero byte, while the text keeps the whole piece.
    // The index suffix keeps equal pieces apart: "a" and "a" become "a#0" and "a#1", which the
    // lookup by name below relies on.
    const std::string name = std::string(piece.c_str()) + "#" + std::to_string(i);  // unique, zero-terminated
    const bool last = i + 1 == pieces.size();
    names.push_back(name);
    // The position picks the writer call, so five pieces are needed to reach all of them. Each
    // case pushes one entry to expected, empty where no text is compared, to keep its indexes in
    // step with names.
    switch (i % 5) {
      case 0:
        writer.AddEscapedMember(name.c_str(), last, piece.data(), static_cast<int32_t>(piece.size()));
        expected.push_back(piece);
        break;
      case 1: {
        const std::u16string wide = AsWide(piece);
        writer.AddWideStringMember(name.c_str(), last, qz::kJsEscaped, wide.data(), static_cast<int32_t>(wide.size()));
        expected.push_back(qz::Utf8FromWideText(wide));
        break;
      }
      case 2:
        writer.AddMember(name.c_str(), last, true, piece.data(), static_cast<int32_t>(piece.size()));
        expected.push_back(piece);
        break;
      case 3: {
        double x = 0;
        // A piece shorter than 8 bytes leaves the other bytes zero. The bits may form a NaN or an
        // infinity, which JSON cannot express, hence the null accepted below.
        std::memcpy(&x, piece.data(), piece.size() < sizeof x ? piece.size() : sizeof x);
        writer.AddRealMember(name.c_str(), last, x);
        expected.emplace_back();
        break;
      }
      default: {
        uint32_t colour = 0;
        std::memcpy(&colour, piece.data(), piece.size() < sizeof colour ? piece.size() : sizeof colour);
        writer.AddMemberName(name.c_str());
        writer.AppendByte('[');
        // Widened before multiplying: the product can reach about -4.2e12, beyond 32 bits.
        writer.AddIntegerMember(nullptr, false, static_cast<int64_t>(colour) * -977);
        writer.AddColourMember(nullptr, false, 0, false, colour, static_cast<int32_t>(colour >> 8));
        writer.WriteBoolean(nullptr, true, (colour & 1) != 0);
        writer.AppendByte(']');
        // The array is put together by hand, so the comma after it is too.
        if (!last) writer.AppendByte(',');
        expected.emplace_back();
        break;
      }
    }
  }
  writer.AppendByte('}');

  // Markup characters never reach the output unescaped.
  const std::string text(writer.View());
  Check(text.find('<') == std::string::npos && text.find('>') == std::string::npos);

  rapidjson::Document document;
  document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
  Check(!document.HasParseError() && document.IsObject());
  // RapidJSON keeps repeated names as separate members, so a text that broke out and added a
  // member would change this count.
  Check(document.MemberCount() == pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    const auto member = document.FindMember(rapidjson::StringRef(names[i].data(), names[i].size()));
    Check(member != document.MemberEnd());
    const rapidjson::Value& value = member->value;
    if (i % 5 <= 2) {
      Check(value.IsString());
      // Compared by length, since a text may hold zero bytes.
      Check(std::string(value.GetString(), value.GetStringLength()) == expected[i]);
    } else if (i % 5 == 3) {
      Check(value.IsNumber() || value.IsNull());
    } else {
      Check(value.IsArray() && value.Size() >= 2);
    }
  }
  return 0;
}
