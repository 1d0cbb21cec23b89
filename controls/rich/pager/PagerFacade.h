#pragma once
// The pager's facade: the control facade's operations, then the pager's settings
// (positions in comments, going on from 117). Texts answered stay valid until the
// next call of the same operation or a change of the pager.
#include <cstdint>
#include <string>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CPagerControl;

class CPagerFacade final : public CControlFacade {
 public:
  explicit CPagerFacade(CPagerControl& pager);

  virtual void SetListName(const char16_t* name) noexcept;                // 117
  virtual const char16_t* GetListName() noexcept;                         // 118
  virtual void SetPostMode(int32_t on) noexcept;                          // 119
  virtual int32_t GetPostMode() noexcept;                                 // 120
  // Stored without range check.
  virtual void SetDisplayMode(int32_t mode) noexcept;                     // 121
  virtual int32_t GetDisplayMode() noexcept;                              // 122
  virtual void SetPageLinkCount(int32_t count) noexcept;                  // 123
  virtual int32_t GetPageLinkCount() noexcept;                            // 124
  // Captions 0 to 5; other numbers do nothing (an empty text).
  virtual void SetCaption(int32_t n, const char16_t* text) noexcept;      // 125
  virtual const char16_t* GetCaption(int32_t n) noexcept;                 // 126
  // Drops the compiled mask.
  virtual void SetPageNumberMask(const char16_t* text) noexcept;          // 127
  virtual const char16_t* GetPageNumberMask() noexcept;                   // 128
  virtual void SetHideSingle(int32_t on) noexcept;                        // 129
  virtual int32_t GetHideSingle() noexcept;                               // 130
  // Page number n through the mask (compiled first when needed); null on failure.
  virtual const char16_t* FormatPageNumber(int32_t n) noexcept;           // 131

 private:
  CPagerControl& m_pager;
  std::u16string m_sFormatted;
};

}  // namespace qz
