#pragma once
// CBarCodeFacade: the image facade of a bar code with the bar code's operations after it.
#include <cstdint>

#include "controls/basic/image/ImageFacade.h"

namespace qz {

class CBarCodeControl;

class CBarCodeFacade final : public CImageFacade {
 public:
  explicit CBarCodeFacade(CBarCodeControl& barCode);

  virtual int32_t GetKindWord() noexcept;
  // The value set again, then the picture rebuilt.
  virtual void SetKindWord(int32_t kind) noexcept;
  virtual uint32_t GetFlagsWord() noexcept;
  // Then the picture rebuilt.
  virtual void SetFlagsWord(uint32_t flags) noexcept;
  // The text the model encodes (in host mode 4 the model is made first and given the
  // pending value); valid until the text changes.
  virtual const char16_t* GetText() noexcept;
  virtual void SetFirstOption(int32_t value) noexcept;
  virtual void SetSecondOption(int32_t value) noexcept;
  virtual int32_t GetFirstOption() noexcept;
  virtual int32_t GetSecondOption() noexcept;
  virtual intptr_t GetExtensionWord() noexcept;
  // The value set again, then the picture rebuilt.
  virtual void SetExtensionWord(intptr_t word) noexcept;
  ~CBarCodeFacade() override = default;

 private:
  CBarCodeControl& m_barCode;
};

}  // namespace qz
