/*
 * Pins the module's error table and the built-in message texts to fixed values. The table tests
 * read gstErrorDef directly for order, counts and bytes, then go through gModuleErrorSource and
 * FindErrorDef to check single rows. The message tests run on MessageStateFixture and follow each
 * row's nMessage into GetMessageText. The expected numbers are literals, so adding or removing a
 * row means updating the row count, the group counts and the hash together.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/errors/tests/MessageFixture.h"

namespace qz {
namespace {

TEST(ErrorTable, RowsAreSortedUniqueAndGroupedAsDefined) {
  std::map<std::pair<bool, int32_t>, int> groups;  // {code is the id, severity} -> rows
  for (int i = 0; i < kErrorDefCount; ++i) {
    const CXErrorDef& row = gstErrorDef[i];
    ASSERT_GE(row.nId, 310001);
    ASSERT_LE(row.nId, 310718);
    if (i > 0) {
      // Strict less-than rejects a duplicate id as well as a misplaced row.
      ASSERT_LT(gstErrorDef[i - 1].nId, row.nId);
    }
    // A row's code is either 0 or its own id: 310001 carries 310001, while 310014 carries 0.
    ASSERT_TRUE(row.nCode == 0 || row.nCode == row.nId) << row.nId;
    ++groups[{row.nCode == row.nId, row.nSeverity}];
  }
  const std::map<std::pair<bool, int32_t>, int> expected = {
      {{true, kSeverityError}, 27},       {{false, kSeverityError}, 140},   {{false, kSeverityError2}, 19},
      {{false, kSeverityWarning1}, 37},   {{false, kSeverityWarning2}, 1},  {{false, kSeverityWarning5}, 1},
  };
  // Comparing whole maps also fails on a severity or pairing that is not listed; the expected
  // counts add up to 225 rows.
  EXPECT_EQ(groups, expected);
  EXPECT_EQ(gstErrorDef[0].nId, 310001);
  EXPECT_EQ(gstErrorDef[kErrorDefCount - 1].nId, 310718);
}

// The table is generated from QZ_ERROR_LIST; its bytes (four little-endian 32-bit words
// per row, in table order) must stay those the module has always published.
TEST(ErrorTable, GeneratedRowsKeepTheirBytes) {
  // Four 32-bit words fill the 16 bytes, so no padding escapes the hash below.
  static_assert(sizeof(CXErrorDef) == 16);
  uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a 64
  for (const CXErrorDef& row : gstErrorDef) {
    for (int32_t word : {row.nId, row.nMessage, row.nCode, row.nSeverity}) {
      const auto bits = static_cast<uint32_t>(word);
      // Shifting takes the low byte first whatever the host's byte order: 310001 is 0x4BAF1 and
      // feeds F1, BA, 04, 00.
      for (int shift = 0; shift < 32; shift += 8) {
        hash = (hash ^ ((bits >> shift) & 0xFFu)) * 0x100000001b3ull;
      }
    }
  }
  EXPECT_EQ(hash, 0x009ef3ee07399c7bull);
}

// The ids are repeated as literals because a lookup by the constant alone could follow a
// renumbering unnoticed.
TEST(ErrorTable, NamedConstantsDesignateTheirRows) {
  struct Case {
    int32_t constant, id, message;
  };
  for (const Case& c :
       {Case{errors::kErrPageNotFoundByName, 310001, 2669}, Case{errors::kErrStreamOverrun, 310011, 2674},
        Case{errors::kErrUnknownControlType, 310012, 2675}, Case{errors::kErrVersionTooOld, 310014, 2677},
        Case{errors::kErrOutOfMemory, 310027, 2685}, Case{errors::kErrVersionTooNew, 310084, 2707},
        Case{errors::kErrOperationImpossible4511, 310236, 4511}, Case{errors::kErrOperationIgnored, 310242, 9891},
        Case{errors::kWarnImageMissing, 310600, 6211}, Case{errors::kWarnUntrackedChange, 310706, 6383},
        Case{errors::kInfoMessage, 310718, 9933}}) {
    EXPECT_EQ(c.constant, c.id);
    const CXErrorDef* row = FindErrorDef(gModuleErrorSource, c.constant);
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(row->nMessage, c.message) << c.id;
  }
}

TEST(ErrorTable, SourceRecordAndLookup) {
  EXPECT_EQ(gModuleErrorSource.pRows, gstErrorDef);
  EXPECT_EQ(gModuleErrorSource.nRowCount, 225);
  EXPECT_EQ(gModuleErrorSource.nModuleNumber, 31);
  EXPECT_EQ(std::u16string(gModuleErrorSource.pszFileName), u"qz240page.dll");
  EXPECT_EQ(std::u16string(gModuleErrorSource.pszVersion), u"24.0.89.0");

  struct Case {
    int32_t id, message, code, severity;
  };
  for (const Case& c : {Case{310001, 2669, 310001, 3}, Case{310014, 2677, 0, 3}, Case{310084, 2707, 0, 3},
                        Case{310075, 2706, 0, 2}, Case{310225, 9004, 0, 3}, Case{310601, 6210, 0, 0x10002},
                        Case{310706, 6383, 0, 0x10001}, Case{310718, 9933, 0, 0x10005}}) {
    const CXErrorDef* row = FindErrorDef(gModuleErrorSource, c.id);
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(row->nMessage, c.message) << c.id;
    EXPECT_EQ(row->nCode, c.code) << c.id;
    EXPECT_EQ(row->nSeverity, c.severity) << c.id;
  }
  // 310002 and 310243 are gaps inside the range, 310000 and 310719 lie just outside it; the lookup
  // must answer null, not a neighbouring row.
  for (int32_t missing : {310002, 310000, 310719, 310243, 0, -1}) {
    EXPECT_EQ(FindErrorDef(gModuleErrorSource, missing), nullptr) << missing;
  }
}

using MessageTable = test::MessageStateFixture;

TEST_F(MessageTable, EveryErrorMessageNumberResolvesToAText) {
  std::set<int32_t> numbers;
  for (const CXErrorDef& row : gstErrorDef) {
    numbers.insert(row.nMessage);
    std::u16string text;
    ASSERT_TRUE(GetMessageText(gModuleErrorSource, row.nMessage, text)) << row.nId;
    EXPECT_FALSE(text.empty()) << row.nId;
  }
  // The set drops repeats, so a size equal to the row count means no two rows share a message
  // number.
  EXPECT_EQ(numbers.size(), 225u) << "every error has its own message";
}

TEST_F(MessageTable, BuiltinTableIsSortedAndEndsWithTheStopMarker) {
  // Ends the test before the last-entry index below could wrap around on an empty table.
  ASSERT_GT(gBuiltinMessageCount, 2u);
  for (size_t i = 1; i < gBuiltinMessageCount; ++i) {
    ASSERT_LT(gBuiltinMessages[i - 1].nNumber, gBuiltinMessages[i].nNumber) << i;
    ASSERT_LE(gBuiltinMessages[i].nKindBits, 3);
    ASSERT_NE(gBuiltinMessages[i].pszText, nullptr);
  }
  // With the strict order checked above, 0xFFFF in last place means every other number lies below
  // it.
  EXPECT_EQ(gBuiltinMessages[gBuiltinMessageCount - 1].nNumber, 0xFFFF);
  // Display names of control kinds, file messages and the default element name.
  for (int32_t number : {2724, 2712, 2731, 4174, 25590, 9929, 28002, 28003, 28008, 28125, 28140, 28307}) {
    std::u16string text;
    EXPECT_TRUE(GetMessageText(gModuleErrorSource, number, text)) << number;
    EXPECT_FALSE(text.empty()) << number;
  }
}

}  // namespace
}  // namespace qz
