#pragma once
// A token of the host's language (the main model's token structure), as the edit
// control's token functions read it when a program hands one over: its value as text
// and its captions. A host object with named operations in slot order.
#include <cstdint>

namespace qz {

class IHostTokenValue {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slots 2 to 5: the value as text, the caption, the HTML caption and the tooltip,
  // valid while the object lives; null for none.
  virtual const char16_t* GetValueText() = 0;
  virtual const char16_t* GetCaption() = 0;
  virtual const char16_t* GetHtmlCaption() = 0;
  virtual const char16_t* GetTooltip() = 0;

 protected:
  ~IHostTokenValue() = default;
};

}  // namespace qz
