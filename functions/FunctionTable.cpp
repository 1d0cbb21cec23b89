/*
 * Builds the language function table entirely at compile time from one catalogue include, expanded
 * four times with all but one of its macros empty. The passes yield signature words, entry stub
 * pointers, overload records and function rows. Rows point at overload records, which point at a
 * stub and at signature words, so each array is defined before the one that takes its address.
 * Static assertions stop the build when the catalogue and the published counts disagree.
 */
#include "functions/FunctionTable.h"

#include <array>
#include <utility>

#include "functions/table/Catalogue.h"
#include "functions/table/EntryStubs.h"

namespace qz {
namespace {

using catalogue::FirstOverloadOf;
using catalogue::FunctionLine;
using catalogue::kFunctionLineCount;
using catalogue::kFunctionLines;
using catalogue::kOverloadLineCount;
using catalogue::kOverloadLines;
using catalogue::kSignatureLineCount;
using catalogue::kStubLineCount;
using catalogue::OverloadLine;
using catalogue::SignatureOffset;

inline constexpr uint32_t kTableModuleNumber = 31;

// The counts the table is known by.
static_assert(kFunctionLineCount == kFunctionCount);
// An array initialised with too few entries compiles and leaves null or zero records at its end;
// these equalities catch a short catalogue.
static_assert(kOverloadLineCount == kOverloadRecordCount);
static_assert(kSignatureLineCount == kSignatureCount);
static_assert(kStubLineCount == kEntryStubCount);

// Counts through nListOf, so a row that borrows another row's list counts that list again. That is
// why the total is 846 while only 842 records exist.
constexpr uint32_t CountRowOverloads() {
  uint32_t total = 0;
  for (const FunctionLine& row : kFunctionLines) total += catalogue::OverloadCountOf(row.nListOf);
  return total;
}
static_assert(CountRowOverloads() == kOverloadCount);

constexpr uint32_t CountFurtherArgumentForms() {
  uint32_t total = 0;
  for (const FunctionLine& row : kFunctionLines) {
    for (const OverloadLine& line : kOverloadLines) {
      // The flag is tested as a bit: a count of 0x82 (two arguments, more may follow) is counted,
      // a plain 2 is not.
      if (line.nNumber == row.nListOf && (line.nArgumentCount & kFurtherArguments)) ++total;
    }
  }
  return total;
}
static_assert(CountFurtherArgumentForms() == kFurtherArgumentOverloadCount);

// Rows in number order, each list at least 1 and at most 30 overloads long.
constexpr bool RowsAreWellFormed() {
  for (uint32_t i = 0; i < kFunctionLineCount; ++i) {
    const FunctionLine& row = kFunctionLines[i];
    const uint32_t count = catalogue::OverloadCountOf(row.nListOf);
    // PackedWord finds a row at number - 1, so a gap or swap in the numbering would make it read
    // another function's list.
    if (row.nNumber != i + 1 || count < 1 || count > 30) return false;
  }
  return true;
}
static_assert(RowsAreWellFormed());

template <std::size_t... I>
constexpr std::array<EntryStubFn, sizeof...(I)> MakeStubs(std::index_sequence<I...>) {
  return {&EntryStub<static_cast<int32_t>(I)>...};
}
constexpr std::array<EntryStubFn, kEntryStubCount> kStubs = MakeStubs(std::make_index_sequence<kEntryStubCount>{});

// A negative id marks an overload without a stub.
constexpr EntryStubFn StubAt(int32_t stub) { return stub < 0 ? nullptr : kStubs[static_cast<uint32_t>(stub)]; }

// Function 5 with its own list of 3 overloads gives 3 << 24 | 31 << 16 | 4, or 0x031F0004. A
// borrowing row carries the list owner's position instead of its own.
constexpr uint32_t PackedWord(uint32_t number) {
  const uint32_t list = kFunctionLines[number - 1].nListOf;
  return catalogue::OverloadCountOf(list) << 24 | kTableModuleNumber << 16 | (list - 1);
}

// Signature records, one after another, each ending with its 0.
constinit const uint32_t gstSignatureWords[] = {
#define QZ_FUNCTION(number, attributes, kind, listOf)
#define QZ_OVERLOAD(number, count, signature, stub)
#define QZ_SIGNATURE(signature, ...) __VA_ARGS__, 0u,
#define QZ_STUB(stub, function, form, kind, first, second)
#include "functions/table/FunctionCatalogue.inc"
#undef QZ_FUNCTION
#undef QZ_OVERLOAD
#undef QZ_SIGNATURE
#undef QZ_STUB
};

}  // namespace

constinit const EntryStubFn gstEntryStubs[kEntryStubCount] = {
#define QZ_FUNCTION(number, attributes, kind, listOf)
#define QZ_OVERLOAD(number, count, signature, stub)
#define QZ_SIGNATURE(signature, ...)
#define QZ_STUB(stub, function, form, kind, first, second) kStubs[stub],
#include "functions/table/FunctionCatalogue.inc"
#undef QZ_FUNCTION
#undef QZ_OVERLOAD
#undef QZ_SIGNATURE
#undef QZ_STUB
};

// Signature records differ in length, so SignatureOffset turns the signature's id into the index
// of its first word.
constinit const COverloadDef gstOverloadTable[kOverloadRecordCount] = {
#define QZ_FUNCTION(number, attributes, kind, listOf)
#define QZ_OVERLOAD(number, count, signature, stub) \
  {StubAt(stub), 0, 0, &gstSignatureWords[SignatureOffset(signature)], count},
#define QZ_SIGNATURE(signature, ...)
#define QZ_STUB(stub, function, form, kind, first, second)
#include "functions/table/FunctionCatalogue.inc"
#undef QZ_FUNCTION
#undef QZ_OVERLOAD
#undef QZ_SIGNATURE
#undef QZ_STUB
};

// The packed word and the pointer must both follow listOf, or count and records would describe
// different lists.
constinit const CFunctionDef gstFunctionTable[kFunctionCount] = {
#define QZ_FUNCTION(number, attributes, kind, listOf) \
  {number, 0, 0, attributes, kind, PackedWord(number), &gstOverloadTable[FirstOverloadOf(listOf)]},
#define QZ_OVERLOAD(number, count, signature, stub)
#define QZ_SIGNATURE(signature, ...)
#define QZ_STUB(stub, function, form, kind, first, second)
#include "functions/table/FunctionCatalogue.inc"
#undef QZ_FUNCTION
#undef QZ_OVERLOAD
#undef QZ_SIGNATURE
#undef QZ_STUB
};

}  // namespace qz
