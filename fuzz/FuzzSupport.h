#pragma once
// What the fuzz targets of saved states share: whether bytes load (a refusal with a
// numbered error, or for want of memory, is an answer, not a finding), and the
// byte-for-byte comparison of two saved forms.
#include <cstring>
#include <new>

#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/XError.h"

namespace qz::fuzz {

// True when the load ran through; false when it was refused.
template <typename Fn>
bool Loads(Fn&& load) {
  try {
    load();
    return true;
  } catch (const CXError&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

inline bool SameBytes(const CByteBuffer& a, const CByteBuffer& b) {
  return a.GetSize() == b.GetSize() &&
         (a.GetSize() == 0 || std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetSize())) == 0);
}

}  // namespace qz::fuzz
