#pragma once
// CControlFacade: the facade of the control kinds (made by CControl::CreateFacade). It
// starts with the 95 operations of CElementFacade and appends the child management
// and the options the host drives (positions in comments, going on from 95). Kind
// facades continue after these operations.
#include <cstdint>

#include "controls/framework/facades/ElementFacade.h"

namespace qz {

class CCaptionedElement;
class CControl;
class CValue;

class CControlFacade : public CElementFacade {
 public:
  explicit CControlFacade(CControl& control);
  // Captioned items that are not controls (options, tab panes) hand out this facade too.
  explicit CControlFacade(CCaptionedElement& item);

  virtual void NoOp95() noexcept {}          // 95
  virtual int32_t GetChildCount() noexcept;  // 96
  // Children may be resized by code (option bit 0).
  virtual void SetOption0(int32_t on) noexcept;  // 97
  // The facade of the child at a 0-based index; null outside 0 .. count - 1.
  virtual CElementFacade* GetChildFacade(int32_t index) noexcept;                // 98
  virtual CElementFacade* FindChildFacadeByName(const char16_t* name) noexcept;  // 99
  virtual void AddChild(CElementFacade* child) noexcept;                         // 100
  virtual int32_t RemoveChild(CElementFacade* child) noexcept;                   // 101
  virtual int32_t CountDescendants() noexcept;                                   // 102
  // The facade of the n-th descendant in pre-order; null out of range.
  virtual CElementFacade* GetDescendantFacade(int32_t n) noexcept;           // 103
  virtual void MoveChild(CElementFacade* child, int32_t position) noexcept;  // 104
  virtual int32_t GetOption0() noexcept;                                     // 105
  // Clones left out of saved child lists (option bit 1).
  virtual void SetOption1(int32_t on) noexcept;             // 106
  virtual int32_t GetOption1() noexcept;                    // 107
  virtual const char16_t* GetGroups() noexcept;             // 108
  virtual void SetGroups(const char16_t* groups) noexcept;  // 109
  virtual void SetExtra(int32_t extra) noexcept;            // 110
  // A row of the keyed value table (key -1 empties it and sets the values per row).
  virtual void SetKeyedValues(int32_t key, int32_t valuesPerRow, const CValue* values) noexcept;  // 111
  // True: the caption's dynamic parts are evaluated each time (state 2); false turns
  // a state 2 into 0 and leaves the others.
  virtual void SetDynamicCaption(int32_t on) noexcept;                       // 112
  virtual int32_t IsDynamicCaption() noexcept;                               // 113
  virtual void NoOp114() noexcept {}                                         // 114
  virtual void NoOp115() noexcept {}                                         // 115
  ~CControlFacade() override = default;                                      // 116 (deleting destructor)

  CControl& GetControl() const;

 private:
  CCaptionedElement& Item() const;
};

}  // namespace qz
