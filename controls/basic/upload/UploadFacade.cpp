/*
 * Passes calls on an upload field on to its control inside GuardedEntry. Flags cross as 32-bit
 * integers: any nonzero input switches one on, and the answers are 1 or 0.
 */
#include "controls/basic/upload/UploadFacade.h"

#include "controls/basic/upload/UploadControl.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/values/Value.h"

namespace qz {

CUploadFacade::CUploadFacade(CUploadControl& upload) : CControlFacade(upload), m_upload(upload) {}

int32_t CUploadFacade::Answer1Second() noexcept { return CUploadControl::kIndexedAccessForm; }

int32_t CUploadFacade::IsMultiple() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_upload.IsMultiple() ? 1 : 0; });
}

void CUploadFacade::SetMultiple(int32_t on) noexcept {
  GuardedEntry([&] { m_upload.SetMultiple(on != 0); });
}

int32_t CUploadFacade::GetUploadOption() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_upload.GetUploadOption() ? 1 : 0; });
}

void CUploadFacade::SetUploadOption(int32_t on) noexcept {
  GuardedEntry([&] { m_upload.SetUploadOption(on != 0); });
}

// The index counts from 1, as in the function called. The error object goes to the guard too, and
// 0 doubles as its fallback answer.
int32_t CUploadFacade::GetUploadedFile(int32_t index, CValue& out, CXError* error) {
  return GuardedEntry<int32_t>(0, error, [&] { return GetUploadedFileValue(m_upload, index, out, error) ? 1 : 0; });
}

}  // namespace qz
