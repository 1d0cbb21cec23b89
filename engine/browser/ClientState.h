#pragma once
// Client-state writers: the render helper of a control that the browser draws itself.
// The writer writes the control's state as JSON members (names beginning with m_) for
// the browser's scripts, answers the host's value queries by kind and, when a
// property of the control changes, marks that property so the next AJAX answer
// carries it.
//
// A control kind adds its writer by deriving from CClientState and overriding
// WriteStaticMembers, WriteStateMembers and, for the value kinds it answers itself,
// WriteValue (passing the other kinds to CClientState::WriteValue).
//
// Unnamed operations that answer a fixed 0 keep their meaning at this level and are
// not declared; the kinds that give them one declare them.
#include <cstdint>

#include "drawing/painters/Painter.h"

namespace qz {

class CContainerElement;
class CElement;
class CJsObjectWriter;
class IElementSite;
class IValueQuery;
struct CHostValueAnswer;

// Value query kinds that every writer answers.
inline constexpr int32_t kQueryDisplayedValue = 0;
inline constexpr int32_t kQueryItemVisibility = 12;
inline constexpr int32_t kQueryItemVisibilityMode = 13;
inline constexpr int32_t kQueryStaticMembers = 14;
inline constexpr int32_t kQueryStateMembers = 15;
inline constexpr int32_t kQueryPaletteColour = 18;

class CClientState : public virtual CRenderHelperBase {
 public:
  // m_bAjaxAnswer is fixed here: on a page, whether the page's mode word is 4;
  // without a page, whether the current request is an AJAX call (never under host
  // flag 4).
  explicit CClientState(CContainerElement* control);
  CClientState(const CClientState&) = delete;
  CClientState& operator=(const CClientState&) = delete;
  ~CClientState() override = default;

  virtual CRenderHelperBase* GetRenderBase() { return this; }
  // The browser-side mode (painters answer 1).
  virtual int32_t GetMode() { return 2; }
  virtual CClientState* AsClientState() { return this; }
  // Codes 0 and 1 mark the whole control (UpdatePosition (-1, a, b)); others are
  // ignored.
  virtual void Notify(int32_t code, int32_t a, int32_t b);
  // Marks a property of the control (or of the list-like control that repeats it, with
  // the row) as modified; answers the marking's result, 0 without an element. a and b
  // are not used at this level.
  virtual int32_t UpdatePosition(int32_t property, int32_t a, int32_t b);
  // The painters' extended notification; nothing at this level.
  virtual int32_t NotifyEx(int32_t /*code*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) { return 0; }
  // The members of the control's set-up / of its current state; nothing at this level.
  virtual int32_t WriteStaticMembers(bool /*last*/, CJsObjectWriter& /*writer*/) { return 1; }
  virtual int32_t WriteStateMembers(bool /*last*/, CJsObjectWriter& /*writer*/) { return 1; }
  // A value query of the host: 1 answered, 0 for a kind nobody answers (the answer is
  // then empty with the two low flag bits set). Never throws for an unsupported kind.
  [[nodiscard]] virtual int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer);
  // The event site of the list-like control that repeats the control, with the row as
  // two 32-bit halves in pair; null and (-1, -1) when the control is not repeated.
  virtual IElementSite* GetCurrentRow(int32_t (&pair)[2]);

  CContainerElement* GetControl() const { return m_pControl; }
  bool IsAjaxAnswer() const { return m_bAjaxAnswer != 0; }
  // Raised by helpers while they apply a posted value (not read by this level).
  int32_t m_nSuspend = 0;

 protected:
  CContainerElement* m_pControl;
  int32_t m_bAjaxAnswer;
};

// The host's door to WriteValue: nothing thrown inside leaves it (a failure answers
// the empty value and 0).
[[nodiscard]] int32_t AnswerValueQuery(CClientState& state, IValueQuery& descriptor, CHostValueAnswer& answer) noexcept;

// The 64-bit row of a row pair (low half, high half).
inline int64_t RowOfPair(const int32_t (&pair)[2]) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(pair[1])) << 32) |
                              static_cast<uint32_t>(pair[0]));
}

}  // namespace qz
