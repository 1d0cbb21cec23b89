/*
 * Checks the byte form in which elements save their state and read it back, from single blocks up
 * to nested child trees. Small builders put together expected or damaged bytes by hand, and the
 * tests compare these with what SaveState wrote or feed them to LoadState. The blocks come in a
 * fixed order, element, alias, container and then caption for captioned kinds, and an entry in a
 * child list has its type code in front. The fixture installs the function that makes children
 * during a load, takes it out again afterwards, and demands that no clone link outlives a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/element/CloneLinks.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

// A captioned kind that, like a control, writes its type code in front of its state
// (so that it can stand in saved child lists) and answers a settable clone state.
class CStateKind final : public CCaptionedElement {
 public:
  CStateKind(CElement* owner, int32_t type) : CCaptionedElement(owner, 0), m_type(type) {}
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t GetCloneState() override { return m_cloneState; }
  // The options may name another type code to write, and -1 there means the element's own. There
  // is no matching LoadState here: whoever loads has to take the four code bytes off first, as the
  // child list reader does to choose the kind.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override {
    stream.WriteDword(options.nTypeCode != -1 ? options.nTypeCode : m_type);
    CCaptionedElement::SaveState(stream, options);
  }
  bool SavesTypeCode() const override { return true; }
  int32_t m_type;
  // Stays 0 except in the clone copy test, where 2 makes a child count as a clone root.
  int32_t m_cloneState = 0;
};

// The kinds saved child lists may hold here: 3 and 7.
CElement* MakeStateKind(int32_t type, CContainerElement* owner) {
  // Null for other codes is what the loader turns into kErrUnknownControlType. A new child comes
  // back with the creator's reference still on it.
  return type == 3 || type == 7 ? new CStateKind(owner, type) : nullptr;
}

// The low half goes first, so 0x5566778811223344 is written as the words 0x11223344 and
// 0x55667788.
Bytes Le64(uint64_t v) { return Le32(uint32_t(v)) << Le32(uint32_t(v >> 32)); }
Bytes Block(int32_t tag, const Bytes& payload) {
  // The length counts its own four bytes but not the tag. An empty alias has a payload of one
  // byte, so its length is 5 and the whole block takes 9 bytes.
  return Le32(uint32_t(tag)) << Le32(uint32_t(payload.size() + 4)) << payload;
}
// Same length rule as Block, without a tag: an empty child list, whose payload is just the count
// 0, becomes the words 8 and 0.
Bytes SubBlock(const Bytes& payload) { return Le32(uint32_t(payload.size() + 4)) << payload; }
Bytes Tagged(const std::string& utf8) {
  Bytes text(utf8.begin(), utf8.end());
  // This length covers the whole text form: four lead bytes, the length itself, the text and five
  // closing bytes, hence 13 more than the text. "G1,G2" gives 18.
  return Bytes{0xFF, 0xCE, 0x88, 0xF1} << Le32(uint32_t(utf8.size() + 13)) << text
                                        << Bytes{0x00, 0xFE, 0xED, 0x98, 0xE1};
}
// An empty text is one zero byte, without the frame that Tagged builds. The same byte ends an
// alias.
Bytes Zero() { return Bytes{0}; }
// The saved form of an empty value and of a 32-bit integer.
Bytes EmptyValue() { return Bytes{0x01, 0x80} << Le32(4) << Bytes{4, 0, 0, 0}; }
// The 32-bit number grows with the data: 4 for the empty value, 8 once the integer's four bytes
// are added.
Bytes IntValue(int32_t v) { return Bytes{0x01, 0x80} << Le32(8) << Bytes{4, 0, 8, 0} << Le32(uint32_t(v)); }

// The two forms of the name differ in size, but the id follows directly in both. Without a name
// the payload is 1 + 8 bytes and the length is 13.
Bytes ElementBlock(const std::string& name, uint64_t id) {
  return Block(20100, (name.empty() ? Zero() : Tagged(name)) << Le64(id));
}
// Unlike the name, an alias is written as plain bytes up to a zero, so only that zero tells the
// reader where it ends.
Bytes AliasBlock(const std::string& alias) {
  Bytes text(alias.begin(), alias.end());
  return Block(20300, text << Zero());
}
// Starts out as a container without children, groups, keyed rows or shared value, so a test names
// just the fields it changes. Designated initialisers must follow the order of declaration, for
// example groups before extra.
struct ContainerFields {
  Bytes children = SubBlock(Le32(0));
  uint32_t options = 4;
  int32_t state = 0;
  Bytes groups = Zero();
  Bytes htmlClass = Zero();
  int32_t extra = -1;
  // Values per row first, then the rows, each led by its key. The key 0xFFFFFFFF, which is -1,
  // ends the table, so this is a table one value wide without rows.
  Bytes keyed = Le32(1) << Le32(0xFFFFFFFF);
  Bytes shared = Le32(0);
};
Bytes ContainerBlock(const ContainerFields& f) {
  // The single zero byte after the keyed values sits where version 20404 has its background image
  // text. It is left empty here, and the shared value comes after it.
  return Block(20405, f.children << Le32(f.options) << Le32(uint32_t(f.state)) << f.groups << f.htmlClass
                          << Le32(uint32_t(f.extra)) << f.keyed << Zero() << f.shared);
}
Bytes CaptionBlock(const Bytes& value, int32_t state) {
  // Two blocks, one inside the other, so both lengths must fit. With an empty value the inner
  // payload is 10 + 4 bytes and its length 18; the outer length is then 22 + 4 = 26.
  return Block(20500, Block(19101, value << Le32(uint32_t(state))));
}

class ElementStateTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    // Loading a child list asks this service for each type code, so it has to be in place before a
    // test loads children.
    ControlServices().framework.savedChildFactory.store(&MakeStateKind);
  }
  void TearDown() override {
    // The service outlives the test, so the pointer is cleared to keep later tests from making
    // their children here.
    ControlServices().framework.savedChildFactory.store(nullptr);
    // A saved clone copy leaves links in a shared table until a load takes them. One left over
    // would keep its element referenced after the test.
    EXPECT_EQ(CCloneLinks::Count(), 0u);
    ElementFixture::TearDown();
  }
  static Bytes Saved(CElement& element, const CSerialOptions& options = {}) {
    CSerialStream stream(0, 65536);
    element.SaveState(stream, options);
    return Data(stream);
  }
  static void LoadBytes(CElement& element, const Bytes& bytes, const CSerialOptions& options = {}) {
    CSerialStream stream(0, 65536);
    Load(stream, bytes);
    element.LoadState(stream, options);
    // Makes every load through this helper also check that the reader used up exactly the bytes
    // given, including those it only skips.
    EXPECT_EQ(stream.GetPosition(), stream.GetLength());
  }
};

TEST_F(ElementStateTest, EachLevelWritesItsBlockByteForByte) {
  CStateKind element(nullptr, 3);
  CElement& asElement = element;
  asElement.SetName(u"SAISIE1");
  // The low half is the first argument and the high half the second; GetUniqueId joins them to
  // 0x5566778811223344.
  element.SetUniqueId(0x11223344, 0x55667788);
  element.SetAlias("A1");
  element.SetGroups(u"G1,G2");
  element.SetExtra(9);
  element.CaptionValue().SetInt(5);
  element.SetCaptionState(2);
  // Built by hand instead of taken from a save, because a mistake made alike in saving and loading
  // would pass a mere round trip.
  const Bytes expected = Le32(3) << ElementBlock("SAISIE1", 0x5566778811223344ull) << AliasBlock("A1")
                                 << ContainerBlock({.groups = Tagged("G1,G2"), .extra = 9})
                                 << CaptionBlock(IntValue(5), 2);
  EXPECT_EQ(Saved(element), expected);

  CStateKind loaded(nullptr, 3);
  // Leaves out the leading four bytes, the type code, which LoadState does not read.
  LoadBytes(loaded, Bytes(expected.begin() + 4, expected.end()));
  EXPECT_EQ(std::u16string(loaded.GetName()), u"SAISIE1");
  EXPECT_EQ(loaded.GetUniqueId(), 0x5566778811223344ull);
  EXPECT_STREQ(loaded.GetAlias(), "A1");
  EXPECT_EQ(std::u16string(loaded.GetGroups()), u"G1,G2");
  EXPECT_EQ(loaded.GetExtra(), 9);
  EXPECT_EQ(loaded.GetCaptionState(), 2);
  int32_t caption = 0;
  EXPECT_EQ(loaded.CaptionValue().GetInt(caption), 0);
  EXPECT_EQ(caption, 5);
  EXPECT_EQ(Saved(loaded), expected);
}

TEST_F(ElementStateTest, ContainerFieldsRoundTripAndOlderVersionsLoad) {
  CTestElement element(nullptr, u"C");
  element.SetOptions(0x21);  // invisible
  CValue keyed[2] = {CValue::CValueFromInt(1), CValue::CValueFromInt(2)};
  // The key -1 adds no row and only sets the width to 2. The next call gives -1 as the width,
  // which keeps the 2, so one row of two values is left after the round trip.
  element.KeyedValues().AddRow(-1, 2, nullptr);
  element.KeyedValues().AddRow(40, -1, keyed);
  element.SetSharedValue(CValue::CValueFromInt(77));
  CTestElement loaded(nullptr, u"OTHER");
  LoadBytes(loaded, Saved(element));
  EXPECT_EQ(loaded.GetOptions(), 0x21u);
  // The flag is kept apart from the options, so loading invisible options has to clear it as well.
  EXPECT_EQ(loaded.GetFlags() & CContainerElement::kFlagShownVisible, 0u);
  ASSERT_EQ(loaded.KeyedValues().GetRows().size(), 1u);
  EXPECT_EQ(loaded.KeyedValues().GetValuesPerRow(), 2);
  EXPECT_EQ(loaded.KeyedValues().GetRows()[0].nKey, 40);
  ASSERT_NE(loaded.GetSharedValue(), nullptr);
  int32_t shared = 0;
  EXPECT_EQ(loaded.GetSharedValue()->GetInt(shared), 0);
  EXPECT_EQ(shared, 77);
  EXPECT_EQ(Saved(loaded), Saved(element));

  // Version 20400 holds the child list, options, state and groups only.
  const Bytes head = ElementBlock("OLD", 1) << AliasBlock("");
  CTestElement old(nullptr, nullptr);
  // Set beforehand because version 20400 has no such field: the load must leave the 5 alone and
  // not reset it.
  old.SetExtra(5);
  LoadBytes(old, head << Block(20400, SubBlock(Le32(0)) << Le32(4) << Le32(3) << Zero()));
  EXPECT_EQ(old.GetState(), 3);
  // The state shown has to follow the loaded state without a separate refresh by the caller.
  EXPECT_EQ(old.GetStateShown(), 3);
  EXPECT_EQ(old.GetExtra(), 5);
  // Version 20404 kept the background image as a text: a non-empty one is applied.
  const Bytes v20404 = SubBlock(Le32(0)) << Le32(4) << Le32(0) << Zero() << Zero() << Le32(7)
                                         << (Le32(1) << Le32(0xFFFFFFFF));
  CTestElement image(nullptr, nullptr);
  LoadBytes(image, head << Block(20404, v20404 << Tagged("fond.png")));
  ASSERT_NE(image.GetSharedValue(), nullptr);
  EXPECT_EQ(std::u16string(image.GetSharedValue()->GetTextPtr()), u"fond.png");
  EXPECT_EQ(image.GetExtra(), 7);
  // A keyed value table without rows may announce more values per row than bytes follow.
  CTestElement wide(nullptr, nullptr);
  // With no rows there is nothing to read for the 1000 values, so the width alone is no reason to
  // refuse. The same kind of width with a row behind it is an overrun in the table of bad bytes
  // below.
  LoadBytes(wide, head << ContainerBlock({.keyed = Le32(1000) << Le32(0xFFFFFFFF)}));
  EXPECT_EQ(wide.KeyedValues().GetValuesPerRow(), 1000);
  EXPECT_EQ(Saved(wide), head << ContainerBlock({.keyed = Le32(1000) << Le32(0xFFFFFFFF)}));
  CTestElement noImage(nullptr, nullptr);
  LoadBytes(noImage, head << Block(20404, v20404 << Zero()));
  // An empty text must leave no shared value at all, not one that holds an empty text.
  EXPECT_EQ(noImage.GetSharedValue(), nullptr);
  // A newer writer's extra fields at the end of a block are passed over.
  CTestElement newer(nullptr, nullptr);
  // 20499 is the highest tag still taken as a container block. The block's length tells the reader
  // where to go on, so the 12345 at the end does no harm.
  LoadBytes(newer, head << Block(20499, SubBlock(Le32(0)) << Le32(4) << Le32(1) << Zero() << Zero() << Le32(2)
                                            << (Le32(1) << Le32(0xFFFFFFFF)) << Zero() << Le32(0) << Le32(12345)));
  EXPECT_EQ(newer.GetState(), 1);
}

TEST_F(ElementStateTest, ChildListsAreMadeByTypeAndReplaceTheChildren) {
  CTestElement element(nullptr, u"ROOT");
  auto* first = new CStateKind(&element, 3);
  static_cast<CElement*>(first)->SetName(u"A");
  element.AddChild(first, true);
  // AddChild takes a reference of its own, so the one from new is given up here. The pointer stays
  // usable as long as the parent holds the child.
  first->Release();
  auto* second = new CStateKind(&element, 7);
  static_cast<CElement*>(second)->SetName(u"B");
  element.AddChild(second, true);
  second->Release();
  auto* grandchild = new CStateKind(second, 3);
  static_cast<CElement*>(grandchild)->SetName(u"B1");
  second->AddChild(grandchild, true);
  grandchild->Release();
  const Bytes saved = Saved(element);

  CTestElement loaded(nullptr, nullptr);
  // Must be gone after the load: the count below is 2, not 3.
  AddTestChild(&loaded, u"STALE");
  LoadBytes(loaded, saved);
  ASSERT_EQ(loaded.GetChildCount(), 2);
  EXPECT_EQ(loaded.GetChild(0)->GetTypeCode(), 3);
  EXPECT_EQ(std::u16string(loaded.GetChild(1)->GetName()), u"B");
  EXPECT_EQ(loaded.GetChild(1)->GetOwner(), &loaded);
  ASSERT_EQ(loaded.GetChild(1)->AsContainer()->GetChildCount(), 1);
  // Only the parent's reference may remain; a loader that forgot to release its own would leave 2
  // here.
  EXPECT_EQ(loaded.GetChild(0)->GetRefCount(), 1);
  EXPECT_EQ(Saved(loaded), saved);

  // Load bit 0 passes the list over; save bit 0 writes the count 0, which empties.
  CTestElement kept(nullptr, nullptr);
  AddTestChild(&kept, u"KEPT");
  // Skipping still has to move past the list's bytes, grandchild included, or the fields after it
  // would be read from the wrong place.
  LoadBytes(kept, saved, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadSkipChildren));
  EXPECT_EQ(kept.GetChildCount(), 1);
  LoadBytes(kept, Saved(element, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kSaveNoChildren)));
  EXPECT_EQ(kept.GetChildCount(), 0);

  // The framed form of the saved page state.
  CSerialStream stream(0, 65536);
  element.SaveChildren(stream, {});
  EXPECT_EQ(Bytes(stream.GetData(), stream.GetData() + 4), Le32(0xA12E45EA));
  stream.Rewind();
  CTestElement framed(nullptr, nullptr);
  // Cleared first, so that the 4 found below can only come from LoadChildren.
  framed.SetOptions(0);
  framed.LoadChildren(stream, {});
  EXPECT_EQ(framed.GetChildCount(), 2);
  EXPECT_EQ(framed.GetOptions(), 4u);
  EXPECT_EQ(stream.GetPosition(), stream.GetLength());
}

TEST_F(ElementStateTest, CloneCopyLinksByHandleAndLeavesCloneRootsOut) {
  CTestElement origin(nullptr, u"ORIGINE");
  // The extra option is what keeps clone roots out of the saved list.
  origin.SetOptions(4 | CContainerElement::kOptionNoSavedClones);
  auto* plain = new CStateKind(&origin, 3);
  origin.AddChild(plain, true);
  plain->Release();
  auto* cloneRoot = new CStateKind(&origin, 7);
  cloneRoot->m_cloneState = 2;
  origin.AddChild(cloneRoot, true);
  cloneRoot->Release();

  CTestElement copy(nullptr, nullptr);
  EXPECT_EQ(copy.CopyStateFrom(origin), 1);
  EXPECT_EQ(std::u16string(copy.GetName()), u"ORIGINE");
  // One of two children: the clone root was left out.
  EXPECT_EQ(copy.GetChildCount(), 1);
  // CopyStateFrom saves and loads in one go, so the references its links held must be given back
  // by the time it returns.
  EXPECT_EQ(origin.GetRefCount(), 1);
  EXPECT_EQ(CCloneLinks::Count(), 0u);

  // The link is a handle: one the table never gave (or gave and took back) is refused.
  CSerialStream stream(0, 65536);
  origin.SaveState(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kSaveCloneCopy));
  // One link for the origin and one for the plain child. The clone root is not saved and gets
  // none.
  EXPECT_EQ(CCloneLinks::Count(), 2u);
  // A link holds a reference, so an element cannot go away between the save and the load that
  // takes the link.
  EXPECT_EQ(origin.GetRefCount(), 2);
  stream.Rewind();
  CTestElement first(nullptr, nullptr);
  first.LoadState(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadCloneCopy));
  EXPECT_EQ(CCloneLinks::Count(), 0u);
  EXPECT_EQ(origin.GetRefCount(), 1);
  // The same bytes a second time: their handles were taken back by the first load, so they no
  // longer lead to an element.
  stream.Rewind();
  CTestElement again(nullptr, nullptr);
  EXPECT_EQ(ErrorOf([&] {
              again.LoadState(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadCloneCopy));
            }),
            errors::kErrStreamOverrun);
}

TEST_F(ElementStateTest, PropertySetsFollowTheBlockWhenAsked) {
  CTestElement element(nullptr, u"P");
  for (int i = 0; i < 5; ++i) {
    element.LayoutA()[i] = uint32_t(i + 1);
    element.LayoutB()[i] = uint32_t(10 * (i + 1));
  }
  const Bytes saved = Saved(element, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kSavePropertySets));
  const Bytes plain = Saved(element);
  // Two sets, each a count and five words: 2 * (4 + 5 * 4) = 48 bytes.
  ASSERT_EQ(saved.size(), plain.size() + 48);
  // The added part starts with the count 5 and the first word of LayoutA, which shows that the
  // sets come after the whole block and not inside it.
  EXPECT_EQ(Bytes(saved.begin() + long(plain.size()), saved.begin() + long(plain.size()) + 8), Le32(5) << Le32(1));
  CTestElement loaded(nullptr, nullptr);
  LoadBytes(loaded, saved, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadPropertySets));
  EXPECT_EQ(loaded.LayoutB()[4], 50u);
  // A longer stored set keeps its first five words; a shorter one is filled with 0.
  CTestElement other(nullptr, nullptr);
  // A value that must be overwritten, so the 0 found after the short set is known to be filled in
  // and not just left.
  other.LayoutB()[4] = 99;
  // The first set holds six words and the second only one. The sixth word is dropped but still has
  // to be read past, otherwise it would be taken for the count of the second set.
  LoadBytes(other,
            plain << (Le32(6) << Le32(1) << Le32(2) << Le32(3) << Le32(4) << Le32(5) << Le32(6))
                  << (Le32(1) << Le32(8)),
            CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadPropertySets));
  EXPECT_EQ(other.LayoutA()[4], 5u);
  EXPECT_EQ(other.LayoutB()[0], 8u);
  EXPECT_EQ(other.LayoutB()[4], 0u);
}

TEST_F(ElementStateTest, BufferHelpersSaveAndLoadWholeStates) {
  CStateKind element(nullptr, 3);
  AddTestChild(&element, u"X", 3);  // a kind saved lists cannot hold: only with children
  static_cast<CElement&>(element).SetName(u"BUF");
  CByteBuffer withoutChildren;
  element.SaveToBufferEx(withoutChildren, false);
  CByteBuffer plain;
  element.SaveToBuffer(plain);
  EXPECT_GT(plain.GetSize(), withoutChildren.GetSize());
  CStateKind loaded(nullptr, 3);
  CByteBuffer body;
  // The saved buffer begins with the type code, which LoadState does not expect, so the body
  // starts four bytes in.
  body.Assign(withoutChildren.GetData() + 4, withoutChildren.GetSize() - 4);
  loaded.LoadFromBufferWithOptions(body, {});
  EXPECT_EQ(std::u16string(loaded.GetName()), u"BUF");
}

// Names of every length set, read, match, save and load alike, also when the new name
// is a part of the old one.
TEST_F(ElementStateTest, NamesOfEveryLengthSetMatchAndLoad) {
  // Lengths 0, 1, 11, 12 and 33. One element takes them in turn, so each name also replaces a
  // shorter one.
  const std::u16string cases[] = {u"", u"A", u"EDT_1234567", u"EDT_12345678", u"CELL_With_A_Much_Longer_Name_0001"};
  CStateKind element(nullptr, 3);
  for (const std::u16string& name : cases) {
    element.CElement::SetName(name.c_str());
    EXPECT_EQ(std::u16string(element.GetName()), name);
    // Two bytes for each character and two for the closing zero: "A" adds 4 bytes, the
    // twelve-character name 26, and the empty name still 2.
    EXPECT_EQ(element.GetMemoryFootprint(0), element.GetObjectSize() + 2 * name.size() + 2);
    std::u16string lower = name;
    for (char16_t& c : lower) c = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    // Names match whatever their case, but an element without a name matches nothing, not even an
    // empty name.
    EXPECT_EQ(element.MatchesName(lower.c_str(), nullptr), name.empty() ? 0 : 1);
    CByteBuffer saved;
    element.SaveToBufferEx(saved, false);
    CByteBuffer body;
    body.Assign(saved.GetData() + 4, saved.GetSize() - 4);
    CStateKind loaded(nullptr, 3);
    // A name left from before must be fully replaced, also when the loaded one is empty or
    // shorter.
    loaded.CElement::SetName(u"A_NAME_BEFORE_THE_LOAD");
    loaded.LoadFromBufferWithOptions(body, {});
    EXPECT_EQ(std::u16string(loaded.GetName()), name);
    // A part of its own name: the tail, then the name itself again.
    const std::u16string tail = name.size() > 1 ? name.substr(1) : u"";
    // The pointer passed in lies inside the element's own name, so SetName must not free or
    // overwrite the old text before it has taken the new one. "EDT_1234567" becomes "DT_1234567".
    // An empty name has no second character, so there the offset stays 0.
    loaded.CElement::SetName(loaded.GetName() + (name.empty() ? 0 : 1));
    EXPECT_EQ(std::u16string(loaded.GetName()), tail);
    loaded.CElement::SetName(loaded.GetName());
    EXPECT_EQ(std::u16string(loaded.GetName()), tail);
  }
  // Null clears the name just as an empty text does.
  element.CElement::SetName(nullptr);
  EXPECT_EQ(std::u16string(element.GetName()), u"");
  EXPECT_EQ(element.MatchesName(u"", nullptr), 0);
}

// Every bad saved form, with the error it raises.
TEST_F(ElementStateTest, BadBytesRaiseTheirNumberedErrors) {
  const Bytes element = ElementBlock("N", 1);
  const Bytes alias = AliasBlock("");
  const Bytes container = ContainerBlock({});
  const Bytes caption = CaptionBlock(EmptyValue(), 0);
  auto withChildren = [&](const Bytes& list) { return ContainerBlock({.children = SubBlock(list)}); };
  // A complete list entry for the kind: type code, then all four blocks, so a case fails only
  // through the one part it damages.
  auto child = [&](int32_t type) { return Le32(uint32_t(type)) << element << alias << container << caption; };
  // The version cases use the tags next to the accepted range: element tag 20100 loads, 20099 is
  // too old and 20200 too new. Ranges belong to a level, so 20400, good for a container, is too
  // new for an alias.
  const struct {
    const char* what;
    // The damaged lengths and counts are small sums. An element length of 6 leaves two payload
    // bytes where an empty name and the id need nine, and a length of 2 does not even cover
    // itself. In "child past its list" the count says 2 but bytes for one child follow.
    Bytes bytes;
    int32_t error;
  } cases[] = {
      {"element below", Block(20099, Zero() << Le64(1)) << alias << container << caption, errors::kErrVersionTooOld},
      {"element above", Block(20200, Zero() << Le64(1)) << alias << container << caption, errors::kErrVersionTooNew},
      {"alias below", element << Block(20299, Zero()) << container << caption, errors::kErrVersionTooOld},
      {"alias above", element << Block(20400, Zero()) << container << caption, errors::kErrVersionTooNew},
      {"container below", element << alias << Block(20399, Bytes{}) << caption, errors::kErrVersionTooOld},
      {"container above", element << alias << Block(20500, Bytes{}) << caption, errors::kErrVersionTooNew},
      {"caption below", element << alias << container << Block(20499, Bytes{}), errors::kErrVersionTooOld},
      {"caption above", element << alias << container << Block(20600, Bytes{}), errors::kErrVersionTooNew},
      {"caption value below", element << alias << container << Block(20500, Block(19100, EmptyValue() << Le32(0))),
       errors::kErrVersionTooOld},
      {"caption value above", element << alias << container << Block(20500, Block(19200, EmptyValue() << Le32(0))),
       errors::kErrVersionTooNew},
      {"element block too short", (Le32(20100) << Le32(6) << Zero() << Le64(1)) << alias << container << caption,
       errors::kErrStreamOverrun},
      {"length below four", Le32(20100) << Le32(2) << Zero() << Le64(1), errors::kErrStreamOverrun},
      {"truncated", Bytes(element.begin(), element.end() - 3), errors::kErrStreamOverrun},
      {"alias without its zero", element << (Le32(20300) << Le32(6) << Bytes{'A', 'B'}) << container,
       errors::kErrStreamOverrun},
      {"child count beyond the bytes", element << alias << withChildren(Le32(1000)) << caption, errors::kErrStreamOverrun},
      {"negative child count", element << alias << withChildren(Le32(0xFFFFFFFF)) << caption, errors::kErrStreamOverrun},
      {"unknown child type", element << alias << withChildren(Le32(1) << child(5)) << caption, errors::kErrUnknownControlType},
      {"child past its list", element << alias << withChildren(Le32(2) << child(3)) << caption, errors::kErrStreamOverrun},
      {"keyed values beyond the bytes",
       element << alias << ContainerBlock({.keyed = Le32(0x10000000) << Le32(5) << Le32(0xFFFFFFFF)}) << caption,
       errors::kErrStreamOverrun},
      {"unreadable group text", element << alias << ContainerBlock({.groups = Bytes{'G', 0}}) << caption,
       errors::kErrStreamOverrun},
  };
  for (const auto& c : cases) {
    // A new element for each case, since a load that fails partway may leave some fields already
    // set.
    CStateKind loaded(nullptr, 3);
    CSerialStream stream(0, 65536);
    Load(stream, c.bytes);
    // LoadBytes would not do here: it expects the stream to be read to its end, which a refused
    // load does not reach.
    EXPECT_EQ(ErrorOf([&] { loaded.LoadState(stream, {}); }), c.error) << c.what;
  }
}

// A kind whose catalogue row has no creator yet (a saved kind when there is one).
inline int32_t UnbuiltKind() {
  // A kind that saved lists allow is preferred, because it gets past the permission check and
  // fails on its creator alone. If every row has a creator the result is -1, which is no valid
  // code either.
  int32_t saved = -1, any = -1;
// Expanded once for each row of the catalogue. Rows without a creator all name NotBuilt, so
// comparing addresses finds them, and the first match of each sort wins.
#define QZ_UNBUILT_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, BEFORE, FROM, FLAGS, ...) \
  if (&CREATOR == &NotBuilt) {                                                               \
    if (any < 0) any = CODE;                                                                 \
    if (saved < 0 && ((FLAGS) & kKindSaved)) saved = CODE;                                   \
  }
  QZ_CONTROL_TYPE_LIST(QZ_UNBUILT_ROW)
#undef QZ_UNBUILT_ROW
  return saved >= 0 ? saved : any;
}

TEST_F(ElementStateTest, WithoutAFactoryChildrenComeFromTheRegistrysRows) {
  // Takes out the function SetUp installed, which sends the loader to the registry.
  ControlServices().framework.savedChildFactory.store(nullptr);
  // A page (not allowed in saved lists), a code above the table, and a kind allowed
  // whose creator is not built yet.
  for (const int32_t type : {1, 200, -5, UnbuiltKind()}) {
    CTestElement root(nullptr, nullptr);
    CSerialStream stream(0, 65536);
    // The list ends right behind the type code, so the error has to come from looking up the kind,
    // before any of the child's own bytes are read.
    Load(stream, ElementBlock("", 1) << AliasBlock("")
                                    << ContainerBlock({.children = SubBlock(Le32(1) << Le32(uint32_t(type)))}));
    EXPECT_EQ(ErrorOf([&] { root.LoadState(stream, {}); }), errors::kErrUnknownControlType) << type;
  }
}

TEST_F(ElementStateTest, ChildListsNestOnlySoDeep) {
  // Each level: a child of type 7 whose container holds the next level.
  Bytes nested = Le32(0);
  // Built from the inside out: each turn wraps the list so far in one more child, which adds 103
  // bytes and one level.
  for (int i = 0; i < 250; ++i) {
    nested = Le32(1) << (Le32(7) << ElementBlock("", 1) << AliasBlock("")
                                 << ContainerBlock({.children = SubBlock(nested)}) << CaptionBlock(EmptyValue(), 0));
  }
  CTestElement root(nullptr, nullptr);
  CSerialStream stream(0, 65536);
  Load(stream, ElementBlock("", 1) << AliasBlock("") << ContainerBlock({.children = SubBlock(nested)}));
  // The counts and lengths are all consistent here. The depth alone is refused, with the same
  // error number as an overrun, and this keeps nested input from using up the call stack.
  EXPECT_EQ(ErrorOf([&] { root.LoadState(stream, {}); }), errors::kErrStreamOverrun);
}

}  // namespace
}  // namespace qz::test
