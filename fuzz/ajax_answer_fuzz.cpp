// AJAX answers built from arbitrary aliases and texts: controls of a few kinds with
// any alias (8-bit, code page 1252) and any text, a procedure result, a synchronised
// variable and the request's JavaScript. Every answer must parse as XML with pugixml,
// and every text must read back exactly as it was given, less the characters XML does
// not allow (control characters other than tab, LF and CR, U+FFFE, U+FFFF). The UTF-8
// answers are read back text by text; the code page 1252 answers must parse.
//
// Input: a flags byte (bits 0-2 the number of controls, bit 3 code page 1252 output,
// bit 4 escaped line ends, bit 5 a table with a pending list answer), then fields,
// each a length byte and that many bytes: per control a kind byte, its alias and its
// text; then the result, the variable's name, its value and the script; then, for the
// table, a shape byte (columns 1-3, rows 0-3), per column its alias and title, per
// row its key and one text per column.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/ajax/AjaxListKinds.h"
#include "foundation/testing/BrowserTokens.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"

namespace ajax_answer_fuzz {

using namespace qz;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsXmlUnit(char16_t c) { return (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') && c != 0xFFFE && c != 0xFFFF; }

std::string XmlText(const std::u16string& wide) {
  std::u16string kept;
  for (char16_t c : wide)
    if (IsXmlUnit(c)) kept.push_back(c);
  return Utf8FromWideText(kept);
}

std::u16string WideOfCp1252(const std::string& bytes) {
  std::u16string wide;
  for (char c : bytes) wide.push_back(Cp1252ToUnicode(static_cast<uint8_t>(c)));
  return wide;
}

class CFuzzRoot final : public CControl {
 public:
  CFuzzRoot() : CControl(nullptr, 0) {}
  int32_t GetTypeCode() const override { return 1; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t IsInCurrentPlane() override { return 1; }
};

// A control of kind 4 (text in property 38), 2 (displayed text 21), 7 (list rows, the
// text cut at line feeds), 5 (one check-box item whose caption is the text) or 30 (an
// image whose address, the text, reaches the browser as a script assignment).
class CFuzzControl final : public CControl, public IAjaxListKind, public IAjaxItemsKind, public IAjaxImageKind {
 public:
  CFuzzControl(int32_t type, const std::string& alias, const std::u16string& text)
      : CControl(nullptr, 0), m_nType(type), m_sAlias(alias), m_sText(text) {
    SetAlias(m_sAlias.c_str());
    size_t start = 0;
    for (;;) {
      const size_t end = m_sText.find(u'\n', start);
      m_tabRows.push_back(m_sText.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
      if (end == std::u16string::npos) break;
      start = end + 1;
    }
  }
  int32_t GetTypeCode() const override { return m_nType; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void GetPropertyByNumber(int32_t property, CValue& result) override {
    if (property == 12) {
      result.SetInt(0);
      return;
    }
    RequireRefOk(result.SetText(m_sText.c_str()));
  }
  int64_t GetRowCount() override { return static_cast<int64_t>(m_tabRows.size()); }
  void GetRowText(int64_t row, CValue& text) override {
    RequireRefOk(text.SetText(m_tabRows[static_cast<size_t>(row)].c_str()));
  }
  int32_t GetItemCount() override { return 1; }
  CElement* GetItem(int32_t) override { return this; }
  std::u16string GetImageAddress() override { return m_sText; }

  int32_t m_nType;
  std::string m_sAlias;
  std::u16string m_sText;
  std::vector<std::u16string> m_tabRows;
};

class CFuzzColumn final : public IAjaxListColumn {
 public:
  CFuzzColumn(CControl* element, std::u16string title) : m_pElement(element), m_sTitle(std::move(title)) {}
  CElement* GetColumnElement() override { return m_pElement; }
  int32_t GetColumnType() override { return 2; }
  std::u16string GetTitle() override { return m_sTitle; }
  void GetCellValue(int64_t row, CValue& value) override {
    RequireRefOk(value.SetText(cells[static_cast<size_t>(row)].c_str()));
  }

  CControl* m_pElement;
  std::u16string m_sTitle;
  std::vector<std::u16string> cells;
};

// A table (9) whose columns and rows come from the input.
class CFuzzTable final : public CControl, public IAjaxListControl {
 public:
  CFuzzTable() : CControl(nullptr, 0) { SetAlias("TABLE"); }
  int32_t GetTypeCode() const override { return 9; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int64_t GetRowCount() override { return static_cast<int64_t>(keys.size()); }
  int64_t GetRowPosition(int64_t index) override { return index < GetRowCount() ? index : -1; }
  int32_t GetColumnCount() override { return static_cast<int32_t>(columns.size()); }
  IAjaxListColumn* GetColumn(int32_t i) override { return &columns[static_cast<size_t>(i)]; }
  bool KeepsRowKeys() override { return true; }
  bool BuildRowKey(int64_t row, std::string& key) override {
    if (row < 0 || row >= GetRowCount()) return false;
    key = keys[static_cast<size_t>(row)];
    return true;
  }

  std::vector<CFuzzColumn> columns;
  std::vector<std::string> keys;
  std::vector<std::string> aliases;
};

class CFuzzRenderer final : public IAjaxRenderer {
 public:
  uint32_t GetAnswerFlags() override { return kWantElementParts | kWantSyncVariables; }
  std::u16string GetJavaScript() override { return script; }
  std::u16string script;
};

struct CReader {
  const uint8_t* data;
  size_t size;
  std::string Field() {
    if (size == 0) return {};
    size_t n = std::min<size_t>(data[0], size - 1);
    std::string out(reinterpret_cast<const char*>(data + 1), n);
    data += n + 1;
    size -= n + 1;
    return out;
  }
};

// The text of a node: its pieces of text and CDATA, in order.
std::string TextOf(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  }
  return text;
}

constexpr int32_t kKinds[5] = {4, 2, 7, 5, 30};

// The value of the script statement ".src=<string>" as a browser reads it; false when
// the string does not end the statement or the statement holds "</".
bool ReadAddressStatement(const std::string& utf8, std::u16string& value) {
  const std::u16string script = WideFromUtf8Text(utf8);
  if (script.compare(0, 5, u".src=") != 0 || script.find(u"</") != std::u16string::npos) return false;
  size_t pos = 5;
  return qz::test::ReadJsStringLiteral(script, pos, value) && pos == script.size();
}

}  // namespace ajax_answer_fuzz

extern "C" int QzFuzz_ajax_answer(const uint8_t* data, size_t size) {
  using namespace ajax_answer_fuzz;
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  CReader reader{data + 1, size - 1};
  const bool utf8 = (flags & 8) == 0;

  auto* root = new CFuzzRoot();
  std::vector<CFuzzControl*> controls;
  CAccessList list;
  const int count = flags & 7;
  for (int i = 0; i < count; ++i) {
    const std::string kind = reader.Field();
    const int32_t type = kKinds[kind.empty() ? 0 : static_cast<uint8_t>(kind[0]) % 5];
    std::string alias = reader.Field();
    alias = alias.substr(0, alias.find('\0'));
    // Property values are zero-terminated texts.
    std::u16string text = WideFromUtf8Text(reader.Field());
    text = text.substr(0, text.find(u'\0'));
    auto* control = new CFuzzControl(type, alias, text);
    root->AddChild(control, true);
    control->Release();
    controls.push_back(control);
    list.Add(control, type == kTypeButton ? 38 : type == kTypeEdit ? 21 : type == 30 ? 34 : -1);
  }
  const std::string result = reader.Field();
  CAjaxPageInfo info;
  CAjaxSyncVariable variable;
  variable.sParentName = WideOfCp1252(reader.Field());
  variable.sName = WideFromUtf8Text(reader.Field());
  variable.bHasValue = true;
  variable.sValue = WideFromUtf8Text(reader.Field());
  info.tabSyncVariables.push_back(variable);
  CFuzzRenderer renderer;
  renderer.script = WideFromUtf8Text(reader.Field());

  CFuzzTable* table = nullptr;
  std::unique_ptr<CPendingListAnswer> pending;
  if (flags & 32) {
    table = new CFuzzTable();
    root->AddChild(table, true);
    table->Release();
    const std::string shape = reader.Field();
    const uint8_t bits = shape.empty() ? 0 : static_cast<uint8_t>(shape[0]);
    const size_t columnCount = 1 + bits % 3;
    const size_t rowCount = (bits >> 2) % 4;
    table->aliases.reserve(columnCount);
    table->columns.reserve(columnCount);
    for (size_t c = 0; c < columnCount; ++c) {
      std::string alias = reader.Field();
      table->aliases.push_back(alias.substr(0, alias.find('\0')));
      auto* element = new CFuzzControl(56, table->aliases.back(), u"");
      table->AddChild(element, true);
      element->Release();
      table->columns.emplace_back(element, WideFromUtf8Text(reader.Field()));
    }
    for (size_t r = 0; r < rowCount; ++r) {
      table->keys.push_back(reader.Field());
      for (size_t c = 0; c < columnCount; ++c) {
        std::u16string text = WideFromUtf8Text(reader.Field());
        table->columns[c].cells.push_back(text.substr(0, text.find(u'\0')));
      }
    }
    const int32_t rows = static_cast<int32_t>(rowCount);
    const int32_t words[10] = {0, 0, rows, rows, 0, 0, 0, 1, -1, -1};
    pending = std::make_unique<CPendingListAnswer>(table, words, nullptr);
  }

  CAjaxAnswerWriter writer(utf8, 1252, (flags & 16) != 0, info, &renderer);
  (void)writer.WritePageAnswer(list, pending.get(), reinterpret_cast<const uint8_t*>(result.data()),
                               static_cast<int32_t>(result.size()));

  pugi::xml_document document;
  const unsigned parse = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_declaration;
  const pugi::xml_parse_result parsed = document.load_buffer(writer.GetData(), static_cast<size_t>(writer.GetUsed()),
                                                             parse, utf8 ? pugi::encoding_utf8 : pugi::encoding_latin1);
  Check(static_cast<bool>(parsed));
  pugi::xml_node answer = document.child("ZAJAX");
  Check(static_cast<bool>(answer));

  if (utf8) {
    // Line ends written as themselves reach the parser unchanged (pugixml is told
    // not to normalise them).
    // The parts come in the order of the elements' identifiers, never their addresses.
    std::vector<CFuzzControl*> sorted = controls;
    std::sort(sorted.begin(), sorted.end(), [](const CFuzzControl* a, const CFuzzControl* b) {
      return a->GetUniqueId() < b->GetUniqueId();
    });
    size_t index = 0;
    for (pugi::xml_node champ : answer.children("CHAMP")) {
      Check(index < sorted.size());
      const CFuzzControl* control = sorted[index++];
      Check(champ.attribute("ALIAS").value() == XmlText(WideOfCp1252(control->m_sAlias)));
      Check(champ.attribute("TYPE").as_int() == control->m_nType);
      if (control->m_nType == 4 || control->m_nType == 2) {
        Check(TextOf(champ.child("PROP")) == XmlText(control->m_sText));
      } else if (control->m_nType == 30) {
        // Escaped for a script string, every character but those XML cannot carry
        // comes back.
        std::u16string address;
        Check(ReadAddressStatement(TextOf(champ.child("JS")), address));
        std::u16string expected;
        for (char16_t c : control->m_sText) {
          if (c != 0xFFFE && c != 0xFFFF) expected.push_back(c);
        }
        Check(address == expected);
      } else {
        size_t row = 0;
        for (pugi::xml_node option : champ.child("OPTIONS").children("OPTION")) {
          const std::u16string& expected = control->m_nType == 7 ? control->m_tabRows.at(row) : control->m_sText;
          Check(TextOf(option) == XmlText(expected));
          ++row;
        }
        Check(row == (control->m_nType == 7 ? control->m_tabRows.size() : 1));
      }
    }
    Check(index == sorted.size());
    if (!result.empty()) Check(TextOf(answer.child("RESULTAT")) == XmlText(WideFromUtf8Text(result)));
    pugi::xml_node sync = answer.child("VARSYNC");
    Check(sync.attribute("parentnom").value() == XmlText(variable.sParentName));
    Check(sync.attribute("nom").value() == XmlText(variable.sName));
    Check(TextOf(sync) == XmlText(variable.sValue));
    if (!renderer.script.empty()) Check(TextOf(answer.child("JS")) == XmlText(renderer.script));
    if (table) {
      pugi::xml_node liste = answer.child("LISTE");
      Check(liste.attribute("CLEENREGAP").value() ==
            XmlText(WideFromUtf8Text(table->keys.empty() ? std::string() : table->keys[0])));
      Check(table->keys.empty() || static_cast<bool>(liste.attribute("CLEENREGAP")));
      size_t c = 0;
      for (pugi::xml_node column : liste.child("COLONNES").children("COLONNE")) {
        Check(c < table->columns.size());
        Check(column.attribute("ALIAS").value() == XmlText(WideOfCp1252(table->aliases[c])));
        Check(column.attribute("TITRE").value() == XmlText(table->columns[c].m_sTitle));
        ++c;
      }
      Check(c == table->columns.size());
      size_t r = 0;
      for (pugi::xml_node row : liste.child("LIGNES").children("LIGNE")) {
        Check(r < table->keys.size());
        Check(row.attribute("CLEENREG").value() == XmlText(WideFromUtf8Text(table->keys[r])));
        size_t k = 0;
        for (pugi::xml_node cell : row.children("COLONNE")) {
          Check(k < table->columns.size());
          Check(TextOf(cell) == XmlText(table->columns[k].cells[r]));
          ++k;
        }
        Check(k == table->columns.size());
        ++r;
      }
      Check(r == table->keys.size());
    }
  }
  pending.reset();
  list.Clear();
  root->Release();
  return 0;
}
