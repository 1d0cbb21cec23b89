#pragma once
// What request change tracking asks of the control kinds. A kind answers through this
// interface; an element that does not implement it answers the defaults below.
#include <cstdint>

namespace qz {

class CElement;
class CKindRefreshRule;

class ITrackedKind {
 public:
  // The kind's option word: an edit's input options (8 no refresh of the displayed
  // value, 0x400 token input, 0x2 assisted input), bit 0 of a link (the value is the
  // address) and of a chart (a value change redraws it).
  virtual uint32_t GetTrackingOptions() { return 0; }
  // An image whose animation is on.
  virtual bool IsAnimationOn() { return false; }
  // A table's AJAX mode word (1: column style changes refresh the column only).
  virtual int32_t GetAjaxModeWord() { return 0; }
  // The current row of a list, table or looper (-1 none).
  virtual int64_t GetCurrentRow() { return -1; }
  // The row index of a row element or a cell reference (-1 none).
  virtual int64_t GetRowIndex() { return -1; }
  // An edit's calendar popup (null when it has none).
  virtual CElement* GetCalendarPopup() { return nullptr; }
  // The display mode of social links.
  virtual int32_t GetSocialMode() { return 0; }
  // The name of the list a pager is attached to (null when none).
  virtual const char16_t* GetPagedListName() { return nullptr; }
  // What a change of the kind's properties refreshes in the browser: by default the
  // rule the kind's catalogue row names (engine/tracking/KindRefreshRule.h).
  virtual const CKindRefreshRule& GetRefreshRule(int32_t typeCode);

 protected:
  ~ITrackedKind() = default;
};

}  // namespace qz
