#pragma once
// What the page's order numbering and its tree of cloned elements ask of the control
// kinds. A kind answers through these interfaces; an element that does not implement
// them answers the defaults below.
#include <cstdint>

namespace qz {

class CJsObjectWriter;

// The order numbering (tab order and browser-side ordering) of the page's controls.
class IOrderedKind {
 public:
  // The element's order key; -1 keeps it out of the numbering.
  virtual int32_t GetOrderKey() { return -1; }
  // The number given to the element, with the kind that holds the column list of its
  // group (a table or looper; null when the group has none).
  virtual void SetOrderNumber(int32_t /*number*/, IOrderedKind* /*columnList*/) {}
  // Tables and loopers: the number of entries their group numbered from 0.
  virtual void SetOrderedCount(int32_t /*count*/) {}
  // Dashboards: the layout starts again.
  virtual void ResetLayout() {}

 protected:
  ~IOrderedKind() = default;
};

// The parameters of a cloned control that its painter describes for the browser.
class ICloneParameters {
 public:
  // Whether the control's painter has a parameter object.
  virtual bool HasParameterObject() { return false; }
  // An edit field's picture text.
  virtual const char16_t* GetPictureText() { return nullptr; }
  // The parameter object's text (a table in AJAX mode), written escaped.
  virtual const char16_t* GetParameterText() { return nullptr; }
  // The two objects the parameter object makes for other kinds, written as array
  // elements (each with its comma rules: the first not last, the second last).
  virtual void DescribeParameters(CJsObjectWriter& /*writer*/) {}

 protected:
  ~ICloneParameters() = default;
};

// A table's inner parts, as the page finds a table by a text.
class ITableInnerParts {
 public:
  // The text of inner-part query n (0: the name the page's parameter names); null when none.
  virtual const char16_t* GetInnerPartText(int32_t /*query*/) { return nullptr; }

 protected:
  ~ITableInnerParts() = default;
};

}  // namespace qz
