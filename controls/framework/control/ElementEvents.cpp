/*
 * Takes an element's event from number to execution: the page's flags decide whether it may run,
 * the number becomes the code under which the host keeps the element's code, and the host runs it.
 * RunEventWithMode leads to RunEvent, the one place here that tests the flags for a single event,
 * and from there to RunElementEventCode; calling the latter directly skips that test. The
 * initialisation pass sends descendants through the same path or through the control's own init
 * operation. Browser code is not run here: its block is looked up in the page's code buffer, or a
 * JavaScript reference to the procedure is composed as text.
 */
#include "controls/framework/control/ElementEvents.h"

#include <new>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/PageSite.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueData.h"
#include "platform/CodePage1252.h"

namespace qz {
namespace {

constexpr uint32_t kPageRunsEvents = 0x1;    // flags word bit 0
// The words the manager adds to event numbers: the default generation's, and the
// one of generation 19, for which the host may keep no code of its own.
constexpr uint32_t kEventWordDefault = 0xD0000;
constexpr uint32_t kEventWordGeneration19 = 0x130000;
constexpr int32_t kLookupPlain = 0;
constexpr int32_t kLookupClone = 2;
constexpr int32_t kCloneRootState = 2;
constexpr int32_t kCloneMemberState = 3;

// Code blocks of clones are looked up with their own mode.
int32_t CodeLookupMode(CElement& element) {
  // States 2 and 3 both give mode 2; any other state, such as 1, gives mode 0.
  const int32_t clone = element.GetCloneState();
  return clone == kCloneRootState || clone == kCloneMemberState ? kLookupClone : kLookupPlain;
}
constexpr uint32_t kPageRunsAllEvents = 0x4; // flags word bit 2

struct CProcedureName {
  int32_t nKind;
  const char16_t* pszName;
  int32_t nCode;
};
constexpr CProcedureName kProcedureNames[] = {
    {kProcedureKindServer, u"SUB", 18},
    {kProcedureKindClick, u"CLA", 48},
};
// Used for any kind the table does not list; its own kind 0 is not compared with anything.
constexpr CProcedureName kOtherProcedure{0, u"CLI", 0};

}  // namespace

uint32_t MapEventCode(int32_t event, CElement* element, IHostExecution* host) {
  // Only the low 16 bits count, which leaves the upper half free for the generation word: event 12
  // becomes 0xD000C by default and 0x13000C in generation 19.
  const auto number = static_cast<uint16_t>(event);
  // The manager of the element's page gives the generation word.
  const IPageEngineLink* manager = element ? PageEngineLinkOf(*element) : nullptr;
  const uint32_t code = manager ? manager->MakeHostFlagCode(number) : number + kEventWordDefault;
  // Without a host or an element the fallback cannot be tested, so the code is answered as
  // computed.
  if (code != number + kEventWordGeneration19 || !host || !element) return code;
  // The host's test of the element's code under that code.
  if (host->QueryFlag(element->GetUniqueId(), static_cast<int32_t>(code), element->GetAttachedObject())) return code;
  // The OR equals the sum used above, because 0xD0000 has no bit in the low 16: 12 gives 0xD000C
  // again.
  return number | kEventWordDefault;
}

int32_t RunElementEventCode(int32_t event, CElement* element, IHostExecution* host, CXError* error) {
  if (!element || !host) return 0;
  const uint32_t code = MapEventCode(event, element, host);
  // The event's code may change any control.
  const CKeptStateForgetScope forget;
  // The call is evaluated while the forget scope is still alive, so the scope ends after the host
  // has finished.
  return host->RunEventCode(element->GetElementObject(), element->GetUniqueId(), static_cast<int32_t>(code), error);
}

int32_t RunElementEventCode(int32_t event, CElement* element, IHostExecution* host, CXError* error, CValue* result) {
  // Without a place for the result no holder is installed, and the run is the plain one.
  if (!result || !element || !host) return RunElementEventCode(event, element, host, error);
  // The holder is the host's for the run only, whatever way the run ends.
  class CValueHolder final : public IHostResultHolder {
   public:
    explicit CValueHolder(CValue& value) : m_value(value) {}
    void SetInteger(int64_t value) override {
      // The setter has no return value, so a failed store can reach the caller only as an
      // exception.
      if (m_value.SetInt64(value) >= kValueFirstError) throw std::bad_alloc();
    }
    void SetText(const char16_t* text) override {
      if (m_value.SetText(text ? text : u"") >= kValueFirstError) throw std::bad_alloc();
    }

   private:
    CValue& m_value;
  } holder(*result);
  // Declared after the holder, so it is destroyed first: the host drops its pointer before the
  // holder on this stack frame is gone, also when the run throws.
  struct CHolderScope {
    IHostExecution* pHost;
    ~CHolderScope() { pHost->SetResultHolder(nullptr); }
  };
  host->SetResultHolder(&holder);
  const CHolderScope scope{host};
  return RunElementEventCode(event, element, host, error);
}

bool FindEventCode(CElement& element, int32_t event, uint32_t& offset, uint32_t& length) {
  return FindEventCodeInPage(element, element.GetPage(), event, offset, length);
}

bool FindEventCodeInPage(CElement& element, IPageSite* page, int32_t event, uint32_t& offset, uint32_t& length) {
  // Cleared before the page test, so a caller without a page reads an empty block and not old
  // numbers.
  offset = length = 0;
  if (!page) return false;
  return page->FindEventCodeBlock(&element, element.FindEnclosingInternalPage(), event, CodeLookupMode(element), offset,
                                  length);
}

void GetEventCodeText(CElement& element, IPageSite* page, std::string& out) {
  out.clear();
  if (!page) return;
  uint32_t offset = 0;
  uint32_t length = 0;
  if (!page->FindEventCodeBlock(&element, element.FindEnclosingInternalPage(), kEventCaption, CodeLookupMode(element),
                                offset, length)) {
    return;
  }
  size_t size = 0;
  const uint8_t* buffer = page->GetCodeBuffer(size);
  // An offset at or past the end must stop here, since the unsigned subtraction below would wrap
  // to a huge length.
  if (!buffer || offset >= size) return;
  const size_t available = size - offset;
  // With a buffer of 100 bytes, offset 90 and length 20, the 10 bytes that exist are copied.
  out.assign(reinterpret_cast<const char*>(buffer) + offset, length < available ? length : available);
}

int32_t RunEvent(CElement* element, int32_t event, int32_t /*runMode*/, CXError* error) {
  if (!element) return 0;
  IPageSite* page = element->GetPage();
  if (!page) return 0;
  const uint32_t flags = page->GetFlagsWord();
  // Flags 0x1 let event 0 through but stop event 12; flags 0x5 let both through; flags 0x4 stop
  // both, because bit 0 is required first.
  if (!(flags & kPageRunsEvents) || (!(flags & kPageRunsAllEvents) && event != 0)) return 0;
  return RunElementEventCode(event, element, element->GetHostObject(), error);
}

int32_t RunEventWithMode(CElement* element, int32_t event, bool forced, CXError* error) {
  if (!element) return 0;
  IPageSite* page = element->GetPage();
  const int32_t runMode = forced ? 1 : (page ? page->GetRunMode() : 0);
  return RunEvent(element, event, runMode, error);
}

bool RunInitEvents(CElement& element, IPageSite& page, CXError* error) {
  // The descendants are collected first, as the element's kind collects them, each
  // with a reference: an event may change the tree.
  struct CHeld {
    std::vector<CElement*> tabElements;
    ~CHeld() {
      for (CElement* held : tabElements) held->Release();
    }
  } descendants;
  if (CContainerElement* container = element.AsContainer()) {
    std::vector<CElement*> collected;
    container->CollectChildren(collected, kCollectOutsideComposites);
    // Room is reserved before any reference is taken, so the pushes below do not reallocate and
    // every element in the list gets its matching AddRef.
    descendants.tabElements.reserve(collected.size());
    for (CElement* next : collected) {
      descendants.tabElements.push_back(next);
      next->AddRef();
    }
  }
  for (CElement* descendant : descendants.tabElements) {
    // Read again for each descendant, because the event just run may have cleared the bit; the
    // remaining ones are then skipped, and their references are released on return.
    if (!(page.GetFlagsWord() & kPageRunsEvents)) return false;
    // A control runs its init operation, which a kind may extend to the elements it
    // keeps outside its children (a table's bands and columns).
    if (CControl* control = descendant->AsControl()) {
      control->RunInitEvent();
    } else {
      // Event 12 still has to pass the test in RunEvent, so with bit 2 clear these elements run
      // nothing and the pass goes on.
      RunEventWithMode(descendant, kEventInitialise, false, error);
    }
  }
  // Covers the last descendant's event, and is the only test when there are no descendants.
  return (page.GetFlagsWord() & kPageRunsEvents) != 0;
}

int32_t GetProcedureCallText(CElement* element, int32_t eventKind, COwnedString& out, int32_t& code) {
  const CProcedureName* procedure = &kOtherProcedure;
  for (const CProcedureName& entry : kProcedureNames) {
    if (entry.nKind == eventKind) procedure = &entry;
  }
  COwnedString alias;
  if (element) {
    const char* narrow = element->GetAlias();
    // The cast to unsigned keeps bytes from 0x80 up from turning negative where char is signed,
    // which would give a wrong character.
    for (; narrow && *narrow; ++narrow) alias.AppendChar(platform::Cp1252ToUtf16(static_cast<unsigned char>(*narrow)));
  }
  // Without an element the newer form is composed, with an empty alias.
  const int32_t generation = element ? element->GetPageVersion() : 24;
  if (generation <= kLastPlainProcedureGeneration) {
    out.SetConcat(u"_", alias.GetText(), u"_");
    out.Append(procedure->pszName);
    // The code argument is not written on this path, so a caller may read it only after an answer
    // of 1.
    return 0;
  }
  // For alias BTN and kind 46 this gives clQZUtil.pfGetTraitement('BTN',18), where generation 20
  // gives _BTN_SUB.
  out.SetConcat(u"clQZUtil.pfGetTraitement('", alias.GetText(), u"',");
  out.AppendInt(procedure->nCode);
  out.AppendChar(u')');
  code = procedure->nCode;
  return 1;
}

}  // namespace qz
