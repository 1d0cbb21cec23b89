// The function table as the host reads it through the descriptor: rows, packed words,
// overload lists, signature records and entry stubs, against the counts and examples
// the host relies on.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "functions/ComponentDescriptor.h"
#include "functions/FunctionTable.h"

namespace qz {
namespace {

// Reads the function table by the route a host takes, QueryComponentDescriptor, and holds it to
// fixed counts and examples. Row and Form turn function and form numbers that start at 1 into
// array positions and check no bounds, so callers stay within kFunctionCount and the count in the
// row's packed word. Signature copies a record of variable length into a vector, so that records
// can be compared by content as well as by address. The counting tests walk the rows, or each form
// of each row, and compare the totals at the end.
const CFunctionDef* Rows() { return reinterpret_cast<const CFunctionDef*>(QueryComponentDescriptor(21, 0)); }
const CFunctionDef& Row(uint32_t number) { return Rows()[number - 1]; }
const COverloadDef& Form(uint32_t number, uint32_t form) { return Row(number).pOverloads[form - 1]; }

// The record's length is stored nowhere, so it is worked out: the result word, the arguments, the
// components of a structure result (upper half of the result word) and the closing zero. A
// structure result with 2 components and 3 arguments gives 1 + 3 + 2 + 1 = 7 words.
std::vector<uint32_t> Signature(const COverloadDef& overload) {
  std::vector<uint32_t> words;
  const uint32_t* p = overload.pSignature;
  const uint32_t result = *p;
  // The flag shares the word with the count: 0x81 is one declared argument plus further ones, and
  // must count as 1 here.
  const uint32_t args = overload.nArgumentCount & ~kFurtherArguments;
  const uint32_t components = (result & 0xFF) == kResultStructure ? result >> 16 : 0;
  words.assign(p, p + 1 + args + components + 1);
  return words;
}

TEST(FunctionTableTest, DescriptorGivesEveryRowWithItsPackedWord) {
  // Asserted, not expected: the loop below indexes by kFunctionCount and would read past a shorter
  // table.
  ASSERT_EQ(QueryComponentDescriptor(22, 0), 362);
  ASSERT_EQ(Rows(), gstFunctionTable);
  for (uint32_t number = 1; number <= kFunctionCount; ++number) {
    const CFunctionDef& row = Row(number);
    SCOPED_TRACE(number);
    EXPECT_EQ(row.nNumber, number);
    EXPECT_EQ(row.nReserved1, 0u);
    EXPECT_EQ(row.nReserved2, 0u);
    EXPECT_EQ(ModuleOf(row.nPacked), 31u);
    const uint32_t count = OverloadCountOf(row.nPacked);
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, 30u);
    const uint32_t list = ListRowOf(row.nPacked);
    // These two rows name another function's list, so the rule that a row names its own does not
    // hold for them.
    if (number == 252 || number == 253) continue;
    EXPECT_EQ(list, number - 1);
  }
  // Two forms, module 0x1F = 31, list row 4, which is function 5's own row counted from zero.
  EXPECT_EQ(Row(5).nPacked, 0x021F0004u);
  EXPECT_EQ(Row(252).nPacked, (3u << 24) | (31u << 16) | 77u);
  EXPECT_EQ(Row(253).nPacked, (1u << 24) | (31u << 16) | 52u);
}

TEST(FunctionTableTest, AliasesUseTheListsOfTheirFunctions) {
  EXPECT_EQ(Row(252).pOverloads, Row(78).pOverloads);
  EXPECT_EQ(Row(253).pOverloads, Row(53).pOverloads);
  for (uint32_t number = 1; number <= kFunctionCount; ++number) {
    const bool alias = number == 252 || number == 253;
    // Comparing the two truths checks both directions: the aliases carry this word and no other
    // function does.
    EXPECT_EQ(Row(number).nAttributes == 0xC3A2A206u, alias) << number;
  }
}

TEST(FunctionTableTest, AttributeAndKindWordsAppearAsOftenAsTheHostExpects) {
  std::map<uint32_t, int> attributes;
  std::map<uint32_t, int> kinds;
  for (uint32_t number = 1; number <= kFunctionCount; ++number) {
    ++attributes[Row(number).nAttributes];
    ++kinds[Row(number).nKind];
  }
  // The counts add up to 362, one per function, so changing one function's word moves two entries.
  const std::map<uint32_t, int> expectedAttributes = {
      {0xC322A204, 262}, {0xC322A205, 46}, {0xC322E204, 21}, {0xC323A204, 14}, {0xC322A206, 6}, {0xC322A605, 4},
      {0xC323A205, 3},   {0xC3A2A206, 2},  {0xC322E205, 2},  {0xC322A604, 1},  {0xC322A606, 1}};
  const std::map<uint32_t, int> expectedKinds = {{0x2083, 228}, {0x2081, 52}, {0x20C3, 47}, {0x81, 8},   {0x1081, 8},
                                                 {0x83, 6},     {0xC3, 5},    {0x20C1, 5},  {0x10C1, 2}, {0x1083, 1}};
  EXPECT_EQ(attributes, expectedAttributes);
  EXPECT_EQ(kinds, expectedKinds);
}

TEST(FunctionTableTest, OverloadsSignaturesAndStubsHaveTheirCounts) {
  uint32_t overloads = 0;
  uint32_t further = 0;
  std::set<uint32_t> furtherCounts;
  std::set<const uint32_t*> signatures;
  std::set<std::vector<uint32_t>> signatureContents;
  std::set<EntryStubFn> stubs;
  std::set<const COverloadDef*> records;
  for (uint32_t number = 1; number <= kFunctionCount; ++number) {
    const uint32_t count = OverloadCountOf(Row(number).nPacked);
    for (uint32_t form = 1; form <= count; ++form) {
      const COverloadDef& overload = Form(number, form);
      ++overloads;
      // Collected by address: the aliases 252 and 253 reach lists already seen, so their 3 + 1
      // forms add no record, and 846 forms leave 842.
      records.insert(&overload);
      EXPECT_EQ(overload.nReserved1, 0u);
      EXPECT_EQ(overload.nReserved2, 0u);
      EXPECT_LE(overload.nArgumentCount & ~kFurtherArguments, 11u);
      if (overload.nArgumentCount & kFurtherArguments) {
        ++further;
        furtherCounts.insert(overload.nArgumentCount);
      }
      signatures.insert(overload.pSignature);
      signatureContents.insert(Signature(overload));
      EXPECT_EQ(Signature(overload).back(), 0u);
      // A null stub is kept out, or the set would count it as one more stub.
      if (overload.pfnStub) stubs.insert(overload.pfnStub);
      EXPECT_EQ(overload.pfnStub == nullptr, number == 182) << number << " form " << form;
    }
  }
  EXPECT_EQ(overloads, 846u);
  EXPECT_EQ(records.size(), 842u);
  EXPECT_EQ(further, 57u);
  EXPECT_EQ(furtherCounts, (std::set<uint32_t>{128, 129, 130, 131, 133}));
  EXPECT_EQ(signatures.size(), 407u);
  EXPECT_EQ(signatureContents.size(), 407u);  // one record per distinct signature
  EXPECT_EQ(stubs.size(), 665u);
  EXPECT_EQ(std::set<EntryStubFn>(gstEntryStubs, gstEntryStubs + kEntryStubCount).size(), 665u);
  EXPECT_EQ(OverloadCountOf(Row(182).nPacked), 6u);
}

TEST(FunctionTableTest, SignatureRecordsOfTheExamples) {
  EXPECT_EQ(Signature(Form(2, 3)), (std::vector<uint32_t>{0, 0x66, 0x74, 0}));
  EXPECT_EQ(Signature(Form(335, 1)), (std::vector<uint32_t>{0x2008B, 0x08, 0x08, 0}));
  EXPECT_EQ(Signature(Form(335, 4)), (std::vector<uint32_t>{0x2008B, 0x2D, 0x08, 0x08, 0x08, 0x08, 0}));
  // The upper half of an argument word adds no length; only the result word's does.
  EXPECT_EQ(Signature(Form(308, 2)), (std::vector<uint32_t>{0x01, 0x2D, 0x30085, 0}));
  EXPECT_EQ(Form(176, 1).nArgumentCount, 0x80u);
  EXPECT_EQ(Form(1, 1).nArgumentCount, 0x81u);
  // Shared stubs: functions that behave as another one call its stubs.
  EXPECT_EQ(Form(107, 2).pfnStub, Form(16, 2).pfnStub);
  EXPECT_EQ(Form(174, 1).pfnStub, Form(33, 1).pfnStub);
  EXPECT_EQ(Form(248, 3).pfnStub, Form(267, 4).pfnStub);
  EXPECT_EQ(Form(115, 6).pfnStub, Form(30, 3).pfnStub);
  EXPECT_NE(Form(130, 1).pfnStub, Form(9, 2).pfnStub);
  // A forwarded function has one stub for all its forms.
  EXPECT_EQ(Form(38, 1).pfnStub, Form(38, 3).pfnStub);
}

}  // namespace
}  // namespace qz
