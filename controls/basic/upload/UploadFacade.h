#pragma once
// CUploadFacade: the facade of the upload field (made by CUploadControl::CreateFacade).
// It starts with the control facade's operations and appends the field's option bits
// (positions in comments, going on from 117). The field answers the second form of
// indexed access: an entry of its received files is an uploaded-file object of the
// language.
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CUploadControl;
class CValue;
class CXError;

class CUploadFacade : public CControlFacade {
 public:
  explicit CUploadFacade(CUploadControl& upload);

  int32_t Answer1Second() noexcept override;  // 30: the form of indexed access (2)

  virtual int32_t IsMultiple() noexcept;              // 117: option bit 0 (several files)
  virtual void SetMultiple(int32_t on) noexcept;      // 118
  virtual int32_t GetUploadOption() noexcept;         // 119: option bit 1
  virtual void SetUploadOption(int32_t on) noexcept;  // 120

  // --- Services of the module (not host operations) ---
  // Entry `index` (from 1) of the received files as a language value holding a new
  // uploaded-file object; 0 after 310038 (the value is then left empty).
  [[nodiscard]] int32_t GetUploadedFile(int32_t index, CValue& out, CXError* error);

 private:
  CUploadControl& m_upload;
};

}  // namespace qz
