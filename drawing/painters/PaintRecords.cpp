/*
 * Gives the painter service's description records their starting values. Each constructor takes
 * the size field from sizeof, so it follows the build's pointer width, and sets all the remaining
 * fields too, leaving none indeterminate. A caller then changes only what it needs.
 */
#include "drawing/painters/PaintRecords.h"

#include <cstdlib>
#include <cstring>

#include "foundation/values/Colour.h"

namespace qz {
namespace {

void KeepBrush(CBrushSpec*) {}

// Brush records keep a pointer to this table, so it has static storage and outlives them.
constexpr CBrushSpecOps kBrushOps = {&KeepBrush};

}  // namespace

CBrushSpec::CBrushSpec(uint32_t colour)
    : pOps(&kBrushOps), nSize(int32_t(sizeof(CBrushSpec))), nReserved(0), nKind(kSolid), nColour(colour),
      nAlpha(255) {}

// A none colour switches the kind to no line, while width and colour are still stored as given.
CPenSpec::CPenSpec(uint32_t colour, int32_t width)
    : nSize(int32_t(sizeof(CPenSpec))),
      nKind(IsColourNone(colour) ? kNoLine : 0),
      nWidth(width),
      nColour(colour),
      nWord16(0),
      nAlpha(255),
      nWord24(0),
      nWord28(2),
      dMiterLimit(10.0),
      nWord40(0),
      nWord44(0),
      nWord48(0),
      nPadding52(0),
      dScale(1.0) {}

CTextDrawOptions::CTextDrawOptions()
    : nSize(int32_t(sizeof(CTextDrawOptions))),
      nWord4(1),
      nHorizontalMode(kAlignLeft),
      nMultiLine(1),
      nWrap(0),
      nWord20(1),
      nWord24(0),
      nWord28(0),
      nColour(0),
      nAlpha(255),
      nWord40(0),
      nWord44(0),
      nWord48(-1),
      nWord52(0),
      nWord56(0),
      nWord60(-1),
      nWord64(-1),
      nWord68(0) {}

CImageSaveOptions::CImageSaveOptions()
    : nSize(int32_t(sizeof(CImageSaveOptions))),
      nWord4(-1),
      nTransparentColour(0xFF00FF),
      abReserved{},
      nWord28(2),
      nWord32(0),
      nAlpha(255),
      nWord40(0),
      pBuffer(nullptr),
      nWordAfterBuffer(0) {}

// free accepts null, so a record whose buffer was never set needs no test.
CImageSaveOptions::~CImageSaveOptions() { std::free(pBuffer); }

}  // namespace qz
