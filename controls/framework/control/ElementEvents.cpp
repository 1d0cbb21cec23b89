#include "controls/framework/control/ElementEvents.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/PageSite.h"
#include "foundation/strings/OwnedString.h"
#include "platform/CodePage1252.h"

namespace qz {
namespace {

constexpr uint32_t kPageRunsEvents = 0x1;    // flags word bit 0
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
constexpr CProcedureName kOtherProcedure{0, u"CLI", 0};

}  // namespace

int32_t RunElementEventCode(int32_t event, CElement* element, IHostExecution* host, CXError* error) {
  if (!element || !host) return 0;
  return host->RunEventCode(element->GetElementObject(), element->GetUniqueId(), event, error);
}

int32_t RunEvent(CElement* element, int32_t event, int32_t /*runMode*/, CXError* error) {
  if (!element) return 0;
  IPageSite* page = element->GetPage();
  if (!page) return 0;
  const uint32_t flags = page->GetFlagsWord();
  if (!(flags & kPageRunsEvents) || (!(flags & kPageRunsAllEvents) && event != 0)) return 0;
  return RunElementEventCode(event, element, element->GetHostObject(), error);
}

int32_t RunEventWithMode(CElement* element, int32_t event, bool forced, CXError* error) {
  if (!element) return 0;
  IPageSite* page = element->GetPage();
  const int32_t runMode = forced ? 1 : (page ? page->GetRunMode() : 0);
  return RunEvent(element, event, runMode, error);
}

int32_t GetProcedureCallText(CElement* element, int32_t eventKind, COwnedString& out, int32_t& code) {
  const CProcedureName* procedure = &kOtherProcedure;
  for (const CProcedureName& entry : kProcedureNames) {
    if (entry.nKind == eventKind) procedure = &entry;
  }
  COwnedString alias;
  if (element) {
    const char* narrow = element->GetAlias();
    for (; narrow && *narrow; ++narrow) alias.AppendChar(platform::Cp1252ToUtf16(static_cast<unsigned char>(*narrow)));
  }
  const int32_t generation = element ? element->GetPageVersion() : 24;
  if (generation <= kLastPlainProcedureGeneration) {
    out.SetConcat(u"_", alias.GetText(), u"_");
    out.Append(procedure->pszName);
    return 0;
  }
  out.SetConcat(u"clQZUtil.pfGetTraitement('", alias.GetText(), u"',");
  out.AppendInt(procedure->nCode);
  out.AppendChar(u')');
  code = procedure->nCode;
  return 1;
}

}  // namespace qz
