/*
 * Checks the bytes in which a control is saved, by building them by hand, comparing them with what
 * SaveState writes and loading them back. The byte builders nest: texts and values go into blocks,
 * and blocks into a control's whole state. The fixture puts a child factory into the shared
 * framework services, so that loading a parent can make its saved children again. LoadFromBuffer
 * expects the type code in front while LoadState starts after it, so the tests add, strip or read
 * past those four bytes. The last test leaves the bytes and works on children, options and caption
 * state through the facade.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ControlFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace control_state_test {

// A control whose position and lists the test sets directly.
class CStateControl final : public CTestControl {
 public:
  CStateControl(CElement* owner, const char16_t* name, int32_t type = 2) : CTestControl(owner, name, type) {}
  // Writes the fields directly and so skips what SetSize does on the way, such as turning negative
  // sizes into 0 and reporting a new inner size.
  void Place(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
  }
  // The two numbers are saved next to each other, from before to: at the end of an older 620
  // block, and just before the plane in a 627 block.
  void SetDnd(int32_t from, int32_t to) {
    m_nDndFrom = from;
    m_nDndTo = to;
  }
  const char16_t* BindingText() const { return GetBindingText(); }
  void SetCursorText(const char16_t* text) { m_sCursor.Set(text); }
  int32_t X() const { return m_nX; }
  int32_t Y() const { return m_nY; }
  uint32_t TextColour() const { return m_nTextColour; }
  const CValue& Caption() const { return m_oCaption; }
  int32_t DndTo() const { return m_nDndTo; }
};

// Any type other than 2 or 4 gets null, so a test that loads children has to save them with one of
// these two types.
CElement* MakeStateControl(int32_t type, CContainerElement* owner) {
  return type == 2 || type == 4 ? new CStateControl(owner, nullptr, type) : nullptr;
}

// The low half goes first: 0x0000000100000002 becomes the words 2 and 1.
Bytes Le64(uint64_t v) { return Le32(uint32_t(v)) << Le32(uint32_t(v >> 32)); }
// The length counts itself and the payload but not the tag, hence the 4. A payload of 8 bytes gets
// the length 12 and takes 16 bytes in all, so the block ends at the position after the tag plus
// the length.
Bytes Block(int32_t tag, const Bytes& payload) {
  return Le32(uint32_t(tag)) << Le32(uint32_t(payload.size() + 4)) << payload;
}
// Same counting as in Block, but without a tag: a payload of 4 bytes is preceded by the length 8.
Bytes SubBlock(const Bytes& payload) { return Le32(uint32_t(payload.size() + 4)) << payload; }
// Here the length covers the whole record: 4 bytes in front, 4 of length, the text and 5 closing
// bytes give size + 13, so "main" is saved with 17. It counts UTF-8 bytes, not characters.
Bytes Tagged(const std::string& utf8) {
  Bytes text(utf8.begin(), utf8.end());
  return Bytes{0xFF, 0xCE, 0x88, 0xF1} << Le32(uint32_t(utf8.size() + 13)) << text
                                        << Bytes{0x00, 0xFE, 0xED, 0x98, 0xE1};
}
// An empty text is a single zero byte with no record around it, not a record of length 13.
Bytes Text(const std::string& utf8) { return utf8.empty() ? Bytes{0} : Tagged(utf8); }
// The alias and the texts of the older blocks have no length; the closing zero alone marks their
// end, so such a text cannot contain one.
Bytes Narrow(const std::string& text) { return Bytes(text.begin(), text.end()) << Bytes{0}; }
// Unlike in Block, the length counts only the bytes after it: 4 here, and 8 in IntValue, where the
// number adds four more.
Bytes EmptyValue() { return Bytes{0x01, 0x80} << Le32(4) << Bytes{4, 0, 0, 0}; }
Bytes IntValue(int32_t v) { return Bytes{0x01, 0x80} << Le32(8) << Bytes{4, 0, 8, 0} << Le32(uint32_t(v)); }
// These 48 zero bytes are what a control saves when no margins were set.
Bytes Boxes() {
  Bytes out;
  for (int i = 0; i < 12; ++i) out = out << Le32(0);
  return out;
}
// The tag carries a version of its own inside the visual block: with 15100 in its place the load
// is refused as too old.
Bytes StateBits(uint64_t bits) { return Block(15101, Le32(2) << Le64(bits)); }

// The element, alias, container and caption blocks, in the order in which they precede the visual
// one. Only name, id and alias vary; the rest is what a control without children or caption saves,
// so expected bytes for a control with either need other blocks.
Bytes CommonBlocks(const std::string& name, uint64_t id, const std::string& alias) {
  return Block(20100, Text(name) << Le64(id)) << Block(20300, Narrow(alias))
         << Block(20405, SubBlock(Le32(0)) << Le32(4) << Le32(0) << Bytes{0} << Bytes{0} << Le32(0xFFFFFFFF)
                              << Le32(1) << Le32(0xFFFFFFFF) << Bytes{0} << Le32(0))
         << Block(20500, Block(19101, EmptyValue() << Le32(0)));
}

class ControlStateTest : public ElementFixture {
 protected:
  // The factory pointer sits in services that outlive the test, so it is set after the base's
  // set-up and cleared again in TearDown before the base's own.
  void SetUp() override {
    ElementFixture::SetUp();
    ControlServices().framework.savedChildFactory.store(&MakeStateControl);
  }
  void TearDown() override {
    ControlServices().framework.savedChildFactory.store(nullptr);
    ElementFixture::TearDown();
  }
  // The bytes start with the four of the type code; a caller that passes them to LoadState has to
  // drop these first.
  static Bytes Saved(CElement& element, const CSerialOptions& options = {}) {
    CSerialStream stream(0, 65536);
    element.SaveState(stream, options);
    return Data(stream);
  }
  static CByteBuffer Buffer(const Bytes& bytes) {
    CByteBuffer buffer;
    buffer.Assign(bytes.data(), int32_t(bytes.size()));
    return buffer;
  }
};

// The position, size and number lists get differing values, so that swapped fields would change
// the bytes. The same bytes must then load into a control built without a name and be saved again
// unchanged.
TEST_F(ControlStateTest, VisualAndControlBlocksByteForByte) {
  CStateControl control(nullptr, u"BTN1");
  control.SetUniqueId(7, 0);
  control.SetAlias("A7");
  control.Place(10, 20, 300, 40);
  control.SetStateBits(0x0000000100000002ull);
  control.SetBindingName(u"CLIENT.NOM");
  control.SetDnd(3, 4);
  control.SetCursorText(u"main");
  control.SetNumberListText(u"3,2,5");
  control.SetNumberList2Text(u",8");
  CValue pending;
  pending.SetInt(42);
  control.SetProperty16(pending);
  // Flags and background colour are asked from the control after the setters have run, so the
  // comparison checks where they are saved and not which defaults they have.
  const uint32_t flags = control.GetBindingFlags();
  uint32_t back = 0;
  control.GetBackColour(back);
  const Bytes visual = Block(606, Le32(10) << Le32(20) << Le32(300) << Le32(40) << Bytes{0} << Bytes{0} << Bytes{0}
                                           << Le32(control.TextColour()) << Le32(back)
                                           << Tagged("main") << StateBits(0x0000000100000002ull)
                                           << Boxes());
  // The first list is saved as its leading number, then a count and the others: "3,2,5" gives 3,
  // then 2, 2, 5. The second list has no leading number, so ",8" gives just the count 1 and 8.
  const Bytes block627 = Block(627, IntValue(42) << Bytes{0} << Le32(flags) << Tagged("CLIENT.NOM") << Bytes{0}
                                                << Bytes{0} << Le32(3) << Le32(4) << Le32(3)
                                                << (Le32(2) << Le32(2) << Le32(5)) << (Le32(1) << Le32(8)));
  const Bytes expected = Le32(2) << CommonBlocks("BTN1", 7, "A7") << visual << block627;
  EXPECT_EQ(Saved(control), expected);

  CStateControl loaded(nullptr, nullptr);
  loaded.LoadFromBuffer(Buffer(expected), nullptr);
  EXPECT_EQ(std::u16string(loaded.GetName()), u"BTN1");
  EXPECT_EQ(loaded.X(), 10);
  EXPECT_EQ(loaded.GetHeight(), 40);
  EXPECT_EQ(loaded.GetStateBits(), 0x0000000100000002ull);
  EXPECT_EQ(loaded.GetPlane(), 3);
  COwnedString planes;
  loaded.GetNumberListText(planes);
  EXPECT_EQ(std::u16string(planes.GetText()), u"3,2,5");
  EXPECT_EQ(loaded.DndTo(), 4);
  EXPECT_EQ(Saved(loaded), expected);

  // Versions 626 and 625 hold fewer lists.
  const Bytes head = CommonBlocks("B", 1, "") << visual;
  // The fields shared by the three versions, up to the two drag and drop words; what follows them
  // is all that differs between 625, 626 and 627.
  const Bytes body = EmptyValue() << Bytes{0} << Le32(9) << Bytes{0} << Bytes{0} << Bytes{0} << Le32(0) << Le32(0);
  CStateControl v626(nullptr, nullptr);
  // Set before the load on purpose: a 626 block holds no second list, and the load must leave the
  // one the control already has.
  v626.SetNumberList2Text(u",6");
  CSerialStream stream(0, 65536);
  Load(stream, head << Block(626, body << Le32(4) << (Le32(1) << Le32(4))));
  v626.LoadState(stream, {});
  EXPECT_EQ(v626.GetPlane(), 4);
  COwnedString second;
  v626.GetNumberList2Text(second);
  EXPECT_EQ(std::u16string(second.GetText()), u",6");
  // Without any list in the block the control stays in plane 1, the plane of a control that never
  // had one set.
  CStateControl v625(nullptr, nullptr);
  Load(stream, head << Block(625, body));
  v625.LoadState(stream, {});
  EXPECT_EQ(v625.GetPlane(), 1);
}

// The binding record is made when a binding is first set: a control bound to nothing,
// one bound then unbound and one loaded without a binding save the same bytes; a bound
// one saves and loads its text.
TEST_F(ControlStateTest, TheBindingIsKeptOnlyOnceSetAndSavesAlike) {
  // Id and alias are saved too, so they must be equal in both controls for the bytes to differ by
  // the binding alone.
  auto make = [](CStateControl& control) {
    control.SetUniqueId(7, 0);
    control.SetAlias("A7");
  };
  CStateControl never(nullptr, u"EDT");
  make(never);
  CStateControl bound(nullptr, u"EDT");
  make(bound);
  CValue text;
  RequireRefOk(text.SetText(u"CUSTOMER.NAME"));
  bound.SetPropertyByNumber(20, text, 0);
  EXPECT_EQ(std::u16string(bound.BindingText()), u"CUSTOMER.NAME");
  const Bytes withBinding = Saved(bound);
  CStateControl loaded(nullptr, nullptr);
  loaded.LoadFromBuffer(Buffer(withBinding), nullptr);
  EXPECT_EQ(std::u16string(loaded.BindingText()), u"CUSTOMER.NAME");
  EXPECT_EQ(Saved(loaded), withBinding);

  RequireRefOk(text.SetText(u""));
  // Setting an empty text has to undo the binding completely: the saved bytes are compared with
  // those of the control that was never bound.
  bound.SetPropertyByNumber(20, text, 0);
  EXPECT_EQ(std::u16string(bound.BindingText()), u"");
  const Bytes unbound = Saved(never);
  EXPECT_EQ(Saved(bound), unbound);
  CStateControl loadedUnbound(nullptr, nullptr);
  loadedUnbound.LoadFromBuffer(Buffer(unbound), nullptr);
  EXPECT_EQ(std::u16string(loadedUnbound.BindingText()), u"");
  EXPECT_EQ(Saved(loadedUnbound), unbound);
  // Without this check the equalities above would also hold if the binding were left out of the
  // saved bytes altogether.
  EXPECT_NE(withBinding, unbound);
}

TEST_F(ControlStateTest, TypeChecksAndLevelTypes) {
  CStateControl control(nullptr, u"C", 4);
  CByteBuffer saved;
  control.SaveToBuffer(saved);
  CStateControl other(nullptr, nullptr, 2);
  // The saved code, 4, is compared with the type passed in the call and not with the control's
  // own: asking for 2 fails although the control is of type 2, and asking for 4 succeeds on the
  // same control.
  EXPECT_EQ(ErrorOf([&] { other.LoadFromBufferAs(saved, 2, nullptr); }), errors::kErrSavedTypeMismatch);
  other.LoadFromBufferAs(saved, 4, nullptr);
  EXPECT_EQ(std::u16string(other.GetName()), u"C");
  // The third options word replaces the saved type code.
  const Bytes asFive = Saved(control, CSerialOptions{0, -1, 5});
  EXPECT_EQ(Bytes(asFive.begin(), asFive.begin() + 4), Le32(5));
}

TEST_F(ControlStateTest, ChildControlsRoundTripThroughTheFactory) {
  CStateControl parent(nullptr, u"CELL", 4);
  CStateControl* child = new CStateControl(&parent, u"EDT", 2);
  parent.AddChild(child, true);
  // Gives up the reference from the creation; the parent's own keeps the child alive, which is why
  // it can still be used below.
  child->Release();
  child->Place(1, 2, 3, 4);
  const Bytes saved = Saved(parent);
  // The type has to be given here, because the code is cut off the bytes before the load; with
  // another type the final comparison would fail in the first four bytes.
  CStateControl loaded(nullptr, nullptr, 4);
  CSerialStream stream(0, 65536);
  Load(stream, Bytes(saved.begin() + 4, saved.end()));
  loaded.LoadState(stream, {});
  ASSERT_EQ(loaded.GetChildCount(), 1);
  EXPECT_EQ(loaded.GetChild(0)->AsControl()->GetWidth(), 3);
  EXPECT_EQ(Saved(loaded), saved);
}

// The older layout: no element, alias, container or caption blocks; the control
// block first, with the visual part inside it.
TEST_F(ControlStateTest, OlderLayoutLoads) {
  // In this layout name and id sit inside the visual block. Position, text colour and state bits
  // appear here and again in the control block with other values, so the checks below show which
  // ones win: x is 5 here and 50 there, and 50 is expected.
  const Bytes visual605 = Block(605, Narrow("ANCIEN") << Le64(0x1234) << Le32(5) << Le32(6) << Le32(70) << Le32(80)
                                                      << Le32(1) << Le32(0) << Narrow("bulle") << Bytes{0} << Bytes{0}
                                                      << Le32(0x112233) << Le32(0xFF000000) << Bytes{0}
                                                      << StateBits(~0ull) << Boxes());
  const Bytes block620 = Block(
      620, visual605.size() ? (visual605 << Le32(50) << Le32(60)  // x and y again
                                         << IntValue(12)         // caption value
                                         << Le32(0)              // unused
                                         << IntValue(99)         // pending value
                                         << Bytes{0, 0}          // unused
                                         << Narrow("") << Le32(0x2)  // binding text, flags
                                         << Le32(0) << Le32(0)       // unused
                                         << Narrow("G1")             // groups
                                         << Le32(0)                  // unused
                                         << Le32(0xAA) << Le32(0xBB)  // colours
                                         << Narrow("ALIAS_OLD")
                                         << Narrow("LIEN")           // binding name
                                         << Narrow("31004")          // cursor
                                         << Narrow("<b>") << Narrow("</b>") << Le32(1)
                                         << Narrow("VAR")            // variable binding
                                         << StateBits(0x5)
                                         << Le32(8) << Le32(9))      // drag and drop
                            : Bytes{});
  // The type code, then the control block (its second word is not 20100).
  const Bytes buffer = Le32(2) << block620;
  CStateControl control(nullptr, nullptr);
  control.LoadFromBuffer(Buffer(buffer), nullptr);
  EXPECT_EQ(std::u16string(control.GetName()), u"ANCIEN");
  EXPECT_EQ(control.GetUniqueId(), 0x1234u);
  EXPECT_EQ(control.X(), 50);
  EXPECT_EQ(control.Y(), 60);
  EXPECT_EQ(control.GetWidth(), 70);
  EXPECT_STREQ(control.GetAlias(), "ALIAS_OLD");
  EXPECT_EQ(std::u16string(control.GetGroups()), u"G1");
  EXPECT_EQ(std::u16string(control.GetTooltip()), u"bulle");
  EXPECT_EQ(control.TextColour(), 0xAAu);
  // The block keeps a variable name apart from the binding text. With that text empty, VAR comes
  // back as the binding text with a colon in front.
  EXPECT_EQ(std::u16string(control.BindingText()), u":VAR");
  EXPECT_EQ(control.GetStateBits(), 0x5u);
  EXPECT_EQ(control.DndTo(), 9);
  int32_t caption = 0;
  // GetInt returns 0 on success and hands the number out through its argument, so both have to be
  // checked.
  EXPECT_EQ(const_cast<CValue&>(control.Caption()).GetInt(caption), 0);
  EXPECT_EQ(caption, 12);
  int32_t pending = 0;
  EXPECT_EQ(const_cast<CValue&>(control.GetPendingValue()).GetInt(pending), 0);
  EXPECT_EQ(pending, 99);
  // Bits 4 to 7 follow bit 1 before 623; bit 3 is set before 618 (not here); Unicode.
  const uint32_t flags = control.GetBindingFlags();
  EXPECT_EQ(flags & 0xF0u, 0xF0u);
  EXPECT_EQ(flags & (1u << 3), 0u);
  EXPECT_NE(flags & CControl::kBindUnicode, 0u);

  // A failure inside the older block leaves the stream at the block's end.
  Bytes damaged = Le32(2) << (Le32(620) << Le32(12) << Le32(601) << Le32(0));
  CSerialStream stream(0, 65536);
  Load(stream, damaged << Le32(0xDEADBEEF));
  // LoadState starts after the type code, so the code is read off first.
  stream.ReadDwordValue();
  CStateControl broken(nullptr, nullptr);
  EXPECT_EQ(ErrorOf([&] { broken.LoadState(stream, CSerialOptions::CSerialOptionsWithBit(1)); }),
            errors::kErrVersionTooOld);
  // 4 bytes of type code, 4 of tag and the 12 counted by the block's length make 20, the start of
  // the word after the block. A caller can go on reading there although the inner 601 block was
  // refused.
  EXPECT_EQ(stream.GetPosition(), 20u);
}

// The first alias loses its leading "9-" and has its space turned into an underscore; the second
// is already in the allowed form and must come through unchanged.
TEST_F(ControlStateTest, OlderAliasesBefore616AreCleanedAsComputedOnes) {
  const Bytes visual605 =
      Block(605, Narrow("ANCIEN") << Le64(0x1234) << Le32(5) << Le32(6) << Le32(70) << Le32(80) << Le32(1) << Le32(0)
                                  << Narrow("bulle") << Bytes{0} << Bytes{0} << Le32(0x112233) << Le32(0xFF000000)
                                  << Bytes{0} << StateBits(~0ull) << Boxes());
  for (const auto& [saved, expected] : {std::pair<const char*, const char*>{"9-ab c", "ab_c"}, {"OK_1", "OK_1"}}) {
    // A 615 block ends after the state bits, without the two drag and drop words of 620.
    const Bytes block615 =
        Block(615, visual605 << Le32(50) << Le32(60) << IntValue(12) << Le32(0) << IntValue(99) << Bytes{0, 0}
                             << Narrow("") << Le32(0) << Le32(0) << Le32(0) << Narrow("G1") << Le32(0) << Le32(0xAA)
                             << Le32(0xBB) << Narrow(saved) << Narrow("LIEN") << Narrow("31004") << Narrow("<b>")
                             << Narrow("</b>") << Le32(1) << Narrow("") << StateBits(0x5));
    CStateControl control(nullptr, nullptr);
    control.LoadFromBuffer(Buffer(Le32(2) << block615), nullptr);
    // The expected text goes through the same function that makes aliases from names, which ties
    // the loaded alias to that function's rules. Widening it character by character is enough
    // because it is plain ASCII.
    EXPECT_EQ(std::string(control.GetAlias()),
              CleanAliasFromName(std::u16string(expected, expected + std::strlen(expected)).c_str()))
        << saved;
    EXPECT_EQ(std::u16string(control.GetTooltip()), u"bulle");
  }
}

TEST_F(ControlStateTest, ControlLevelVersionErrors) {
  const Bytes common = CommonBlocks("X", 1, "");
  const Bytes visualBody = Le32(0) << Le32(0) << Le32(0) << Le32(0) << Bytes{0, 0, 0} << Le32(0) << Le32(0)
                                   << Bytes{0} << StateBits(0) << Boxes();
  // Each row is sound up to the one block or count that must be refused, so the error can be
  // traced to it. In the last row the count 0x40000000 stands for 2^30 numbers of four bytes, 2^32
  // bytes in all, which is 0 in 32-bit arithmetic; the load must still report the overrun.
  const struct {
    const char* what;
    Bytes bytes;
    int32_t error;
  } cases[] = {
      {"visual below", common << Block(601, visualBody), errors::kErrVersionTooOld},
      {"visual above", common << Block(700, visualBody), errors::kErrVersionTooNew},
      {"state bits below", common << Block(606, Le32(0) << Le32(0) << Le32(0) << Le32(0) << Bytes{0, 0, 0} << Le32(0)
                                                   << Le32(0) << Bytes{0} << Block(15100, Le32(0)) << Boxes()),
       errors::kErrVersionTooOld},
      {"control below", common << Block(606, visualBody) << Block(605, EmptyValue()), errors::kErrVersionTooOld},
      {"control above", common << Block(606, visualBody) << Block(700, EmptyValue()), errors::kErrVersionTooNew},
      {"plane list beyond the bytes",
       common << Block(606, visualBody)
              << Block(627, EmptyValue() << Bytes{0} << Le32(9) << Bytes{0, 0, 0} << Le32(0) << Le32(0) << Le32(1)
                                         << Le32(0x40000000)),
       errors::kErrStreamOverrun},
  };
  for (const auto& c : cases) {
    // A new control for each row, so that nothing a failed load left behind reaches the next one.
    CStateControl control(nullptr, nullptr);
    CSerialStream stream(0, 65536);
    Load(stream, c.bytes);
    EXPECT_EQ(ErrorOf([&] { control.LoadState(stream, {}); }), c.error) << c.what;
  }
}

TEST_F(ControlStateTest, ControlFacadeManagesChildrenAndOptions) {
  CStateControl parent(nullptr, u"PARENT", 4);
  AddTestControl(&parent, u"FIRST");
  AddTestControl(&parent, u"SECOND");
  // The cast relies on a control's facade being a control facade. The facade is a counted
  // reference, given back at the end of the test.
  CControlFacade* facade = static_cast<CControlFacade*>(parent.GetFacade());
  EXPECT_EQ(facade->GetChildCount(), 2);
  // Valid indexes run from 0 to the count less one; with two children both -1 and 2 give null
  // instead of an error.
  EXPECT_EQ(facade->GetChildFacade(-1), nullptr);
  EXPECT_EQ(facade->GetChildFacade(2), nullptr);
  CElementFacade* second = facade->GetChildFacade(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::u16string(second->GetName()), u"SECOND");
  facade->MoveChild(second, 0);
  EXPECT_EQ(std::u16string(parent.GetChild(0)->GetName()), u"SECOND");
  // The child's facade is a reference of its own and is released apart from the parent's, once the
  // move no longer needs it.
  second->Release();
  EXPECT_EQ(facade->GetDescendantFacade(5), nullptr);
  EXPECT_EQ(facade->CountDescendants(), 2);
  facade->SetOption1(1);
  EXPECT_EQ(facade->GetOption1(), 1);
  EXPECT_EQ(facade->GetOption0(), 0);
  facade->SetGroups(u"G");
  EXPECT_EQ(std::u16string(facade->GetGroups()), u"G");
  // State 3 already reads as dynamic and is not cleared by switching off. Switching on turns it
  // into 2, and only from there does switching off lead to 0.
  parent.SetCaptionStateForTest(3);
  facade->SetDynamicCaption(0);
  EXPECT_EQ(parent.GetCaptionState(), 3);
  EXPECT_EQ(facade->IsDynamicCaption(), 1);
  facade->SetDynamicCaption(1);
  EXPECT_EQ(parent.GetCaptionState(), 2);
  facade->SetDynamicCaption(0);
  EXPECT_EQ(parent.GetCaptionState(), 0);
  CValue row[1] = {CValue::CValueFromInt(5)};
  facade->SetKeyedValues(-1, 1, nullptr);
  facade->SetKeyedValues(3, -1, row);
  EXPECT_EQ(parent.KeyedValues().GetRows().size(), 1u);
  facade->Release();
}

}  // namespace control_state_test
}  // namespace qz::test
