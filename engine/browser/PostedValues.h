#pragma once
// Readers of what the browser posts to the event helpers: numbers, dates, pipe and
// comma separated fields, request parameters and JSON texts. Posted texts are UTF-8
// and come from outside: every reader stops at the terminator or the given length,
// numbers that do not fit are refused (never wrapped), and indexes are checked
// against their range before anyone uses them. A posted number is read exactly or
// not at all: the whole text is its decimal digits (a '-' first where negative
// numbers are allowed), so that "1.9", "1e308" or "2 " never stand for another number.
// Kinds read their posted integers with ParsePostedIntegerInRange
// (foundation/text/PostedInteger.h) or the forms below built on it, never with a reader
// of their own.
#include <cstdint>

#include "foundation/text/PostedInteger.h"

namespace qz {

class CControlEventHelperBase;
class CDateTime;
class CRefBuffer;
class CXError;
class IBrowserServices;

// The object a posted JSON value hands its content to (the map's state visitor, the
// token list ...); each kind derives its own.
class IPostedJsonTarget {
 public:
  virtual ~IPostedJsonTarget() = default;
};

// A posted structure whose members are read by name.
class IPostedStructure {
 public:
  // The member's text (UTF-8), or null when the structure has no such member.
  virtual const char* GetMemberText(const char* name) = 0;

 protected:
  ~IPostedStructure() = default;
};

// The request parameter of that name (UTF-8) in out, asked of the services of the
// control's page; false when the request has none.
bool GetPostedParameter(IBrowserServices& services, const char* name, CXError* error, CRefBuffer& out);

// ParsePostedIntegerInRange over a terminated text, in the 32-bit range (from 0
// without allowMinus); false for null.
[[nodiscard]] bool ParsePostedInteger(const char* text, bool allowMinus, int32_t& out);
// The unsigned 64-bit value of a text of decimal digits only; false with out = 0 for
// anything else or a value that does not fit in 64 bits.
bool ParsePostedUInt64(const char* text, uint64_t& out);
// A posted date: milliseconds since 1970-01-01 00:00 of the wall clock (no time
// zone). False, with out unchanged, when the text is not such a number or the date
// falls outside the range of dates.
[[nodiscard]] bool ParsePostedDate(const char* text, CDateTime& out);
// A posted index: a non-negative integer below count. False otherwise (out unchanged).
[[nodiscard]] bool ParsePostedIndex(const char* text, int32_t count, int32_t& out);
// True when a number taken from the browser designates an entry of a list of count.
inline bool IsPostedIndexInRange(int64_t index, int64_t count) { return index >= 0 && index < count; }

// out = 1 when the member parses (no minus) to a value other than 0, else 0 (also
// when the member is missing).
void ReadBooleanMember(IPostedStructure& structure, const char* name, uint8_t& out);

// Field n (0-based) of a text of fields separated by '|', looked at up to length
// bytes (or the terminator): true only when the field exists and is not empty.
bool GetPipeField(int32_t n, const char* text, int32_t length, const char*& field, int32_t& fieldLength);
// "name|value": both fields handed to the helper's VisitMember; false when either is
// missing or the helper did not handle them.
bool VisitPipePair(CControlEventHelperBase& helper, const char* text, void* target, CXError* error);

// Parses the text with the host's JSON service (of the services of the control's
// page); when the value is of the expected kind it hands its content to the target.
// True when that hand-over answered 1.
[[nodiscard]] bool ReadPostedJson(IBrowserServices& services, const char* text, int32_t expectedKind,
                                  IPostedJsonTarget& target, CXError* error);

// Comma-separated posted values. SkipToComma moves the cursor past the next ',' (true)
// or sets it to null (false). TakeUpToComma copies the text up to the next ',' (or the
// end) into out and moves past the comma, or to null when there is none; it answers
// whether a comma was found. A null cursor gives an empty out and false.
bool SkipToComma(const char*& cursor);
[[nodiscard]] bool TakeUpToComma(const char*& cursor, CRefBuffer& out);

}  // namespace qz
