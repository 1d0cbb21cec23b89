/*
 * Packs the alignments into the flags word and back, and keeps the reference count of the host
 * object the parameters hold.
 */
#include "controls/rich/barcode/BarCodeParameters.h"

namespace qz {

int32_t CBarCodeAlignmentField::Read(uint32_t flags) const {
  if (flags & nBitFor[0]) return 0;
  if ((flags & nBitFor[2]) && !(flags & nBitFor[1])) return 2;
  return 1;
}

bool CBarCodeAlignmentField::Write(uint32_t& flags, int32_t alignment) const {
  if (alignment < 0 || alignment > 2) return false;
  // For the vertical field, alignment 2 on 0x12400000 clears bits 22 to 24 and sets bit 23:
  // 0x12800000.
  flags = (flags & ~(nBitFor[0] | nBitFor[1] | nBitFor[2])) | nBitFor[alignment];
  return true;
}

CBarCodeParameters::~CBarCodeParameters() {
  if (m_pHeld) m_pHeld->Release();
}

void CBarCodeParameters::SetText(const char16_t* text) { RequireRefOk(m_sText.SetText(text ? text : u"")); }

IHostCountedObject* CBarCodeParameters::GetHeldObject() const {
  if (m_pHeld) m_pHeld->AddRef();
  return m_pHeld;
}

void CBarCodeParameters::SetHeldObject(IHostCountedObject* object) {
  // Taken before the old reference is dropped, so setting the same object again cannot destroy it.
  if (object) object->AddRef();
  if (m_pHeld) m_pHeld->Release();
  m_pHeld = object;
}

}  // namespace qz
