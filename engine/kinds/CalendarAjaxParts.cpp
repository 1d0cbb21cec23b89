// Calendars: the whole calendar as its code block 7; when the host renders none, the
// month grid the calendar writes itself (its days, with what program code set on
// them), then its value.
#include "engine/ajax/KindAjaxParts.h"

#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/kinds/CalendarKind.h"

namespace qz {

namespace {

class CCalendarAjaxParts final : public CKindAjaxParts {
 public:
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    writer.Raw("<PROP NUM=\"-1\">");
    const bool rendered = writer.WriteCodeBlock(element, kCodeBlockWhole);
    if (!rendered && dynamic_cast<CCalendarKind*>(element)) (void)writer.WriteClientPart(element, kQueryCalendarGrid);
    writer.Raw("</PROP>");
    if (dynamic_cast<CCalendarKind*>(element)) writer.WriteGenericValue(element, kValueProperty);
  }

 private:
  static constexpr int32_t kCodeBlockWhole = 7;
  static constexpr int32_t kValueProperty = 1;
};

}  // namespace

const CKindAjaxParts& AjaxPartsCalendar() {
  static const CCalendarAjaxParts parts;
  return parts;
}

}  // namespace qz
