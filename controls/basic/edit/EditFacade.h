#pragma once
// CEditFacade: the facade of the edit control (made by CEditControl::CreateFacade). It
// starts with the control facade's operations and appends the edit's (positions in
// comments, going on from the control facade's 117). The host reaches the currency
// link's own facade through it. Its second interface, CEditVisibilityAccess, answers
// the field's item visibility; its first four operations act as those of the first
// interface.
//
// Between the token-input test and option bit 4 come the further control operations
// of the extended facade (120 to 175), in the image facade's order.
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"
#include "controls/framework/facades/ExtendedControlFacade.h"

namespace qz {

class CEditControl;
class CEditCurrencyFacade;
class CValue;
class IItemStateSource;

// The second interface: the field's item visibility (CItemVisibility). A null state
// source stands for one that answers no state.
class CEditVisibilityAccess {
 public:
  CEditVisibilityAccess(CElementFacade& facade, CEditControl& edit) : m_facade(facade), m_edit(edit) {}
  CEditVisibilityAccess(const CEditVisibilityAccess&) = delete;
  CEditVisibilityAccess& operator=(const CEditVisibilityAccess&) = delete;
  virtual ~CEditVisibilityAccess() = default;

  virtual void Delete() { m_facade.Delete(); }                            // 0
  virtual void AddRef() { m_facade.AddRef(); }                            // 1
  virtual int32_t Release() { return m_facade.Release(); }                // 2
  virtual CElement& GetElement() const { return m_facade.GetElement(); }  // 3
  // 1 when the item is visible in the state the source answers for the key (every
  // item is when it answers none), with the item's separator-before flag in
  // *separator; 0 otherwise.
  virtual int32_t IsItemVisible(IItemStateSource* source, int64_t key, int32_t item, int32_t* separator);  // 4
  // The description of the current state as UTF-8 JSON in `value`; answers the mode
  // (2 when unused or nothing is visible).
  virtual int32_t GetStateJson(IItemStateSource* source, CValue& value);  // 5

 private:
  CElementFacade& m_facade;
  CEditControl& m_edit;
};

// The edit's operations that come before the extended group.
class CEditFacadeHead : public CControlFacade {
 public:
  explicit CEditFacadeHead(CEditControl& edit);

  // 1 when the kind is taken, 0 for a kind outside 0 to 5 and 7.
  virtual int32_t SetInputKind(int32_t kind) noexcept;  // 117
  virtual int32_t GetEffectiveInputKind() noexcept;     // 118
  virtual int32_t IsTokenInput() noexcept;              // 119 (option bit 10)
  ~CEditFacadeHead() override = default;

 protected:
  CEditControl& m_edit;
};

class CEditFacade : public TExtendedControlGroup<CEditFacadeHead> {
 public:
  explicit CEditFacade(CEditControl& edit);

  virtual int32_t IsEmptyShownBlank() noexcept;          // 176 (option bit 4)
  virtual void SetEmptyShownBlank(int32_t on) noexcept;  // 177
  // Turns the currency link on (binding the rate table) or off.
  virtual void EnableCurrency(int32_t on) noexcept;  // 178
  virtual int32_t IsCurrencyOn() noexcept;           // 179 (option bit 8)
  // The link's facade with one reference (given back with its Release); null without
  // the link.
  virtual CEditCurrencyFacade* GetCurrencyFacade() noexcept;  // 180
  virtual void SetEmptyNumberIsNull(int32_t on) noexcept;     // 181 (option bit 9)
  virtual int32_t IsEmptyNumberIsNull() noexcept;             // 182
  // The mask built from a mask value (a mask text, a mask name or the number of a
  // predefined mask); null does nothing.
  virtual void CreateMask(const CValue* maskValue) noexcept;  // 183
  virtual void GetMaskValue(CValue& out) noexcept;            // 184
  virtual void SetMultiLine(int32_t on) noexcept;             // 185 (option bit 2)
  virtual void SetModeWord(int32_t word) noexcept;            // 186
  virtual int32_t GetModeWord() noexcept;                     // 187
  // The calendar popup's facade with one reference, the popup made first when the
  // field has none; null while no calendar kind is built.
  virtual CElementFacade* GetCalendarFacade() noexcept;  // 188
  virtual void SetAssistedInput(int32_t on) noexcept;    // 189 (option bit 1)
  virtual int32_t IsAssistedInput() noexcept;            // 190
  // The text the browser typed for the assisted input; the displayed value (property
  // 63) is reported as changed.
  virtual void SetTypedText(const char16_t* text) noexcept;  // 191
  ~CEditFacade() override = default;

  CEditControl& GetEdit() const { return m_edit; }
  CEditVisibilityAccess& GetVisibilityAccess() { return m_second; }

 private:
  CEditVisibilityAccess m_second;
};

}  // namespace qz
