#pragma once
// The styles a list row keeps for itself: made on first use as a copy of the list's
// row styles (the normal and the selected rows' text styles of its style record), so
// that one row can take colours of its own. A row of a variable bound with a stored
// item keeps the stored item's value of its element here too.
#include "drawing/styles/StyleRecord.h"
#include "foundation/values/Value.h"

namespace qz {

struct CListRowStyles {
  CListRowStyles() = default;
  explicit CListRowStyles(const CListTextStyles& list) { styles.CopyFrom(list); }
  CListRowStyles(const CListRowStyles&) = delete;
  CListRowStyles& operator=(const CListRowStyles&) = delete;

  CListTextStyles styles;
  CValue storedValue;  // the element's stored item (rows of a variable)
  bool hasStoredValue = false;
};

}  // namespace qz
