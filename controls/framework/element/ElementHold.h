#pragma once
// Holds an element (one reference) for the duration of a call that may run host code,
// which may release the element's last other reference.
#include "controls/framework/element/Element.h"

namespace qz {

class CElementHold {
 public:
  explicit CElementHold(CElement& element) : m_element(element) { m_element.AddRef(); }
  ~CElementHold() { m_element.Release(); }
  CElementHold(const CElementHold&) = delete;
  CElementHold& operator=(const CElementHold&) = delete;

 private:
  CElement& m_element;
};

}  // namespace qz
