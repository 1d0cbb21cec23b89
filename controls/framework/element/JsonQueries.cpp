// The JSON queries of the host (synchronised values of the browser): for every other
// element the page registered under the element's alias, then for the element itself,
// a member named by the alias holding an object with the variable's value (38) or its
// JSON object (44; 45 through the page-engine manager's host object).
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/HostServices.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

constexpr const char* kMemberValue = "m_oValeur";
constexpr const char* kMemberJson = "m_sJSON";
constexpr const char* kMemberSynchronise = "m_bSynchronise";

IHostJsonService* JsonServiceOf(IHostExecution* host) {
  return host ? static_cast<IHostJsonService*>(host->GetHostService(kHostServiceJson)) : nullptr;
}

// Kind 45 names its member by the part of the query's name before its last ".".
std::string ManagerMemberName(const char16_t* name) {
  const std::u16string_view text = name ? name : u"";
  const size_t dot = text.rfind(u'.');
  return dot == std::u16string_view::npos ? std::string() : platform::Utf16ToUtf8(text.substr(0, dot));
}

void WriteElementMember(CElement& element, int32_t kind, const char16_t* name, IHostJsonWriter& writer) {
  IHostExecution* host =
      kind == kQueryJsonManagerObject ? DefaultHostObjectHolder().GetObject() : element.GetHostObject();
  IHostJsonService* service = JsonServiceOf(host);
  writer.Key(element.GetAlias());
  writer.StartObject();
  if (service) {
    CElementFacade* facade = element.GetFacade();
    if (kind == kQueryJsonValue) {
      const char* text = nullptr;
      const int32_t form = service->GetVariableText(facade, name, &text);
      if (form != 0 && text) {
        writer.Key(kMemberValue);
        if (form == 2) {
          writer.String(text);
        } else {
          writer.RawValue(text);
        }
      }
    } else {
      IHostJsonValue* value = service->GetVariableJson(facade, name);
      const char* json = value ? value->GetJsonText() : nullptr;
      writer.Key(kind == kQueryJsonManagerObject ? ManagerMemberName(name).c_str() : kMemberJson);
      writer.String(json ? json : "");
      if (value && value->WantsSynchronisation()) {
        writer.Key(kMemberSynchronise);
        writer.Boolean(1);
        if (IPageSite* page = element.GetPage()) page->AddToSynchronisation(value);
      }
      if (value) value->Release();
    }
    facade->Release();
  }
  writer.EndObject();
}

}  // namespace

int32_t CContainerElement::AnswerJsonQuery(IHostQuery& query, CQueryAnswer& answer) {
  IHostJsonWriter* writer = answer.pJsonWriter;
  if (!writer) return 1;
  const int32_t kind = query.GetKind();
  const char16_t* name = query.GetName();
  IPageSite* page = GetPage();
  IPageAliases* aliases = page ? page->GetAliases() : nullptr;
  std::vector<CElement*> registered;
  if (aliases) aliases->CollectRegistered(GetAlias(), registered);
  for (CElement* other : registered) {
    if (other && other != this) WriteElementMember(*other, kind, name, *writer);
  }
  WriteElementMember(*this, kind, name, *writer);
  return 1;
}

}  // namespace qz
