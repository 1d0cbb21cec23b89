#pragma once
// The facades of the clickable controls (made by their CreateFacade overrides).
//
// Every facade of a control with the button level has two interfaces. The first
// starts with the control facade's operations and appends the kind's own (positions
// in comments, going on from 117). The second, CActionPartAccess, reaches the
// button level's action part; its first four operations act as those of the first
// interface.
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

class CButtonControl;
class CByteBuffer;
class CImageRecord;
class CLinkControl;
class CRefString;

// The second interface: the action part's fields (kind, flag, first word, first
// text, second text, second word, byte buffer).
class QZ_HOST_CALLED CActionPartAccess {
 public:
  CActionPartAccess(CElementFacade& facade, CImageRecord& action)
      : m_facade(facade), m_element(facade.GetElement()), m_action(action) {}
  CActionPartAccess(const CActionPartAccess&) = delete;
  CActionPartAccess& operator=(const CActionPartAccess&) = delete;
  virtual ~CActionPartAccess() = default;

  virtual void Delete() noexcept {
    GuardedEntry([&] { m_facade.Delete(); });
  }  // 0
  virtual void AddRef() noexcept {
    GuardedEntry([&] { m_facade.AddRef(); });
  }  // 1
  virtual int32_t Release() noexcept {
    return GuardedEntry([&] { return m_facade.Release(); });
  }                                                                    // 2
  virtual CElement& GetElement() const noexcept { return m_element; }  // 3
  virtual void SetActionKind(int32_t kind) noexcept;                   // 4
  virtual int32_t GetActionKind() noexcept;                            // 5
  virtual void SetActionFlag(int32_t flag) noexcept;                   // 6
  virtual int32_t GetActionFlag() noexcept;                            // 7
  // The first text (the button's property 38) shares the text's block; null empties it.
  virtual void SetActionText(const CRefString* text) noexcept;  // 8
  virtual CRefString* GetActionText() noexcept;                 // 9
  // An empty or null text frees the second text; read back empty when none is set.
  virtual void SetActionSecondText(const char16_t* text) noexcept;  // 10
  virtual const char16_t* GetActionSecondText() noexcept;           // 11
  virtual void SetActionSecondWord(int32_t word) noexcept;          // 12
  virtual int32_t GetActionSecondWord() noexcept;                   // 13
  // The buffer's bytes are copied in (null empties); read back as the buffer itself.
  virtual void SetActionBytes(const CByteBuffer* bytes) noexcept;  // 14
  virtual CByteBuffer* GetActionBytes() noexcept;                  // 15
  // Both outs start at 0. Kind 2: the flag becomes 1, the word the first word, and
  // the second text is answered; kind 3: the second text; any other kind: null.
  virtual const char16_t* QueryActionText(int32_t* flag, int32_t* word) noexcept;  // 16
  virtual void SetActionFirstWord(int32_t word) noexcept;                          // 17
  virtual int32_t GetActionFirstWord() noexcept;                                   // 18

 private:
  CElementFacade& m_facade;
  CElement& m_element;
  CImageRecord& m_action;
};

// The base of the button family's facades: the second interface.
class CButtonLevelFacade : public CControlFacade {
 public:
  explicit CButtonLevelFacade(CButtonControl& control);
  CActionPartAccess& GetActionAccess() { return m_second; }

 private:
  CActionPartAccess m_second;
};

class CButtonFacade : public CButtonLevelFacade {
 public:
  explicit CButtonFacade(CButtonControl& control);

  // A new link under the same owner with this control's state from the button level
  // down, its flags cleared; its facade with one reference, null when it cannot be made.
  virtual CElementFacade* GetLinkCopy() noexcept;  // 117

 private:
  CButtonControl& m_button;
};

class CLinkFacade : public CButtonLevelFacade {
 public:
  explicit CLinkFacade(CLinkControl& control);

  // A new button filled the same way (the flags are not part of it); its facade with
  // one reference, null when it cannot be made.
  virtual CElementFacade* GetButtonCopy() noexcept;  // 117
  // Bit 0: the value is the address.
  virtual void SetValueIsAddress(int32_t on) noexcept;  // 118
  virtual int32_t IsValueAddress() noexcept;            // 119
  // Bit 1 with its prefix; clearing the bit empties the prefix.
  virtual void SetAddressPrefix(int32_t on, const char16_t* prefix) noexcept;  // 120
  virtual int32_t HasAddressPrefix() noexcept;                                 // 121

 private:
  CLinkControl& m_link;
};

}  // namespace qz
