// Calendars: the whole calendar as its code block 7.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"

namespace qz {

namespace {

class CCalendarAjaxParts final : public CKindAjaxParts {
 public:
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    writer.Raw("<PROP NUM=\"-1\">");
    writer.WriteCodeBlock(element, kCodeBlockWhole);
    writer.Raw("</PROP>");
  }

 private:
  static constexpr int32_t kCodeBlockWhole = 7;
};

}  // namespace

const CKindAjaxParts& AjaxPartsCalendar() {
  static const CCalendarAjaxParts parts;
  return parts;
}

}  // namespace qz
