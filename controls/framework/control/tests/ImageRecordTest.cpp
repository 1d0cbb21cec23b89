// The image source record's saved block: round trip, version bounds, overruns, and
// the older layout.
#include <gtest/gtest.h>

#include "controls/framework/control/ImageRecord.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {
namespace image_record_test {

// The constructor arguments are the kind (3) and the value (7). The numbers all differ, so a
// loader that swapped two fields would fail the comparison.
CImageRecord Sample() {
  CImageRecord record(3, 7);
  record.m_nCount = 2;
  (void)record.m_sImageName.SetText(u"bouton.png");
  // The accented letter checks that text beyond ASCII survives saving.
  record.m_sSecondText.Set(u"survol\u00e9");
  record.m_nNumber = 42;
  record.m_oImageBytes.Assign("\x01\x02\x03", 3);
  return record;
}

// Texts are copied into strings so that contents are compared, not pointers. The size assertion
// leaves this helper early, so the byte ranges are read only when their lengths agree; the calling
// test still goes on.
void ExpectSame(const CImageRecord& a, const CImageRecord& b) {
  EXPECT_EQ(a.m_nKind, b.m_nKind);
  EXPECT_EQ(a.m_nValue, b.m_nValue);
  EXPECT_EQ(a.m_nCount, b.m_nCount);
  EXPECT_EQ(std::u16string(a.m_sImageName.GetText()), std::u16string(b.m_sImageName.GetText()));
  EXPECT_EQ(std::u16string(a.m_sSecondText.GetText()), std::u16string(b.m_sSecondText.GetText()));
  EXPECT_EQ(a.m_nNumber, b.m_nNumber);
  ASSERT_EQ(a.m_oImageBytes.GetSize(), b.m_oImageBytes.GetSize());
  EXPECT_EQ(Bytes(a.m_oImageBytes.GetData(), a.m_oImageBytes.GetData() + a.m_oImageBytes.GetSize()),
            Bytes(b.m_oImageBytes.GetData(), b.m_oImageBytes.GetData() + b.m_oImageBytes.GetSize()));
}

TEST(ImageRecordTest, RoundTripAndBounds) {
  CSerialStream stream;
  Sample().SaveState(stream);
  const Bytes saved = Data(stream);
  ASSERT_GE(saved.size(), 8u);
  // The version fills the first four bytes of the block, which is why the cases below can replace
  // it in place.
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), Le32(123));
  // Starts from zeros, so matching fields must have come from the stream.
  CImageRecord loaded(0, 0);
  Load(stream, saved);
  loaded.LoadState(stream, CSerialOptions{});
  ExpectSame(loaded, Sample());
  EXPECT_EQ(stream.Remaining(), 0u);

  struct Case {
    uint32_t version;
    int32_t error;
  };
  // Accepted versions run from 120 to 199 inclusive, with a different error below and above. Only
  // the version bytes change; an expected error of 0 means the load succeeds.
  for (const Case& c : {Case{119, 310014}, Case{200, 310084}, Case{120, 0}, Case{199, 0}}) {
    Bytes changed = saved;
    const Bytes version = Le32(c.version);
    std::copy(version.begin(), version.end(), changed.begin());
    Load(stream, changed);
    CImageRecord target = Sample();
    // The saved kind is 3, so 99 survives only if a refused load leaves it alone.
    target.m_nKind = 99;
    EXPECT_EQ(ErrorOf([&] { target.LoadState(stream, CSerialOptions{}); }), c.error) << c.version;
    if (c.error) {
      EXPECT_EQ(target.m_nKind, 99);  // unchanged
    }
  }
  // Cut anywhere inside the block: 310011, the record unchanged.
  for (size_t cut = 4; cut < saved.size(); cut += 3) {
    // Cuts fall at 4, 7, 10 and so on, so the version is always whole and the failure comes from
    // what follows it.
    Load(stream, Bytes(saved.begin(), saved.begin() + static_cast<ptrdiff_t>(cut)));
    CImageRecord target(5, 6);
    EXPECT_EQ(ErrorOf([&] { target.LoadState(stream, CSerialOptions{}); }), 310011) << cut;
    EXPECT_EQ(target.m_nKind, 5);
  }
}

TEST(ImageRecordTest, OlderLayout) {
  const CSerialOptions kLegacy = CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy);
  // Version 123 in the older layout: kind, texts in mode 0, number, then the length,
  // the image bytes, the value and the count.
  const Bytes tail = Le32(3) << Bytes{9, 8, 7} << Le32(11) << Le32(12);
  // Each text ends with a zero byte. The length counts its own four bytes: the tail has 4 + 3 + 4
  // + 4 = 15, so 19 is written.
  const Bytes v123 = Le32(123) << Le32(4) << Bytes{'a', 0} << Bytes{'b', 0} << Le32(5)
                     << Le32(static_cast<uint32_t>(tail.size() + 4)) << tail;
  CSerialStream stream;
  Load(stream, v123);
  CImageRecord record(0, 0);
  record.LoadState(stream, kLegacy);
  EXPECT_EQ(record.m_nKind, 4);
  EXPECT_EQ(std::u16string(record.m_sImageName.GetText()), u"a");
  EXPECT_EQ(std::u16string(record.m_sSecondText.GetText()), u"b");
  EXPECT_EQ(record.m_nNumber, 5);
  EXPECT_EQ(record.m_oImageBytes.GetSize(), 3);
  EXPECT_EQ(record.m_nValue, 11);
  EXPECT_EQ(record.m_nCount, 12);
  // Version 120: four bytes skipped, nothing more.
  Load(stream, Le32(120) << Le32(4) << Bytes{'a', 0} << Bytes{0} << Le32(5) << Le32(0xDEAD));
  CImageRecord old(1, 2);
  old.LoadState(stream, kLegacy);
  // This version carries no value in the older layout, so the 2 from the constructor remains.
  EXPECT_EQ(old.m_nValue, 2);
  EXPECT_EQ(stream.Remaining(), 0u);
  // A length that ends the block before the value: 310011, the record unchanged.
  const Bytes shortBlock = Le32(123) << Le32(4) << Bytes{'a', 0} << Bytes{'b', 0} << Le32(5) << Le32(8) << tail;
  // Of the length 8, four bytes are the length itself and four hold the image size, so the block
  // ends before the image bytes. The stream still contains them, which shows that the block's end
  // is the limit, not the stream's.
  Load(stream, shortBlock);
  CImageRecord kept(1, 2);
  EXPECT_EQ(ErrorOf([&] { kept.LoadState(stream, kLegacy); }), 310011);
  EXPECT_EQ(kept.m_nKind, 1);
}

}  // namespace image_record_test
}  // namespace qz::test
