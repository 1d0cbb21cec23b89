// Combo boxes made by their creator: the list part they own, their current row, keyed
// items, row operations, block 702 and its refusals, and the AJAX answer of their list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/ComboKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace combo_kind_test {

CValue WideText(const char16_t* text) {
  CValue value;
  (void)value.SetText(text);
  return value;
}

std::vector<uint8_t> Saved(CElement& control) {
  CSerialStream stream;
  control.SaveState(stream, CSerialOptions{});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

void LoadInto(CElement& control, const std::vector<uint8_t>& bytes) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Seek(0, kSeekFromStart);
  (void)stream.ReadDwordValue();
  control.LoadState(stream, CSerialOptions{});
}

// The offset of the combo box's block: the last version word 702 whose length reaches
// the end.
size_t ComboBlockOffset(const std::vector<uint8_t>& bytes) {
  for (size_t at = bytes.size() - 8;; --at) {
    uint32_t word = 0;
    uint32_t length = 0;
    std::memcpy(&word, &bytes[at], 4);
    std::memcpy(&length, &bytes[at + 4], 4);
    if (word == uint32_t(kComboVersion) && at + 4 + length == bytes.size()) return at;
    if (at == 0) return 0;
  }
}

class ComboKindTest : public AjaxFixture {
 protected:
  // A combo box made through its catalogue row and added to the page, which keeps the
  // only reference.
  CComboKind* AddCombo(const char* alias = "COMBO") { return AddKind<CComboKind>(m_page, kTypeCombo, alias); }
};

TEST_F(ComboKindTest, ANewComboOwnsAnEmptyListAndTakesItsFirstRow) {
  CComboKind* combo = AddCombo();
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(combo->GetList(), nullptr);
  EXPECT_EQ(combo->GetList()->GetTypeCode(), kTypeList);
  EXPECT_EQ(combo->GetList()->GetOwner(), combo);
  EXPECT_EQ(ValueTextOrEmpty(combo, 14), "0");
  EXPECT_EQ(ValueTextOrEmpty(combo, 1), "-1");
  EXPECT_EQ(combo->AddComboItem(WideText(u"un")), 0);
  EXPECT_EQ(combo->AddComboItem(WideText(u"deux")), 1);
  EXPECT_EQ(combo->ApplyPendingValue(CControl::kApplyNoChange), 1);
  EXPECT_EQ(combo->GetComboCurrentRow(), 0);
  EXPECT_EQ(ValueTextOrEmpty(combo, 1), "1");
  EXPECT_EQ(ValueTextOrEmpty(combo, 21), "un");
  int32_t count = 0;
  int32_t stride = 0;
  combo->GetPropertyTable(count, stride);
  EXPECT_EQ(count, 22);
}

TEST_F(ComboKindTest, KeyedItemsSelectByKeyAndRowsFollowDeletion) {
  CComboKind* combo = AddCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->HasKeyedItems());
  for (const char16_t* item : {u"Lyon\x1bK"
                               u"69\x1bK",
                               u"Paris\x1bK"
                               u"75\x1bK",
                               u"Nice\x1bK"
                               u"06\x1bK"}) {
    EXPECT_GE(combo->AddComboItem(WideText(item)), 0);
  }
  EXPECT_TRUE(combo->HasKeyedItems());
  combo->SetPropertyByNumber(1, WideText(u"75"), 0);
  EXPECT_EQ(combo->GetComboCurrentRow(), 1);
  EXPECT_EQ(ValueTextOrEmpty(combo, 21), "Paris");
  EXPECT_EQ(ValueTextOrEmpty(combo, 36), "75");
  // Row 3 by number would be Nice; "3" is no key, so nothing is selected.
  combo->SetPropertyByNumber(1, WideText(u"3"), 0);
  EXPECT_EQ(combo->GetComboCurrentRow(), -1);

  const struct {
    int64_t current;
    int64_t deleted;
    int64_t after;
  } cases[] = {{1, 1, -1}, {2, 0, 1}, {0, 2, 0}, {1, -1, -1}};
  for (const auto& c : cases) {
    combo->ClearComboRows();
    EXPECT_FALSE(combo->HasKeyedItems());
    for (const char16_t* item : {u"a", u"b", u"c"}) EXPECT_GE(combo->AddComboItem(WideText(item)), 0);
    combo->SelectComboRow(c.current);
    combo->DeleteComboRow(c.deleted);
    EXPECT_EQ(combo->GetComboCurrentRow(), c.after);
    EXPECT_EQ(combo->GetList()->GetRowCount(), 2);
  }
  combo->SelectFromText(u"x;2;1");
  EXPECT_EQ(combo->GetComboCurrentRow(), 1);
}

TEST_F(ComboKindTest, Block702RoundTripsAndRefusesWhatItCannotRead) {
  CComboKind* combo = AddCombo();
  ASSERT_NE(combo, nullptr);
  combo->SetComboOption(5);
  combo->SetEditText(u"Zoé");
  combo->SetPropertyByNumber(30, WideText(u"a\r\nb"), 0);
  combo->SetPropertyByNumber(23, WideText(u"-NOM"), 0);
  const std::vector<uint8_t> bytes = Saved(*combo);
  CComboKind* back = AddCombo("COMBO2");
  ASSERT_NE(back, nullptr);
  LoadInto(*back, bytes);
  EXPECT_EQ(back->GetComboOption(), 5);
  EXPECT_EQ(back->GetEditText(), u"Zoé");
  EXPECT_EQ(ValueTextOrEmpty(back, 23), "-NOM");
  // The list part's style record normalises its rows at the first load (see the list's
  // page test): the loaded form saves and loads back byte for byte.
  const std::vector<uint8_t> loadedBytes = Saved(*back);
  EXPECT_EQ(loadedBytes.size(), bytes.size());
  CComboKind* again = AddCombo("COMBO3");
  ASSERT_NE(again, nullptr);
  LoadInto(*again, loadedBytes);
  EXPECT_EQ(Saved(*again), loadedBytes);

  const size_t at = ComboBlockOffset(bytes);
  ASSERT_GT(at, 0u);
  const auto withWord = [&](size_t offset, uint32_t word) {
    std::vector<uint8_t> copy = bytes;
    std::memcpy(&copy[offset], &word, 4);
    return copy;
  };
  // Version 701: no option word and no edit text (the block ends after the list).
  std::vector<uint8_t> v701(bytes.begin(), bytes.end() - 4 - (13 + 4));  // the option, the tagged "Zoé"
  const uint32_t length701 = uint32_t(v701.size() - at - 4);
  std::memcpy(&v701[at], &kComboOldestVersion, 4);
  std::memcpy(&v701[at + 4], &length701, 4);
  std::vector<uint8_t> truncated = bytes;
  truncated.resize(bytes.size() - 60);  // inside the list part
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t error;
  } cases[] = {
      {"version 700", withWord(at, 700), errors::kErrVersionTooOld},
      {"version 800", withWord(at, 800), errors::kErrVersionTooNew},
      {"list part of type 2", withWord(at + 8, 2), errors::kErrSavedTypeMismatch},
      {"truncated", truncated, errors::kErrStreamOverrun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CComboKind* target = AddCombo("COMBO_T");
    ASSERT_NE(target, nullptr);
    target->SetComboOption(9);
    CListControl* before = target->GetList();
    EXPECT_EQ(ErrorOf([&] { LoadInto(*target, c.bytes); }), c.error);
    EXPECT_EQ(target->GetComboOption(), 9);
    EXPECT_EQ(target->GetList(), before);
  }
  CComboKind* older = AddCombo("COMBO_701");
  ASSERT_NE(older, nullptr);
  older->SetComboOption(3);
  LoadInto(*older, v701);
  EXPECT_EQ(older->GetComboOption(), 0);
  EXPECT_EQ(older->GetEditText(), u"");
  EXPECT_EQ(ValueTextOrEmpty(older, 23), "-NOM");
}

TEST_F(ComboKindTest, TheAnswerShowsTheComboList) {
  CComboKind* combo = AddCombo("C");
  ASSERT_NE(combo, nullptr);
  EXPECT_GE(combo->AddComboItem(WideText(u"x")), 0);
  combo->SetPropertyByNumber(12, IntValue(1), 0);
  CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
  EXPECT_EQ(Body(Answer({{combo, 1}, {combo, 12}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"C\" TYPE=\"14\"><JS>.options[0].selected=true</JS><JS>.disabled=true</JS>"
            "<PROP NUM=\"12\" ETAT=\"1\"></PROP></CHAMP></ZAJAX>");
}

TEST_F(ComboKindTest, APageWithAComboLoadsAndSavesItsStableFormByteForByte) {
  auto* designed = new CPage(nullptr, 0);
  designed->AfterCreate();
  designed->SetName(u"PAGE_Combo");
  auto* made = AddKind<CComboKind>(designed, kTypeCombo, "COMBO");
  ASSERT_NE(made, nullptr);
  made->SetComboOption(5);
  made->SetPropertyByNumber(30, WideText(u"un\r\ndeux"), 0);
  CSerialStream designedStream(0, 65536);
  designed->WriteHeader(designedStream, CSerialOptions{});
  designedStream.EncodeAndRewind();
  const std::vector<uint8_t> designedBytes(designedStream.GetData(),
                                           designedStream.GetData() + designedStream.GetLength());
  designed->Release();
  // As for a list, the list part's rows take their loaded style at the first load.
  const auto load = [](const std::vector<uint8_t>& bytes) {
    auto* page = new CPage(nullptr, 0);
    page->AfterCreate();
    page->LoadFromBuffer(bytes.data(), bytes.size(), false, nullptr);
    return page;
  };
  CPage* first = load(designedBytes);
  const std::vector<uint8_t> saved = SavedPage(*first);
  first->Release();
  CPage* loaded = load(saved);
  EXPECT_EQ(SavedPage(*loaded), saved);
  auto* combo = dynamic_cast<CComboKind*>(loaded->FindElementByName("COMBO", false));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetComboOption(), 5);
  EXPECT_EQ(ValueTextOrEmpty(combo, 30), "un\r\ndeux");
  loaded->Release();
}

}  // namespace combo_kind_test
}  // namespace qz::test
