// Stand-in of the host's XML manager "GestionnaireXML": documents parsed with pugixml,
// elements answered by name and index. It parses safely: a document with a document
// type declaration (where entities, external ones included, would be declared) is
// refused, no entity other than the five predefined ones and character references is
// ever expanded, and documents nested deeper than kXmlManagerMaxDepth elements or with
// more than one root element are refused. Parse calls are recorded
// ("XmlManager.Parse", the text's length).
#include "standins/host/HostXmlManager.h"

#include <pugixml.hpp>

#include <atomic>
#include <deque>
#include <memory>
#include <string>

#include "drawing/palette/HostXmlManager.h"
#include "platform/TextCodec.h"
#include "standins/host/HostDrawingServicesStub.h"
#include "standins/host/HostRecord.h"

namespace qz::standin {
namespace {

std::atomic<size_t> g_liveXmlObjects{0};

// Counts the stand-in's live XML objects.
struct CLiveXml {
  CLiveXml() { ++g_liveXmlObjects; }
  ~CLiveXml() { --g_liveXmlObjects; }
  CLiveXml(const CLiveXml&) = delete;
  CLiveXml& operator=(const CLiveXml&) = delete;
};

std::string XmlUtf8(const char16_t* text, size_t n) {
  std::string out;
  out.reserve(n);
  char buffer[4];
  for (size_t i = 0; i < n;) {
    const char* end = platform::PutUtf8(buffer, platform::NextUtf16(text, n, i));
    out.append(buffer, static_cast<size_t>(end - buffer));
  }
  return out;
}

std::u16string XmlWide(const char* text) {
  std::u16string out;
  const std::string_view bytes(text ? text : "");
  for (size_t i = 0; i < bytes.size();) {
    // pugixml hands out UTF-8 it checked or decoded itself.
    const auto lead = static_cast<uint8_t>(bytes[i]);
    uint32_t c = lead;
    size_t n = 1;
    if (lead >= 0xF0) {
      c = lead & 0x07;
      n = 4;
    } else if (lead >= 0xE0) {
      c = lead & 0x0F;
      n = 3;
    } else if (lead >= 0xC0) {
      c = lead & 0x1F;
      n = 2;
    }
    if (i + n > bytes.size()) n = bytes.size() - i;
    for (size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    i += n;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// The deepest element nesting, counted without recursion.
size_t Depth(const pugi::xml_node& top) {
  size_t depth = 0, deepest = 0;
  pugi::xml_node node = top.first_child();
  if (node) depth = 1;
  while (node) {
    if (node.type() == pugi::node_element && depth > deepest) deepest = depth;
    if (node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
      if (node == top) return deepest;
    }
    if (node) node = node.next_sibling();
  }
  return deepest;
}

class StubXmlNode final : public IHostXmlNode {
 public:
  StubXmlNode(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node)
      : m_document(std::move(document)), m_node(node) {}
  void Release() override { delete this; }
  const char16_t* GetAttribute(const char16_t* name) override {
    if (!name) return nullptr;
    const pugi::xml_attribute attribute =
        m_node.attribute(XmlUtf8(name, std::char_traits<char16_t>::length(name)).c_str());
    if (!attribute) return nullptr;
    return Keep(attribute.value());
  }
  IHostXmlNode* GetChild(const char16_t* name, int32_t index) override {
    if (!name || index < 0) return nullptr;
    const std::string wanted = XmlUtf8(name, std::char_traits<char16_t>::length(name));
    for (pugi::xml_node child = m_node.child(wanted.c_str()); child; child = child.next_sibling(wanted.c_str())) {
      if (index-- == 0) return new StubXmlNode(m_document, child);
    }
    return nullptr;
  }
  const char16_t* GetText() override { return Keep(m_node.child_value()); }

 private:
  ~StubXmlNode() = default;
  const char16_t* Keep(const char* utf8) {
    m_texts.push_back(XmlWide(utf8));
    return m_texts.back().c_str();
  }

  std::shared_ptr<pugi::xml_document> m_document;
  pugi::xml_node m_node;
  std::deque<std::u16string> m_texts;  // answered texts live as long as the node
  CLiveXml m_live;
};

class StubXmlDocument final : public IHostXmlDocument {
 public:
  explicit StubXmlDocument(std::shared_ptr<pugi::xml_document> document) : m_document(std::move(document)) {}
  void Release() override { delete this; }
  IHostXmlNode* GetRoot() override {
    const pugi::xml_node root = m_document->document_element();
    return root ? new StubXmlNode(m_document, root) : nullptr;
  }

 private:
  ~StubXmlDocument() = default;
  std::shared_ptr<pugi::xml_document> m_document;
  CLiveXml m_live;
};

class StubXmlManager final : public IHostXmlManager {
 public:
  void Release() override { delete this; }
  IHostXmlDocument* Parse(const char16_t* text, int32_t length) override {
    RecordHostCall("XmlManager.Parse", {length});
    if (!text || length < 0) return nullptr;
    const std::string bytes = XmlUtf8(text, static_cast<size_t>(length));
    auto document = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result parsed = document->load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed) return nullptr;
    int roots = 0;
    for (pugi::xml_node node = document->first_child(); node; node = node.next_sibling()) {
      if (node.type() == pugi::node_doctype) return nullptr;
      if (node.type() == pugi::node_element && ++roots > 1) return nullptr;  // one root element only
    }
    if (Depth(*document) > kXmlManagerMaxDepth) return nullptr;
    return new StubXmlDocument(std::move(document));
  }

 private:
  ~StubXmlManager() = default;
  CLiveXml m_live;
};

}  // namespace

void* NewXmlManager() {
  if (!XmlManagerAvailable()) return nullptr;
  return static_cast<IHostXmlManager*>(new StubXmlManager());
}

size_t LiveXmlObjects() { return g_liveXmlObjects.load(); }

}  // namespace qz::standin
