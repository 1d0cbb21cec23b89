#pragma once
// CContainerElement: an element with children, alias, state and visibility, group
// membership, a shared value, position numbering and an attached host object.
// CCaptionedElement adds the caption value.
#include <cstdint>
#include <vector>

#include "controls/framework/element/Element.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

namespace qz {

// The source of a container's position numbers (first operation with -1, -1, and the
// stride of one row).
class IPositionSource {
 public:
  virtual int32_t GetFirstPosition(int32_t row, int32_t column) = 0;
  virtual int32_t GetStride() = 0;

 protected:
  ~IPositionSource() = default;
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

  // --- Overrides of the element interface ---
  void SetName(const char16_t* name) override;
  int32_t SetAttachedObject(IHostCountedObject* object) override;
  IHostCountedObject* GetAttachedObject() override { return m_pAttached; }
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
  void ForgetPage() override;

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
  void SetAlias(const char* alias) { m_sAlias.AssignText(alias ? alias : ""); }
  void SetGroups(const char16_t* groups) { m_sGroups.Set(groups); }
  void SetPositionSource(int32_t base, IPositionSource* source) {
    m_nPositionBase = base;
    m_pPositionBasis = source;
  }

  // The state normalised by a mode word.
  static int32_t NormaliseState(int32_t state, int32_t mode);

 protected:
  CRefBuffer m_sAlias;
  std::vector<CElement*> m_tabChildren;
  uint32_t m_nOptions = kOptionVisible;
  int32_t m_nState = 0;
  COwnedString m_sGroups;
  COwnedString m_sHtmlClass;
  CValue* m_pSharedValue = nullptr;
  int32_t m_nExtra = -1;
  int32_t m_nValuesPerRow = 1;  // the keyed value table: values per row (no rows yet)
  uint32_t m_nFlags = kFlagShownVisible;
  int32_t m_nStateShown = 0;
  int32_t m_nMode = 1;
  uint32_t m_tabLayoutA[5] = {};
  uint32_t m_tabLayoutB[5] = {};
  int32_t m_nPositionBase = -1;
  IPositionSource* m_pPositionBasis = nullptr;
  IHostCountedObject* m_pAttached = nullptr;
};

class CCaptionedElement : public CContainerElement {
 public:
  CCaptionedElement(CElement* owner, int32_t captionState)
      : CContainerElement(owner), m_nCaptionState(captionState) {}

  uint32_t GetMemoryFootprint(int32_t unused) override;

  CValue& CaptionValue() { return m_oCaption; }
  int32_t GetCaptionState() const { return m_nCaptionState; }

 protected:
  CValue m_oCaption;
  int32_t m_nCaptionState;
};

}  // namespace qz
