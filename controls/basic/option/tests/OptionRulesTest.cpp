// Check boxes, radio buttons and switches: the caption split, the values by kind, the
// columns, element access by index and the saved blocks (current and compiled forms).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/basic/option/OptionListControl.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "drawing/painters/Painter.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/items/tests/ItemTestSupport.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace option_rules_test {

// Narrows UTF-16 to UTF-8, so that expected strings can be plain literals and gtest prints them
// legibly when a case fails.
std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// The status of SetText is dropped here and in Int below; a value that failed to take its content
// shows up in the expectations of the test using it.
CValue Text(const char16_t* text) {
  CValue value;
  (void)value.SetText(text);
  return value;
}
CValue Int(int32_t n) {
  CValue value;
  (void)value.SetInt(n);
  return value;
}
std::string AsText(const CValue& value) {
  if (value.IsEmpty()) return "<empty>";
  if (value.IsNull()) return "<null>";
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return "<none>";
  return U8(text.GetText());
}
// Property 3 is the caption of controls and of options alike, so one helper reads both.
std::string Caption(CElement* element) {
  CValue value;
  element->GetPropertyByNumber(3, value);
  return AsText(value);
}

// Controls are reference counted, so the deleter gives back a reference instead of calling delete.
// The deleter type is a plain function pointer, so it has to be passed whenever an Owned is built.
template <typename T>
using Owned = std::unique_ptr<T, void (*)(CElement*)>;

template <typename T>
Owned<T> Make() {
  // The control has no owner, so the reference it is born with belongs to the returned pointer.
  // AfterCreate must run before the control is used; the tests rely on the default options being
  // there afterwards.
  Owned<T> control(new T(nullptr), [](CElement* e) { e->Release(); });
  EXPECT_EQ(control->AfterCreate(), 1);
  return control;
}

class OptionRulesTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    // Comes after the base SetUp, which prepares the fixture whose host is attached here.
    DefaultHostObjectHolder().Attach(Host(), nullptr);
  }
  // The numbers of the reports the host received.
  std::vector<int32_t> Reports() const {
    // Collects the warnings first and then the errors, so the result doesn't show the order
    // between the two kinds. The number of a report is the first integer argument of the recorded
    // call.
    std::vector<int32_t> numbers;
    for (const char* sink : {"Exec.ReportWarning", "Exec.ReportError"}) {
      for (const auto& call : Calls(sink)) numbers.push_back(call.anArgs[0]);
    }
    return numbers;
  }
};

// The first "\r\n" ends the option part and everything behind it is the caption, further line
// breaks included: "A\r\nB\r\nC" gives the piece "A" and the caption "B\r\nC". Without "\r\n", a
// tab makes the whole text option pieces, and a text without either is the caption. Empty pieces
// are kept, because their position tells which option they belong to. A lone "\n" separates
// nothing, yet "A\nB" counts as one option piece and not as a caption.
TEST(OptionCaptionTest, TheTextSplitsIntoCaptionAndOptionCaptions) {
  const struct {
    const char16_t* text;
    bool hasCaption;
    const char* caption;
    std::vector<std::string> pieces;
  } cases[] = {
      {u"Plain", true, "Plain", {}},
      {u"", true, "", {}},
      {u"Yes\tNo\r\nChoose", true, "Choose", {"Yes", "No"}},
      {u"\tNo", false, "", {"", "No"}},
      {u"A\r\nB\r\nC", true, "B\r\nC", {"A"}},
      {u"\r\nOnly", true, "Only", {""}},
      {u"A\nB", false, "", {"A\nB"}},
      {u"A\t\tC\t", false, "", {"A", "", "C", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    const CCaptionSplit split = SplitOptionCaption(c.text);
    EXPECT_EQ(split.bHasCaption, c.hasCaption);
    EXPECT_EQ(U8(split.sCaption), c.caption);
    // The pieces are copied into owned narrow strings, so that the vectors can be compared and
    // printed as a whole.
    std::vector<std::string> pieces;
    for (const auto& piece : split.tabPieces) pieces.push_back(U8(piece));
    EXPECT_EQ(pieces, c.pieces);
  }
}

TEST_F(OptionRulesTest, NewControlsHaveTheirDefaultOptions) {
  auto check = Make<CCheckBoxControl>();
  auto radio = Make<CRadioButtonControl>();
  auto sw = Make<CSwitchControl>();
  EXPECT_EQ(check->GetOptionCount(), 1);
  EXPECT_EQ(radio->GetOptionCount(), 2);
  EXPECT_EQ(sw->GetOptionCount(), 2);
  EXPECT_EQ(Caption(check->GetOption(0)), "Option");
  // A fresh switch gives its options the values 0 and 1, equal to their zero-based positions.
  EXPECT_EQ(AsText(sw->GetSwitchOption(0)->GetValue()), "0");
  EXPECT_EQ(AsText(sw->GetSwitchOption(1)->GetValue()), "1");
  CValue count;
  // Property 14 reads the option count.
  radio->GetPropertyByNumber(14, count);
  EXPECT_EQ(AsText(count), "2");
  // The radio selects its first option: state 1, the other 2.
  EXPECT_EQ(radio->GetCheckOption(0)->GetCheckState(), CCheckBoxOption::kChecked);
  EXPECT_EQ(radio->GetCheckOption(1)->GetCheckState(), CCheckBoxOption::kUnchecked);
}

TEST_F(OptionRulesTest, TheCaptionGoesToTheControlAndItsOptions) {
  auto radio = Make<CRadioButtonControl>();
  // The control passes the pieces on to its options by position and keeps the part behind the line
  // break for itself.
  radio->SetPropertyByNumber(3, Text(u"Yes\tNo\r\nChoose"), 0);
  EXPECT_EQ(Caption(radio.get()), "Choose");
  EXPECT_EQ(Caption(radio->GetOption(0)), "Yes");
  EXPECT_EQ(Caption(radio->GetOption(1)), "No");
  // An empty piece leaves its option as it was, so the first option keeps "Yes" while the second
  // becomes "Non". The text has no caption part, so the control's own caption stays too.
  radio->SetPropertyByNumber(3, Text(u"\tNon"), 0);
  EXPECT_EQ(Caption(radio.get()), "Choose");
  EXPECT_EQ(Caption(radio->GetOption(0)), "Yes");
  EXPECT_EQ(Caption(radio->GetOption(1)), "Non");
  // More pieces than options: the rest is dropped.
  radio->SetPropertyByNumber(3, Text(u"a\tb\tc"), 0);
  EXPECT_EQ(Caption(radio->GetOption(1)), "b");
  // A text without tab or line break reaches the control alone; the first option still has "a"
  // from the step before.
  radio->SetPropertyByNumber(3, Text(u"Title"), 0);
  EXPECT_EQ(Caption(radio.get()), "Title");
  EXPECT_EQ(Caption(radio->GetOption(0)), "a");
}

// The value of a radio button is the one-based number of the selected option, and -1 selects none.
// With two options, 0 and 3 lie outside the range: each brings one warning and leaves the
// selection alone. The text "2" is accepted like the number.
TEST_F(OptionRulesTest, RadioValues) {
  auto radio = Make<CRadioButtonControl>();
  const struct {
    CValue in;
    const char* read;
    int32_t selected;  // option in state 1, -1 none
    bool reported;
  } cases[] = {
      {Int(2), "2", 1, false}, {Int(-1), "-1", -1, false}, {Int(1), "1", 0, false},
      {Int(0), "1", 0, true},  {Int(3), "1", 0, true},     {Text(u"2"), "2", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AsText(c.in));
    // Forgets the calls recorded so far, so that Reports shows this row's alone.
    testing::StandInHost().Reset();
    radio->SetPropertyByNumber(1, c.in, 0);
    CValue read;
    radio->GetPropertyByNumber(1, read);
    EXPECT_EQ(AsText(read), c.read);
    EXPECT_EQ(radio->GetSelectedIndex(), c.selected);
    EXPECT_EQ(Reports(), c.reported ? std::vector<int32_t>{errors::kWarnBadPropertyValue} : std::vector<int32_t>{});
    // Returns to option 1 after an accepted value. The refused rows expect to read "1", which
    // holds only if the row before them left that selection.
    if (!c.reported) radio->SetPropertyByNumber(1, Int(1), 0);
  }
  // Builds a null by hand: a text value whose type word then gets the null bit. The assertion
  // stops the test if that no longer makes a null, as the checks below would mean nothing.
  CValue null;
  (void)null.SetText(u"");
  null.Data().m_wType |= kValueNullBit;
  ASSERT_TRUE(null.IsNull());
  radio->SetPropertyByNumber(1, null, 0);
  CValue read;
  radio->GetPropertyByNumber(1, read);
  // Null and -1 both select nothing, but they read back differently: null stays null, while -1
  // reads as "-1".
  EXPECT_TRUE(read.IsNull());
  EXPECT_EQ(radio->GetSelectedIndex(), -1);
}

TEST_F(OptionRulesTest, SwitchValues) {
  auto sw = Make<CSwitchControl>();
  // The options get texts as values, so that a number in the table can match a position but no
  // option value.
  sw->GetOption(0)->SetPropertyByNumber(61, Text(u"A"), 0);
  sw->GetOption(1)->SetPropertyByNumber(61, Text(u"B"), 0);
  // A switch takes either an option's value or its zero-based position: "B" and 1 both select the
  // second option. Anything else is reported and changes nothing. The rows build on each other:
  // the refused 5 and "C" expect position 1, which the row before them selected.
  const struct {
    CValue in;
    int32_t current;
    bool reported;
  } cases[] = {
      {Text(u"B"), 1, false}, {Int(0), 0, false},    {Int(1), 1, false},
      {Int(5), 1, true},      {Text(u"C"), 1, true}, {Text(u"A"), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AsText(c.in));
    testing::StandInHost().Reset();
    sw->SetPropertyByNumber(1, c.in, 0);
    EXPECT_EQ(sw->GetCurrent(), c.current);
    EXPECT_EQ(Reports(), c.reported ? std::vector<int32_t>{errors::kWarnBadPropertyValue} : std::vector<int32_t>{});
  }
  // Reading gives the value of the current option and not its position. The last row selected "A",
  // so the result is "A" and not "0".
  CValue read;
  sw->GetPropertyByNumber(1, read);
  EXPECT_EQ(AsText(read), "A");
  // The option's value is property 61; 1, 10, 11 and 21 are not the option's.
  CValue out;
  EXPECT_THROW(sw->GetOption(0)->GetPropertyByNumber(1, out), CXPropNomImplemente);
}

TEST_F(OptionRulesTest, OnlyTheSwitchMakesAPainterAndItPaintsNothing) {
  auto sw = Make<CSwitchControl>();
  // The caller owns the painter that CreatePainter returns.
  std::unique_ptr<CPainter> painter(sw->CreatePainter(1));
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(painter->GetPainter(), painter.get());
  // Wrapped in an owning pointer although null is expected, so that an unexpected painter is still
  // freed.
  EXPECT_EQ(std::unique_ptr<CPainter>(sw->CreatePainter(2)), nullptr);
  auto check = Make<CCheckBoxControl>();
  EXPECT_EQ(std::unique_ptr<CPainter>(check->CreatePainter(1)), nullptr);
}

// Property 16 is the pending value, which takes effect when ApplyPendingValue runs and not when it
// is set.
TEST_F(OptionRulesTest, PendingValuesAreAppliedByKind) {
  auto check = Make<CCheckBoxControl>();
  check->SetOptionCount(2);
  // The second option is checked first, so the test sees that the pending 1 also clears the
  // options it doesn't name and doesn't merely check the first.
  check->GetCheckOption(1)->SetCheckState(CCheckBoxOption::kChecked);
  check->SetPropertyByNumber(16, Int(1), 0);
  EXPECT_EQ(check->ApplyPendingValue(CControl::kApplyNoChange), 1);
  EXPECT_EQ(check->GetCheckOption(0)->GetCheckState(), CCheckBoxOption::kChecked);
  EXPECT_EQ(check->GetCheckOption(1)->GetCheckState(), CCheckBoxOption::kUnchecked);

  auto radio = Make<CRadioButtonControl>();
  radio->SetPropertyByNumber(16, Int(2), 0);
  radio->ApplyPendingValue(CControl::kApplyNoChange);
  EXPECT_EQ(radio->GetSelectedIndex(), 1);
  // Without a pending value the first option is selected.
  radio->SetPropertyByNumber(16, CValue(), 0);
  radio->ApplyPendingValue(CControl::kApplyNoChange);
  EXPECT_EQ(radio->GetSelectedIndex(), 0);
}

TEST_F(OptionRulesTest, EmptyListsReadEmptyAndWriteNothing) {
  auto check = Make<CCheckBoxControl>();
  check->SetOptionCount(0);
  check->SetPropertyByNumber(1, Int(1), 0);
  CValue read;
  (void)read.SetInt(7);
  check->GetPropertyByNumber(1, read);
  EXPECT_TRUE(read.IsEmpty());

  auto sw = Make<CSwitchControl>();
  sw->SetPropertyByNumber(1, Int(1), 0);
  EXPECT_EQ(sw->GetCurrent(), 1);
  // Position 1 was current and only position 0 remains. The read must notice that the current
  // position lies past the end and answer empty.
  sw->SetOptionCount(1);  // the current option is gone
  CValue value;
  (void)value.SetInt(7);
  sw->GetPropertyByNumber(1, value);
  EXPECT_TRUE(value.IsEmpty());
  sw->SetOptionCount(0);
  sw->GetPropertyByNumber(1, value);
  EXPECT_TRUE(value.IsEmpty());
}

// The rows alternate between checked and unchecked, so each write has to change the state and a
// value that was ignored would be noticed. The texts "Oui" and "Non" stand for 1 and 0.
TEST_F(OptionRulesTest, CheckBoxValueIsTheFirstOptionsCheck) {
  auto check = Make<CCheckBoxControl>();
  const struct {
    CValue in;
    const char* read;
  } cases[] = {{Int(1), "1"}, {Int(0), "0"}, {Text(u"Oui"), "1"}, {Text(u"Non"), "0"}};
  for (const auto& c : cases) {
    check->SetPropertyByNumber(1, c.in, 0);
    CValue read;
    check->GetPropertyByNumber(1, read);
    EXPECT_EQ(AsText(read), c.read) << AsText(c.in);
  }
}

// Property 100 has a lower bound of 1 when it is stored and an upper bound, the option count, when
// it is read. With the radio button's two options, 3 is stored as 3 and read as 2, while -4 is
// already stored as 1.
TEST_F(OptionRulesTest, ColumnsAreBoundedByTheOptionCount) {
  auto radio = Make<CRadioButtonControl>();
  const struct {
    int32_t in;
    int32_t stored;
    int32_t read;
  } cases[] = {{0, 1, 1}, {-4, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 2}};
  for (const auto& c : cases) {
    radio->SetPropertyByNumber(100, Int(c.in), 0);
    EXPECT_EQ(radio->GetStoredColumns(), c.stored) << c.in;
    CValue read;
    radio->GetPropertyByNumber(100, read);
    EXPECT_EQ(AsText(read), std::to_string(c.read)) << c.in;
  }
}

TEST_F(OptionRulesTest, ElementsByIndexAreOneBased) {
  auto sw = Make<CSwitchControl>();
  // Just below, just above and negative: with two options, 1 and 2 are the valid numbers here,
  // whereas GetOption counts from 0.
  for (int32_t index : {0, 3, -1}) {
    CXError error;
    EXPECT_EQ(sw->GetItemByIndex(index, &error), nullptr);
    EXPECT_EQ(error.GetId(), errors::kErrRowColumnMissing) << index;
  }
  CXError error;
  // The facade comes with a reference for the caller, given back by the Release at the end.
  CElementFacade* second = sw->GetItemByIndex(2, &error);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(&second->GetElement(), sw->GetOption(1));
  second->Release();
}

TEST_F(OptionRulesTest, OptionsCanBeInsertedMovedAndRemoved) {
  auto check = Make<CCheckBoxControl>();
  check->SetOptionCount(3);
  CElement* first = check->GetOption(0);
  CElement* third = check->GetOption(2);
  // MoveOption exchanges the two positions and doesn't shift those between: options A, B, C become
  // C, B, A. A shift would have put B in front. Equal positions and a position past the end answer
  // false.
  EXPECT_TRUE(check->MoveOption(0, 2));
  EXPECT_FALSE(check->MoveOption(1, 1));
  EXPECT_FALSE(check->MoveOption(0, 3));
  EXPECT_EQ(check->GetOption(0), third);
  EXPECT_EQ(check->GetOption(2), first);
  // Taken before the removal, which drops the control's hold on the option; without it, the
  // pointer could dangle before the option is inserted again.
  first->AddRef();
  EXPECT_TRUE(check->RemoveOption(2));
  EXPECT_EQ(first->GetOwner(), nullptr);
  check->InsertOption(first, 0);
  EXPECT_EQ(first->GetOwner(), check.get());
  // Gives back the test's reference. From here on the control alone keeps the option alive.
  first->Release();
  EXPECT_EQ(check->GetOption(0), first);
  // A position far past the end is accepted and still makes an option. The count is 3, less one
  // removed, plus one put back, plus this one: 4.
  EXPECT_NE(check->InsertNewOption(99), nullptr);
  EXPECT_EQ(check->GetOptionCount(), 4);
  // Options don't count as descendants of their control.
  EXPECT_EQ(check->CountDescendants(), 0);
}

// --- saved blocks ---

std::vector<uint8_t> Saved(CElement& control, const CSerialOptions& options = {}) {
  CSerialStream stream;
  control.SaveState(stream, options);
  // The bytes are copied out, because the stream and its buffer end with this function.
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

template <typename T>
void LoadInto(T& control, const std::vector<uint8_t>& bytes, const CSerialOptions& options = {}) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Writing leaves the position at the end, so it goes back before anything is read.
  stream.Seek(0, kSeekFromStart);
  (void)stream.ReadDwordValue();  // the type code, as the child list reads it
  control.LoadState(stream, options);
}

// Answers the number of the error that loading raised, or 0 when it loaded. Exceptions of other
// types pass through and fail the test.
template <typename T>
int32_t LoadError(T& control, const std::vector<uint8_t>& bytes) {
  try {
    LoadInto(control, bytes);
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

// Each kind is saved, loaded into a fresh control and saved again. Equal bytes show that loading
// lost nothing the saved form holds, including fields without a check of their own.
TEST_F(OptionRulesTest, SavedBlocksReadBackByteForByte) {
  auto check = Make<CCheckBoxControl>();
  check->SetOptionCount(3);
  check->SetPropertyByNumber(3, Text(u"Un\tDeux\tTrois\r\nTitre"), 0);
  check->SetPropertyByNumber(100, Int(2), 0);
  check->GetCheckOption(1)->SetCheckState(CCheckBoxOption::kChecked);
  auto radio = Make<CRadioButtonControl>();
  radio->SetOptionCount(4);
  radio->SetPropertyByNumber(1, Int(3), 0);
  auto sw = Make<CSwitchControl>();
  sw->GetOption(0)->SetPropertyByNumber(61, Text(u"off"), 0);
  sw->GetOption(1)->SetPropertyByNumber(61, Int(42), 0);

  const std::vector<uint8_t> checkBytes = Saved(*check);
  auto checkBack = Make<CCheckBoxControl>();
  LoadInto(*checkBack, checkBytes);
  EXPECT_EQ(checkBack->GetOptionCount(), 3);
  EXPECT_EQ(checkBack->GetStoredColumns(), 2);
  EXPECT_EQ(Caption(checkBack->GetOption(2)), "Trois");
  EXPECT_EQ(Saved(*checkBack), checkBytes);

  const std::vector<uint8_t> radioBytes = Saved(*radio);
  auto radioBack = Make<CRadioButtonControl>();
  LoadInto(*radioBack, radioBytes);
  EXPECT_EQ(radioBack->GetOptionCount(), 4);
  // The selection is no part of the saved state: the value comes back as the pending value.
  EXPECT_EQ(radioBack->GetSelectedIndex(), 0);
  // The value 3 set above must be in these bytes again, although the loaded control doesn't have
  // it selected yet.
  EXPECT_EQ(Saved(*radioBack), radioBytes);

  const std::vector<uint8_t> switchBytes = Saved(*sw);
  auto switchBack = Make<CSwitchControl>();
  LoadInto(*switchBack, switchBytes);
  EXPECT_EQ(AsText(switchBack->GetSwitchOption(0)->GetValue()), "off");
  EXPECT_EQ(AsText(switchBack->GetSwitchOption(1)->GetValue()), "42");
  EXPECT_EQ(Saved(*switchBack), switchBytes);

  // A radio button saved as a check box loads as one.
  const CSerialOptions asCheck{0, kTypeCheckBox, kTypeCheckBox};
  // The same options have to be used for saving and loading, since they decide which form the
  // bytes have.
  const std::vector<uint8_t> asCheckBytes = Saved(*radio, asCheck);
  auto loadedAsCheck = Make<CCheckBoxControl>();
  LoadInto(*loadedAsCheck, asCheckBytes, asCheck);
  EXPECT_EQ(loadedAsCheck->GetOptionCount(), 4);
}

TEST_F(OptionRulesTest, TruncatedBlocksAndHugeCountsAreRefusedWithoutChange) {
  auto sw = Make<CSwitchControl>();
  sw->SetOptionCount(3);
  const std::vector<uint8_t> bytes = Saved(*sw);
  // The qualified call saves the control level alone. Its length is the offset at which the
  // switch's own block starts in the full bytes, so the test needs no fixed offset.
  CSerialStream probe;
  CControl* base = sw.get();
  base->CControl::SaveState(probe, {});
  const size_t blockStart = probe.GetLength();
  // Cuts the data at each length inside the switch block. The cuts start one byte in, so that the
  // control level is whole and the error comes from the block.
  for (size_t cut = blockStart + 1; cut < bytes.size(); ++cut) {
    auto loaded = Make<CSwitchControl>();
    // Comparing the pointer as well as the count shows that the old options stayed, and weren't
    // replaced by as many new ones.
    CElement* before = loaded->GetOption(0);
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(LoadError(*loaded, part), errors::kErrStreamOverrun) << cut;
    EXPECT_EQ(loaded->GetOptionCount(), 2) << cut;
    EXPECT_EQ(loaded->GetOption(0), before) << cut;
  }
  // A count far beyond the bytes left is refused before any option is made.
  const struct {
    const char* what;
    // The data holds three options, so even a count of 4 must be refused.
    int32_t count;
  } counts[] = {{"huge", 0x7FFFFFFF}, {"negative", -1}, {"one too many", 4}};
  for (const auto& c : counts) {
    std::vector<uint8_t> changed = bytes;
    // version, length, then the count.
    std::memcpy(changed.data() + blockStart + 8, &c.count, 4);
    auto loaded = Make<CSwitchControl>();
    EXPECT_EQ(LoadError(*loaded, changed), errors::kErrStreamOverrun) << c.what;
    EXPECT_EQ(loaded->GetOptionCount(), 2) << c.what;
  }
  // Versions outside the ranges.
  const struct {
    int32_t version;
    int32_t error;
  } versions[] = {{23999, errors::kErrVersionTooOld}, {24100, errors::kErrVersionTooNew}};
  for (const auto& v : versions) {
    std::vector<uint8_t> changed = bytes;
    std::memcpy(changed.data() + blockStart, &v.version, 4);
    auto loaded = Make<CSwitchControl>();
    EXPECT_EQ(LoadError(*loaded, changed), v.error) << v.version;
  }
  auto check = Make<CCheckBoxControl>();
  std::vector<uint8_t> checkBytes = Saved(*check);
  CSerialStream checkProbe;
  CControl* checkBase = check.get();
  checkBase->CControl::SaveState(checkProbe, {});
  // The check-box level numbers its versions separately from the switch: here 5 is already too
  // new.
  const int32_t five = 5;
  std::memcpy(checkBytes.data() + checkProbe.GetLength(), &five, 4);
  EXPECT_EQ(LoadError(*check, checkBytes), errors::kErrVersionTooNew);
}

// The block of the compiled page description, read by the check-box level alone.
class CCompiledCheckBox final : public CCheckBoxControl {
 public:
  CCompiledCheckBox() : CCheckBoxControl(nullptr) {}
  using CCheckBoxControl::LoadCheckBlock;
};

TEST_F(OptionRulesTest, TheCompiledFormOfTheCheckBoxBlockLoads) {
  // This bit selects the compiled form. Its block starts with the version, the columns and the
  // option count, with no length word between as in the current form.
  const CSerialOptions legacy = CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy);
  const Bytes option = ItemNarrow("Oui") << Le32(12) << Le32(0) << Le32(0) << Le32(1) << ItemNarrow("opt") << Le32(0)
                                         << Le32(0);
  // What follows the options and has to be skipped. The 12 counts its own word and the two after
  // it, 4 + 8 bytes, so reading goes on right behind 0xBBBBBBBB.
  const Bytes tail = ItemNarrow("skipped") << Le32(77) << Le32(12) << Le32(0xAAAAAAAA) << Le32(0xBBBBBBBB);
  // The refused rows expect 1 option, the default one. In the last of them the option itself is
  // complete and the error comes after it, so new options may replace the old ones only once the
  // whole block has been read. "no option" is valid data and empties the list.
  const struct {
    const char* what;
    Bytes bytes;
    int32_t error;
    int32_t options;
  } cases[] = {
      {"two options", Le32(4) << Le32(3) << Le32(2) << option << option << tail << Le32(0x5A5A5A5A), 0, 2},
      {"no option", Le32(4) << Le32(3) << Le32(0) << tail << Le32(0x5A5A5A5A), 0, 0},
      {"version 5", Le32(5) << Le32(3) << Le32(0) << tail, errors::kErrVersionTooNew, 1},
      {"count beyond the bytes", Le32(4) << Le32(3) << Le32(1000) << option << tail, errors::kErrStreamOverrun, 1},
      {"trailing block cut", Le32(4) << Le32(3) << Le32(1) << option << ItemNarrow("s") << Le32(0) << Le32(40),
       errors::kErrStreamOverrun, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Make passes an owner to the constructor, which this class doesn't take, so the same steps
    // are done by hand.
    auto* box = new CCompiledCheckBox();
    Owned<CCompiledCheckBox> owned(box, [](CElement* e) { e->Release(); });
    ASSERT_EQ(box->AfterCreate(), 1);
    CSerialStream stream;
    stream.Write(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    stream.Seek(0, kSeekFromStart);
    int32_t error = 0;
    try {
      // Called directly, so the stream starts at the block itself, without the type code and
      // control level that LoadInto expects.
      box->LoadCheckBlock(stream, legacy);
    } catch (const CXError& e) {
      error = e.GetId();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(box->GetOptionCount(), c.options);
    if (c.error == 0) {
      // The marker behind the block must be the next word: a loader that read too little or too
      // much would get something else here.
      EXPECT_EQ(stream.ReadDwordValue(), 0x5A5A5A5A);
      EXPECT_EQ(box->GetStoredColumns(), 3);
      if (c.options > 0) {
        EXPECT_EQ(Caption(box->GetOption(1)), "Oui");
      }
    }
  }
}

}  // namespace option_rules_test
}  // namespace qz::test
