#include "engine/kinds/LooperKind.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "engine/browser/PostedValues.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace qz {

const char* CLooperEventHelper::ParsePostedValue(const char* text, CXError* error) {
  // Nothing, or the tables' form (layout, column order and rows between commas), goes
  // on as it is.
  if (!text || !*text || std::strchr(text, ',')) return text;
  const std::string_view posted(text, std::strlen(text));
  int64_t number = 0;
  if (ParsePostedIntegerInRange(posted, 1, std::numeric_limits<int64_t>::max(), number)) {
    // The row as the looper's value designates it (a bound looper reads further records).
    CValue value;
    (void)value.SetInt64(number);
    if (m_looper.ValueToRow(value) >= 0) return text;
  }
  RefusePostedIndex(error, posted, m_looper, m_looper.GetRowCount());
  return nullptr;
}

int32_t CreateLooper(CElement** out, CElement* parent) { return CreateKind<CLooperKind>(out, parent); }
int32_t CreateLLooper(CElement** out, CElement* parent) { return CreateKind<CLLoopKind>(out, parent); }

}  // namespace qz
