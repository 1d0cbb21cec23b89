#pragma once
// The function catalogue (FunctionCatalogue.inc) as constant tables, from which the
// function table, the overload and signature records and the entry stubs are made.
#include <cstdint>

namespace qz::catalogue {

enum class StubKind : uint8_t { Call, Forward, Nothing };

struct FunctionLine {
  uint32_t nNumber;
  uint32_t nAttributes;
  uint32_t nKind;
  uint32_t nListOf;  // the function whose overload list the row uses
};

struct OverloadLine {
  uint32_t nNumber;
  uint32_t nArgumentCount;
  uint32_t nSignature;
  int32_t nStub;  // -1: no entry stub
};

struct StubLine {
  uint32_t nFunction;  // the first function that uses the stub
  uint32_t nForm;      // its form, from 1
  StubKind eKind;
  uint32_t nFirst;     // Call: declared arguments; Forward: target module
  uint32_t nSecond;    // Call: result word; Forward: target position
};

template <typename... Words>
constexpr uint32_t CountWords(Words...) {
  return sizeof...(Words);
}

#define QZ_CALL StubKind::Call
#define QZ_FORWARD StubKind::Forward
#define QZ_NOTHING StubKind::Nothing

inline constexpr FunctionLine kFunctionLines[] = {
#define QZ_FUNCTION(number, attributes, kind, listOf) {number, attributes, kind, listOf},
#define QZ_OVERLOAD(number, count, signature, stub)
#define QZ_SIGNATURE(signature, ...)
#define QZ_STUB(stub, function, form, kind, first, second)
#include "functions/table/FunctionCatalogue.inc"
#undef QZ_FUNCTION
#undef QZ_OVERLOAD
#undef QZ_SIGNATURE
#undef QZ_STUB
};

inline constexpr OverloadLine kOverloadLines[] = {
#define QZ_FUNCTION(number, attributes, kind, listOf)
#define QZ_OVERLOAD(number, count, signature, stub) {number, count, signature, stub},
#define QZ_SIGNATURE(signature, ...)
#define QZ_STUB(stub, function, form, kind, first, second)
#include "functions/table/FunctionCatalogue.inc"
#undef QZ_FUNCTION
#undef QZ_OVERLOAD
#undef QZ_SIGNATURE
#undef QZ_STUB
};

// Words of each signature record, terminating 0 included.
inline constexpr uint32_t kSignatureLengths[] = {
#define QZ_FUNCTION(number, attributes, kind, listOf)
#define QZ_OVERLOAD(number, count, signature, stub)
#define QZ_SIGNATURE(signature, ...) CountWords(__VA_ARGS__) + 1,
#define QZ_STUB(stub, function, form, kind, first, second)
#include "functions/table/FunctionCatalogue.inc"
#undef QZ_FUNCTION
#undef QZ_OVERLOAD
#undef QZ_SIGNATURE
#undef QZ_STUB
};

inline constexpr StubLine kStubLines[] = {
#define QZ_FUNCTION(number, attributes, kind, listOf)
#define QZ_OVERLOAD(number, count, signature, stub)
#define QZ_SIGNATURE(signature, ...)
#define QZ_STUB(stub, function, form, kind, first, second) {function, form, kind, first, second},
#include "functions/table/FunctionCatalogue.inc"
#undef QZ_FUNCTION
#undef QZ_OVERLOAD
#undef QZ_SIGNATURE
#undef QZ_STUB
};

#undef QZ_CALL
#undef QZ_FORWARD
#undef QZ_NOTHING

inline constexpr uint32_t kFunctionLineCount = sizeof kFunctionLines / sizeof kFunctionLines[0];
inline constexpr uint32_t kOverloadLineCount = sizeof kOverloadLines / sizeof kOverloadLines[0];
inline constexpr uint32_t kSignatureLineCount = sizeof kSignatureLengths / sizeof kSignatureLengths[0];
inline constexpr uint32_t kStubLineCount = sizeof kStubLines / sizeof kStubLines[0];

// Index of the first overload line of a function's own list (the line count when it has none).
constexpr uint32_t FirstOverloadOf(uint32_t number) {
  for (uint32_t i = 0; i < kOverloadLineCount; ++i) {
    if (kOverloadLines[i].nNumber == number) return i;
  }
  return kOverloadLineCount;
}

constexpr uint32_t OverloadCountOf(uint32_t number) {
  uint32_t count = 0;
  for (const OverloadLine& line : kOverloadLines) count += line.nNumber == number ? 1 : 0;
  return count;
}

// Offset of a signature record in the word array.
constexpr uint32_t SignatureOffset(uint32_t signature) {
  uint32_t offset = 0;
  for (uint32_t i = 0; i < signature; ++i) offset += kSignatureLengths[i];
  return offset;
}

// The stub of a function's form (from 1); -1 when there is none.
constexpr int32_t StubOf(uint32_t number, uint32_t form) {
  const uint32_t first = FirstOverloadOf(kFunctionLines[number - 1].nListOf);
  return form >= 1 && form <= OverloadCountOf(kFunctionLines[number - 1].nListOf)
             ? kOverloadLines[first + form - 1].nStub
             : -1;
}

}  // namespace qz::catalogue
