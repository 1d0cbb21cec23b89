#pragma once
// CBarCodeParameters: what the host's bar-code service encodes and draws with: the two
// colours, the kind word, the text, the output box, the flags word with the alignment
// fields, and further words and reals the service gives their meaning to. The control
// keeps one; the service reads and writes it through these operations.
#include <cstdint>

#include "controls/framework/element/HostExecution.h"
#include "drawing/painters/PaintedControls.h"
#include "foundation/core/RefBlock.h"
#include "foundation/strings/RefString.h"

namespace qz {

inline constexpr uint32_t kBarCodeDefaultFlags = 0x12400000u;
inline constexpr uint32_t kBarCodeWhite = 0xFFFFFFu;

// The two alignment fields of the flags word: three bits each, one of them set by the
// alignment 0, 1 or 2; any other alignment is none.
struct CBarCodeAlignmentField {
  uint32_t nBitFor[3];  // the bit of alignments 0, 1 and 2
  // The alignment read back: 0 when its bit is set; else 2 when its bit is set without
  // the bit of 1; else 1.
  int32_t Read(uint32_t flags) const;
  // The word with the field set to the alignment; false (word unchanged) for an
  // alignment other than 0, 1 and 2.
  bool Write(uint32_t& flags, int32_t alignment) const;
};
inline constexpr CBarCodeAlignmentField kBarCodeVerticalField{{1u << 24, 1u << 22, 1u << 23}};    // property 54
inline constexpr CBarCodeAlignmentField kBarCodeHorizontalField{{1u << 26, 1u << 25, 1u << 27}};  // property 53

class CBarCodeParameters final : public IBarCodeParameters {
 public:
  CBarCodeParameters() = default;
  CBarCodeParameters(const CBarCodeParameters&) = delete;
  CBarCodeParameters& operator=(const CBarCodeParameters&) = delete;
  ~CBarCodeParameters();

  // The drawing box (the painter's).
  void SetBox(const RECT& box) override { m_rcOutput = box; }
  const RECT& GetBox() const { return m_rcOutput; }

  uint32_t GetBarColour() const override { return m_nBarColour; }
  void SetBarColour(uint32_t colour) { m_nBarColour = colour; }
  uint32_t GetBackgroundColour() const override { return m_nBackgroundColour; }
  void SetBackgroundColour(uint32_t colour) { m_nBackgroundColour = colour; }
  int32_t GetKind() const override { return m_nKind; }
  void SetKind(int32_t kind) { m_nKind = kind; }
  const CRefString& GetText() const { return m_sText; }
  const char16_t* GetCodeText() const override { return m_sText.GetText(); }
  void SetText(const CRefString& text) { m_sText = text; }
  void SetText(const char16_t* text);
  uint32_t GetFlags() const { return m_nFlags; }
  void SetFlags(uint32_t flags) { m_nFlags = flags; }
  int32_t m_nFirstOption = 0;
  int32_t m_nSecondOption = 0;
  double m_dFirstReal = 0.0;
  int32_t m_nIndex = -1;
  double m_dSecondReal = 0.0;
  int32_t m_nCount = 0;
  intptr_t m_nExtension = 0;
  double m_dThirdReal = 0.0;
  // The held object with a reference for the caller (null when none).
  IHostCountedObject* GetHeldObject() const;
  // Takes a reference on the object and releases the one held before.
  void SetHeldObject(IHostCountedObject* object);

 private:
  uint32_t m_nBarColour = 0;
  uint32_t m_nBackgroundColour = kBarCodeWhite;
  int32_t m_nKind = 1;
  CRefString m_sText;
  RECT m_rcOutput{0, 0, 0, 0};
  uint32_t m_nFlags = kBarCodeDefaultFlags;
  IHostCountedObject* m_pHeld = nullptr;
};

}  // namespace qz
