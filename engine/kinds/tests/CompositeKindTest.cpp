// The composite family made by its catalogue rows on a page attached to the stand-in
// host: the code context made inside the page's, the value events and their guard, the
// initialisation sequence once per output preparation, the saved blocks of the
// composite, the template, the popup, the CMP control and the internal page at every
// version with their refusals, and the template's state through its facade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "controls/basic/static/StaticFacades.h"
#include "controls/framework/control/tests/LegacyControlBlock.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/rich/composite/CompositeFacade.h"
#include "controls/rich/popup/PopupFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/CompositeKinds.h"
#include "engine/kinds/tests/DescribedControl.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {
namespace composite_kind_test {

// Added to an event number to give the argument recorded for Exec.RunEventCode. Event 50 is
// recorded as 0xD0032, so the hook and Ran compare against the sum, not the bare number.
constexpr intptr_t kEventWord = 0xD0000;

CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

// What the test's event code does: event 50 (value read) reads the value again.
struct CReadAgain {
  // The element read again from inside the event. While it is null, the hook ignores the event.
  CElement* pControl = nullptr;
  int nReads = 0;
  std::string sInner;
  // Installed with SetEventHook together with the address of a CReadAgain, which comes back as the
  // untyped argument and must therefore outlive the hook's use.
  static void Hook(void* argument, int32_t event) {
    auto* self = static_cast<CReadAgain*>(argument);
    if (event != kEventValueRead + kEventWord || !self->pControl) return;
    // Counted before the nested read. If that read ran event 50 again, the hook would be
    // re-entered and the count would pass 1, so nReads shows whether the guard held.
    ++self->nReads;
    self->sInner = ValueText(self->pControl, 1);
  }
};

// Adds to the AJAX fixture the means to create elements on the page and to ask the recorded host
// calls which element ran which event, how often and in what order.
class CompositeKindTest : public AjaxFixture {
 protected:
  // The hook's argument is a local of the test body, already gone here, so the hook is dropped
  // before the base class tears down and any further event can reach it. The event result is put
  // back for the same reason: a left-over answer would become a composite's stored value.
  void TearDown() override {
    m_exec.SetEventHook(nullptr, nullptr);
    m_exec.SetAnswer("EventResult", kNoEventResultAnswer);
    AjaxFixture::TearDown();
  }
  // Creates an element of the given catalogue type. A null parent means the page itself; passing a
  // composite nests the new element inside it, which the context and ordering tests rely on.
  template <class Kind>
  Kind* Add(int32_t type, const char* alias, CContainerElement* parent = nullptr) {
    return AddKind<Kind>(parent ? parent : static_cast<CContainerElement*>(m_page), type, alias);
  }
  // Element ids are compared as intptr_t because that is how the recorded call arguments hold
  // them.
  static size_t Count(const std::vector<intptr_t>& ran, const CElement* element) {
    return size_t(std::count(ran.begin(), ran.end(), intptr_t(element->GetUniqueId())));
  }
  // The elements whose event ran, in order.
  static std::vector<intptr_t> Ran(intptr_t event) {
    // Filters the recorded Exec.RunEventCode calls: argument 1 is the element's id, argument 2 the
    // event with kEventWord added. Repeats are kept, so Count on the result gives the number of
    // runs, not just whether the event ran.
    std::vector<intptr_t> ran;
    for (const HostStubCall& call : testing::StandInHost().CallsNamed("Exec.RunEventCode")) {
      if (call.anArgs[2] == event + kEventWord) ran.push_back(call.anArgs[1]);
    }
    return ran;
  }
  // The EventResult answer that stands for an event returning nothing: with it set, a read leaves
  // the stored value alone, as the second read of "42" shows. Ordinary numbers such as 42 are
  // taken as results.
  static constexpr intptr_t kNoEventResultAnswer = INTPTR_MIN;
};

TEST_F(CompositeKindTest, TheValueRunsItsEventsAndANestedReadUsesTheStoredValue) {
  auto* composite = Add<CCompositeKind>(kTypeComposite, "SC1");
  ASSERT_NE(composite, nullptr);
  m_page->SetFlagsBits(0x5);  // the page runs every event
  // Initialisation makes the composite's own context. It has to come before the value is read or
  // written, since without that context no event code runs for the composite.
  composite->RunInitialization(0);
  ASSERT_NE(composite->GetOwnContext().GetObject(), nullptr);
  // A new composite holds the empty text.
  EXPECT_EQ(ValueText(composite, 1), "");

  // Writing runs event 51 with the value as its argument.
  const CValue written = Text(u"écrit");
  // Property 1 is the value. The same CValue is both stored and handed to event 51, so the last
  // pushed argument has to be its text.
  composite->SetPropertyByNumber(1, written, 0);
  EXPECT_EQ(Count(Ran(kEventValueWrite), composite), 1u);
  EXPECT_EQ(std::string(Calls("Exec.PushArgument").back().szText), "écrit");

  // Reading runs event 50; the event's code reads the value again and gets the stored
  // value without a second run of the event.
  CReadAgain code{composite};
  // Installed only now, so the earlier read of the empty text and the write are not counted in
  // nReads.
  m_exec.SetEventHook(&CReadAgain::Hook, &code);
  EXPECT_EQ(ValueText(composite, 1), "écrit");
  EXPECT_EQ(code.nReads, 1);
  EXPECT_EQ(code.sInner, "écrit");

  // A value the read event returns becomes the stored value.
  m_exec.SetAnswer("EventResult", 42);
  // The number 42 returned by the event replaces "écrit" and reads back as text. The read after
  // it, with no event result, still gives "42", which proves that the result was stored and not
  // merely passed through.
  EXPECT_EQ(ValueText(composite, 1), "42");
  m_exec.SetAnswer("EventResult", kNoEventResultAnswer);
  EXPECT_EQ(ValueText(composite, 1), "42");

  // With host flag 4 the value is only stored and read.
  const size_t writes = Count(Ran(kEventValueWrite), composite);
  // Taken as a starting point because the reads above already ran event 50 several times; what
  // matters is that neither count grows while the flag is set.
  const size_t reads = Count(Ran(kEventValueRead), composite);
  ControlServices().framework.hostFlag4.store(true);
  composite->SetPropertyByNumber(1, Text(u"seul"), 0);
  EXPECT_EQ(ValueText(composite, 1), "seul");
  // The flag belongs to the shared control services and TearDown does not reset it, so it is
  // cleared here before the counts are checked. Left set, it would keep value events from running
  // in later code that uses the same services.
  ControlServices().framework.hostFlag4.store(false);
  EXPECT_EQ(Count(Ran(kEventValueWrite), composite), writes);
  EXPECT_EQ(Count(Ran(kEventValueRead), composite), reads);
}

TEST_F(CompositeKindTest, EachEventRunsOncePerOutputPreparation) {
  auto* outer = Add<CCompositeKind>(kTypeComposite, "SC_OUT");
  ASSERT_NE(outer, nullptr);
  // A plain control and a nested composite go inside the outer one, so the order of events can be
  // checked against a child, and the context chain against a composite within a composite.
  auto* edit = Add<CControl>(kTypeEdit, "EDT_IN", outer);
  auto* inner = Add<CCmpKind>(kTypeCmp, "CMP_IN", outer);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(inner, nullptr);
  // Set before the page is initialised, so that no event of the sequence is held back.
  m_page->SetFlagsBits(0x5);
  m_page->RunInitialization(0);
  // The inner composite's context is made under the outer one's.
  const std::vector<HostStubCall> made = Calls("Exec.CreateChildContext");
  // One context for the outer composite and one for the inner. The check also keeps back() below
  // from being called on an empty vector.
  ASSERT_GE(made.size(), 2u);
  // The last context made is the inner one's, as the outer composite is initialised first.
  // Argument 2 of the call names the parent context, which must be the outer composite's and not
  // the page's.
  EXPECT_EQ(uint64_t(made.back().anArgs[2]), outer->GetOwnContext().GetObject()->GetContextId());

  m_page->RunLoadEvents(nullptr, true);
  for (CElement* element : std::vector<CElement*>{outer, edit, inner}) {
    EXPECT_EQ(Count(Ran(12), element), 1u) << element->GetUniqueId();
  }
  EXPECT_EQ(Count(Ran(kEventDeclaration), outer), 1u);
  EXPECT_EQ(Count(Ran(kEventDeclaration), inner), 1u);
  EXPECT_EQ(Count(Ran(kEventAfterChildrenInit), outer), 1u);
  // The declaration runs before the controls inside, 234 after them, 12 last.
  const std::vector<HostStubCall> calls = Calls("Exec.RunEventCode");
  // Gives the position of the first run of an event for an element, or calls.size() if it never
  // ran. An event that did not run would pass on the right of EXPECT_LT, so the comparisons below
  // depend on the counts of exactly 1 checked above.
  auto at = [&](const CElement* element, intptr_t event) {
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].anArgs[1] == intptr_t(element->GetUniqueId()) && calls[i].anArgs[2] == event + kEventWord) return i;
    }
    return calls.size();
  };
  EXPECT_LT(at(outer, kEventDeclaration), at(edit, 12));
  EXPECT_LT(at(edit, 12), at(outer, kEventAfterChildrenInit));
  EXPECT_LT(at(outer, kEventAfterChildrenInit), at(outer, 12));
  // Each context hears once that its composite's initialisation ended.
  EXPECT_EQ(Calls("Exec.NotifyInitialised").size(), 2u);

  // Another initialisation without an output preparation runs no declaration; after
  // one it runs again.
  outer->RunInitEvent();
  EXPECT_EQ(Count(Ran(kEventDeclaration), outer), 1u);
  // The preparation is what allows the declaration to run again: the count stays at 1 after the
  // first repeated RunInitEvent and goes to 2 only after this call.
  outer->PrepareOutput(0);
  outer->RunInitEvent();
  EXPECT_EQ(Count(Ran(kEventDeclaration), outer), 2u);
}

TEST_F(CompositeKindTest, WithoutAnEnclosingContextTheInitialisationStillRunsItsEvents) {
  // The host now answers 0 for a child context, so the composite gets none. This must be in place
  // before RunInitialization, which asks for it.
  m_exec.SetAnswer("CreateChildContext", 0);
  auto* composite = Add<CCompositeKind>(kTypeComposite, "SC1");
  auto* edit = Add<CControl>(kTypeEdit, "EDT_IN", composite);
  ASSERT_NE(edit, nullptr);
  m_page->SetFlagsBits(0x5);
  composite->RunInitialization(0);
  EXPECT_EQ(composite->GetOwnContext().GetObject(), nullptr);
  composite->RunInitEvent();
  // Put back by hand, since TearDown restores only the event hook and the event result.
  m_exec.SetAnswer("CreateChildContext", 1);
  EXPECT_TRUE(Calls("Exec.NotifyInitialised").empty());
  // Without a context of its own no code runs for the composite or inside it, but the
  // sequence completes.
  EXPECT_TRUE(composite->IsInitialised());
}

// ---- saved blocks ----------------------------------------------------------------------------

struct CBlockCase {
  const char* what;
  int32_t nType;
  // The kind's current version, given to WithLastBlock along with the control and the block that
  // takes the place of its last one.
  int32_t nCurrent;
  std::vector<uint8_t> block;
  // The error the load must report; 0 means that the load succeeds and the save and reload checks
  // follow.
  int32_t nError;
};

// Each case swaps one hand-made block into a saved control and loads the result into a fresh
// control of the same type, so the levels below the block are real saved data and only the last
// block varies.
TEST_F(CompositeKindTest, EveryBlockRoundTripsAndRefusesWhatItCannotRead) {
  // Below kPopupVersion the block stays empty; from it on it holds two dwords. The "popup short"
  // case writes only one of them and must run out of data.
  auto popupBlock = [](int32_t version) {
    return LevelBlock(version, [&](CSerialStream& s) {
      if (version >= kPopupVersion) {
        s.WriteDword(0);
        s.WriteDword(15);
      }
    });
  };
  // The three texts are written only from kCmpVersion on, so the 22001 block is empty. The 22100
  // block does carry them, so its refusal comes from the version and not from a lack of data.
  auto cmpBlock = [](int32_t version) {
    return LevelBlock(version, [&](CSerialStream& s) {
      if (version >= kCmpVersion) {
        for (const char16_t* text : {u"a{}", u"<b>", u"f();"}) s.WriteTaggedUtf8(text, true);
      }
    });
  };
  // The fields are written whatever the version is, so 900 and 902 hold the same two and 1000 is
  // refused for its number alone.
  auto pageBlock = [](int32_t version) {
    return LevelBlock(version, [&](CSerialStream& s) {
      s.WriteDword(int32_t(kInternalPageOwnDataContext));
      s.WriteTaggedUtf8(u"PAGE_X", true);
    });
  };
  // The versions sit on the edges of each accepted range: for the composite 12099 is refused,
  // 12100 and 12101 are read, 12200 is refused. Error 310014 goes with a version too old, 310084
  // with one too new and 310011 with a block that ends before its fields do.
  const std::vector<CBlockCase> cases = {
      {"composite 12100", kTypeComposite, kCompositeVersion,
       LevelBlock(12100, [](CSerialStream& s) {
         s.WriteTaggedUtf8(u"source", true);
         s.WriteTaggedUtf8(u"item", true);
       }),
       0},
      {"composite 12101", kTypeComposite, kCompositeVersion, LevelBlock(12101, [](CSerialStream&) {}), 0},
      {"composite too old", kTypeComposite, kCompositeVersion, LevelBlock(12099, [](CSerialStream&) {}), 310014},
      {"composite too new", kTypeComposite, kCompositeVersion, LevelBlock(12200, [](CSerialStream&) {}), 310084},
      {"template 12001", kTypeTemplate, kTemplateVersion, LevelBlock(12001, [](CSerialStream& s) { s.WriteDword(0); }),
       0},
      {"template short", kTypeTemplate, kTemplateVersion, LevelBlock(12001, [](CSerialStream&) {}), 310011},
      {"template too new", kTypeTemplate, kTemplateVersion, LevelBlock(12101, [](CSerialStream& s) { s.WriteDword(0); }),
       310084},
      {"popup 17100", kTypePopup, kPopupVersion, popupBlock(17100), 0},
      {"popup 17101", kTypePopup, kPopupVersion, popupBlock(17101), 0},
      {"popup too old", kTypePopup, kPopupVersion, popupBlock(17099), 310014},
      {"popup short", kTypePopup, kPopupVersion, LevelBlock(17101, [](CSerialStream& s) { s.WriteDword(0); }), 310011},
      {"cmp 22001", kTypeCmp, kCmpVersion, cmpBlock(22001), 0},
      {"cmp 22002", kTypeCmp, kCmpVersion, cmpBlock(22002), 0},
      {"cmp too new", kTypeCmp, kCmpVersion, cmpBlock(22100), 310084},
      {"internal page 900", kTypeInternalPage, kInternalPageVersion, pageBlock(900), 0},
      {"internal page 902", kTypeInternalPage, kInternalPageVersion, pageBlock(902), 0},
      {"internal page too new", kTypeInternalPage, kInternalPageVersion, pageBlock(1000), 310084},
      {"internal page short", kTypeInternalPage, kInternalPageVersion,
       LevelBlock(902, [](CSerialStream& s) { s.WriteDword(0); }), 310011},
  };
  for (const CBlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(c.nType, m_page, false, made), 1);
    CElementRef control(made);
    const std::vector<uint8_t> bytes = WithLastBlock(made, c.nCurrent, c.block);
    CElement* target = nullptr;
    // A second control takes the load, so that what it holds afterwards comes from the bytes and
    // not from the control they were saved from.
    ASSERT_EQ(CreateControl(c.nType, m_page, false, target), 1);
    CElementRef loaded(target);
    EXPECT_EQ(LoadErrorOf(target, bytes), c.nError);
    if (c.nError != 0) continue;
    // What was read is saved back at the current version; a current block byte for byte.
    const std::vector<uint8_t> again = SavedControl(*target->AsControl());
    CElement* third = nullptr;
    ASSERT_EQ(CreateControl(c.nType, m_page, false, third), 1);
    CElementRef check(third);
    // The comparison is between two saves, not with the first bytes, because an older block is
    // written back at the current version: a popup read from an empty 17100 block saves with its
    // mode and delay.
    EXPECT_EQ(LoadControl(*third->AsControl(), again), 0);
    EXPECT_EQ(SavedControl(*third->AsControl()), again);
  }
}

// ---- the page-description form ---------------------------------------------------------------

// A block of the description form: its version, its length (counting itself), its fields.
Bytes Block(int32_t version, const Bytes& fields) { return Le32(uint32_t(version)) << Le32(uint32_t(fields.size() + 4)) << fields; }
// A text of the description form: zero-terminated, in code page 1252.
Bytes Narrow(const char* text) { return Bytes(text, text + std::strlen(text) + 1); }
// A composite with no children and no block of its own, as a child in a children list.
Bytes ChildComposite() { return Described(kTypeComposite, Le32(0)); }

struct CDescribedCase {
  const char* what;
  int32_t nType;  // the registry row the control is made by
  Bytes bytes;
  int32_t nError;
  // Run on the loaded control and again on its reloaded copy. Refused cases leave it null, so the
  // loop must skip them before calling it.
  std::function<void(CElement&)> check;  // what the control holds once loaded
};

TEST_F(CompositeKindTest, TheDescriptionFormIsReadAtEveryVersionAndKeptInTheCurrentForm) {
  // The marker words and the child count are const pieces that the cases below join with <<, so
  // each case starts from the same unchanged values.
  const Bytes composite = Le32(uint32_t(kCompositeMarker));
  const Bytes tpl = Le32(uint32_t(kTemplateMarker));
  const Bytes noChildren = Le32(0);
  // Returns a check that keeps the two pointers by value; they point to string literals, so they
  // stay valid after this call returns. The cast to a reference throws if the control is of
  // another class, which fails the test.
  const auto texts = [](const char16_t* text1, const char16_t* text2) {
    return [=](CElement& e) {
      auto& c = dynamic_cast<CCompositeControl&>(e);
      EXPECT_EQ(c.GetText1(), text1);
      EXPECT_EQ(c.GetText2(), text2);
    };
  };
  // For the template cases: a block field of 1 turns the control into kTypeTemplateContent, while
  // a block without its marker is not read and the control stays kTypeTemplate.
  const auto variant = [](int32_t type) {
    return [=](CElement& e) { EXPECT_EQ(e.GetTypeCode(), type); };
  };
  // In the cases below, a first word of 1 or 3 after the version brings children and the content
  // type, and 0 brings neither. The own-data answer follows the word after the name, which the 900
  // form does not have, so there it is false.
  const auto shows = [](const char16_t* name, int32_t type, bool ownData, int32_t children) {
    return [=](CElement& e) {
      auto& c = dynamic_cast<CInternalPageControl&>(e);
      EXPECT_EQ(c.GetPageName(), name);
      EXPECT_EQ(c.GetTypeCode(), type);
      EXPECT_EQ(c.HasOwnDataContext(), ownData);
      EXPECT_EQ(c.GetChildCount(), children);
    };
  };
  // A child count of 1, then the child. From 901 on a length that counts itself precedes the
  // children: 4 + oneChild.size() covers them, 4 alone leaves no room and is refused. In the 999
  // case a length of 8 takes in one extra word, 77, which is skipped.
  const Bytes oneChild = Le32(1) << ChildComposite();
  // Block lengths count their own four bytes: the 12100 texts take 6 + 4 bytes with their
  // terminators, giving 14. The "past the end" case announces 40 but supplies 6, the length word
  // and "X" with its zero.
  const std::vector<CDescribedCase> cases = {
      // The composite's block is read only behind its marker word.
      {"composite 12101", kTypeComposite, Described(kTypeComposite, noChildren << composite << Block(12101, {})), 0,
       texts(u"", u"")},
      {"composite 12100 holds the cell's texts", kTypeComposite,
       Described(kTypeComposite, noChildren << composite << Block(12100, Narrow("Fich\xE9") << Narrow("RUB"))), 0,
       texts(u"Fiché", u"RUB")},
      {"composite: another word ends the level", kTypeComposite,
       Described(kTypeComposite, noChildren << Block(12100, Narrow("X") << Narrow("Y"))), 0, texts(u"", u"")},
      {"composite: fewer than four bytes end the level", kTypeComposite,
       Described(kTypeComposite, noChildren << Bytes{0xA5, 0x50}), 0, texts(u"", u"")},
      {"composite too old", kTypeComposite, Described(kTypeComposite, noChildren << composite << Block(12099, {})),
       310014, nullptr},
      {"composite too new", kTypeComposite, Described(kTypeComposite, noChildren << composite << Block(12200, {})),
       310084, nullptr},
      {"composite block past the end", kTypeComposite,
       Described(kTypeComposite, noChildren << composite << Le32(12100) << Le32(40) << Narrow("X")), 310011, nullptr},
      // The template's behind its own, after the composite's or without it.
      {"template behind both markers", kTypeTemplate,
       Described(kTypeTemplate, noChildren << composite << Block(12101, {}) << tpl << Block(12001, Le32(1))), 0,
       variant(kTypeTemplateContent)},
      {"template behind its marker alone", kTypeTemplate,
       Described(kTypeTemplate, noChildren << tpl << Block(12100, Le32(1))), 0, variant(kTypeTemplateContent)},
      {"template without its marker", kTypeTemplate, Described(kTypeTemplate, noChildren << Block(12001, Le32(1))), 0,
       variant(kTypeTemplate)},
      {"template too old", kTypeTemplate, Described(kTypeTemplate, noChildren << tpl << Block(12000, Le32(1))), 310014,
       nullptr},
      {"template too new", kTypeTemplate, Described(kTypeTemplate, noChildren << tpl << Block(12101, Le32(1))), 310084,
       nullptr},
      // The internal page's fields follow the plain control's level.
      {"internal page 900", kTypeInternalPage, Described(kTypeInternalPage, Le32(900) << Le32(0) << Narrow("PAGE_X")),
       0, shows(u"PAGE_X", kTypeInternalPage, false, 0)},
      {"description 900 with its children", kTypeInternalPage,
       Described(kTypeInternalPage, Le32(900) << Le32(1) << Narrow("") << oneChild), 0,
       shows(u"", kTypeInternalPageContent, false, 1)},
      {"internal page 901", kTypeInternalPage,
       Described(kTypeInternalPage, Le32(901) << Le32(0) << Narrow("PAGE_\xE9") << Le32(1) << Le32(4)), 0,
       shows(u"PAGE_é", kTypeInternalPage, true, 0)},
      {"description 901: the length covers the children", kTypeInternalPage,
       Described(kTypeInternalPage,
                 Le32(901) << Le32(0x3) << Narrow("") << Le32(0) << Le32(uint32_t(4 + oneChild.size())) << oneChild),
       0, shows(u"", kTypeInternalPageContent, false, 1)},
      {"999: what a later writer added is passed over", kTypeInternalPage,
       Described(kTypeInternalPage, Le32(999) << Le32(0) << Narrow("P") << Le32(0) << Le32(8) << Le32(77)), 0,
       shows(u"P", kTypeInternalPage, false, 0)},
      {"internal page too old", kTypeInternalPage, Described(kTypeInternalPage, Le32(899) << Le32(0) << Narrow("P")),
       310014, nullptr},
      {"internal page too new", kTypeInternalPage, Described(kTypeInternalPage, Le32(1000) << Le32(0) << Narrow("P")),
       310084, nullptr},
      {"a name without its end", kTypeInternalPage,
       Described(kTypeInternalPage, Le32(900) << Le32(0) << Bytes{'P', 'A'}), 310011, nullptr},
      {"a length past the end", kTypeInternalPage,
       Described(kTypeInternalPage, Le32(901) << Le32(0) << Narrow("P") << Le32(0) << Le32(100)), 310011, nullptr},
      {"children past the length", kTypeInternalPage,
       Described(kTypeInternalPage, Le32(901) << Le32(1) << Narrow("") << Le32(0) << Le32(4) << oneChild), 310011,
       nullptr},
  };
  // EXPECT is used because an ASSERT returns without a value and cannot stand in a lambda that
  // returns one. A failed creation is therefore caught by the caller's ASSERT_TRUE on the first
  // control.
  const auto make = [&](int32_t type) {
    CElement* made = nullptr;
    EXPECT_EQ(CreateControl(type, m_page, false, made), 1);
    return CElementRef(made);
  };
  for (const CDescribedCase& c : cases) {
    SCOPED_TRACE(c.what);
    CElementRef loaded = make(c.nType);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(LoadErrorOf(loaded.Get(), c.bytes), c.nError);
    if (c.nError != 0) continue;
    c.check(*loaded.Get());
    // Kept in the current form: the same fields come back, and that form saves the same
    // bytes again.
    const std::vector<uint8_t> saved = SavedControl(*loaded->AsControl());
    // The type is asked of the loaded control, not taken from c.nType, because loading can change
    // the variant: a template case made as kTypeTemplate may now be kTypeTemplateContent.
    CElementRef again = make(loaded->GetTypeCode());
    ASSERT_EQ(LoadControl(*again->AsControl(), saved), 0);
    c.check(*again.Get());
    const std::vector<uint8_t> resaved = SavedControl(*again->AsControl());
    CElementRef third = make(again->GetTypeCode());
    ASSERT_EQ(LoadControl(*third->AsControl(), resaved), 0);
    EXPECT_EQ(SavedControl(*third->AsControl()), resaved);
  }
}

TEST_F(CompositeKindTest, OlderBlocksKeepTheDefaultsAndNewerOnesReadTheirFields) {
  auto* popup = Add<CPopupKind>(kTypePopup, "POP1");
  ASSERT_NE(popup, nullptr);
  // A new popup starts hidden with mode 1 and a delay of 60.
  EXPECT_EQ(popup->IsVisibleSelf(), 0);
  EXPECT_EQ(popup->GetPopupMode(), 1);
  EXPECT_EQ(popup->GetPopupDelay(), 60);
  // Both values differ from the defaults 1 and 60, so the loads below show whether the fields came
  // from the block or were left as they were.
  popup->SetPopupMode(0);
  popup->SetPopupDelay(15);
  // The last block is replaced by an empty one of version 17100, so the 0 and 15 just set do not
  // travel and the fresh popup keeps 1 and 60.
  const std::vector<uint8_t> old = WithLastBlock(popup, kPopupVersion, LevelBlock(17100, [](CSerialStream&) {}));
  auto* fresh = Add<CPopupKind>(kTypePopup, "POP2");
  EXPECT_EQ(LoadErrorOf(fresh, old), 0);
  EXPECT_EQ(fresh->GetPopupMode(), 1);
  EXPECT_EQ(fresh->GetPopupDelay(), 60);
  CByteBuffer current;
  popup->SaveToBuffer(current);
  // The same popup now loads the current block, which does carry the fields and replaces the
  // defaults with 0 and 15.
  fresh->LoadFromBuffer(current, nullptr);
  EXPECT_EQ(fresh->GetPopupMode(), 0);
  EXPECT_EQ(fresh->GetPopupDelay(), 15);

  auto* cmp = Add<CCmpKind>(kTypeCmp, "CMP1");
  ASSERT_NE(cmp, nullptr);
  // Properties 119 to 121 are texts 0 to 2. The middle one is left unset on purpose: it must read
  // back empty, which shows that the third text did not move into its place.
  cmp->SetPropertyByNumber(119, Text(u".a{}"), 0);
  cmp->SetPropertyByNumber(121, Text(u"go();"), 0);
  auto* other = Add<CCmpKind>(kTypeCmp, "CMP2");
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(cmp, kCmpVersion, LevelBlock(22001, [](CSerialStream&) {}))), 0);
  EXPECT_EQ(other->GetText(0), u"");
  CByteBuffer cmpBytes;
  cmp->SaveToBuffer(cmpBytes);
  other->LoadFromBuffer(cmpBytes, nullptr);
  EXPECT_EQ(ValueText(other, 119), ".a{}");
  EXPECT_EQ(ValueText(other, 120), "");
  EXPECT_EQ(ValueText(other, 121), "go();");

  // The oldest composite block replaces the cell's two texts.
  auto* composite = Add<CCompositeKind>(kTypeComposite, "SC1");
  const std::vector<uint8_t> texts = WithLastBlock(composite, kCompositeVersion, LevelBlock(12100, [](CSerialStream& s) {
                                                     s.WriteTaggedUtf8(u"FICHIER", true);
                                                     s.WriteTaggedUtf8(u"RUBRIQUE", true);
                                                   }));
  EXPECT_EQ(LoadErrorOf(composite, texts), 0);
  EXPECT_EQ(composite->GetText1(), u"FICHIER");
  EXPECT_EQ(composite->GetText2(), u"RUBRIQUE");
  // Property 96 is not the composite's.
  CValue value;
  EXPECT_THROW(composite->GetProperty96(value), CXPropNomImplemente);
}

TEST_F(CompositeKindTest, ATemplateCopiesItsChildrenButNotItsVariantThroughItsFacade) {
  auto* source = Add<CTemplateKind>(kTypeTemplateContent, "TPL_A");
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetTypeCode(), kTypeTemplateContent);
  static_cast<void>(Add<CControl>(kTypeEdit, "TPL_EDT", source));
  auto* target = Add<CTemplateKind>(kTypeTemplate, "TPL_B");
  ASSERT_NE(target, nullptr);
  // The holders have to outlive the two references taken from them below, since every later facade
  // call goes through those references.
  CIfacePtr<CElementFacade> from(source->GetFacade());
  CIfacePtr<CElementFacade> to(target->GetFacade());
  auto& sourceFacade = dynamic_cast<CControlTemplateFacade&>(*from.Get());
  auto& targetFacade = dynamic_cast<CControlTemplateFacade&>(*to.Get());
  // The content variant answers 1 here and the plain template answers 0. The target is asked again
  // after the load to show that the source's variant did not come along with its children.
  EXPECT_EQ(sourceFacade.IsUnnamed(), 1);
  CByteBuffer bytes;
  sourceFacade.SaveToBytes(&bytes);
  EXPECT_EQ(targetFacade.LoadFromBytes(&bytes), 1);
  // An ASSERT, because the next line reads child 0 and must not run on an empty template.
  ASSERT_EQ(target->GetChildCount(), 1);
  EXPECT_EQ(std::u16string(target->GetChild(0)->GetName()), u"TPL_EDT");
  EXPECT_EQ(targetFacade.IsUnnamed(), 0);
  EXPECT_EQ(target->GetTypeCode(), kTypeTemplate);
  // Bytes that are not a composite's are refused.
  CByteBuffer wrong;
  const int32_t word = 7;
  wrong.Assign(&word, 4);
  // A buffer of four bytes holding 7 is answered with 0 rather than with an exception, so a caller
  // of the facade has to look at the result.
  EXPECT_EQ(targetFacade.LoadFromBytes(&wrong), 0);
}

TEST_F(CompositeKindTest, ACmpControlAnswersTheStaticTextsFacadeWithItsThreeTexts) {
  auto* cmp = Add<CCmpKind>(kTypeCmp, "CMP_F");
  ASSERT_NE(cmp, nullptr);
  CIfacePtr<CElementFacade> facade(cmp->GetFacade());
  ASSERT_NE(dynamic_cast<CStaticFacade*>(facade.Get()), nullptr);
  // Its texts and value through the facade, as the host sets them.
  auto* main = GetPageEngine()->GetMainInterface();
  const struct {
    int32_t nProperty;
    const char16_t* pszText;
  } kTexts[] = {{119, u".a{color:red}"}, {120, u"<b>gras</b>"}, {121, u"alert(1)"}};
  for (const auto& text : kTexts) {
    EXPECT_EQ(main->SetPropertyByNumber(facade.Get(), text.nProperty, Text(text.pszText)), 1) << text.nProperty;
    // Subtracting 119 turns the property number into the text's index: 119 is text 0, 120 text 1
    // and 121 text 2. Reading the control directly confirms that the write through the facade
    // reached it.
    EXPECT_EQ(cmp->GetText(text.nProperty - 119), text.pszText);
  }
  // Property 1 is the control's value, kept apart from the three texts though set through the same
  // call.
  EXPECT_EQ(main->SetPropertyByNumber(facade.Get(), 1, Text(u"valeur")), 1);
  EXPECT_EQ(ValueText(cmp, 1), "valeur");
}

}  // namespace composite_kind_test
}  // namespace qz::test
