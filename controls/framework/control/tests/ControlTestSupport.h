/*
 * Lets control tests build a small element tree in memory and read back what the controls did to
 * it. AddTestControl hangs a control under a page or another control, and the page answers that
 * control's queries from public fields which a test sets beforehand. Calls going the other way,
 * such as painter notifications, property changes, alias entries and code lookups, are appended to
 * vectors that the test inspects afterwards. Those vectors store plain element pointers, so they
 * stay meaningful only while the elements live.
 */
#pragma once
// A control kind and a page for the control base's tests.
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/element/PlaneState.h"
#include "controls/framework/element/tests/ElementTestSupport.h"

namespace qz::test {

// A painter that records its notifications.
class CRecordingPainter final : public CPainter {
 public:
  // The log is held by reference and belongs to the creator, so it must outlive the painter.
  explicit CRecordingPainter(std::vector<std::string>& log) : m_log(log) {}
  void Notify(int32_t a, int32_t b, int32_t c) override { Add("Notify", a, b, c); }
  void NotifyState(int32_t a, int32_t b, int32_t c) override { Add("NotifyState", a, b, c); }
  // Add takes three numbers, so the fourth is appended to the entry Add has just pushed: arguments
  // 1, 2, 3, 4 give "NotifyEx 1,2,3,4". The cast makes a value of c above 0x7FFFFFFF appear as a
  // negative number.
  void NotifyEx(int32_t a, int32_t b, uint32_t c, int32_t d) override {
    Add("NotifyEx", a, b, static_cast<int32_t>(c));
    m_log.back() += "," + std::to_string(d);
  }
  void Paint(CDrawContext&) override {}

 private:
  void Add(const char* what, int32_t a, int32_t b, int32_t c) {
    m_log.push_back(std::string(what) + " " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
  }
  std::vector<std::string>& m_log;
};

// A control kind with a value (property 1) and a painter that records.
class CTestControl : public CControl {
 public:
  CTestControl(CElement* owner, const char16_t* name, int32_t type = 2, bool hasValue = true)
      : CControl(owner, 0), m_type(type), m_hasValue(hasValue) {
    // A null name leaves the element's name as the base constructor set it. The qualified call
    // runs CElement's own SetName, not an override.
    if (name) CElement::SetName(name);
  }
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SetProperty1(const CValue& value) override {
    if (!m_hasValue) PropertyNotImplemented();
    m_value.Assign(value);
    // Counts assignments, not changes: setting an equal value again still adds one.
    ++valueSets;
  }
  void GetProperty1(CValue& result) override { result.Assign(m_value); }
  // Mode 2 alone yields a painter. It writes to this control's painterLog, so the entries can
  // still be read once the painter is gone.
  CPainter* CreatePainter(int32_t mode) override { return mode == 2 ? new CRecordingPainter(painterLog) : nullptr; }
  void OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                          int32_t /*flag*/) override {
    // One row per call, in the order old width, old height, new width, new height; the flag is
    // dropped.
    innerChanges.push_back({oldWidth, oldHeight, newWidth, newHeight});
  }
  void SetMode(int32_t mode) { m_nMode = mode; }
  void SetCaptionStateForTest(int32_t state) { m_nCaptionState = state; }

  int32_t m_type;
  bool m_hasValue;
  CValue m_value;
  int32_t valueSets = 0;
  std::vector<std::string> painterLog;
  std::vector<std::vector<int32_t>> innerChanges;
};

// The owner must not be null. Release gives up the creator's reference, and comes after AddChild
// so that the tree already holds the control by then. The caller gets a borrowed pointer and must
// not release it.
inline CTestControl* AddTestControl(CContainerElement* owner, const char16_t* name, int32_t type = 2) {
  auto* control = new CTestControl(owner, name, type);
  owner->AddChild(control, true);
  control->Release();
  return control;
}

class CTestPlaneState final : public CPlaneState {
 public:
  int32_t GetKind() const override { return 2; }
};

// A page's alias service: mode, counter, alias map, and an alias index when asked.
class CTestPageAliases final : public IPageAliases {
 public:
  int32_t GetAliasMode() override { return mode; }
  // Hands out 1, 2, 3 and so on; a test may assign counter to start elsewhere.
  int32_t TakeAliasCounter() override { return counter++; }
  // Duplicates are kept: entering one key twice makes two entries, and CollectRegistered returns
  // both in the order of entry.
  void EnterInAliasMap(const char* key, CElement* element) override { map.emplace_back(key, element); }
  CPageAliasIndex* GetAliasIndex() override { return indexed ? &index : nullptr; }
  // Appends to out without clearing it. Keys are compared by content and case counts; alias must
  // not be null.
  void CollectRegistered(const char* alias, std::vector<CElement*>& out) override {
    for (const auto& entry : map) {
      if (entry.first == alias) out.push_back(entry.second);
    }
  }

  int32_t mode = 0;
  int32_t counter = 1;
  bool indexed = true;
  CPageAliasIndex index;
  std::vector<std::pair<std::string, CElement*>> map;
};

// A page drawn on screen: a visual element that is its own page, with a control list.
class CTestVisualPage final : public CVisualElement, public IPageSite {
 public:
  explicit CTestVisualPage(const char16_t* name) : CVisualElement(nullptr, 0) { CElement::SetName(name); }
  int32_t GetTypeCode() const override { return 1; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  IPageSite* GetPage() override { return this; }
  CHostObjectHolder* GetContextHolder() override { return &m_holder; }
  int32_t IsInCurrentPlane() override { return 1; }
  CPlaneState* GetPlaneState() override { return &planes; }

  uint32_t GetFlagsWord() override { return flags; }
  // Bits can only be added here; to clear one, a test assigns flags directly.
  void SetFlagsBits(uint32_t bits) override { flags |= bits; }
  int32_t GetRunMode() override { return runMode; }
  void RecordPropertyChange(CElement* element, const CPropertyChange& change) override {
    changes.push_back({element, change.nProperty});
  }
  int32_t GetCreatorVersion() override { return generation; }
  CHostObjectHolder* GetPageHolder() override { return &m_holder; }
  CElement* GetPageElement() override { return this; }
  void AddControl(CControl* control) override { controls.push_back(control); }
  // Removes every entry equal to this pointer; an unknown control changes nothing.
  void RemoveControl(CControl* control) override { std::erase(controls, control); }
  IPageAliases* GetAliases() override { return &aliases; }
  int32_t GetCodePageWord() override { return codePageWord; }
  bool ForcesCodePage() override { return forcesCodePage; }
  // The parameters hide the fields of the same names, hence this->. Both are filled even when the
  // answer is false, which happens as soon as one root is empty.
  bool GetSiteRoots(std::u16string& virtualRoot, std::u16string& physicalRoot) override {
    virtualRoot = this->virtualRoot;
    physicalRoot = this->physicalRoot;
    return !virtualRoot.empty() && !physicalRoot.empty();
  }
  bool GetResourceFolders(std::u16string& webFolder, std::u16string& languageFolder,
                          std::u16string& siteDirectory) override {
    webFolder = this->webFolder;
    languageFolder = this->languageFolder;
    siteDirectory = this->siteDirectory;
    // The web folder alone decides the answer; the other two may come back empty.
    return !webFolder.empty();
  }
  const uint8_t* GetCodeBuffer(size_t& size) override {
    size = codeBuffer.size();
    // Points into codeBuffer, so the pointer is valid until that string is changed. The size
    // leaves out the closing zero.
    return reinterpret_cast<const uint8_t*>(codeBuffer.data());
  }
  bool FindEventCodeBlock(CElement* element, CElement* scope, int32_t event, int32_t lookupMode, uint32_t& offset,
                          uint32_t& length) override {
    // Recorded before the search, so lookups that find nothing are logged too. Scope and mode are
    // logged but play no part in the match; the first block with the same element and event wins,
    // and on a miss offset and length stay untouched.
    codeLookups.push_back({element, scope, event, lookupMode});
    for (const CCodeBlock& block : codeBlocks) {
      if (block.element == element && block.event == event) {
        offset = block.offset;
        length = block.length;
        return true;
      }
    }
    return false;
  }
  bool GetChildOffsetX(int32_t& offset) override {
    offset = childOffset;
    // An offset of 0 counts as having none, so a test cannot report a real offset of 0.
    return childOffset != 0;
  }

  struct CCodeBlock {
    CElement* element;
    int32_t event;
    uint32_t offset;
    uint32_t length;
  };
  struct CCodeLookup {
    CElement* element;
    CElement* scope;
    int32_t event;
    int32_t mode;
  };
  uint32_t flags = 0;
  int32_t runMode = 0;
  int32_t generation = 24;
  // With -1 the page names no code page and its locale decides; a value such as 65001 takes
  // precedence over the locale.
  int32_t codePageWord = -1;
  bool forcesCodePage = false;
  std::u16string virtualRoot;
  std::u16string physicalRoot;
  std::u16string webFolder;
  std::u16string languageFolder;
  std::u16string siteDirectory;
  std::string codeBuffer;
  std::vector<CCodeBlock> codeBlocks;
  std::vector<CCodeLookup> codeLookups;
  int32_t childOffset = 0;
  CHostObjectHolder m_holder;
  CTestPlaneState planes;
  CTestPageAliases aliases;
  std::vector<std::pair<CElement*, int32_t>> changes;
  std::vector<CControl*> controls;
};

// A visual page whose context holder is attached to the stand-in host and whose
// flags let every event run.
class AttachedPageFixture : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    // The base fixture is set up before its host is attached, and TearDown goes in reverse,
    // detaching the holder while the base fixture is still in place.
    page.m_holder.Attach(Host(), &page);
    page.flags = 0x5;  // runs every event
  }
  void TearDown() override {
    page.m_holder.Detach(false, false);
    ElementFixture::TearDown();
  }
  CTestVisualPage page{u"P"};
};

}  // namespace qz::test
