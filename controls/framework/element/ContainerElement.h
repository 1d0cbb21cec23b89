#pragma once
// CContainerElement: an element with children, alias, state and visibility, group
// membership, a shared value, position numbering and an attached host object.
// CCaptionedElement adds the caption value.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "controls/framework/element/AliasText.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/HeldValue.h"
#include "controls/framework/element/KeyedValueTable.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

namespace qz {

class CCloneRecord;
class CPageAliasIndex;

// The source of a container's position numbers (first operation with -1, -1, and the
// stride of one row).
class IPositionSource {
 public:
  virtual int32_t GetFirstPosition(int32_t row, int32_t column) = 0;
  virtual int32_t GetStride() = 0;

 protected:
  ~IPositionSource() = default;
};

// The children of a container, in one block: their count, the room, then the
// children. Most controls have none: the block is made at the first child, and an
// empty list is one pointer.
class CChildList {
 public:
  using iterator = CElement**;
  using const_iterator = CElement* const*;

  CChildList() noexcept = default;
  CChildList(const CChildList&) = delete;
  CChildList& operator=(const CChildList&) = delete;
  ~CChildList() { DeleteElementMemory(m_pBlock); }

  iterator begin() { return m_pBlock ? Items() : nullptr; }
  iterator end() { return m_pBlock ? Items() + m_pBlock->nSize : nullptr; }
  const_iterator begin() const { return m_pBlock ? Items() : nullptr; }
  const_iterator end() const { return m_pBlock ? Items() + m_pBlock->nSize : nullptr; }
  bool empty() const { return !m_pBlock || m_pBlock->nSize == 0; }
  size_t size() const { return m_pBlock ? m_pBlock->nSize : 0; }
  CElement* operator[](size_t i) const { return Items()[i]; }
  // A failed growth (std::bad_alloc) leaves the list as it was.
  void push_back(CElement* element) {
    if (!m_pBlock || m_pBlock->nSize == m_pBlock->nRoom) Grow(size() + 1);
    Items()[m_pBlock->nSize++] = element;
  }
  void reserve(size_t count) {
    if (count > Room()) Resize(count);
  }
  iterator erase(iterator at);
  iterator insert(iterator at, CElement* element);
  // Exchanges the children of the two lists.
  void swap(CChildList& other) noexcept {
    CBlock* block = m_pBlock;
    m_pBlock = other.m_pBlock;
    other.m_pBlock = block;
  }

 private:
  struct CBlock {
    uint32_t nSize;
    uint32_t nRoom;
  };
  static_assert(sizeof(CBlock) % alignof(CElement*) == 0);
  CElement** Items() const { return reinterpret_cast<CElement**>(m_pBlock + 1); }
  size_t Room() const { return m_pBlock ? m_pBlock->nRoom : 0; }
  // Room for at least `count` children: twice the children held, or `count` if more.
  void Grow(size_t count);
  // Room for exactly `count` children (at least the children held).
  void Resize(size_t count);

  CBlock* m_pBlock = nullptr;
};

class CContainerElement : public CElement {
 public:
  explicit CContainerElement(CElement* owner);
  ~CContainerElement() override;

  // Option bits.
  static constexpr uint32_t kOptionVisible = 0x4;      // bit 2: own visibility
  static constexpr uint32_t kOptionNoSavedClones = 0x2;
  // Flag bits.
  static constexpr uint32_t kFlagCreatingPart = 0x1;
  static constexpr uint32_t kFlagInternalPart = 0x2;
  static constexpr uint32_t kFlagAlwaysVisible = 0x4;
  static constexpr uint32_t kFlagShownVisible = 0x8;
  // Set on a control that goes with the page above it: the elements below it already
  // forgot that page, and none has the control as its page.
  static constexpr uint32_t kFlagPageForgotten = 0x10;

  // --- Overrides of the element interface ---
  void SetName(const char16_t* name) override;
  [[nodiscard]] int32_t SetAttachedObject(IHostCountedObject* object) override;
  IHostCountedObject* GetAttachedObject() override { return m_pContainerRare ? m_pContainerRare->pAttached : nullptr; }
  const char* GetAlias() const override { return m_sAlias.GetText(); }
  int32_t IsVisibleSelf() override { return (m_nOptions & kOptionVisible) != 0; }
  int32_t GetPositionNumber(int32_t row, int32_t column) override;
  CContainerElement* AsContainer() override { return this; }
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  int32_t SetStateWord(int32_t mode) override;
  int32_t GetStateWord() override { return m_nMode; }
  int32_t GetUnicodeOption() override;
  int32_t IsUnicodeElement() override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // The element block, the alias block, then the container block (20405).
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  void ForgetPage(CElement* page) override;
  // Kind 36 (sub-kind 1): event 13 of every child that is a clone root; kind 46:
  // whether a child is visible by itself; other kinds: no answer.
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  // Kinds 38, 44 and 45: the element's synchronised values through the JSON writer of
  // the answer (nothing without one).
  int32_t AnswerJsonQuery(IHostQuery& query, CQueryAnswer& answer);
  // With a clone record: 2 for its clone root, else 3; without: the owner's state (1
  // stays 1, any other non-zero value becomes 3), 0 without owner.
  int32_t GetCloneState() override;

  // --- Operations this level appends ---
  // Gives the element its alias in the page.
  virtual void RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page);
  virtual void Refresh(int32_t first, int32_t second);
  virtual void CreateHelpers(int32_t argument);
  virtual void PrepareOutput(int32_t argument);
  virtual void Detach(void* record);
  virtual void ApplyState(int32_t state);
  virtual int32_t IsVisible();
  virtual void SetVisible(bool visible, bool keep);
  virtual int32_t TestState4();
  virtual int32_t TestState0();
  virtual int32_t TestState1Or5();
  // Pre-order: each child, then that child's own children.
  virtual void CollectChildren(std::vector<CElement*>& out, int32_t argument);
  virtual int32_t CountDescendants();
  // The n-th descendant in pre-order (0 = first child); null when out of range.
  virtual CElement* GetDescendant(int32_t n);
  virtual void AddIfMatching(const char16_t* groupName, std::vector<CElement*>& out);
  virtual void RemoveAllChildren();
  virtual void OnOwnerChanged() {}

  // --- Property accessors of this level ---
  void SetProperty12(const CValue& value) override;  // "ETAT"
  void GetProperty12(CValue& result) override;

  // --- Non-virtual services ---
  // Nothing when the element is this element's own owner; else a reference is taken,
  // the element is appended and, with the flag, this element becomes its owner.
  void AddChild(CElement* element, bool makeOwner);
  // False when the element is not a child (nothing changes).
  bool RemoveChild(CElement* element);
  void AddChildFromFacade(CElementFacade* facade);
  bool RemoveChildFromFacade(CElementFacade* facade);
  void MoveChild(CElementFacade* facade, int32_t position);
  CElement* FindChild(const char16_t* name, const char* alias);
  // The child list of a saved page state and of a few container kinds: optionally
  // framed by the marker 0xA12E45EA and a block {20000-20099} that ends with the
  // option word.
  void LoadChildren(CSerialStream& stream, const CSerialOptions& options);
  // Writes that form (marker, block, child list, option word).
  void SaveChildren(CSerialStream& stream, const CSerialOptions& options);
  int32_t GetChildCount() const { return static_cast<int32_t>(m_tabChildren.size()); }
  CElement* GetChild(int32_t i) const {
    return i >= 0 && i < GetChildCount() ? m_tabChildren[static_cast<size_t>(i)] : nullptr;
  }

  // Sets or clears the "creating an internal part" flag (bit 0 of m_nFlags), which a
  // new element's constructor copies; answers the previous setting.
  bool SetCreatingPart(bool on) {
    const bool previous = (m_nFlags & kFlagCreatingPart) != 0;
    m_nFlags = on ? (m_nFlags | kFlagCreatingPart) : (m_nFlags & ~kFlagCreatingPart);
    return previous;
  }
  int32_t GetState() const { return m_nState; }
  int32_t GetStateShown() const { return m_nStateShown; }
  uint32_t GetOptions() const { return m_nOptions; }
  uint32_t GetFlags() const { return m_nFlags; }
  // Every change of the alias goes through here, so that the page's alias index
  // follows it.
  void SetAlias(const char* alias);
  // RegisterNames of an option, pane or item, with its own alias as key and as the
  // wanted alias.
  void RegisterSubElement(int32_t mode, IPageSite* page);
  // Enters the element (alone) in the index, leaving the one it was in; null: none.
  void MoveToAliasIndex(CPageAliasIndex* index);
  // The index going away: the element is no longer entered in it.
  void ForgetAliasIndex(const CPageAliasIndex* index) {
    if (m_pAliasIndex == index) m_pAliasIndex = nullptr;
  }
  // Takes over one reference of the record, replacing (and releasing) an earlier one.
  void SetCloneRecord(CCloneRecord* record);
  CCloneRecord* GetCloneRecord() const { return m_pContainerRare ? m_pContainerRare->pCloneRecord : nullptr; }
  // The clone record's text; null without a record.
  const char16_t* GetCloneInfo() const override;
  // The entry, for the element, of the first record up from the element; null when none.
  CCloneRecord* GetCloneOwnerAnswer();
  void SetGroups(const char16_t* groups);
  const char16_t* GetGroups() const { return ContainerRareView().sGroups.GetText(); }
  void SetOptions(uint32_t options) { m_nOptions = options; }
  void SetExtra(int32_t extra) {
    if (m_pContainerRare || extra != -1) ContainerRare().nExtra = extra;
  }
  int32_t GetExtra() const { return m_pContainerRare ? m_pContainerRare->nExtra : -1; }
  CKeyedValueTable& KeyedValues() { return ContainerRare().oKeyedValues; }
  CValue* GetSharedValue() const { return m_pContainerRare ? m_pContainerRare->pSharedValue : nullptr; }
  // Copies the value into the shared value (made with one holder when absent).
  void SetSharedValue(const CValue& value);
  uint32_t* LayoutA() { return ContainerRare().tabLayoutA; }
  uint32_t* LayoutB() { return ContainerRare().tabLayoutB; }
  // The same words for reading (zeros while none were set; makes nothing).
  const uint32_t* GetLayoutA() const;
  const uint32_t* GetLayoutB() const;
  void SetPositionSource(int32_t base, IPositionSource* source) {
    if (!m_pContainerRare && base == -1 && source == nullptr) return;
    ContainerRare().nPositionBase = base;
    ContainerRare().pPositionBasis = source;
  }

  // The state normalised by a mode word.
  static int32_t NormaliseState(int32_t state, int32_t mode);

  // The marker in front of a framed child list.
  static constexpr int32_t kChildListMarker = static_cast<int32_t>(0xA12E45EAu);

 protected:
  // The saved child list {count, each child's state}.
  void SaveChildList(CSerialStream& stream, const CSerialOptions& options);
  void LoadChildList(CSerialStream& stream, const CSerialOptions& options);
  // Adds a child the saved list has just made, as AddChild does, less what a new child
  // of a list being loaded needs not: its alias is read later (the page's index catches
  // up after the list), and the list forgot the kept bytes above it when it emptied.
  void AddLoadedChild(CElement* element);
  // After the container block of a clone-copy load: the origin's link.
  virtual void CopyFromOrigin(CElement& origin);
  // The host execution object of the origin's code makes an attached object for this
  // element's facade (nothing without a host, or when it makes none).
  void AttachHostObjectFrom(CElement& origin);
  // The alias the registration computes from a name, with the page.
  std::string AliasFromName(const char16_t* name, IPageSite* page) { return ComputeAliasFromName(name, page, nullptr); }

  uint32_t m_nOptions = kOptionVisible;
  int32_t m_nState = 0;
  uint32_t m_nFlags = kFlagShownVisible;
  int32_t m_nStateShown = 0;
  int32_t m_nMode = 1;
  CAliasText m_sAlias;
  CChildList m_tabChildren;

  // The parts most containers never set, made at their first set (a loaded page holds
  // thousands of controls that set none of them).
  struct CContainerRare {
    COwnedString sGroups;
    COwnedString sHtmlClass;
    CKeyedValueTable oKeyedValues;
    CValue* pSharedValue = nullptr;
    IHostCountedObject* pAttached = nullptr;
    CCloneRecord* pCloneRecord = nullptr;
    IPositionSource* pPositionBasis = nullptr;
    int32_t nPositionBase = -1;
    int32_t nExtra = -1;
    uint32_t tabLayoutA[5] = {};
    uint32_t tabLayoutB[5] = {};
  };
  CContainerRare& ContainerRare() {
    if (!m_pContainerRare) m_pContainerRare = std::make_unique<CContainerRare>();
    return *m_pContainerRare;
  }
  // The rare parts as they read (their defaults when none were set).
  const CContainerRare& ContainerRareView() const;
  // A text read from saved state into a rare part (no text makes nothing).
  void KeepRareText(COwnedString CContainerRare::*field, COwnedString& text);
  std::unique_ptr<CContainerRare> m_pContainerRare;

 private:
  // The registration steps of RegisterNames.
  bool IsAliasFree(const std::string& alias, IPageSite* page);
  CElement* FindAliasInPage(const std::string& alias, IPageSite* page);
  std::string ComputeAliasFromName(const char16_t* name, IPageSite* page, bool* knownFree);
  bool IsComputedAliasFree(const char16_t* name, IPageSite* page, std::string& computed);
  void EnterInCloneAliasMap(const char* key);

  CPageAliasIndex* m_pAliasIndex = nullptr;  // the page index the element is entered in
};

// The alias index of a page (null when the page keeps none).
CPageAliasIndex* PageAliasIndexOf(IPageSite* page);
// Enters every container of the subtree that bears an alias in the index (null: takes
// them out of their index).
void EnterAliasesInIndex(CElement* element, CPageAliasIndex* index);

class CCaptionedElement : public CContainerElement {
 public:
  CCaptionedElement(CElement* owner, int32_t captionState)
      : CContainerElement(owner), m_nCaptionState(captionState) {}

  uint32_t GetMemoryFootprint(int32_t unused) override;
  // The container's blocks, then the caption block (20500).
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // Kind 24: the caption as stored (states 0 and 1); in states 2 and 3 the element's
  // event code 7 runs and there is no answer.
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;

  // Caption states.
  static constexpr int32_t kCaptionPlain = 0;
  static constexpr int32_t kCaptionPlainChecked = 1;
  static constexpr int32_t kCaptionDynamic = 2;
  static constexpr int32_t kCaptionEvaluated = 3;

  // A plain caption: the text, state 0.
  void SetCaptionText(const char16_t* text);
  // The caption's wide text (empty when none).
  void GetCaptionText(COwnedString& out) const;
  // The setter of property 96: a caption with "[%" ... "%]" parts that the host
  // accepts as dynamic text is kept in state 3 (1 when refused).
  void SetCaption(const CValue& value);
  // The getter of property 3: the caption, evaluated by the host's text function
  // unless its state is 0.
  void GetCaptionValue(CValue& result);
  // The getter of property 96 (with the 8-bit flag).
  void GetCaption(CValue& result, bool narrow);

  CValue& CaptionValue() { return m_oCaption.Get(); }
  int32_t GetCaptionState() const { return m_nCaptionState; }
  void SetCaptionState(int32_t state) { m_nCaptionState = state; }

 protected:
  CHeldValue m_oCaption;
  int32_t m_nCaptionState;
};

}  // namespace qz
