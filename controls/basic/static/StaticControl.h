#pragma once
// The static text family: texts the user does not edit. CStaticControl is the static
// text (STC, type 3) and the base of the HTML text (HTM, type 12), the horizontal rule
// (HR, type 13) and the HTML static with items (HTMSTC, type 17). Their value is their
// caption: when a page is prepared for output, the caption becomes the pending value.
//
// Their engine side lives in engine/kinds/StaticKinds.cpp, which also makes the
// registry's elements of these kinds.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/framework/registry/KindProperties.h"
#include "controls/basic/static/StaticItemList.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

// The saved block of the HTML static.
inline constexpr int32_t kHtmlStaticVersion = 1072;
inline constexpr int32_t kHtmlStaticOldestVersion = 1072;
inline constexpr int32_t kHtmlStaticNewestVersion = 1099;
// The page address a caption of the HTML static may hold.
inline constexpr std::u16string_view kPageUrlMarker = u"[%URL()%]";

// The properties CStaticControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_STATIC_PROPERTIES(X)  \
  X(3, Caption, GetSet, 15)      \
  X(21, DisplayedValue, Get, 15) \
  X(96, HtmlCaption, GetSet, 15)

class CStaticControl : public CControl {
 public:
  explicit CStaticControl(CElement* owner, int32_t captionState = 0);

  int32_t GetTypeCode() const override { return kTypeStatic; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  // The style record, its caption laid out in mode 3.
  int32_t AfterCreate() override;
  // The control's preparation, then the caption becomes the pending value.
  void PrepareOutput(int32_t argument) override;

  bool IsCaptionNull() const { return m_bCaptionIsNull != 0; }

  QZ_KIND_ACCESSORS(QZ_STATIC_PROPERTIES)

  // No block of their own: the type code selects the level.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // The null caption: an empty text flagged 0x400 (wide for a Unicode element).
  void GetNullCaption(CValue& result);
  // The shared value of the control (the null caption when it has none).
  void GetSharedOrNull(CValue& result);

  int32_t m_bCaptionIsNull = 0;
};

// The properties CHtmlControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_HTML_TEXT_PROPERTIES(X) \
  X(1, Value, GetSet, 15)          \
  X(3, Caption, GetSet, 15)        \
  X(16, PendingValue, Set, 0)      \
  X(96, HtmlCaption, Base, 15)

class CHtmlControl : public CStaticControl {
 public:
  explicit CHtmlControl(CElement* owner) : CStaticControl(owner) {}

  int32_t GetTypeCode() const override { return kTypeHtmlText; }
  uint32_t GetObjectSize() override { return sizeof(*this); }

  // The value and the caption are the HTML caption (property 96).
  QZ_KIND_ACCESSORS(QZ_HTML_TEXT_PROPERTIES)
  // The pending value, also set as the HTML caption.

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

// The properties CHorizontalRuleControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_HORIZONTAL_RULE_PROPERTIES(X) \
  X(3, Caption, Base, 15)

class CHorizontalRuleControl : public CStaticControl {
 public:
  explicit CHorizontalRuleControl(CElement* owner) : CStaticControl(owner) {}

  int32_t GetTypeCode() const override { return kTypeHorizontalRule; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

// The properties CHtmlStaticControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_HTML_STATIC_PROPERTIES(X) \
  X(3, Caption, Base, 15)            \
  X(96, HtmlCaption, Get, 15)

class CHtmlStaticControl : public CStaticControl {
 public:
  explicit CHtmlStaticControl(CElement* owner);
  ~CHtmlStaticControl() override;

  int32_t GetTypeCode() const override { return kTypeHtmlStatic; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // The container's search (without going up), then the items by name, then, with
  // kFindUpward, the container's search with flags 15.
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;

  IStaticItemList& Items() { return *m_pItems; }

  // The HTML caption with every "[%URL()%]" replaced by the page address, written
  // as HTML (host flag 4 answers the caption unchanged).
  QZ_KIND_ACCESSORS(QZ_HTML_STATIC_PROPERTIES)

  // Block 1072 with the item list.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // The caption with every marker replaced by the HTML form of the address (markup
  // characters and quotes as entities, so that an address that carries a parameter
  // text never opens a tag or leaves an attribute). Answers false when the text
  // holds no marker (out is left alone).
  static bool ReplacePageUrlMarkers(std::u16string_view caption, std::u16string_view address, std::u16string& out);

 protected:
  // The address of the control's page with its parameter text; false when it cannot
  // be built (the engine side answers it).
  virtual bool GetPageAddress(std::u16string& /*out*/) { return false; }

 private:
  std::unique_ptr<IStaticItemList> m_pItems;
};

}  // namespace qz
