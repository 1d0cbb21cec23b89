/*
 * Checks the error object: filling it from a numbered definition, its message and context lines,
 * typed parameters, child errors, copies between modules, throwing and reference counting.
 * SetError turns an id into severity, code, message number and formatted message; later calls add
 * lines before or after that text, and copies and child errors carry the result on. The tests run
 * on the message fixture without a host callback, so message texts come from the built-in table.
 * The last test repeats a whole build while allocations fail in turn.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/core/ComUnknown.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/errors/tests/MessageFixture.h"
#include "foundation/testing/AllocationSweep.h"

namespace qz {
namespace {

// Message texts come from the table, so tests look for the inserts inside them instead of
// comparing whole texts. The text must not be null, as a string is built from it.
bool Contains(const char16_t* text, const std::u16string& part) {
  return std::u16string(text).find(part) != std::u16string::npos;
}

class XError : public test::MessageStateFixture {};

TEST_F(XError, SavedStateVersionErrorNamesTheModule) {
  CXError error;
  error.SetError(310014, u"QZPage");
  EXPECT_EQ(error.GetId(), 310014);
  ASSERT_EQ(error.GetMessageNumbers().size(), 1u);
  // The id of an error and the number of its message are separate: 310014 is worded by message
  // 2677, which is also recorded in the list.
  EXPECT_EQ(error.GetMessageNumbers()[0], 2677);
  EXPECT_EQ(error.GetCode(), 0);
  EXPECT_EQ(error.GetSeverity(), 3);
  EXPECT_TRUE(Contains(error.GetMessage(), u"QZPage"));
  EXPECT_EQ(std::u16string(error.GetModuleFileName()), u"qz240page.dll");
  EXPECT_EQ(std::u16string(error.GetModuleVersion()), u"24.0.89.0");
  EXPECT_EQ(std::u16string(error.GetContext()), u"");
  EXPECT_EQ(error.GetModuleNumber(), 31);

  CXError narrow;  // a narrow insert is the same text
  narrow.SetError(310014, "QZPage");
  EXPECT_EQ(std::u16string(narrow.GetMessage()), std::u16string(error.GetMessage()));
}

TEST_F(XError, SeverityAndCodeComeFromTheTable) {
  struct Case {
    int32_t id, severity, code;
  };
  // Only 310001 has a code here, equal to its id; the others give 0, so the code cannot stand in
  // for the id.
  for (const Case& c : {Case{310706, 0x10001, 0},  // warning
                        Case{310601, 0x10002, 0}, Case{310718, 0x10005, 0},  // information
                        Case{310075, 2, 0}, Case{310019, 3, 0}, Case{310001, 3, 310001}}) {
    CXError error;
    error.SetError(c.id, u"a", u"b");
    EXPECT_EQ(error.GetSeverity(), c.severity) << c.id;
    EXPECT_EQ(error.GetCode(), c.code) << c.id;
    EXPECT_EQ(error.GetId(), c.id);
    EXPECT_FALSE(std::u16string(error.GetMessage()).empty()) << c.id;
  }
}

TEST_F(XError, UnknownIdGivesSeverity3AndOneContextLine) {
  CXError error;
  error.SetError(310002, u"ignored");
  // The unknown id is not stored: it survives only in the context line. The insert is dropped and
  // no message number is recorded, yet severity 3 keeps the object from looking like a success.
  EXPECT_EQ(error.GetId(), 0);
  EXPECT_EQ(error.GetSeverity(), 3);
  EXPECT_EQ(std::u16string(error.GetContext()),
            u"##(CXError)-Pas de definition d'erreur dans gstErrorDef pour l'identifiant <310002>##");
  EXPECT_TRUE(error.GetMessageNumbers().empty());
  EXPECT_EQ(std::u16string(error.GetMessage()), u"");
}

TEST_F(XError, MissingInsertsAndUnknownMessages) {
  CXError error;
  error.SetError(310015);  // names three inserts, none given
  EXPECT_EQ(error.GetSeverity(), 3);
  EXPECT_FALSE(std::u16string(error.GetMessage()).empty());

  // A number without a text adds a context line and leaves the message alone, but it is still
  // recorded. With the first message and 4543 below, that makes three numbers.
  error.AppendResourceMessage(gModuleErrorSource, 12345, 1);
  EXPECT_EQ(std::u16string(error.GetContext()), u"##(CXError)-Ressource <12345> non chargée##");
  error.AppendResourceMessage(gModuleErrorSource, 4543);  // a line of its own
  // The message already holds text, so a line break goes in before the new one.
  EXPECT_TRUE(Contains(error.GetMessage(), u"\r\nOui"));
  EXPECT_EQ(error.GetMessageNumbers().size(), 3u);
  EXPECT_EQ(error.GetMessageNumbers()[1], 12345);

  CXError empty;  // a template that formats to nothing
  empty.SetError(310709);
  EXPECT_EQ(empty.GetSeverity(), 0x10001);
  // The comparison stops before the system error value, which depends on what ran earlier in the
  // process.
  EXPECT_TRUE(Contains(empty.GetContext(), u"##(CXError)-Ressource <6934> vide. LastError = <"));
}

// Severity 1 is the cleared state, so setting it has to empty the whole object. Every kind of
// content is filled in first, since a field left out here would go unnoticed.
TEST_F(XError, SettingSeverity1ClearsCompletely) {
  CXError error;
  error.SetError(310011, 12, 8);
  error.AddContextLine(u"##(Test)-Handle=<%p>##", static_cast<void*>(nullptr));
  error.SetParameter(kParamPath, u"c:\\a.txt");
  CXError child;
  child.SetError(310001, u"x");
  error.AddChildError(child, false, false);
  error.SetSystemError(2);
  // Setting the system error also stores its text, which the clearing below must remove along with
  // the number.
  EXPECT_FALSE(std::u16string(error.GetSystemErrorText()).empty());
  error.SetSeverity(1);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_EQ(error.GetId(), 0);
  EXPECT_EQ(error.GetCode(), 0);
  EXPECT_EQ(error.GetSystemError(), 0u);
  EXPECT_EQ(std::u16string(error.GetMessage()), u"");
  EXPECT_EQ(std::u16string(error.GetContext()), u"");
  EXPECT_EQ(std::u16string(error.GetModuleFileName()), u"");
  EXPECT_EQ(error.GetParameterCount(), 0);
  EXPECT_EQ(error.GetChildCount(), 0);
  EXPECT_TRUE(error.GetMessageNumbers().empty());
}

TEST_F(XError, ContextLinesAndPrependedLines) {
  CXError error;
  error.AddContextLine(u"##(IXStream)-A lire=<%u>, lu=<%u>##", 10u, 4u);
  error.AddContextLine(u"##(IXStream)-Offset=<%I64u>##", uint64_t{4});
  // An empty text adds nothing, not even a line break, so the context keeps its two lines.
  error.AppendContextText(u"");
  EXPECT_EQ(std::u16string(error.GetContext()), u"##(IXStream)-A lire=<10>, lu=<4>##\r\n##(IXStream)-Offset=<4>##");
  // Each call puts its line on top, so the last one added is read first.
  error.PrependLine(u"second");
  error.PrependLine(u"first");
  EXPECT_EQ(std::u16string(error.GetMessage()), u"first\r\nsecond");
  // The given text goes above the lines already there; the message is not cleared first.
  error.SetErrorWithText(310001, u"own text");
  EXPECT_EQ(error.GetSeverity(), 3);
  EXPECT_EQ(std::u16string(error.GetMessage()), u"own text\r\nfirst\r\nsecond");
  // Drops the message alone; the id stays.
  error.FreeMessage();
  EXPECT_EQ(std::u16string(error.GetMessage()), u"");
  EXPECT_EQ(error.GetId(), 310001);
}

TEST_F(XError, OnlyTheFirstChildJoinsTheMessage) {
  CXError parent;
  parent.SetError(310019, u"cible");
  CXError first;
  first.SetError(310001, u"un");
  CXError second;
  // The two children differ in their insert, so a search for "deux" tells whether the second one
  // reached the parent's message.
  second.SetError(310001, u"deux");
  parent.AddChildError(first, false, false);
  parent.AddChildError(second, false, false);
  ASSERT_EQ(parent.GetChildCount(), 2);
  EXPECT_TRUE(Contains(parent.GetMessage(), u"\r\n" + std::u16string(first.GetMessage())));
  EXPECT_FALSE(Contains(parent.GetMessage(), u"deux"));
  EXPECT_EQ(parent.GetChild(1)->GetModuleNumber(), 31);
  // An index past the last child gives null.
  EXPECT_EQ(parent.GetChild(2), nullptr);

  // The earlier calls copied the child, so it is still filled and can be added once more, this
  // time as the third child.
  parent.AddChildError(second, true, true);  // moved: the source is left cleared
  EXPECT_TRUE(second.IsCleared());
  EXPECT_TRUE(Contains(parent.GetChild(2)->GetMessage(), u"deux"));
  parent.ClearChildErrors();
  EXPECT_EQ(parent.GetChildCount(), 0);
}

// Reports its own destruction through the given counter, which must therefore outlive the object.
// Instances belong on the heap, because the last Release deletes them.
class CountedObject : public CQZUnknown {
 public:
  explicit CountedObject(int* deleted) : m_deleted(deleted) {}
  ~CountedObject() override { ++*m_deleted; }

 private:
  int* m_deleted;
};

// Counts references but never deletes itself, so a test can keep it on the stack and read the
// count directly. The count starts at 1 for the test's own reference.
class CountedInterface : public IComUnknown {
 public:
  int32_t QueryInterface(const void*, void**) override { return -1; }
  uint32_t AddRef() override { return ++count; }
  uint32_t Release() override { return --count; }
  uint32_t count = 1;
};

TEST_F(XError, TypedParameters) {
  CXError error;
  EXPECT_TRUE(error.SetParameter(kParamPath, u"premier"));
  EXPECT_TRUE(error.SetParameter(kParamPath, u"second"));
  // A second value of the same kind replaces the first, so the count stays at 1.
  EXPECT_EQ(error.GetParameterCount(), 1);
  EXPECT_EQ(std::u16string(error.GetParameterText(kParamPath)), u"second");
  // Setting a text from the stored text itself keeps it.
  EXPECT_TRUE(error.SetParameter(kParamPath, error.GetParameterText(kParamPath)));
  // The argument above pointed into the stored value itself, so the text has to be taken over
  // before the old storage is given up.
  EXPECT_EQ(std::u16string(error.GetParameterText(kParamPath)), u"second");
  // A null text is refused and the stored value stays.
  EXPECT_FALSE(error.SetParameter(kParamPath, static_cast<const char16_t*>(nullptr)));
  EXPECT_EQ(error.GetParameterCount(), 1);

  CountedInterface first, second;
  EXPECT_TRUE(error.SetParameter(38, &first));
  EXPECT_TRUE(error.SetParameter(38, &second));
  // Storing an interface adds a reference and replacing it gives that back: the first returns to 1
  // while the second rises to 2.
  EXPECT_EQ(first.count, 1u);
  EXPECT_EQ(second.count, 2u);
  EXPECT_EQ(error.GetParameterCount(), 2);

  EXPECT_FALSE(error.SetParameter(34, uintptr_t{5}));  // ignored kind
  EXPECT_FALSE(error.SetParameter(45, u"x"));          // no such kind
  EXPECT_FALSE(error.SetParameter(38, u"x"));          // wrong form for the kind
  EXPECT_TRUE(error.SetParameter(12, uintptr_t{7}, uintptr_t{9}));
  EXPECT_EQ(error.FindParameter(12)->nValue2, 9u);

  int32_t index = -1;
  ASSERT_NE(error.FindParameter(38, &index), nullptr);
  // ClearParameter takes a position, not a kind, hence the lookup above. Removing the interface
  // here matters for lifetime too: it is declared after the error and so destroyed before it.
  error.ClearParameter(index);
  EXPECT_EQ(second.count, 1u);
  error.ClearParameters();
  EXPECT_EQ(error.GetParameterCount(), 0);
}

TEST_F(XError, CopiesDropObjectsOfAnotherModule) {
  int deleted = 0;
  auto* object = new CountedObject(&deleted);  // one reference, ours
  {
    CXError source;
    source.SetError(310107, u"fichier.txt");
    EXPECT_TRUE(source.SetParameter(21, object));
    // The error holds a reference of its own next to the test's.
    EXPECT_EQ(object->GetRefCount(), 2);

    CXError sameModule(source);
    EXPECT_EQ(sameModule.GetModuleNumber(), 31);
    EXPECT_NE(sameModule.FindParameter(21), nullptr);
    EXPECT_EQ(object->GetRefCount(), 3);
    EXPECT_EQ(std::u16string(sameModule.GetMessage()), std::u16string(source.GetMessage()));
    EXPECT_EQ(sameModule.GetMessageNumbers()[0], 28308);

    // Without a module number the copy leaves the object parameter out, and the other fields, such
    // as the id, still come across. The reference count does not move.
    CXError noModule = CXError::CopyConstructNoModule(source);
    EXPECT_EQ(noModule.GetModuleNumber(), 0);
    EXPECT_EQ(noModule.FindParameter(21), nullptr);
    EXPECT_EQ(noModule.GetId(), 310107);

    // Moving into module 0 drops the object as well. The source is cleared and gives its reference
    // back, so the count falls from 3 to 2.
    CXError moved(0, sameModule, true);
    EXPECT_EQ(moved.FindParameter(21), nullptr);
    EXPECT_TRUE(sameModule.IsCleared());
    EXPECT_EQ(object->GetRefCount(), 2);
  }
  // The errors of the block are destroyed, and only the test's reference is left.
  EXPECT_EQ(object->GetRefCount(), 1);
  object->Release();
  EXPECT_EQ(deleted, 1);
}

TEST_F(XError, CopyKeepsCarriedFieldsAndAppendsChildren) {
  CXError source;
  source.SetError(310084, u"QZPage");
  source.SetSystemError(5);
  source.AddContextLine(u"##ctx %d##", 1);
  CXError child;
  child.SetError(310001, u"enfant");
  source.AddChildError(child, false, true);

  CXError target;
  // The target starts with a child of its own, to show that assignment replaces the other fields
  // but appends children: 1 + 1 = 2.
  target.AddChildError(child, false, true);
  target = source;
  EXPECT_EQ(target.GetId(), 310084);
  EXPECT_EQ(target.GetSystemError(), 5u);
  EXPECT_EQ(std::u16string(target.GetSystemErrorText()), std::u16string(source.GetSystemErrorText()));
  EXPECT_EQ(std::u16string(target.GetContext()), u"##ctx 1##");
  EXPECT_EQ(target.GetChildCount(), 2);
  const CXError& self = target;  // through a reference: compilers warn of a plain x = x
  // Since children are appended, copying onto itself would double them to 4 if it were not caught.
  target = self;                  // self-assignment changes nothing
  EXPECT_EQ(target.GetChildCount(), 2);
}

TEST_F(XError, ThrownAsModuleErrorCaughtAsCXError) {
  try {
    ThrowModuleError(310011, 12, 8);
    // Reached only if nothing was thrown.
    FAIL();
  } catch (const CXError& caught) {
    EXPECT_EQ(caught.GetId(), 310011);
    EXPECT_EQ(caught.GetModuleNumber(), 31);
    EXPECT_TRUE(Contains(caught.GetMessage(), u"12"));
    EXPECT_TRUE(Contains(caught.GetMessage(), u"8"));
    // The caught object ends with its handler, so a caller that wants to keep the error copies it
    // into one of its own.
    CXError callers;
    callers.CopyFrom(caught);
    EXPECT_EQ(callers.GetMessageNumbers()[0], 2674);
  }
  try {
    // The handler names the reference-counted base, so this passes only if the thrown type derives
    // publicly from it. An exception that no handler matches leaves the test and fails it.
    throw _CXErrorModule31::ConstructFromId(310012, 134);
  } catch (const CQZUnknown&) {
    SUCCEED();
  }
  CXError collected;
  collected.SetError(310225, u"118", u"EDT");
  try {
    throw _CXErrorModule31(collected);
  } catch (const _CXErrorModule31& caught) {
    EXPECT_EQ(caught.GetId(), 310225);
  }
  try {
    throw CXPropNomImplemente();
  } catch (const CXPropNomImplemente&) {
    SUCCEED();
  }
}

TEST_F(XError, HeapCopiesAreReferenceCounted) {
  auto* error = new CXError();
  // A new error starts at 0, unlike CountedObject above, which starts with one reference. AddRef
  // must come first, so that the Release below lands on 0; the pointer is dead after that.
  EXPECT_EQ(error->GetRefCount(), 0);
  error->AddRef();
  error->SetError(310001, u"x");
  EXPECT_EQ(error->Release(), 0);  // deleted at 0
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// With each allocation failing in turn, building an error either completes with
// every text, or stops with std::bad_alloc: a text is never dropped silently.
TEST_F(XError, RunningOutOfMemoryIsReportedNotSwallowed) {
  // The argument of the sweep is not used. A failed allocation leaves through std::bad_alloc
  // before the checks, so they judge only builds that ran to the end.
  auto build = [](int64_t) {
    CXError error;
    error.SetError(310014, u"QZPage");
    error.AddContextLine(u"##(IXStream)-A lire=<%u>##", 10u);
    error.PrependLine(u"en tete");
    ASSERT_TRUE(error.SetParameter(kParamPath, u"c:\\donnees\\fichier.dat"));
    CXError child;
    child.SetError(310001, u"enfant");
    error.AddChildError(child, false, false);
    CXError copy(error);
    for (const CXError* e : {&error, &copy}) {
      EXPECT_TRUE(Contains(e->GetMessage(), u"QZPage"));
      EXPECT_TRUE(Contains(e->GetMessage(), u"en tete\r\n"));
      EXPECT_TRUE(Contains(e->GetMessage(), u"enfant"));
      EXPECT_EQ(std::u16string(e->GetContext()), u"##(IXStream)-A lire=<10>##");
      EXPECT_EQ(std::u16string(e->GetParameterText(kParamPath)), u"c:\\donnees\\fichier.dat");
      EXPECT_EQ(e->GetChildCount(), 1);
      // A child's message joins the text, but its number does not join the parent's list.
      EXPECT_EQ(e->GetMessageNumbers().size(), 1u);
    }
  };
  build(0);  // message tables loaded once, outside the sweep
  EXPECT_GT(test::RunAllocationSweep(build), 10);
}

}  // namespace
}  // namespace qz
