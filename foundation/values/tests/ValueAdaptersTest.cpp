/*
 * Checks the adapters that let values, call arguments, runtime lists and template parts be read
 * through common cursor and enumerator interfaces. Small fakes stand on the source side: they
 * answer from fixed data, and some record which index was asked for or how often they were
 * released. A test hands its fakes to an adapter by pointer or reference, reads through the
 * adapter, and then looks at the results and the records. The fakes live on the stack and are
 * declared before the adapters that use them, so they outlive them. Index bases differ between the
 * interfaces: sub-values count from 1, call arguments start at position 2, and cursors count from
 * 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/values/CallArgumentAdapters.h"
#include "foundation/values/ValueListEnumerator.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

// Serves its values under indexes from 1 to the count and notes each index before it answers. The
// lookup has no range check, so the enumerator must stay within GetSubValueCount.
class CListItem final : public IValueListItem {
 public:
  explicit CListItem(std::vector<CValue> values) : m_values(std::move(values)) {}
  void GetSubValue(int32_t index, CValue& out) override {
    asked.push_back(index);
    // Index 1 is the first element, m_values[0].
    out = m_values[static_cast<size_t>(index - 1)];
  }
  int32_t GetSubValueCount() override { return static_cast<int32_t>(m_values.size()); }
  std::vector<int32_t> asked;

 private:
  std::vector<CValue> m_values;
};

class ValueAdaptersTest : public test::ProcessStateFixture {};

// Each sub-value gives one run of raw bytes, in list order. A value of an object kind has no bytes
// to offer, but it still gets a run, with a null address and a count of 0, so it does not end the
// enumeration.
TEST_F(ValueAdaptersTest, EnumeratorYieldsOneRunPerSubValueAndObjectsAsEmptyRuns) {
  {
    // A list without items ends at the first call to Next. The digest area can be read even then:
    // 20 bytes, all zero before anything is written to them.
    CValueListEnumerator empty(CValueItemList{});
    const void* address = &address;
    uint32_t count = 99;
    EXPECT_EQ(empty.Next(&address, &count), 0);
    EXPECT_EQ(empty.DigestSize(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(empty.DigestArea(), empty.DigestArea() + 20), std::vector<uint8_t>(20, 0));
  }
  CValue object;
  object.SetType(kTypeFontValue);
  // The integer 0x01020304 shows the byte order of a run: it comes out as 04 03 02 01, the low
  // byte first.
  CListItem first({CValue::CValueFromInt(0x01020304), object, CValue::CValueFromInt(7)});
  CListItem second({CValue::CValueFromInt(-1)});
  IValueListItem* items[] = {&first, &second};
  CValueListEnumerator enumerator(CValueItemList{2, items});
  std::vector<std::pair<std::string, uint32_t>> runs;
  const void* address = nullptr;
  uint32_t count = 0;
  // Next answers 1 for each run delivered, and any other answer ends the loop.
  while (enumerator.Next(&address, &count) == 1) {
    // The null address of an object run can't be made into a std::string, so a visible mark takes
    // its place.
    runs.emplace_back(address ? std::string(static_cast<const char*>(address), count) : std::string("(null)"), count);
  }
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], std::make_pair(std::string("\x04\x03\x02\x01", 4), 4u));
  EXPECT_EQ(runs[1], std::make_pair(std::string("(null)"), 0u));
  EXPECT_EQ(runs[2].second, 4u);
  EXPECT_EQ(runs[3], std::make_pair(std::string("\xFF\xFF\xFF\xFF", 4), 4u));
  // Each sub-value was asked for once and in order, and the numbering starts again at 1 for the
  // second item.
  EXPECT_EQ(first.asked, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(second.asked, (std::vector<int32_t>{1}));
}

// A new cursor is present but empty, and its text is null while its name is an empty string.
// Callers must therefore check the text pointer before reading it.
TEST_F(ValueAdaptersTest, ValueCursorAnswersItsValueAndText) {
  CValueCursor cursor;
  EXPECT_EQ(cursor.IsPresent(), 1);
  EXPECT_EQ(cursor.IsEmptyValue(), 1);
  EXPECT_EQ(cursor.GetItemText(), nullptr);
  EXPECT_EQ(std::u16string(cursor.GetItemName()), u"");
  // The cursor answers from the value it holds, so a text set through Value() shows at once in
  // both the empty test and the item text.
  RequireRefOk(cursor.Value().SetText(u"abc"));
  EXPECT_EQ(cursor.IsEmptyValue(), 0);
  EXPECT_EQ(std::u16string(cursor.GetItemText()), u"abc");
}

// Numbers the arguments from position 2, so position 2 gives m_arguments[0]. With three arguments,
// positions 2 to 4 succeed and 5 answers false, which marks the end.
class CCall final : public ICallArgumentSource {
 public:
  explicit CCall(std::vector<std::u16string> arguments) : m_arguments(std::move(arguments)) {}
  bool GetArgument(int32_t position, CValue& out) override {
    const size_t i = static_cast<size_t>(position - 2);
    // A position below 2 makes i wrap to a huge number, so the first test names the lower bound
    // openly instead of leaning on that.
    if (position < 2 || i >= m_arguments.size()) return false;
    RequireRefOk(out.SetText(m_arguments[i].c_str()));
    return true;
  }

 private:
  std::vector<std::u16string> m_arguments;  // from position 2
};

// Three request parameters, of which the middle one reports that it is not a parameter. The
// enumerator has to ask IsParameter for each entry and can't rely on GetCount alone.
class CParameters final : public IRequestParameterList {
 public:
  int32_t GetCount() override { return 3; }
  const char* GetValueUtf8(int32_t index) override { return values[index]; }
  // The size is in bytes, not characters: the first value has four letters and five bytes.
  uint32_t GetValueSize(int32_t index) override { return uint32_t(std::strlen(values[index])); }
  int32_t IsParameter(int32_t index, int32_t* kind) override {
    *kind = 1;
    return index != 1 ? 1 : 0;
  }
  // The first value is "café" in UTF-8, which tests the decoding. The last is empty but still
  // counts as a parameter.
  const char* values[3] = {"caf\xC3\xA9", "hidden", ""};
};

TEST_F(ValueAdaptersTest, CallArgumentsFollowTheRequestParametersTaken) {
  CCall call({u"a", u"b", u"c"});
  // Without request parameters, the three call arguments are the whole list.
  CCallArgumentEnumerator arguments(u"PAGE_X", 0, &call, nullptr);
  EXPECT_EQ(arguments.Count(), 3);
  IItemCursor* item = arguments.Item(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(std::u16string(item->GetItemText()), u"a");
  EXPECT_EQ(std::u16string(arguments.Item(2)->GetItemText()), u"c");
  // Indexes outside the list, on either side, answer null and no empty cursor.
  EXPECT_EQ(arguments.Item(3), nullptr);
  EXPECT_EQ(arguments.Item(-1), nullptr);

  CParameters parameters;
  CCallArgumentEnumerator withRequest(u"PAGE_X", 0, &call, &parameters);
  // Two of the three request parameters are taken and the three call arguments follow, which makes
  // five. The empty parameter keeps its place at index 1, so the first call argument moves to
  // index 2.
  ASSERT_EQ(withRequest.Count(), 5);
  EXPECT_EQ(std::u16string(withRequest.Item(0)->GetItemText()), u"café");
  EXPECT_EQ(withRequest.Item(1)->IsEmptyValue(), 1);
  EXPECT_EQ(std::u16string(withRequest.Item(2)->GetItemText()), u"a");
}

class CSubItem final : public IVmSubItem {
 public:
  int32_t IsPresent() override { return 1; }
  int32_t IsEmptyValue() override { return 0; }
  const char16_t* GetItemText() override { return text; }
  const CValue* GetItemValue() override { return &value; }
  const char16_t* text = u"item";
  CValue value;
};

// Has an item at index 1 and none elsewhere. Release just counts, since the list lives on the
// stack, and asked records each lookup.
class CVmList final : public IVmListObject {
 public:
  const char16_t* GetText() override { return u"https://x.example/page"; }
  void Release() override { ++releases; }
  IVmSubItem* GetSubItem(int32_t index) override {
    asked.push_back(index);
    return index == 1 ? &item : nullptr;
  }
  CSubItem item;
  std::vector<int32_t> asked;
  int releases = 0;
};

TEST_F(ValueAdaptersTest, VmAdapterTargetsTheObjectsTextAndCursorsItsItems) {
  CVmList list;
  {
    // The function passed in sorts a target by its first character. The kind 2 expected below
    // shows that it was given the object's text, which starts with 'h'.
    CVmValueAdapter adapter(&list, nullptr, [](const char16_t* target) { return target[0] == u'h' ? 2 : 1; });
    EXPECT_EQ(std::u16string(adapter.Target().sTarget.GetText()), u"https://x.example/page");
    EXPECT_EQ(adapter.Target().nKind, 2);
    IItemCursor* cursor = adapter.SelectItem(1);
    EXPECT_EQ(cursor->IsPresent(), 1);
    EXPECT_EQ(std::u16string(cursor->GetItemText()), u"item");
    // The cursor asks the item for its text at each read, so the change shows at once; a null text
    // is handed on as an empty one.
    list.item.text = nullptr;
    EXPECT_EQ(std::u16string(cursor->GetItemText()), u"");
    // The list answers null for index 4, yet SelectItem still gives a cursor, one that reports
    // itself as not present. The result can be used without a null check.
    EXPECT_EQ(adapter.SelectItem(4)->IsPresent(), 0);
    EXPECT_EQ(list.asked, (std::vector<int32_t>{1, 4}));
  }
  // The adapter releases the object once, when it is destroyed. The inner block ends its life
  // before this check.
  EXPECT_EQ(list.releases, 1);
}

// Keeps the pointer and not a copy of the text, so it is meant for literals. The text may be null.
class CTextItem final : public IItemCursor {
 public:
  explicit CTextItem(const char16_t* text) : m_text(text) {}
  int32_t IsPresent() override { return 1; }
  int32_t IsEmptyValue() override { return 0; }
  const char16_t* GetItemText() override { return m_text; }
  const char16_t* GetItemName() override { return u""; }

 private:
  const char16_t* m_text;
};

// Answers null outside ids 0 to 2. The context is the list's own address, so a test can tell
// whether it was passed on unchanged.
class CItemList final : public ITemplateItemList {
 public:
  int32_t GetCount() override { return 3; }
  IItemCursor* GetItem(int32_t id) override { return id >= 0 && id < 3 ? &items[id] : nullptr; }
  void* GetContext() override { return this; }
  CTextItem items[3] = {CTextItem(u"zero"), CTextItem(u"one"), CTextItem(nullptr)};
};

class CPart final : public ITemplatePart {
 public:
  CPart(int32_t kind, const char16_t* text, int32_t id = 0) : m_kind(kind), m_text(text), m_id(id) {}
  int32_t GetKind() override { return m_kind; }
  const char16_t* GetText(void* /*context*/) override { return m_text; }
  int32_t GetId() override { return m_id; }

 private:
  int32_t m_kind;
  const char16_t* m_text;
  int32_t m_id;
};

// The part kinds differ in where their text comes from: kind 0 gives its own text, and kind 1
// gives the text of the list item with its id, here "one". A part that yields no text still takes
// its place between separators.
TEST_F(ValueAdaptersTest, TemplatePartsJoinWithOneSeparatorBetweenParts) {
  CItemList list;
  CPart literal(0, u"shop");
  CPart named(1, nullptr, 1);
  CPart nothing(3, u"ignored");
  CPart nullText(2, nullptr, 2);
  {
    ITemplatePart* one[] = {&literal};
    std::unique_ptr<CJoinedTemplate> joined(JoinTemplateParts(list, one, 1, "/"));
    EXPECT_EQ(std::u16string(joined->Text().GetText()), u"shop");
    // With a single part the result still shows all three items of the list behind it.
    EXPECT_EQ(joined->GetCount(), 3);
  }
  ITemplatePart* parts[] = {&literal, &nothing, &named, &nullText};
  // Four parts need three separators, and just the first character of "/x" is used. "shop",
  // nothing, "one" and nothing join to "shop//one/", so empty parts leave neighbouring or trailing
  // separators.
  std::unique_ptr<CJoinedTemplate> joined(JoinTemplateParts(list, parts, 4, "/x"));
  EXPECT_EQ(std::u16string(joined->Text().GetText()), u"shop//one/");
  // With several parts joined, the result shows one item, the list's item 0, and index 1 answers
  // null. The context is still that of the list.
  ASSERT_EQ(joined->GetCount(), 1);
  EXPECT_EQ(std::u16string(joined->GetItem(0)->GetItemText()), u"zero");
  EXPECT_EQ(joined->GetItem(1), nullptr);
  EXPECT_EQ(joined->GetContext(), &list);
}

}  // namespace
}  // namespace qz
