// XML writer: whatever the texts, the answer is well-formed XML 1.0 for a
// conforming parser (expat checks every character and the UTF-8 encoding), no
// text leaves its attribute, element or CDATA section, and every text reads
// back as written, less the characters that XML does not allow (control
// characters other than tab, LF and CR, U+FFFE, U+FFFF), with U+FFFD for bytes
// that are no UTF-8 and for unpaired surrogates. The texts are also read with
// pugixml, which does not normalise line ends or attribute spaces.
#include <expat.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/TextConversion.h"
#include "foundation/writers/XmlWriter.h"

namespace xml_writer_fuzz {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsXmlUnit(char16_t c) {
  return (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') && c != 0xFFFE && c != 0xFFFF;
}

// A wide text as UTF-8 without the characters XML does not allow.
std::string XmlText(const std::u16string& wide) {
  std::u16string kept;
  for (char16_t c : wide)
    if (IsXmlUnit(c)) kept.push_back(c);
  return qz::Utf8FromWideText(kept);
}

// What a parser reads of bytes given to the writer: UTF-8 read by the module's
// converter (bad sequences as U+FFFD), or code page 1252 bytes that the
// declaration announces as ISO-8859-1 (each byte is the code point).
std::string ExpectedOfBytes(const std::string& bytes, bool utf8) {
  if (utf8) return XmlText(qz::WideFromUtf8Text(bytes));
  std::u16string wide;
  for (char c : bytes) wide.push_back(static_cast<uint8_t>(c));
  return XmlText(wide);
}

std::string ExpectedOfWide(const std::u16string& wide, bool utf8) {
  // Through UTF-8 and back, an unpaired surrogate becomes U+FFFD.
  if (utf8) return XmlText(qz::WideFromUtf8Text(qz::Utf8FromWideText(wide)));
  // Code page 1252: a character without a byte (a surrogate pair is one
  // character) becomes one '?'.
  std::u16string latin;
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    if (!IsXmlUnit(c)) continue;
    uint8_t byte = '?';
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c < 0x80) {
      byte = static_cast<uint8_t>(c);
    } else {
      qz::UnicodeToCp1252Char(c, &byte);
    }
    latin.push_back(byte);
  }
  return XmlText(latin);
}

// The text as an XML parser reports it: line ends written as themselves are
// normalised to LF (those written as references stay); in an attribute a tab or
// line end written as itself becomes a space.
std::string AsParsed(const std::string& text, bool referencedLineEnds, bool attribute) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!referencedLineEnds && c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      c = '\n';
    }
    if (attribute && (c == '\t' || (!referencedLineEnds && c == '\n'))) c = ' ';
    out.push_back(c);
  }
  return out;
}

struct Parsed {
  std::string shape;  // element names as they open and close
  std::vector<std::string> names;
  std::string attributes[2];
  std::string texts[4];  // ZAJAX, E, W, R
  int depth = 0;
};

int ElementIndex(const char* name) {
  static const char* const kNames[] = {"ZAJAX", "E", "W", "R"};
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(name, kNames[i]) == 0) return i;
  return -1;
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* parsed = static_cast<Parsed*>(data);
  parsed->shape += std::string("<") + name + ">";
  parsed->names.push_back(name);
  if (std::strcmp(name, "E") == 0) {
    int count = 0;
    for (const XML_Char** a = attributes; *a != nullptr; a += 2, ++count) {
      Check(count < 2 && std::strcmp(a[0], count == 0 ? "a" : "b") == 0);
      parsed->attributes[count] = a[1];
    }
    Check(count == 2);
  } else {
    Check(attributes[0] == nullptr);
  }
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
  auto* parsed = static_cast<Parsed*>(data);
  parsed->shape += std::string("</") + name + ">";
  parsed->names.pop_back();
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto* parsed = static_cast<Parsed*>(data);
  Check(!parsed->names.empty());
  const int index = ElementIndex(parsed->names.back().c_str());
  Check(index >= 0);
  parsed->texts[index].append(text, static_cast<size_t>(length));
}

std::string CDataText(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child : node.children()) {
    Check(child.type() == pugi::node_cdata);
    text += child.value();
  }
  return text;
}

}  // namespace xml_writer_fuzz

extern "C" int QzFuzz_xml_writer(const uint8_t* data, size_t size) {
  using namespace xml_writer_fuzz;
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool utf8 = (flags & 1) == 0;
  const bool lineEnds = (flags & 2) != 0;
  std::u16string wide(input.size() / 2, u'\0');
  std::memcpy(wide.data(), input.data(), wide.size() * 2);

  qz::CXmlWriter writer(utf8, utf8 ? qz::kCodePageUtf8 : qz::kCodePage1252, lineEnds);
  writer.AppendText("<ZAJAX><E a=\"");
  writer.WriteEscapedBytes(input.data(), static_cast<int32_t>(input.size()));
  writer.AppendText("\" b='");
  writer.WriteEscapedText(wide.data(), static_cast<int32_t>(wide.size()));
  writer.AppendText("'>");
  writer.WriteEscapedBytes(input.data(), static_cast<int32_t>(input.size()));
  writer.AppendText("</E><W>");
  writer.WriteEscapedText(wide.data(), static_cast<int32_t>(wide.size()));
  writer.AppendText("</W><R>");
  writer.WriteCData(input.data(), static_cast<int32_t>(input.size()));
  writer.AppendText("</R></ZAJAX>");
  const std::string text(writer.View());

  const std::string bytesText = ExpectedOfBytes(input, utf8);
  const std::string wideText = ExpectedOfWide(wide, utf8);

  // A conforming parser accepts the answer and reads every text back.
  Parsed parsed;
  XML_Parser parser = XML_ParserCreate(nullptr);
  Check(parser != nullptr);
  XML_SetUserData(parser, &parsed);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  const bool wellFormed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  Check(wellFormed);
  Check(parsed.shape == "<ZAJAX><E></E><W></W><R></R></ZAJAX>");
  Check(parsed.texts[0].empty());
  Check(parsed.attributes[0] == AsParsed(bytesText, lineEnds, true));
  Check(parsed.attributes[1] == AsParsed(wideText, lineEnds, true));
  Check(parsed.texts[1] == AsParsed(bytesText, lineEnds, false));
  Check(parsed.texts[2] == AsParsed(wideText, lineEnds, false));
  Check(parsed.texts[3] == AsParsed(bytesText, false, false));

  pugi::xml_document document;
  const unsigned parseFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata;
  const pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), parseFlags, utf8 ? pugi::encoding_utf8 : pugi::encoding_latin1);
  Check(static_cast<bool>(result));
  const pugi::xml_node root = document.child("ZAJAX");
  Check(root && std::distance(document.children().begin(), document.children().end()) == 1);
  Check(std::distance(root.children().begin(), root.children().end()) == 3);
  const pugi::xml_node element = root.child("E");
  Check(std::distance(element.attributes_begin(), element.attributes_end()) == 2);
  Check(element && root.child("W") && root.child("R"));
  Check(element.attribute("a").value() == bytesText);
  Check(element.attribute("b").value() == wideText);
  Check(std::string(element.child_value()) == bytesText);
  Check(std::string(root.child("W").child_value()) == wideText);
  Check(CDataText(root.child("R")) == bytesText);
  return 0;
}
