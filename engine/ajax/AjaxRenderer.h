#pragma once
// What the AJAX answer writer asks of the request it answers: the answer flags, the
// rendering of element code blocks, value texts of the request's own conversions,
// its JavaScript, its error texts and the pieces of image addresses. The host's
// request object answers through this interface; every operation has the answer of
// a request that offers nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

class CElement;
class CValue;
class CXError;

// One piece of a rendered code block: its kind says how the writer wraps it (see
// CAjaxAnswerWriter::WriteCodeBlock). A piece of kind 2 has two split points that cut
// it into a beginning, a body and an end.
struct CCodePiece {
  int32_t nKind = 0;
  std::string sBytes;  // in the output's encoding
  size_t nSplit1 = 0;
  size_t nSplit2 = 0;
};

// The row a code block or a cell is rendered for: the 1-based row number, its
// position among the displayed rows, and whether the renderer's context stands on a
// row index of its own (rows folded under a row).
struct CAjaxRowContext {
  int64_t llRow = 0;
  int64_t llPosition = -1;
  bool bHasRowIndex = false;
};

class IAjaxRenderer {
 public:
  static constexpr uint32_t kWantElementParts = 1u << 0;
  static constexpr uint32_t kWantSyncVariables = 1u << 1;

  // Bit 0: element parts wanted; bit 1: synchronised variables wanted.
  virtual uint32_t GetAnswerFlags() = 0;
  // The pieces of the element's code block of that kind (for the row when given);
  // false when the element has no such block.
  [[nodiscard]] virtual bool RenderCodeBlock(CElement* /*element*/, int32_t /*codeKind*/,
                                             const CAjaxRowContext* /*row*/, std::vector<CCodePiece>& /*pieces*/) {
    return false;
  }
  // The text of a property value as the request converts it (value format 6); false
  // when it has none.
  [[nodiscard]] virtual bool FormatPropertyValue(int32_t /*property*/, const CValue& /*value*/,
                                                 std::u16string& /*text*/) {
    return false;
  }
  // The JavaScript statements the request collected (UTF-16; empty when none).
  virtual std::u16string GetJavaScript() { return {}; }
  // The text shown for an error.
  virtual std::u16string GetErrorText(const CXError& error);
  // The prefix of image addresses (raw).
  virtual std::string GetImageBaseAddress() { return {}; }
  // The address of the control's page for the browser (for image columns).
  virtual std::u16string GetPageAddress(CElement* control);
  // The page's parameters appended to image addresses (empty when none).
  virtual std::u16string GetPageParameters(CElement* /*control*/) { return {}; }
  // The selection kind the browser applies for the control.
  virtual int32_t GetSelectionKind(CElement* /*control*/) { return 0; }
  // Whether the request is an AJAX request.
  virtual bool IsAjaxRequest() { return true; }
  // The row context of the control's row (rowPlusOne: row number + 1).
  virtual void MakeRowContext(CElement* /*control*/, int64_t rowPlusOne, int64_t position, CAjaxRowContext& context) {
    context.llRow = rowPlusOne;
    context.llPosition = position;
    context.bHasRowIndex = false;
  }

 protected:
  ~IAjaxRenderer() = default;
};

// A renderer with fixed answer flags and nothing else to offer.
class CPlainAjaxRenderer final : public IAjaxRenderer {
 public:
  explicit CPlainAjaxRenderer(uint32_t flags) : m_nFlags(flags) {}
  uint32_t GetAnswerFlags() override { return m_nFlags; }

 private:
  uint32_t m_nFlags;
};

}  // namespace qz
