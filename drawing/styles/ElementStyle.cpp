/*
 * Merges styles by the attributes each one imposes, and saves and loads that choice along with the
 * frame. GetOverrideFlags joins the stored option bits with two bits worked out from the colours.
 * ApplyOverride returns the target itself when the result is 0; otherwise MergeOverride writes the
 * selected attributes into an owned copy, which later overrides reuse because MakeOwnedCopy
 * returns an owned style as it is.
 */
#include "drawing/styles/ElementStyle.h"

#include <climits>
#include <cstring>

#include "drawing/fonts/LogFont.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/NameText.h"

namespace qz {
namespace {

constexpr int32_t kBoldWeight = 700;
constexpr int32_t kNormalWeight = 400;

bool HasOwnColour(uint32_t colour) { return colour != kStyleColourUnset && !IsStyleColourNone(colour); }

uint8_t ImposedFlag(uint8_t overriding) { return overriding == 1 ? 1 : 0; }

}  // namespace

CElementStyle::CElementStyle(ICodePageSource* owner) : CTextFrameStyle(owner) {
  m_backColour = kStyleColourNone;
  m_textStyle.SetTextColour(kStyleColourNone);
}

CElementStyle::~CElementStyle() = default;

// Only copies made by MakeOwnedCopy delete themselves at zero; for other styles the count falls
// but the object stays, so their holder must end their life.
int32_t CElementStyle::Release() {
  const int32_t left = --m_refCount;
  if (left == 0 && m_owned) delete this;
  return left;
}

void CElementStyle::CopyFrom(const CElementStyle& other) {
  CTextFrameStyle::CopyFrom(other);
  m_optionBits = other.m_optionBits;
}

void CElementStyle::SetOptionBits(uint32_t bits, bool on) {
  bits &= ~kComputedBits;
  if (on) {
    m_optionBits |= bits;
  } else {
    m_optionBits &= ~bits;
  }
}

uint32_t CElementStyle::GetOverrideFlags() const {
  uint32_t flags = m_optionBits & ~kComputedBits;
  if (HasOwnColour(m_backColour)) flags |= kStyleHasBackColour;
  if (HasOwnColour(m_textStyle.GetTextColour())) flags |= kStyleHasTextColour;
  return flags;
}

CElementStyle* CElementStyle::MakeOwnedCopy(CElementStyle* style, ICodePageSource* owner) {
  if (style->m_owned) return style;
  auto* copy = new CElementStyle(owner);
  copy->CopyFrom(*style);
  copy->m_owned = 1;
  return copy;
}

void CElementStyle::MergeOverride(CElementStyle& target, const CElementStyle& overriding) {
  const uint32_t f = overriding.GetOverrideFlags();
  // With no flag set, the style names and background painter at the end are passed over too, as
  // they have no flag of their own.
  if (f == 0) return;
  CFontDescriptor& font = target.m_textStyle.Font();
  const CFontDescriptor& other = overriding.m_textStyle.Font();
  LOGFONTW& log = font.KeptLogFont();
  const LOGFONTW& otherLog = other.GetKeptLogFont();
  if (f & kStyleImposesFace) {
    std::memcpy(log.lfFaceName, otherLog.lfFaceName, sizeof log.lfFaceName);
    font.SetFamilyText(other.GetFamilyText());
  }
  // The weight becomes one of two values: 600 gives 400 and 900 gives 700.
  if (f & kStyleImposesWeight) log.lfWeight = otherLog.lfWeight >= kBoldWeight ? kBoldWeight : kNormalWeight;
  if (f & kStyleImposesItalic) log.lfItalic = ImposedFlag(otherLog.lfItalic);
  if (f & kStyleImposesUnderline) log.lfUnderline = ImposedFlag(otherLog.lfUnderline);
  if (f & kStyleImposesStrikeOut) log.lfStrikeOut = ImposedFlag(otherLog.lfStrikeOut);
  if (f & kStyleImposesHeight) {
    log.lfHeight = otherLog.lfHeight;
    font.SetSizeTextKept(other.GetSizeTextKept());
  }
  if (f & kStyleImposesFrame) {
    // CopyFrameFrom also overwrites the back colour, so the target's own is put back in both
    // places that hold it; the next step decides on that colour by separate flags.
    const uint32_t back = target.m_backColour;
    target.CopyFrameFrom(overriding, false);
    target.m_backColour = back;
    target.m_textStyle.SetBackColour(back);
  }
  // kStyleImposesBackColour lets a style impose even "no colour"; without it, a back colour of
  // none leaves the target's alone.
  if (f & (kStyleHasBackColour | kStyleImposesBackColour)) {
    target.m_backColour = overriding.m_backColour;
    target.m_textStyle.SetBackColour(overriding.m_backColour);
  }
  if (f & kStyleHasTextColour) target.m_textStyle.SetTextColour(overriding.m_textStyle.GetTextColour());
  if (f & kStyleImposesHAlign) {
    target.SetTextAlignment(target.m_textStyle.GetVAlign(), overriding.m_textStyle.GetHAlign());
  }
  // SetTextAlignment takes both alignments, so the other one is read back from the target. With
  // both flags set, this call keeps the horizontal value just imposed.
  if (f & kStyleImposesVAlign) {
    target.SetTextAlignment(overriding.m_textStyle.GetVAlign(), target.m_textStyle.GetHAlign());
  }
  AppendWithSpace(target.m_styleNames, overriding.m_styleNames);
  if (overriding.m_backgroundPainter) target.SetBackgroundPainter(overriding.m_backgroundPainter);
}

CElementStyle* CElementStyle::ApplyOverride(CElementStyle* target, const CElementStyle& overriding,
                                            ICodePageSource* owner) {
  if (overriding.GetOverrideFlags() == 0) return target;
  CElementStyle* copy = MakeOwnedCopy(target, owner);
  MergeOverride(*copy, overriding);
  return copy;
}

CElementStyle* CElementStyle::ApplyOverrideHeld(CElementStyle* target, const CElementStyle& overriding,
                                                ICodePageSource* owner) {
  CElementStyle* answer = ApplyOverride(target, overriding, owner);
  // An owned answer already carries a reference for the caller; one more would keep the caller's
  // Release from bringing it to zero.
  if (!answer->m_owned) answer->AddRef();
  return answer;
}

void CElementStyle::Save(CSerialStream& stream) const {
  CStateBlockWriter block(stream, kTag);
  CTextFrameStyle::Save(stream);
  stream.WriteDword(int32_t(m_optionBits));
  block.End();
}

void CElementStyle::Load(CSerialStream& stream) {
  CStateBlockReader block(stream, INT32_MIN, INT32_MAX);
  CTextFrameStyle::Load(stream);
  m_optionBits = uint32_t(stream.ReadDwordValue());
  const int32_t tag = block.Version();
  // Needs the kind and border colour loaded above. Tag 13202 with a filled frame loses the frame
  // bit, tag 13203 loses it only when the border colour is unset, and tag 13204 keeps what was
  // stored.
  if ((tag < kFrameBitTag && m_kind == kKindFilled) || (tag < kTag && m_borderColour == kStyleColourUnset)) {
    m_optionBits &= ~uint32_t(kStyleImposesFrame);
  }
  block.End();
}

void SaveQuad(CSerialStream& stream, const int32_t words[4]) {
  CStateBlockWriter block(stream, CElementStyle::kQuadTag);
  for (int i = 0; i < 4; ++i) stream.WriteDword(words[i]);
  block.End();
}

void LoadQuad(CSerialStream& stream, int32_t words[4]) {
  CStateBlockReader block(stream, INT32_MIN, INT32_MAX);
  // Read aside first, so that an exception from a read or from End leaves the caller's four words
  // unchanged.
  int32_t read[4];
  for (int32_t& word : read) word = stream.ReadDwordValue();
  block.End();
  for (int i = 0; i < 4; ++i) words[i] = read[i];
}

}  // namespace qz
