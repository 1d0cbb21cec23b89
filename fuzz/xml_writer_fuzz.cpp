// XML writer: whatever the texts, the answer parses back as XML (no text leaves
// its attribute, element or CDATA section) and every text reads back as
// written, less the control bytes that XML does not allow.
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text/TextConversion.h"
#include "foundation/writers/XmlWriter.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string WithoutControls(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r') out.push_back(c);
  }
  return out;
}

std::string CDataText(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child : node.children()) {
    Check(child.type() == pugi::node_cdata);
    text += child.value();
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  if (utf8) {
    const std::string plain = WithoutControls(input);
    const std::string widePlain = WithoutControls(qz::Utf8FromWideText(wide));
    Check(element.attribute("a").value() == plain);
    Check(element.attribute("b").value() == widePlain);
    Check(std::string(element.child_value()) == plain);
    Check(std::string(root.child("W").child_value()) == widePlain);
    Check(CDataText(root.child("R")) == plain);
  }
  return 0;
}
