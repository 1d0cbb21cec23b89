#pragma once
// Controls of any type code for the answer writer's tests: each answers its properties
// from a table the test fills (a property that is not there is not implemented), and
// the item, list, combo, edit and list-control queries from fields the test sets.
#include <map>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/ajax/AjaxListKinds.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "engine/tracking/TrackedKind.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "platform/TextCodec.h"

namespace qz::test {

inline CValue TextValue(const char* utf8) {
  CValue value;
  RequireRefOk(value.SetText(platform::Utf8ToUtf16(utf8).c_str()));
  return value;
}

inline CValue IntValue(int32_t number) {
  CValue value;
  value.SetInt(number);
  return value;
}

class CAjaxControl : public CControl,
                     public ITrackedKind,
                     public IAjaxItemsKind,
                     public IAjaxListKind,
                     public IAjaxComboKind,
                     public IAjaxEditKind,
                     public IAjaxSocialKind {
 public:
  CAjaxControl(int32_t type, const char* alias) : CControl(nullptr, 0), m_type(type) {
    const std::u16string name = platform::Utf8ToUtf16(alias);
    CElement::SetName(name.c_str());
    SetAlias(alias);
  }
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void GetPropertyByNumber(int32_t property, CValue& result) override {
    if (property == failing) {
      CXError error;
      error.SetError(310011);
      throw error;
    }
    auto it = properties.find(property);
    if (it == properties.end()) throw CXPropNomImplemente();
    result.Assign(it->second);
  }
  void OnAccessEnd(int32_t property) override { ends.push_back(property); }

  // ITrackedKind
  uint32_t GetTrackingOptions() override { return options; }
  bool IsAnimationOn() override { return animation; }
  int32_t GetAjaxModeWord() override { return ajaxMode; }

  // IAjaxItemsKind: the items are child controls of type 51 with caption property 3.
  int32_t GetItemCount() override { return static_cast<int32_t>(items.size()); }
  bool IsItemChecked(int32_t i) override { return checked.at(static_cast<size_t>(i)); }
  int32_t GetItemState(int32_t i) override {
    return static_cast<size_t>(i) < itemStates.size() ? itemStates[static_cast<size_t>(i)] : 0;
  }
  CElement* GetItem(int32_t i) override { return items.at(static_cast<size_t>(i)); }
  int32_t GetColumnCount() override { return columns; }

  // IAjaxListKind
  int64_t GetRowCount() override { return static_cast<int64_t>(rows.size()); }
  void GetRowText(int64_t row, CValue& text) override { text = TextValue(rows.at(static_cast<size_t>(row)).c_str()); }
  int64_t GetMaxRowCount() override { return maxRows; }
  void GetSelectedRows(std::vector<int64_t>& out) override { out = selected; }

  // IAjaxComboKind: the combo's list is itself.
  IAjaxListKind* GetComboList() override { return this; }

  // IAjaxEditKind
  void GetAssistedInputWords(int32_t (&words)[5]) override {
    for (int i = 0; i < 5; ++i) words[i] = assisted[i];
  }

  // IAjaxSocialKind
  int32_t GetNetworkNumber() override { return network; }

  // Adds an item (type 51) with the caption.
  CAjaxControl* AddItem(const char* alias, const char* caption, bool isChecked) {
    auto* item = new CAjaxControl(51, alias);
    item->properties[3] = TextValue(caption);
    AddChild(item, true);
    item->Release();
    items.push_back(item);
    checked.push_back(isChecked);
    return item;
  }

  int32_t m_type;
  std::map<int32_t, CValue> properties;
  int32_t failing = -100;
  uint32_t options = 0;
  bool animation = false;
  int32_t ajaxMode = 0;
  std::vector<CElement*> items;
  std::vector<bool> checked;
  std::vector<int32_t> itemStates;
  int32_t columns = 1;
  std::vector<std::string> rows;
  int64_t maxRows = 0;
  std::vector<int64_t> selected;
  int32_t assisted[5] = {0, 0, 0, 0, 0};
  int32_t network = -1;
  std::vector<int32_t> ends;
};

// Adds a control of that type under the parent (the parent holds the only reference).
template <typename T = CAjaxControl>
T* AddAjaxControl(CContainerElement* parent, int32_t type, const char* alias) {
  auto* control = new T(type, alias);
  parent->AddChild(control, true);
  control->Release();
  return control;
}

// A renderer whose code blocks, JavaScript and value texts come from tables.
class CTestRenderer : public IAjaxRenderer {
 public:
  explicit CTestRenderer(uint32_t flags) : m_nFlags(flags) {}
  uint32_t GetAnswerFlags() override { return m_nFlags; }
  bool RenderCodeBlock(CElement* element, int32_t kind, const CAjaxRowContext* row,
                       std::vector<CCodePiece>& pieces) override {
    auto it = blocks.find({std::string(element->GetAlias()), kind});
    if (it == blocks.end()) return false;
    CCodePiece piece = it->second;
    if (row) {
      // "#" in a block stands for the 1-based row.
      const size_t at = piece.sBytes.find('#');
      if (at != std::string::npos) piece.sBytes.replace(at, 1, std::to_string(row->llRow));
    }
    pieces.push_back(piece);
    return true;
  }
  std::u16string GetJavaScript() override { return script; }
  std::u16string GetPageAddress(CElement*) override { return u"/page"; }
  bool IsAjaxRequest() override { return ajax; }

  uint32_t m_nFlags;
  std::map<std::pair<std::string, int32_t>, CCodePiece> blocks;
  std::u16string script;
  bool ajax = true;
};

// A page of the engine fixture with its controls.
class AjaxFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_page = new CPage(nullptr, 0);
    m_page->SetAlias("PAGE");
    m_page->Open(nullptr);
    m_page->GetContextHolder()->Attach(Host(), m_page);
  }
  void TearDown() override {
    m_page->GetContextHolder()->Detach(false, false);
    m_page->Release();
    EngineFixture::TearDown();
  }
  // The answer for the recorded pairs (the renderer's flags say which parts).
  std::string Answer(const std::vector<std::pair<CElement*, int32_t>>& pairs, IAjaxRenderer& renderer,
                     CPendingListAnswer* pending = nullptr, const std::string* result = nullptr, bool utf8 = true) {
    CAccessList list;
    for (const auto& pair : pairs) list.Add(pair.first, pair.second);
    CAjaxAnswerWriter writer(utf8, 1252, true, info, &renderer);
    written = writer.WritePageAnswer(list, pending, result ? reinterpret_cast<const uint8_t*>(result->data()) : nullptr,
                                     result ? static_cast<int32_t>(result->size()) : 0);
    return std::string(writer.View());
  }
  // The answer without its declaration.
  static std::string Body(const std::string& answer) {
    const size_t at = answer.find("?>");
    return at == std::string::npos ? answer : answer.substr(at + 2);
  }

  CPage* m_page = nullptr;
  CAjaxPageInfo info{7158, 24, 0, {}};
  bool written = false;
};

}  // namespace qz::test
