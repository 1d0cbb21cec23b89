#pragma once
// Geometry and the description records handed to the host's painter service. The
// records are shared in memory with the service: fixed field order and widths,
// little-endian; a field that holds a pointer is pointer-sized, so on x86-64 the
// offsets after it shift and the record grows (the 32-bit check build asserts the
// documented offsets). Each record carries its own size in its size field.
#include <cstddef>
#include <cstdint>

namespace qz {

struct POINT {
  int32_t x;
  int32_t y;
};

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// A rectangle as position and size.
struct CPosSize {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  void SetFromRect(const RECT& rect) {
    x = rect.left;
    y = rect.top;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
  }
  static CPosSize FromCorners(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return CPosSize{left, top, right - left, bottom - top};
  }
  void Copy(const CPosSize& other) { *this = other; }
};

// The size record of CreatePaintSurface.
struct CPaintSize {
  int32_t nWidth;
  int32_t nHeight;
};

struct CBrushSpec;
// The operations table at the head of a brush record. The records belong to whoever
// made them; the service never frees them, so destroy does nothing.
struct CBrushSpecOps {
  void (*pfnDestroy)(CBrushSpec* brush);
};

// A solid brush.
struct CBrushSpec {
  static constexpr int32_t kSolid = 6;

  const CBrushSpecOps* pOps;
  int32_t nSize;
  int32_t nReserved;
  int32_t nKind;
  uint32_t nColour;
  int32_t nAlpha;

  explicit CBrushSpec(uint32_t colour);
};

struct CPenSpec {
  static constexpr int32_t kNoLine = 6;  // kind of a pen whose colour is a none code

  int32_t nSize;
  int32_t nKind;
  int32_t nWidth;
  uint32_t nColour;
  int32_t nWord16;
  int32_t nAlpha;
  int32_t nWord24;
  int32_t nWord28;
  double dMiterLimit;
  int32_t nWord40;
  int32_t nWord44;
  int32_t nWord48;
  int32_t nPadding52;  // keeps the real below at offset 56 on every build
  double dScale;

  // Width 1, black.
  CPenSpec() : CPenSpec(0, 1) {}
  CPenSpec(uint32_t colour, int32_t width);
};

struct CTextDrawOptions {
  static constexpr int32_t kAlignLeft = 0;
  static constexpr int32_t kAlignCentre = 1;
  static constexpr int32_t kAlignRight = 2;

  int32_t nSize;
  int32_t nWord4;  // 1; set to 0 by the text styles
  int32_t nHorizontalMode;
  int32_t nMultiLine;
  int32_t nWrap;
  int32_t nWord20;
  int32_t nWord24;
  int32_t nWord28;
  uint32_t nColour;
  int32_t nAlpha;
  int32_t nWord40;
  int32_t nWord44;
  int32_t nWord48;
  int32_t nWord52;
  int32_t nWord56;
  int32_t nWord60;
  int32_t nWord64;
  int32_t nWord68;

  CTextDrawOptions();
};

// Options of the host's image output. The buffer is owned and freed with free.
struct CImageSaveOptions {
  int32_t nSize;
  int32_t nWord4;
  uint32_t nTransparentColour;
  uint8_t abReserved[16];
  int32_t nWord28;
  int32_t nWord32;
  int32_t nAlpha;
  int32_t nWord40;
  void* pBuffer;
  int32_t nWordAfterBuffer;

  CImageSaveOptions();
  ~CImageSaveOptions();
  CImageSaveOptions(const CImageSaveOptions&) = delete;
  CImageSaveOptions& operator=(const CImageSaveOptions&) = delete;
};

#if defined(QZ_M32_CHECK)
static_assert(sizeof(CBrushSpec) == 24);
static_assert(offsetof(CBrushSpec, nSize) == 4);
static_assert(offsetof(CBrushSpec, nKind) == 12);
static_assert(offsetof(CBrushSpec, nColour) == 16);
static_assert(offsetof(CBrushSpec, nAlpha) == 20);
static_assert(sizeof(CImageSaveOptions) == 52);
static_assert(offsetof(CImageSaveOptions, nWord28) == 28);
static_assert(offsetof(CImageSaveOptions, nAlpha) == 36);
static_assert(offsetof(CImageSaveOptions, pBuffer) == 44);
static_assert(offsetof(CImageSaveOptions, nWordAfterBuffer) == 48);
#endif
// Records without pointers have one layout on every build.
static_assert(sizeof(CPenSpec) == 64);
static_assert(offsetof(CPenSpec, dMiterLimit) == 32);
static_assert(offsetof(CPenSpec, nWord48) == 48);
static_assert(offsetof(CPenSpec, dScale) == 56);
static_assert(sizeof(CTextDrawOptions) == 72);
static_assert(offsetof(CTextDrawOptions, nColour) == 32);
static_assert(offsetof(CTextDrawOptions, nWord68) == 68);
static_assert(sizeof(CPaintSize) == 8);

}  // namespace qz
