#pragma once
// CElementStyle: a captioned frame style that also says which of its attributes it
// imposes when it overrides another style. The painters of the calendar family
// compute the style of a cell by merging overriding styles onto a base style, each
// step on an owned copy, so that the base is never changed.
#include <cstdint>

#include "drawing/styles/TextFrameStyle.h"

namespace qz {

// What an element style imposes (its option bits).
enum EStyleOption : uint32_t {
  kStyleImposesFace = 0x1,
  kStyleImposesWeight = 0x2,
  kStyleImposesItalic = 0x4,
  kStyleImposesUnderline = 0x8,
  kStyleImposesStrikeOut = 0x10,
  kStyleImposesHeight = 0x20,
  kStyleImposesFrame = 0x80,
  kStyleImposesVAlign = 0x100,
  kStyleImposesHAlign = 0x200,
  kStyleImposesBackColour = 0x10000000,
  // Computed on every query: the style has a background / text colour of its own.
  kStyleHasBackColour = 0x10000,
  kStyleHasTextColour = 0x20000,
};

class CElementStyle : public CTextFrameStyle {
 public:
  static constexpr int32_t kTag = 13204;
  static constexpr int32_t kFrameBitTag = 13203;  // older tags: see Load
  static constexpr int32_t kQuadTag = 180;
  static constexpr uint32_t kComputedBits = kStyleHasBackColour | kStyleHasTextColour;

  // A kind-1 captioned frame with no colours that imposes nothing.
  explicit CElementStyle(ICodePageSource* owner = nullptr);
  ~CElementStyle() override;

  // Decrements the count; an owned copy deletes itself at zero.
  int32_t Release() override;

  // The captioned frame and the option bits.
  void CopyFrom(const CElementStyle& other);
  // Sets or clears bits, the computed bits excepted (saved bits keep what they held).
  void SetOptionBits(uint32_t bits, bool on);
  uint32_t GetOptionBits() const { return m_optionBits; }
  // The option bits with the two computed bits.
  uint32_t GetOverrideFlags() const;
  bool IsOwned() const { return m_owned != 0; }

  // The style itself when it is an owned copy; else a new owned copy of it (count 1).
  static CElementStyle* MakeOwnedCopy(CElementStyle* style, ICodePageSource* owner);
  // Imposes what the overriding style's flags select onto the target.
  static void MergeOverride(CElementStyle& target, const CElementStyle& overriding);
  // The target unchanged when the overriding style imposes nothing; else its owned
  // copy with the override merged.
  static CElementStyle* ApplyOverride(CElementStyle* target, const CElementStyle& overriding,
                                      ICodePageSource* owner);
  // ApplyOverride, with a reference added to a shared answer: the caller always
  // releases what it gets.
  static CElementStyle* ApplyOverrideHeld(CElementStyle* target, const CElementStyle& overriding,
                                          ICodePageSource* owner);

  void Save(CSerialStream& stream) const;
  // The tag is not checked; older tags clear the frame bit as their writers meant.
  void Load(CSerialStream& stream);

 private:
  uint32_t m_optionBits = 0;
  int32_t m_owned = 0;
};

// Four words in a tagged block.
void SaveQuad(CSerialStream& stream, const int32_t words[4]);
void LoadQuad(CSerialStream& stream, int32_t words[4]);

}  // namespace qz
