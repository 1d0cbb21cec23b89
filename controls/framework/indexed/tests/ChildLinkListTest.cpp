// The link list of HTML statics and image maps: naming, removal, access by index and
// block 20700 in both of its forms.
#include <gtest/gtest.h>

#include <string>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/indexed/ChildLinkList.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/items/tests/ItemTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"

namespace qz::test {
namespace {

Bytes LinkListBytes(CChildLinkList& list, const CSerialOptions& options = CSerialOptions{}) {
  CSerialStream stream(0, 0);
  list.SaveState(stream, options);
  return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

// Loads the bytes into the list; answers the bytes left behind.
uint32_t LoadLinkList(CChildLinkList& list, const Bytes& bytes, const CSerialOptions& options = CSerialOptions{}) {
  CSerialStream stream(0, 0);
  if (!bytes.empty()) stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Rewind();
  list.LoadState(stream, options);
  return stream.GetLength() - stream.GetPosition();
}

std::u16string LinkName(CChildLinkList& list, int32_t i) { return Str16(list[i]->GetName()); }

class ChildLinkListTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    statics = AddTestControl(&page, u"HTML", 17);
    statics->SetAlias("A7");
  }
  CTestPage page{u"PAGE"};
  CTestControl* statics = nullptr;
};

TEST_F(ChildLinkListTest, NamingTable) {
  CChildLinkList list(statics);
  EXPECT_EQ(list.GetListOwner(), statics);
  for (int32_t i = 0; i < 12; ++i) {
    CElementFacade* facade = list.AddLink();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(facade->GetElement().GetOwner(), statics);
    facade->Release();
  }
  // AddLink numbers from 1, RenumberLinks from 0.
  const struct {
    int32_t index;
    const char16_t* added;
    const char16_t* renumbered;
  } cases[] = {{0, u"A7L1", u"A7L0"}, {1, u"A7L2", u"A7L1"}, {9, u"A7L10", u"A7L9"}, {11, u"A7L12", u"A7L11"}};
  for (const auto& c : cases) EXPECT_EQ(LinkName(list, c.index), c.added);
  list.RenumberLinks();
  for (const auto& c : cases) EXPECT_EQ(LinkName(list, c.index), c.renumbered);

  // An owner without an alias gives names of "L" and the number; the alias is code page 1252.
  auto* bare = AddTestControl(&page, u"BARE", 17);
  CChildLinkList bareList(bare);
  bareList.AddLink()->Release();
  EXPECT_EQ(LinkName(bareList, 0), u"L1");
  bare->SetAlias("\xE9t\xE9");
  bareList.RenumberLinks();
  EXPECT_EQ(LinkName(bareList, 0), u"\u00E9t\u00E9L0");
}

TEST_F(ChildLinkListTest, RemoveAndAccessByIndex) {
  CChildLinkList list(statics);
  CChildLinkList other(statics);
  for (int i = 0; i < 3; ++i) list.AddLink()->Release();
  other.AddLink()->Release();

  EXPECT_EQ(list.GetLinkFacade(-1), nullptr);
  EXPECT_EQ(list.GetLinkFacade(3), nullptr);
  CElementFacade* second = list.GetLinkFacade(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(&second->GetElement(), list[1]);

  // A link of another list changes nothing.
  CElementFacade* foreign = other.GetLinkFacade(0);
  list.RemoveLink(foreign);
  list.RemoveLink(nullptr);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(other.Count(), 1);
  foreign->Release();

  // The others keep their names; the facade's reference keeps the link alive.
  list.RemoveLink(second);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(LinkName(list, 0), u"A7L1");
  EXPECT_EQ(LinkName(list, 1), u"A7L3");
  EXPECT_EQ(Str16(second->GetElement().GetName()), u"A7L2");
  second->Release();

  const uint32_t one = list[0]->GetMemoryFootprint(0);
  EXPECT_GT(one, 0u);
  EXPECT_EQ(list.GetFootprint(), one + list[1]->GetMemoryFootprint(0));
  EXPECT_EQ(CChildLinkList(statics).GetFootprint(), 0u);
}

TEST_F(ChildLinkListTest, SavedBlockRoundTrips) {
  CChildLinkList list(statics);
  for (int i = 0; i < 2; ++i) list.AddLink()->Release();
  (void)list[1]->Link().m_sImageName.SetText(u"next.htm");
  list[1]->Link().m_nNumber = 4;
  const Bytes first = LinkListBytes(list);
  // Tag, the length word counting itself, the count.
  ASSERT_GE(first.size(), 12u);
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 4), Le32(20700));
  EXPECT_EQ(Bytes(first.begin() + 4, first.begin() + 8), Le32(uint32_t(first.size() - 4)));
  EXPECT_EQ(Bytes(first.begin() + 8, first.begin() + 12), Le32(2));

  CChildLinkList copy(statics);
  copy.AddLink()->Release();  // emptied by the load
  EXPECT_EQ(LoadLinkList(copy, first), 0u);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(LinkName(copy, 0), u"A7L1");
  EXPECT_EQ(Str16(copy[1]->Link().m_sImageName.GetText()), u"next.htm");
  EXPECT_EQ(copy[1]->Link().m_nNumber, 4);
  EXPECT_EQ(copy[1]->GetOwner(), statics);
  EXPECT_EQ(LinkListBytes(copy), first);

  // Every version of the range loads; a newer writer's extra bytes are skipped.
  for (uint32_t version : {20700u, 20750u, 20799u}) {
    Bytes changed = first;
    const Bytes word = Le32(version);
    std::copy(word.begin(), word.end(), changed.begin());
    EXPECT_EQ(LoadLinkList(copy, changed), 0u) << version;
    EXPECT_EQ(copy.Count(), 2);
  }
  Bytes longer = first << Bytes{9, 9, 9};
  const Bytes length = Le32(uint32_t(longer.size() - 4));
  std::copy(length.begin(), length.end(), longer.begin() + 4);
  EXPECT_EQ(LoadLinkList(copy, longer), 0u);
  EXPECT_EQ(copy.Count(), 2);

  CChildLinkList empty(statics);
  EXPECT_EQ(LinkListBytes(empty), ItemBlock(20700, Le32(0)));
  EXPECT_EQ(LoadLinkList(copy, ItemBlock(20700, Le32(0))), 0u);
  EXPECT_EQ(copy.Count(), 0);
}

TEST_F(ChildLinkListTest, BadBlocksAreRefused) {
  CChildLinkList list(statics);
  list.AddLink()->Release();
  const Bytes good = LinkListBytes(list);
  const struct {
    const char* what;
    Bytes bytes;
    int32_t error;
  } cases[] = {
      {"version below the range", ItemBlock(20699, Le32(0)), 310014},
      {"version above the range", ItemBlock(20800, Le32(0)), 310084},
      {"cut short", Bytes(good.begin(), good.end() - 3), errors::kErrStreamOverrun},
      {"no count", ItemBlock(20700, Bytes{}), errors::kErrStreamOverrun},
      {"negative count", ItemBlock(20700, Le32(0xFFFFFFFFu)), errors::kErrStreamOverrun},
      {"count beyond the bytes", ItemBlock(20700, Le32(0x40000000u)), errors::kErrStreamOverrun},
      {"count beyond the block", ItemBlock(20700, Le32(2)) << Bytes(good.begin() + 12, good.end()),
       errors::kErrStreamOverrun},
      {"fewer than four bytes", Bytes{0xDC, 0x50}, errors::kErrStreamOverrun},
  };
  for (const auto& c : cases) {
    CChildLinkList copy(statics);
    EXPECT_EQ(ErrorOf([&] { LoadLinkList(copy, c.bytes); }), c.error) << c.what;
  }
}

TEST_F(ChildLinkListTest, DescriptionFormHasNoVersionWord) {
  CSerialOptions description;
  description.nBits |= 1u << CSerialOptions::kLoadLegacy;
  CChildLinkList list(statics);
  list.AddLink()->Release();
  // A count of 0 and nothing else: the word is the count, not a version.
  EXPECT_EQ(LoadLinkList(list, Le32(0) << Bytes{7}, description), 1u);
  EXPECT_EQ(list.Count(), 0);
  // The saved-state form refuses the same bytes.
  EXPECT_EQ(ErrorOf([&] { LoadLinkList(list, Le32(0) << Bytes{7}); }), 310014);
  // Counts are checked against the bytes left in this form too.
  EXPECT_EQ(ErrorOf([&] { LoadLinkList(list, Le32(3) << Bytes{1, 2, 3, 4}, description); }), errors::kErrStreamOverrun);
}

}  // namespace
}  // namespace qz::test
