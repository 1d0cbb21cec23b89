#pragma once
// CFontValue: the record in which a font travels to and from the language runtime as
// a value of type 65 (the element font property 46). The host reads and writes it
// field by field, so it is a fixed C layout: the operations pointer is pointer-sized,
// which on x86-64 shifts every later offset by four and makes the record 112 bytes;
// the 32-bit check build asserts the documented 108-byte layout. The record's size
// field always holds the record's size on the build.
#include <cstddef>
#include <cstdint>

#include "drawing/fonts/LogFont.h"
#include "foundation/values/ValueHooks.h"

namespace qz {

// Operations of the record, in this order: delete the record; interlocked decrement,
// delete at zero. A language value of type 65 holds the record through them.
using CFontValueOps = CCountedRecordOps;

inline constexpr uint32_t kFontStyleNew = 0x01;  // set in a new record only
inline constexpr uint32_t kFontStyleUnderline = 0x02;
inline constexpr uint32_t kFontStyleItalic = 0x04;
inline constexpr uint32_t kFontStyleBold = 0x08;
inline constexpr uint32_t kFontStyleStrikeOut = 0x10;

inline constexpr int32_t kFontValueNoColour = -1;
inline constexpr int32_t kFontValueColourNotSet = -3;
// The language type code of a font value.
inline constexpr int32_t kFontValueType = 65;

struct CFontValue {
  const CFontValueOps* pOps;
  int32_t nRefCount;
  char16_t szFace[kFaceNameSize];  // always terminated
  uint32_t nStyle;
  int32_t nSize;    // points
  int32_t nAngle;   // degrees
  int32_t nColour;  // 0..0xFFFFFF, -1 none, -3 not set
  int32_t nRecordSize;
  uint32_t nCharSet;  // low byte; the upper bytes are kept
  int32_t anReserved[3];

  // "Arial", 12 points, style 1, colour -3, character set 1.
  CFontValue();
  // A new record on the heap (count 0), for the host.
  static CFontValue* Create();

  void ToLogFont(LOGFONTW& out) const;
  void FromLogFont(const LOGFONTW& font);

  // The element font property: a record built from the element's font and text
  // colour (0xFBADC0DE leaves -3; the none codes give -1; others are clamped to
  // 0xFFFFFF).
  static int32_t ColourFromElement(uint32_t textColour);
  // The record's colour for the element's font setter (-3 becomes 0xFBADC0DE).
  static uint32_t ColourToElement(int32_t colour);
};

#if defined(QZ_M32_CHECK)
static_assert(sizeof(CFontValue) == 108);
static_assert(offsetof(CFontValue, nRefCount) == 4);
static_assert(offsetof(CFontValue, szFace) == 8);
static_assert(offsetof(CFontValue, nStyle) == 72);
static_assert(offsetof(CFontValue, nSize) == 76);
static_assert(offsetof(CFontValue, nAngle) == 80);
static_assert(offsetof(CFontValue, nColour) == 84);
static_assert(offsetof(CFontValue, nRecordSize) == 88);
static_assert(offsetof(CFontValue, nCharSet) == 92);
static_assert(offsetof(CFontValue, anReserved) == 96);
#else
static_assert(sizeof(CFontValue) == 112);
static_assert(offsetof(CFontValue, szFace) == 12);
static_assert(offsetof(CFontValue, anReserved) == 100);
#endif

}  // namespace qz
