/*
 * Holds the display settings of an image and moves them to and from a stream as a fixed run of
 * words. Save writes the newest layout; Load also takes the shorter older ones, each a prefix of
 * the next, and then normalises the kind, the mode and the scaled flag. The style counts
 * references on one image object, while the two host objects are plain pointers and are saved as
 * 0.
 */
#include "drawing/styles/ImageStyle.h"

#include <algorithm>
#include <cstring>

#include "drawing/painters/PaintService.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Colour.h"

namespace qz {
namespace {

// Bytes after the version word, by version (9 has no version word).
constexpr uint32_t kSavedSize9 = 40;    // ten words
constexpr uint32_t kSavedSize10 = 44;   // eleven words: with the transparent colour
constexpr uint32_t kSavedSize11 = 68;   // with the scales and the pair
constexpr uint32_t kSavedSize12 = 84;   // with the words 10 and 1, the last word and object
constexpr int32_t kFirstVersionWord = 10;

// Load maps anything below 10 to 9 and refuses anything above 12, so the default branch means 12.
// A longer layout also needs a larger buffer in Load.
uint32_t SavedSize(int32_t version) {
  switch (version) {
    case 9: return kSavedSize9;
    case 10: return kSavedSize10;
    case 11: return kSavedSize11;
    default: return kSavedSize12;
  }
}

int32_t Word(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Each half goes through uint32_t before it is widened; otherwise a low word with its top bit set
// would be sign-extended and fill the high half with ones.
double Real(const uint8_t* p) {
  const uint64_t bits = uint64_t(uint32_t(Word(p))) | uint64_t(uint32_t(Word(p + 4))) << 32;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void WriteReal(CSerialStream& stream, double value) {
  int64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  stream.WriteQword(bits);
}

int32_t ClampSize(int32_t value) { return std::clamp(value, 1, CImageStyle::kMaxSize); }

}  // namespace

CImageStyle::~CImageStyle() {
  if (m_pImage) m_pImage->Release();
}

void CImageStyle::CopyFrom(const CImageStyle& other) {
  if (&other == this) return;
  // The new image gains its reference before the old one loses its own, so the count never dips
  // when both styles hold the same image.
  if (other.m_pImage) other.m_pImage->AddRef();
  if (m_pImage) m_pImage->Release();
  m_nDisplayKind = other.m_nDisplayKind;
  m_nMode = other.m_nMode;
  m_nWidth = other.m_nWidth;
  m_nHeight = other.m_nHeight;
  m_anWords[0] = other.m_anWords[0];
  m_anWords[1] = other.m_anWords[1];
  m_point = other.m_point;
  m_nWord = other.m_nWord;
  m_pObject = other.m_pObject;
  m_nTransparentColour = other.m_nTransparentColour;
  m_dScaleX = other.m_dScaleX;
  m_dScaleY = other.m_dScaleY;
  m_anPair[0] = other.m_anPair[0];
  m_anPair[1] = other.m_anPair[1];
  m_nWord10 = other.m_nWord10;
  m_nWord1 = other.m_nWord1;
  m_nLastWord = other.m_nLastWord;
  m_pLastObject = other.m_pLastObject;
  m_nFrameCounter = other.m_nFrameCounter;
  m_bScaled = other.m_bScaled;
  m_anTail[0] = other.m_anTail[0];
  m_anTail[1] = other.m_anTail[1];
  m_nImageReference = other.m_nImageReference;
  m_pImage = other.m_pImage;
  m_nFinalWord = other.m_nFinalWord;
}

void CImageStyle::SetImageObject(IPaintImage* image) {
  if (m_nImageReference >= 0 || image == m_pImage) return;
  if (image) image->AddRef();
  if (m_pImage) m_pImage->Release();
  m_pImage = image;
}

void CImageStyle::SetMode(int32_t mode) {
  if (mode >= 0 && mode <= kMaxMode) m_nMode = mode;
}

void CImageStyle::SetSize(int32_t width, int32_t height) {
  m_nWidth = ClampSize(width);
  m_nHeight = ClampSize(height);
  m_nFrameCounter = 0;
}

// Stores n - 1 and answers the previous counter plus one, in effect the n of the call before:
// after StepFrame(5) the counter is 4 and the next call answers 5. An n of 1 or less stores 0.
int32_t CImageStyle::StepFrame(int32_t n) {
  const int32_t old = m_nFrameCounter;
  m_nFrameCounter = n > 1 ? n - 1 : 0;
  return old + 1;
}

bool CImageStyle::IsDrawable() {
  switch (m_nDisplayKind & 0xFFFF) {
    case 0:
    case 2:
    case 3: return true;
    // Kind 1 is drawable only with a non-zero parameter in the high half: 0x00050001 is, the
    // default 1 is not.
    case 1: return (m_nDisplayKind >> 16) != 0;
    case 4: return false;
    default: return true;
  }
}

void CImageStyle::SetTransparentColour(uint32_t colour) {
  if (!IsColourNone(colour)) m_nTransparentColour = colour;
}

void CImageStyle::SetScale(double x, double y) {
  m_dScaleX = x;
  m_dScaleY = y;
  // The flag is derived from the scales, so code that writes them must set it too, as Load does.
  m_bScaled = x != 1.0 || y != 1.0;
}

void CImageStyle::GetScales(double* x, double* y) {
  if (x) *x = m_dScaleX;
  if (y) *y = m_dScaleY;
}

void CImageStyle::Save(CSerialStream& stream) const {
  stream.WriteDword(kVersion);
  stream.WriteDword(int32_t(m_nDisplayKind));
  stream.WriteDword(m_nMode);
  stream.WriteDword(m_nWidth);
  stream.WriteDword(m_nHeight);
  stream.WriteDword(m_anWords[0]);
  stream.WriteDword(m_anWords[1]);
  stream.WriteDword(m_point.x);
  stream.WriteDword(m_point.y);
  stream.WriteDword(m_nWord);
  // An object reference means nothing outside the process: its place holds 0.
  stream.WriteDword(0);
  stream.WriteDword(int32_t(m_nTransparentColour));
  WriteReal(stream, m_dScaleX);
  WriteReal(stream, m_dScaleY);
  stream.WriteDword(m_anPair[0]);
  stream.WriteDword(m_anPair[1]);
  stream.WriteDword(m_nWord10);
  stream.WriteDword(m_nWord1);
  stream.WriteDword(m_nLastWord);
  stream.WriteDword(0);
}

void CImageStyle::Load(CSerialStream& stream) {
  int32_t version = stream.ReadDwordValue();
  if (version < kFirstVersionWord) {
    // Version 9 data starts directly with the display kind, so a first word such as 1 is a
    // setting: step back and read it again with the other nine.
    stream.Seek(-4, kSeekFromPosition);
    version = kOldestVersion;
  } else if (version > kVersion) {
    ThrowModuleError(errors::kErrVersionTooNew, kStreamModuleName);
  }
  uint8_t saved[kSavedSize12];
  // The whole layout is read before the first field is assigned, so a read that raises leaves the
  // style untouched.
  stream.Read(saved, SavedSize(version));

  // The words in saved order; the object references (words 9 and 20) are skipped.
  m_nDisplayKind = uint32_t(Word(saved));
  m_nMode = Word(saved + 4);
  m_nWidth = Word(saved + 8);
  m_nHeight = Word(saved + 12);
  m_anWords[0] = Word(saved + 16);
  m_anWords[1] = Word(saved + 20);
  m_point = POINT{Word(saved + 24), Word(saved + 28)};
  m_nWord = Word(saved + 32);
  // Fields that an older layout lacks keep the values they had before the load.
  if (version >= 10) m_nTransparentColour = uint32_t(Word(saved + 40));
  if (version >= 11) {
    m_dScaleX = Real(saved + 44);
    m_dScaleY = Real(saved + 52);
    m_anPair[0] = Word(saved + 60);
    m_anPair[1] = Word(saved + 64);
  }
  if (version >= 12) {
    m_nWord10 = Word(saved + 68);
    m_nWord1 = Word(saved + 72);
    m_nLastWord = Word(saved + 76);
  }
  const uint32_t kind = m_nDisplayKind & 0xFFFF;
  // The parameter in the high half is dropped along with the kind, so 0x000500FF becomes plain 1,
  // which is not drawable.
  if (kind == 0 || kind == 255) m_nDisplayKind = 1;
  if (m_nMode == 0) m_nMode = 1;
  if (version >= 11) m_bScaled = m_dScaleX != 1.0 || m_dScaleY != 1.0;
}

}  // namespace qz
