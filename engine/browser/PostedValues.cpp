/*
 * Turns texts posted by a browser into checked values: integers, dates, indexes, flags, delimited
 * fields and JSON content. The number readers build on one another, so a null text or a failed
 * digit parse is refused at the lowest level and passed up as false. The field readers hand out
 * pointers into the caller's text, so that text must outlive them, while the comma readers move a
 * cursor that becomes null once no comma is left.
 */
#include "engine/browser/PostedValues.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <limits>
#include <string_view>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/PostedInteger.h"
#include "foundation/time/DateTime.h"

namespace qz {

bool GetPostedParameter(IBrowserServices& services, const char* name, CXError* error, CRefBuffer& out) {
  out.Empty();
  if (!name) return false;
  return services.GetRequestParameter(name, out, error);
}

bool ParsePostedInteger(const char* text, bool allowMinus, int32_t& out) {
  if (!text) return false;
  int64_t value = 0;
  if (!ParsePostedIntegerInRange(text, allowMinus ? std::numeric_limits<int32_t>::min() : 0,
                                 std::numeric_limits<int32_t>::max(), value)) {
    return false;
  }
  out = static_cast<int32_t>(value);
  return true;
}

// Unlike the signed reader, which leaves the output alone on failure, this one sets it to 0.
bool ParsePostedUInt64(const char* text, uint64_t& out) {
  uint64_t value = 0;
  if (!text || !ParsePostedDigits(text, std::numeric_limits<uint64_t>::max(), value)) {
    out = 0;
    return false;
  }
  out = value;
  return true;
}

bool ParsePostedDate(const char* text, CDateTime& out) {
  uint64_t ms = 0;
  // The limit is tested before the cast, since a larger count would turn negative as a signed
  // number. The text counts milliseconds from the start of 1970, so "86400000" gives 2 January
  // 1970.
  if (!ParsePostedUInt64(text, ms) || ms > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return false;
  }
  CDateTime date(1970, 1, 1);
  if (!date.AddMilliseconds(static_cast<int64_t>(ms))) return false;
  out = date;
  return true;
}

bool ParsePostedIndex(const char* text, int32_t count, int32_t& out) {
  int32_t index = 0;
  if (!ParsePostedInteger(text, false, index) || !IsPostedIndexInRange(index, count)) return false;
  out = index;
  return true;
}

void ReadBooleanMember(IPostedStructure& structure, const char* name, uint8_t& out) {
  int32_t value = 0;
  // The condition covers both tests: "2" gives 1, while "0" or an unparsable member gives 0.
  out = ParsePostedInteger(structure.GetMemberText(name), false, value) && value != 0 ? 1 : 0;
}

bool GetPipeField(int32_t n, const char* text, int32_t length, const char*& field, int32_t& fieldLength) {
  field = nullptr;
  fieldLength = 0;
  if (!text || n < 0 || length < 0) return false;
  int32_t start = 0;
  int32_t index = 0;
  for (int32_t i = 0;; ++i) {
    // The end of the text closes a field just as a bar does, so the last field needs no bar after
    // it. In "ab||c", field 0 is "ab", field 1 is empty and returns false, and field 2 is "c".
    const bool end = i >= length || text[i] == '\0';
    if (end || text[i] == '|') {
      if (index == n) {
        field = text + start;
        fieldLength = i - start;
        return fieldLength > 0;
      }
      if (end) return false;
      ++index;
      start = i + 1;
    }
  }
}

bool VisitPipePair(CControlEventHelperBase& helper, const char* text, void* target, CXError* error) {
  if (!text) return false;
  const auto length = static_cast<int32_t>(std::min<size_t>(std::strlen(text), std::numeric_limits<int32_t>::max()));
  const char* name = nullptr;
  const char* value = nullptr;
  int32_t nameLength = 0;
  int32_t valueLength = 0;
  // Both fields must be non-empty; anything after a second bar is ignored, so "a|b|c" passes on
  // "a" and "b".
  if (!GetPipeField(0, text, length, name, nameLength) || !GetPipeField(1, text, length, value, valueLength)) {
    return false;
  }
  return helper.VisitMember(name, nameLength, value, valueLength, target, error);
}

bool ReadPostedJson(IBrowserServices& services, const char* text, int32_t expectedKind, IPostedJsonTarget& target,
                    CXError* error) {
  if (!text) return false;
  // A text that cannot be read as the expected kind of JSON value is refused with
  // its error, unless the host's service already gave one.
  const auto unreadable = [&] {
    if (error && error->IsCleared()) error->SetError(errors::kErrInvalidValue, u"JSON");
    return false;
  };
  IPostedJsonValue* value = services.ParsePostedJson(text, error);
  if (!value) return unreadable();
  bool accepted = false;
  try {
    if (value->GetKind() != expectedKind) {
      value->Release();
      return unreadable();
    }
    // Only an answer of exactly 1 counts as accepted.
    accepted = value->HandContent(target, error) == 1;
  } catch (...) {
    value->Release();
    throw;
  }
  value->Release();
  return accepted;
}

bool SkipToComma(const char*& cursor) {
  const char* comma = cursor ? std::strchr(cursor, ',') : nullptr;
  cursor = comma ? comma + 1 : nullptr;
  return comma != nullptr;
}

// The result tells whether a comma followed, not whether a piece was read. For "a,b" the first
// call gives "a" and true, the second "b" and false with a null cursor, so the last piece must be
// taken from the output despite the false.
bool TakeUpToComma(const char*& cursor, CRefBuffer& out) {
  out.Empty();
  if (!cursor) return false;
  const char* comma = std::strchr(cursor, ',');
  const size_t n = comma ? static_cast<size_t>(comma - cursor) : std::strlen(cursor);
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) throw std::bad_alloc();
  if (n > 0) RequireRefOk(out.Assign(cursor, static_cast<int32_t>(n)));
  cursor = comma ? comma + 1 : nullptr;
  return comma != nullptr;
}

}  // namespace qz
