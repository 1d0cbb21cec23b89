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
#include "standins/host/StandinDataContext.h"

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
  // An empty edit text (the default) reads back empty, and the block saves the same.
  CComboKind* blank = AddCombo("BLANK");
  ASSERT_NE(blank, nullptr);
  const std::vector<uint8_t> blankBytes = Saved(*blank);
  CComboKind* blankBack = AddCombo("BLANK2");
  ASSERT_NE(blankBack, nullptr);
  blankBack->SetEditText(u"x");
  LoadInto(*blankBack, blankBytes);
  EXPECT_EQ(blankBack->GetEditText(), u"");
  EXPECT_EQ(Saved(*blankBack).size(), blankBytes.size());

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

// Combo boxes of a page bound to items of the stand-in database (the manager's
// default data context, handed by the page to its controls).
class ComboBindingTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(m_data.CreateFile(u"CUSTOMER", {{"ID", standin::data::Field::kInteger, true},
                                                {"NAME", standin::data::Field::kText, true},
                                                {"CITY", standin::data::Field::kText, false}}));
    for (auto [id, name] : {std::pair{1, "Ann"}, std::pair{2, "Bob"}, std::pair{3, "Cy"}}) {
      ASSERT_TRUE(m_data.SetBuffer(u"CUSTOMER", {standin::data::Field::Integer(id), standin::data::Field::Text(name),
                                                 standin::data::Field::Text("")}));
      ASSERT_NE(m_data.Add(u"CUSTOMER"), 0);
    }
    Manager().GetSecondInterface()->SetDefaultDataContext(&m_data);
    m_page = new CPage(nullptr, 0);
    m_page->AfterCreate();
    ASSERT_TRUE(m_data.ReadFirst(u"CUSTOMER", u"ID"));
  }
  void TearDown() override {
    m_page->Release();
    Manager().GetSecondInterface()->SetDefaultDataContext(nullptr);
    EngineFixture::TearDown();
  }
  CComboKind* BoundCombo(const char* alias, const char16_t* binding, std::initializer_list<const char16_t*> items) {
    auto* combo = AddKind<CComboKind>(m_page, kTypeCombo, alias);
    if (!combo) return nullptr;
    for (const char16_t* item : items) EXPECT_GE(combo->AddComboItem(WideText(item)), 0);
    if (*binding) combo->SetPropertyByNumber(20, WideText(binding), 0);
    return combo;
  }
  // What the binding wrote into the file's buffer: the text of a column, or the number.
  std::string Written(size_t column) const {
    const std::vector<standin::data::Field> buffer = m_data.Buffer(u"CUSTOMER");
    if (column >= buffer.size()) return "<none>";
    const standin::data::Field& field = buffer[column];
    return field.kind == standin::data::Field::kInteger ? std::to_string(field.integer) : field.bytes;
  }

  standin::CStandinDataContext m_data;
  CPage* m_page = nullptr;
};

TEST_F(ComboBindingTest, ATextItemTakesTheStoredValueOfTheCurrentRowAnotherItemTheComboValue) {
  CComboKind* keyed = BoundCombo("KEYED", u"CUSTOMER.CITY",
                                 {u"Paris\x1bK"
                                  u"PAR\x1bK",
                                  u"Nice\x1bK"
                                  u"NCE\x1bK"});
  CComboKind* plain = BoundCombo("PLAIN", u"CUSTOMER.CITY", {u"Lyon", u"Nice"});
  CComboKind* number = BoundCombo("NUMBER", u"CUSTOMER.ID", {u"un", u"deux", u"trois"});
  ASSERT_TRUE(keyed && plain && number);
  keyed->GetList()->SetOption(kListKeySections, true);
  const struct {
    CComboKind* combo;
    int64_t row;
    size_t column;
    const char* written;
  } cases[] = {
      {keyed, 1, 2, "NCE"},   // the row's key, not its text nor its number
      {plain, 0, 2, "Lyon"},  // a row without key: its text
      {number, 2, 0, "3"},    // not a text item: the combo box's value, the 1-based row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combo->GetAlias());
    c.combo->SelectComboRow(c.row);
    CXError error;
    EXPECT_EQ(c.combo->WriteBoundValue(&error), 1);
    EXPECT_TRUE(error.IsCleared());
    EXPECT_EQ(Written(c.column), c.written);
    // The combo box's own value reads as before once the binding is stored.
    EXPECT_EQ(c.combo->GetComboCurrentRow(), c.row);
  }
  // Without a current row the combo box stores itself, its value -1: not the row its
  // list was on before.
  plain->SelectComboRow(-1);
  CXError error;
  EXPECT_EQ(plain->WriteBoundValue(&error), 1);
  EXPECT_EQ(Written(2), "-1");
  EXPECT_EQ(ValueTextOrEmpty(plain, 1), "-1");
  number->SelectComboRow(-1);
  EXPECT_EQ(number->WriteBoundValue(&error), 1);
  EXPECT_EQ(Written(0), "-1");
}

TEST_F(ComboBindingTest, TheTextForAValue) {
  CComboKind* memory = BoundCombo("MEMORY", u"", {u"Lyon", u"Nice"});
  auto* file = AddKind<CComboKind>(m_page, kTypeCombo, "FILE");
  ASSERT_TRUE(memory && file);
  CListControl& list = *file->GetList();
  list.SetSourceName(u"CUSTOMER");
  list.SetBrowseItem(u"ID");
  list.SetDisplayItem(u"NAME");
  list.SetStoredItem(u"ID");
  list.SetSourceKind(kSourceBrowsedFile);
  const struct {
    CComboKind* combo;
    CValue value;
    const char16_t* text;
  } cases[] = {
      // Memory rows by number, records by their stored item.
      {memory, IntValue(2), u"Nice"},
      {memory, IntValue(3), u""},
      {file, IntValue(2), u"Bob"},
      {file, IntValue(7), u""},
  };
  for (const auto& c : cases) {
    std::u16string text = u"stale";
    c.combo->GetTextForValue(c.value, text);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace combo_kind_test
}  // namespace qz::test
