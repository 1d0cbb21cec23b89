#pragma once
// The module's numbered errors: the definition table gstErrorDef (error id ->
// message number, code, severity) and the error source record that every call
// setting an error from a number is given.
#include <cstdint>

#include "foundation/errors/ErrorList.h"

namespace qz {

struct CMessageRecord;

// Severity words of an error object.
inline constexpr int32_t kSeverityNone = 1;   // no error (cleared state)
inline constexpr int32_t kSeverityError2 = 2;  // error of the lower level
inline constexpr int32_t kSeverityError = 3;  // error; also given to an id without definition
inline constexpr int32_t kSeverityWarning1 = 0x10001;
inline constexpr int32_t kSeverityWarning2 = 0x10002;
inline constexpr int32_t kSeverityWarning5 = 0x10005;

// One row of an error definition table: four 32-bit words.
struct CXErrorDef {
  int32_t nId;        // error id (310001 ... 310718)
  int32_t nMessage;   // message number of its text
  int32_t nCode;      // the error id itself, or 0
  int32_t nSeverity;  // one of the severity words above
};

// One named constant per error id, generated from QZ_ERROR_LIST: errors::kErrStreamOverrun
// is 310011. They live in their own namespace so that they never collide with a name
// declared in qz.
namespace errors {
#define QZ_ERROR_CONSTANT(name, id, message, code, severity) inline constexpr int32_t name = id;
QZ_ERROR_LIST(QZ_ERROR_CONSTANT)
#undef QZ_ERROR_CONSTANT
}  // namespace errors

#define QZ_ERROR_COUNT_ONE(name, id, message, code, severity) +1
inline constexpr int32_t kErrorDefCount = 0 QZ_ERROR_LIST(QZ_ERROR_COUNT_ONE);
#undef QZ_ERROR_COUNT_ONE
static_assert(kErrorDefCount == 225, "the module defines 225 errors");

// Generated from QZ_ERROR_LIST, in its order: sorted by error id ascending, one row per id.
extern const CXErrorDef gstErrorDef[kErrorDefCount];

// Looks a message number up and fills the record (answers 1), or answers 0.
using MessageLookupFn = int32_t (*)(CMessageRecord* record);

// What a module hands to every call that sets an error from a number.
struct CErrorSource {
  const CXErrorDef* pRows;
  int32_t nRowCount;
  int32_t nModuleNumber;
  const char16_t* pszFileName;
  const char16_t* pszVersion;
  MessageLookupFn pfnLookup;
};

inline constexpr int32_t kErrorModuleNumber = 31;

// qz240page's own source: gstErrorDef, module 31, "qz240page.dll", "24.0.89.0",
// the built-in message lookup.
extern const CErrorSource gModuleErrorSource;

// The first row of the source whose id equals `id`, in table order; null when the
// source defines no such error. The rows are not assumed to be sorted.
const CXErrorDef* FindErrorDef(const CErrorSource& source, int32_t id);

}  // namespace qz
