/*
 * Keeps a font as set, in the form of a LOGFONTW plus two CSS texts and a colour, and works out
 * from these the LOGFONTW to draw with. ResolveLogFont is the centre: CreateFont and
 * CreateFontObject both call it, and it uses the keyword and length parsers to turn the size text
 * into a height. The kept fields are never overwritten by a resolution. CreateFont stores its
 * result and handle apart from them and compares the next resolution with that result, so setters,
 * CopyFrom and Load need not drop the handle. Save and Load must agree on field order and on the
 * version at which the family text appeared.
 */
#include "drawing/fonts/FontDescriptor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/text/NumberText.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"

namespace qz {
namespace {

constexpr uint32_t kDefaultCodePage = 1252;
constexpr int32_t kLogFontHeadSize = 28;  // the LOGFONTW before its face
constexpr int32_t kRawFaceSize = 32;      // bytes of an untagged saved face

bool IsEmptyText(const char16_t* text) { return text == nullptr || *text == 0; }

// Takes the measured length because a face that fills all 32 characters has no terminator to stop
// at.
std::u16string FaceOf(const LOGFONTW& font) { return std::u16string(font.lfFaceName, size_t(FaceNameLength(font))); }

// Saturating conversion toward zero.
int32_t Truncated(double value) {
  // NaN has to go first: it fails both range comparisons below and would reach the cast, which is
  // undefined for a value that int32_t cannot hold.
  if (std::isnan(value)) return 0;
  if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

// Points at 96 pixels per inch, negated: 12 points give -16, and 10 points give 13.33, rounded to
// -13.
int32_t PointsToHeight(int32_t points) { return -MulDiv(96, points, 72); }

int32_t DefaultPoints(int32_t serif) { return serif ? kDefaultPointsSerif : kDefaultPointsSansSerif; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

uint32_t CodePageOf(ICodePageSource* owner) { return owner ? owner->GetCodePage() : kDefaultCodePage; }

// A LOGFONTW with a weight of 0 read as 400.
LOGFONTW WithWeight(const LOGFONTW& font) {
  LOGFONTW copy = font;
  if (copy.lfWeight == 0) copy.lfWeight = kFontWeightNormal;
  return copy;
}

// A byte comparison works because LOGFONTW has no padding (20 + 8 + 64 = 92 bytes). It also covers
// the characters after the face's terminator, so equal faces match only if those are equal too,
// which the zero fill of SetFaceName ensures.
bool SameWords(const LOGFONTW& a, const LOGFONTW& b) { return std::memcmp(&a, &b, sizeof(LOGFONTW)) == 0; }

void WriteLogFontHead(CSerialStream& stream, const LOGFONTW& font) {
  stream.WriteDword(font.lfHeight);
  stream.WriteDword(font.lfWidth);
  stream.WriteDword(font.lfEscapement);
  stream.WriteDword(font.lfOrientation);
  stream.WriteDword(font.lfWeight);
  // These land at offsets 20 to 27 of the head, the same order in which ReadLogFontHead picks them
  // up; change both together.
  const uint8_t bytes[8] = {font.lfItalic,       font.lfUnderline,     font.lfStrikeOut, font.lfCharSet,
                            font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,   font.lfPitchAndFamily};
  stream.Write(bytes, sizeof bytes);
}

void ReadLogFontHead(CSerialStream& stream, LOGFONTW& font) {
  uint8_t bytes[kLogFontHeadSize];
  stream.Read(bytes, sizeof bytes);
  // Builds a little-endian value whatever the byte order of the machine. Widening to unsigned
  // before the shift keeps a high top byte from overflowing a signed int; F3 FF FF FF comes out as
  // -13.
  auto word = [&bytes](int i) {
    return int32_t(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                   uint32_t(bytes[i + 3]) << 24);
  };
  font.lfHeight = word(0);
  font.lfWidth = word(4);
  font.lfEscapement = word(8);
  font.lfOrientation = word(12);
  font.lfWeight = word(16);
  font.lfItalic = bytes[20];
  font.lfUnderline = bytes[21];
  font.lfStrikeOut = bytes[22];
  font.lfCharSet = bytes[23];
  font.lfOutPrecision = bytes[24];
  font.lfClipPrecision = bytes[25];
  font.lfQuality = bytes[26];
  font.lfPitchAndFamily = bytes[27];
}

// A text of mode 1 (tagged UTF-8 or one zero byte); anything else is damaged data.
void ReadBlockText(CSerialStream& stream, CRefString& out) {
  if (!stream.ReadRefText(out, kTextModeTaggedOrZero, kCodePageUtf8)) {
    ThrowModuleError(errors::kErrStreamOverrun, uint64_t(stream.GetPosition()), uint64_t(stream.Remaining()));
  }
}

}  // namespace

int32_t CssSizeKeywordIndex(const char16_t* text, int32_t serif) {
  if (!text) return 2;
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  // One digit is read and the rest ignored, so "+12" counts as "+1": 1 + 2 + serif, which is 4 for
  // a serif face and 3 otherwise.
  if (text[0] == u'+' && digit(text[1])) return (text[1] - u'0') + 2 + serif;
  if (text[0] == u'-' && digit(text[1])) return 2 + serif - (text[1] - u'0');
  // Each leading x moves one step away from the base word: "xx-small" is 2 - 2 = 0 and "xxx-large"
  // is 4 + 3 = 7. The hyphen is optional, so "xlarge" is 5 as well. With four or more the index
  // leaves the size table, and the caller must clamp it.
  int32_t xs = 0;
  while (text[xs] == u'x') ++xs;
  const char16_t* rest = text + xs;
  if (*rest == u'-') ++rest;
  const std::u16string_view word(rest);
  if (word == u"small") return 2 - xs;
  if (word == u"large") return 4 + xs;
  if (word == u"medium") return 3;
  if (word == u"smaller") return 1 + serif;
  if (word == u"larger") return 3 + serif;
  return 2;
}

int32_t CssLengthToHeight(const char16_t* text, int32_t serif) {
  constexpr int32_t kUnknownUnit = 12;
  if (!text) return kUnknownUnit;
  const char16_t* end = text;
  const double v = TextToDouble(text, &end);
  // An unmoved end pointer means that no number was read. Otherwise the unit is the whole
  // remainder, compared exactly, so "12 pt" and "12PT" both count as unknown.
  if (end == text) return kUnknownUnit;
  const std::u16string_view unit(end);
  if (unit == u"cm") return Truncated(v * -72 / 2.54);
  if (unit == u"mm") return Truncated(v * -72 / 25.4);
  if (unit == u"in") return Truncated(v * -72);
  // Rounds to the nearest pixel before negating: 7.5pt is 10 pixels, so -10. The px branch drops
  // the fraction instead, and 2.9px gives -2.
  if (unit == u"pt") return Truncated(-std::floor(v * 96 / 72 + 0.5));
  if (unit == u"pc") return Truncated(-std::floor(v * 1152 / 72 + 0.5));
  if (unit == u"px") return Truncated(-v);
  // A percentage of the default size: 50% of a serif font is half of -16, so -8; for a sans-serif
  // one half of -13 is -6.5, cut to -6.
  if (unit == u"%") return Truncated(double(MulDiv(-96, DefaultPoints(serif), 72)) * v / 100);
  return kUnknownUnit;
}

CFontDescriptor::CFontDescriptor(ICodePageSource* owner) : m_owner(owner) {}

// The descriptor owns its handle, which is why copying is deleted: two copies would delete the
// same one. A null handle is accepted.
CFontDescriptor::~CFontDescriptor() { DeleteObject(m_fontHandle); }

void CFontDescriptor::SetLogFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText) {
  m_logFont = font;
  if (!IsEmptyText(sizeText)) {
    // Assigning only on a change keeps the text's existing block, so pointers obtained from it
    // earlier stay usable.
    if (m_sizeText.Compare(sizeText) != 0) m_sizeText.AssignText(sizeText);
    // A size text replaces the numeric height. Zero also keeps IsSameFont from telling apart two
    // fonts that differ only in a height the text overrides.
    m_logFont.lfHeight = 0;
  } else {
    m_sizeText.Empty();
  }
  // Declared outside the branch because faceText may point into it until the end of the method.
  std::u16string face;
  if (IsEmptyText(faceText)) {
    face = FaceOf(m_logFont);
    faceText = face.c_str();
  }
  if (IsEmptyText(faceText)) {
    m_familyText.Empty();
  } else if (m_familyText.Compare(faceText) != 0) {
    m_familyText.AssignText(faceText);
  }
}

void CFontDescriptor::GetLogFont(LOGFONTW* font, CRefString* sizeText, CRefString* faceText) const {
  if (font) *font = m_logFont;
  if (sizeText) {
    if (m_sizeText.IsEmpty())
      sizeText->Empty();
    else
      *sizeText = m_sizeText;
  }
  if (faceText) {
    if (!m_familyText.IsEmpty()) {
      *faceText = m_familyText;
    } else {
      const std::u16string face = FaceOf(m_logFont);
      if (face.empty())
        faceText->Empty();
      else
        faceText->AssignText(face.c_str());
    }
  }
}

void CFontDescriptor::CopyFrom(const CFontDescriptor& other) {
  // The cached handle is left alone here; the next CreateFont resolves the copied fields and
  // replaces it if the result differs.
  if (&other == this) return;
  m_logFont = other.m_logFont;
  m_sizeText = other.m_sizeText;
  m_familyText = other.m_familyText;
  m_colour = other.m_colour;
}

bool CFontDescriptor::IsSameFont(const CFontDescriptor& other) const {
  // The kept faces are compared byte by byte here, case included, while the size and family texts
  // below are compared loosely.
  if (!SameWords(WithWeight(m_logFont), WithWeight(other.m_logFont))) return false;
  if (CompareLoose(m_sizeText, other.m_sizeText) != 0) return false;
  if (CompareLoose(m_familyText, other.m_familyText) != 0) return false;
  if (m_colour != other.m_colour) return false;
  // With this host flag the owners' code pages do not count; without it, fonts that are otherwise
  // equal differ when their owners' code pages do.
  if (Module().nHostFlags & kHostFlag4) return true;
  return CodePageOf(m_owner) == CodePageOf(other.m_owner);
}

void CFontDescriptor::ClearFont() {
  DeleteObject(m_fontHandle);
  // Must be nulled after the deletion, since CreateFont trusts a non-null handle. The kept
  // LOGFONTW and colour survive, so a height zeroed by a size text now resolves to the default
  // size.
  m_fontHandle = nullptr;
  m_sizeText.Empty();
  m_familyText.Empty();
}

void CFontDescriptor::ResolveLogFont(IPaintSurface* surface, LOGFONTW& out) const {
  out = m_logFont;
  // Serif is assumed until a matched face proves to be of the Swiss family. It selects the default
  // of 12 or 10 points and shifts the relative sizes by one step.
  int32_t serif = 1;
  bool matched = false;
  const CIfacePtr<IPaintFontObject> fontObject(!m_familyText.IsEmpty() && surface ? surface->CreateFontObject() : nullptr);
  if (fontObject) {
    const int32_t height = out.lfHeight;
    // Each candidate is probed at this fixed height; the kept one is put back after the loop,
    // because the size step below still tests it.
    out.lfHeight = 12;
    const std::u16string_view family(m_familyText.GetText(), size_t(m_familyText.GetLength()));
    size_t start = 0;
    while (!matched && start <= family.size()) {
      size_t comma = family.find(u',', start);
      if (comma == std::u16string_view::npos) comma = family.size();
      std::u16string_view field = family.substr(start, comma - start);
      // Advanced before the blank check so that "continue" cannot repeat a field. After the last
      // field start becomes size + 1, which ends the loop.
      start = comma + 1;
      while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
      while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
      if (field.empty()) continue;
      // Written straight into the result, so if no name matches, the last one tried remains.
      // Reading it back as asked, rather than using the field, compares a name longer than 31
      // characters in its shortened form.
      SetFaceName(out, field.data(), int32_t(field.size()));
      static_cast<void>(fontObject->SetLogFont(out));  // the face read back tells
      char16_t selected[kFaceNameSize + 1] = {};
      fontObject->GetFaceName(selected, kFaceNameSize + 1);
      selected[kFaceNameSize] = 0;
      const std::u16string asked = FaceOf(out);
      if (CompareLoose(CRefString(selected), CRefString(asked.c_str())) == 0) {
        matched = true;
        CPaintTextMetrics metrics{};
        if (fontObject->GetTextMetrics(metrics) == 0) serif = (metrics.bPitchAndFamily & 0xF0) == kFamilySwiss ? 0 : 1;
      }
    }
    out.lfHeight = height;
  }
  // Reached with an empty face when the kept LOGFONTW has none and no family name was tried, for
  // example without a surface or with a list of blanks and commas.
  if (!matched && FaceNameLength(out) == 0) SetFaceName(out, kFallbackFace);

  if (m_sizeText.IsEmpty()) {
    if (out.lfHeight == 0) out.lfHeight = PointsToHeight(DefaultPoints(serif));
    return;
  }
  const char16_t* size = m_sizeText.GetText();
  // Only a leading digit leads to the length parser. A signed text such as "-5" is a relative
  // size, and an unrecognised word ends up at index 2, which is 12 points.
  if (size[0] >= u'0' && size[0] <= u'9') {
    out.lfHeight = CssLengthToHeight(size, serif);
  } else if (std::u16string_view(size) == u"em" || std::u16string_view(size) == u"ex") {
    out.lfHeight = PointsToHeight(DefaultPoints(serif));
  } else {
    int32_t index = CssSizeKeywordIndex(size, serif);
    // Relative sizes can leave the table of eight: "-5" with serif is 2 + 1 - 5 = -2, taken as 0,
    // so 7 points and a height of -9.
    if (index < 0) index = 0;
    if (index > 7) index = 7;
    out.lfHeight = PointsToHeight(kCssPointSizes[index]);
  }
}

HFONT CFontDescriptor::CreateFont(CDrawContext& context) {
  LOGFONTW resolved;
  ResolveLogFont(context.GetSurface(), resolved);
  // The descriptor keeps ownership of the handle it returns. A handle obtained earlier becomes
  // invalid once a later call resolves differently, or after ClearFont. If creation failed, the
  // null handle makes the next call try again.
  if (m_fontHandle && SameWords(resolved, m_resolvedLogFont)) return m_fontHandle;
  DeleteObject(m_fontHandle);
  m_resolvedLogFont = resolved;
  m_fontHandle = CreateFontIndirectW(&m_resolvedLogFont);
  return m_fontHandle;
}

IPaintFontObject* CFontDescriptor::CreateFontObject(IPaintSurface* surface) const {
  if (!surface) return nullptr;
  CIfacePtr<IPaintFontObject> fontObject(surface->CreateFontObject());
  if (!fontObject) return nullptr;
  LOGFONTW resolved;
  ResolveLogFont(surface, resolved);
  if (fontObject->SetLogFont(resolved) != 0) return nullptr;
  // Hands the reference to the caller; on the earlier returns the holder releases the object
  // itself.
  return fontObject.Detach();
}

CRefString CFontDescriptor::GetSizeText() const {
  if (!m_sizeText.IsEmpty()) return m_sizeText;
  CRefString text;
  if (m_logFont.lfHeight != 0) {
    // Widened before negation because the smallest 32-bit height has no positive 32-bit
    // counterpart; it yields "2147483648px".
    const int64_t height = m_logFont.lfHeight < 0 ? -int64_t(m_logFont.lfHeight) : int64_t(m_logFont.lfHeight);
    RequireRefOk(text.Format(u"%I64dpx", height));
  } else {
    text.AssignText(u"12pt");
  }
  return text;
}

void CFontDescriptor::Save(CSerialStream& stream) const {
  WriteLogFontHead(stream, m_logFont);
  // False writes an empty face as a tagged text too, whereas the two block texts pass true and
  // shrink to one zero byte when empty.
  stream.WriteTaggedUtf8(FaceOf(m_logFont).c_str(), false);
  stream.WriteDword(int32_t(m_colour));
  stream.WriteDword(int32_t(kTag));
  CStateBlockWriter block(stream, kVersion);
  stream.WriteTaggedUtf8(m_sizeText.GetText(), true);
  stream.WriteTaggedUtf8(m_familyText.GetText(), true);
  block.End();
}

void CFontDescriptor::Load(CSerialStream& stream) {
  // Everything is read into locals and stored only at the end, so an error thrown midway leaves
  // the members untouched.
  LOGFONTW font{};
  ReadLogFontHead(stream, font);
  CRefString face;
  if (!stream.ReadRefText(face, kTextModeTagged, kCodePageUtf8)) {
    char raw[kRawFaceSize];
    stream.Read(raw, sizeof raw);
    // The saved face may fill all 32 bytes without a terminator, hence the bounded length and the
    // extra zeroed character in the wide buffer.
    const size_t length = strnlen(raw, sizeof raw);
    char16_t wide[kRawFaceSize + 1] = {};
    WideFromCp1252(raw, length, wide, kRawFaceSize);
    face.AssignText(wide);
  }
  SetFaceName(font, face.GetText());
  const uint32_t colour = uint32_t(stream.ReadDwordValue());
  if (stream.ReadOptionalTag(int32_t(kTag)) != 2) {
    // Older data: the descriptor ends here and keeps its texts.
    m_logFont = font;
    m_colour = colour;
    return;
  }
  CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
  CRefString size;
  CRefString family;
  ReadBlockText(stream, size);
  if (block.Version() >= kFamilyTextVersion) {
    ReadBlockText(stream, family);
  } else {
    // Version 12200 has no family text, so the list becomes the single saved face, or stays empty
    // if there is none.
    const std::u16string logFace = FaceOf(font);
    if (!logFace.empty()) family.AssignText(logFace.c_str());
  }
  // Moves past any bytes that a later version added to the block, so the data after it is read
  // from the right place.
  block.End();
  m_logFont = font;
  m_colour = colour;
  m_sizeText = size;
  m_familyText = family;
}

void CFontDescriptor::SaveWithNote(CSerialStream& stream, const char* note) const {
  Save(stream);
  // Load stops after the first block, so the note remains in the stream for the code that called
  // it.
  CStateBlockWriter block(stream, kVersion);
  stream.WriteText(note ? note : "");
  block.End();
}

}  // namespace qz
