/*
 * Checks that an attribute item list survives saving and loading, that damaged blocks raise an
 * error, and that a renamed source reaches the entries using it. The tests share one four-entry
 * list, and the indexes they expect depend on the order in which it is filled. A stream that has
 * been written is rewound before it is loaded, so that reading starts at the first byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/framework/binding/AttributeItemList.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"

namespace qz::test {
namespace attribute_item_list_test {

std::vector<uint8_t> Bytes(const CSerialStream& stream) {
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

void Fill(CAttributeItemList& list) {
  list.m_sSource.Set(u"APPOINTMENT");
  list.m_nFillMode = 1;
  list.SetItem(3, u"START", 0);
  list.SetItem(4, u"OTHER.END", 0);
  list.SetItem(0, u":gsTitle", 0);
  list.SetItem(3, u"START2", 1);  // append mode keeps a duplicate id
}

TEST(AttributeItemListTest, BlockRoundTripsByteForByte) {
  CAttributeItemList list;
  Fill(list);
  EXPECT_EQ(list.GetEntryCount(), 4);
  // Entries 0 and 3 both hold id 3; the lookup answers the first of them.
  EXPECT_EQ(list.FindEntry(3), 0);
  EXPECT_EQ(list.FindEntry(7), -1);
  EXPECT_EQ(std::u16string(list.GetItemName(4)), u"OTHER.END");
  EXPECT_EQ(std::u16string(list.GetItemName(9)), u"");
  // A text without "." names an item of the list's source.
  EXPECT_TRUE(list.GetEntry(0).m_oBinding.Path().Level(0).m_sSource.Equals(u"APPOINTMENT"));
  EXPECT_TRUE(list.GetEntry(1).m_oBinding.Path().Level(0).m_sSource.Equals(u"OTHER"));

  CSerialStream stream;
  list.Save(stream);
  const std::vector<uint8_t> saved = Bytes(stream);
  ASSERT_GE(saved.size(), 8u);
  // The block opens with its own total length, low byte first and these four bytes included: a
  // length of 300 would be stored as 44, 1, 0, 0.
  EXPECT_EQ(saved[0] | saved[1] << 8 | saved[2] << 16 | saved[3] << 24, static_cast<int>(saved.size()));
  EXPECT_EQ(saved[4], 1);  // fill mode

  CAttributeItemList loaded;
  stream.Rewind();
  loaded.Load(stream);
  EXPECT_EQ(stream.GetPosition(), saved.size());
  EXPECT_EQ(loaded.GetEntryCount(), 4);
  EXPECT_EQ(loaded.m_nFillMode, 1);
  EXPECT_EQ(loaded.m_nSavedWord, 7);
  EXPECT_TRUE(loaded.m_sSource.Equals(u"APPOINTMENT"));
  EXPECT_EQ(loaded.GetEntry(3).GetAttribute(), 3);
  EXPECT_EQ(std::u16string(loaded.GetEntry(3).GetText()), u"START2");
  CSerialStream again;
  loaded.Save(again);
  // Comparing the bytes of a second save also covers saved fields that have no check of their own
  // above.
  EXPECT_EQ(Bytes(again), saved);
}

TEST(AttributeItemListTest, OverrunsRaise310011) {
  CAttributeItemList list;
  Fill(list);
  CSerialStream stream;
  list.Save(stream);
  const std::vector<uint8_t> saved = Bytes(stream);

  // Cut short, and an entry count far beyond the bytes.
  std::vector<std::vector<uint8_t>> bad = {std::vector<uint8_t>(saved.begin(), saved.end() - 3)};
  CAttributeItemList empty;
  CSerialStream small;
  empty.Save(small);
  std::vector<uint8_t> huge = Bytes(small);
  // The block of an empty list ends in its entry count, low byte first, so these four bytes claim
  // 0x0FFFFFFF (268,435,455) entries with none following.
  huge[huge.size() - 4] = 0xFF;
  huge[huge.size() - 3] = 0xFF;
  huge[huge.size() - 2] = 0xFF;
  huge[huge.size() - 1] = 0x0F;
  bad.push_back(huge);
  for (const std::vector<uint8_t>& bytes : bad) {
    CSerialStream in;
    in.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.Rewind();
    CAttributeItemList loaded;
    try {
      loaded.Load(in);
      // Reached only when Load returns without throwing, which fails the test for that block.
      ADD_FAILURE() << "loaded " << bytes.size() << " entries " << loaded.GetEntryCount();
    } catch (const CXError& error) {
      EXPECT_EQ(error.GetId(), errors::kErrStreamOverrun);
    }
  }
}

TEST(AttributeItemListTest, RenameMovesEntriesOfTheOldSource) {
  CAttributeItemList list;
  Fill(list);
  list.RenameSource(u"MEETING");
  EXPECT_TRUE(list.m_sSource.Equals(u"MEETING"));
  // Entry 0 was set as plain START and took the list's source, so it moves; entry 1 names OTHER
  // itself and stays.
  EXPECT_TRUE(list.GetEntry(0).m_oBinding.Path().Level(0).m_sSource.Equals(u"MEETING"));
  EXPECT_TRUE(list.GetEntry(1).m_oBinding.Path().Level(0).m_sSource.Equals(u"OTHER"));
  EXPECT_EQ(std::u16string(list.GetEntry(2).GetText()), u":gsTitle");  // no host: unchanged
}

}  // namespace attribute_item_list_test
}  // namespace qz::test
