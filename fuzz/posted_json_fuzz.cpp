// Posted JSON states applied to a small page through the host's JSON service (the
// stand-in host's, which parses with RapidJSON): secured property settings, project
// and page variables, unknown sections and names. No input may crash, hang, leak a
// parsed value or a variable, or set a property that the element's own set does not
// allow.
//
// The first byte chooses the page: bit 0 an older generation (names at the root),
// bit 1 the AJAX page mode (posted variables become synchronised ones). With bit 2 the
// text is instead the token state an edit field in token input posts, read through
// the field's posted-value handler; the field's tokens must then read back as its
// value. With bit 3 the text is the state a map posts, read through the map's
// handler; the map's client state must then be one JSON object whose texts cannot
// end a script; with bits 3 and 4 the text is instead the value of a posted "MARQUEUR"
// member, which becomes a marker the language value refers to or leaves the value as
// it was. With bit 5 the text is a post-back link's action, taken by the site-map path
// it names when it names one of its items. The rest is the posted text, cut at its first NUL as the browser's text
// would be.
//
// The stand-in (libqzhostrt.so) is found in the build's library folder beside bin/.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "controls/basic/edit/EditControl.h"
#include "engine/browser/JsonCheck.h"
#include "engine/kinds/MapKind.h"
#include "controls/rich/sitemap/SiteMapControl.h"
#include "controls/framework/browser/EventHelper.h"
#include "foundation/writers/JsObjectWriter.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/core/Holders.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostJsonContent.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "engine/page/Page.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/values/ValueHooks.h"
#include "fuzz/KindFuzzSupport.h"
#include "platform/Module.h"

namespace posted_json_fuzz {

using namespace qz;

// Properties the fuzzed elements allow; the others must never change.
constexpr int32_t kAllowedProperties[] = {0, 4, 12, 16, 118};
constexpr int32_t kThrowingProperty = 16;  // its setter fails with a module error

class CFuzzControl final : public CControl {
 public:
  CFuzzControl(int32_t type, const char* alias) : CControl(nullptr, 0), m_type(type) { SetAlias(alias); }
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t /*notify*/) override {
    bool allowed = false;
    for (int32_t p : kAllowedProperties) allowed = allowed || p == property;
    if (!allowed) std::abort();  // the page let the browser set a property it may not
    if (property == kThrowingProperty) {
      CXError error;
      error.SetError(errors::kErrStreamOverrun);
      throw error;
    }
    if (property == 118) throw CXPropNomImplemente();
    m_values[property].Assign(value);
  }
  void GetPropertyByNumber(int32_t property, CValue& result) override {
    auto found = m_values.find(property);
    if (found == m_values.end()) throw CXPropNomImplemente();
    result.Assign(found->second);
  }

 private:
  int32_t m_type;
  std::map<int32_t, CValue> m_values;
};

CFuzzControl* AddFuzzControl(CContainerElement* parent, int32_t type, const char* alias, bool allow) {
  auto* control = new CFuzzControl(type, alias);
  parent->AddChild(control, true);
  control->Release();
  if (allow) {
    for (int32_t p : kAllowedProperties) control->LayoutB()[p / 32] |= 1u << (p % 32);
  }
  return control;
}

// The stand-in's project variables as the manager's project offers them.
class CFuzzProject final : public IHostProject {
 public:
  void AddRef() override {}
  void Release() override {}
  const char16_t* GetName() override { return u"P"; }
  IHostProject* FindProjectByName(const char16_t*) override { return nullptr; }
  IHostProject* GetParentProject() override { return nullptr; }
  IHostProject* GetOwnProject() override { return this; }
  int32_t GetPageKind(const char16_t*) override { return 0; }
  const char16_t* GetPaletteName() override { return u""; }
  bool LoadFile(const char16_t*, IOutBytes*) override { return false; }
  bool BelongsTo(IHostProject* other) override { return other == this; }
  IHostVariableContext* GetVariables() override { return m_pVariables; }
  IHostVariableContext* m_pVariables = nullptr;
};

struct FuzzHost {
  const fuzz::CFuzzStandInHost& standIn = fuzz::CFuzzStandInHost::Attached();
  IHostExecution* execution = nullptr;
  CFuzzProject project;
};

FuzzHost& Host() {
  static FuzzHost* host = [] {
    auto* h = new FuzzHost();
    const auto setVariable = h->standIn.Get<void (*)(int32_t, const char*, int32_t, int32_t)>("HostJson_SetVariable");
    setVariable(0, "G.a", 1, 1);
    setVariable(0, "G.b", 0, 0);
    setVariable(1, "v", 1, 1);
    h->project.m_pVariables =
        static_cast<IHostVariableContext*>(h->standIn.Get<void* (*)(int32_t)>("HostJson_GetVariableContext")(0));
    h->execution = static_cast<IHostExecution*>(h->standIn.Get<void* (*)()>("HostStub_GetExecutionObject")());
    GetPageEngine()->SetCurrentProject(&h->project);
    std::atexit([] {
      if (CPageEngine* manager = GetPageEngine()) manager->SetCurrentProject(nullptr);
    });
    return h;
  }();
  return *host;
}

}  // namespace posted_json_fuzz

extern "C" int QzFuzz_posted_json(const uint8_t* data, size_t size) {
  using namespace posted_json_fuzz;
  FuzzHost& host = Host();
  if (size == 0) return 0;
  const int32_t live = host.standIn.LiveJsonObjects();
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  auto* page = new CPage(nullptr, 0);
  page->SetAlias("PAGE");
  page->GetContextHolder()->Attach(host.execution, page);
  if (mode & 1) page->SetFormat(7153);
  if (mode & 2) page->SetPageMode(4);
  CFuzzControl* cell = AddFuzzControl(page, 3, "CELL", true);
  AddFuzzControl(cell, 2, "INNER", false);  // the container's set must not reach it
  AddFuzzControl(page, 2, "A", true);
  AddFuzzControl(page, 14, "B", false);

  CXError error;
  if (mode & 32) {
    // The text as a post-back link's action: only "CLICSMP;SMP;<n>" with n one of the
    // path's items is taken, and selects that item.
    CElement* made = nullptr;
    if (!CreateControl(kTypeSiteMapPath, page, false, made) || !made) std::abort();
    auto* path = dynamic_cast<CSiteMapPathControl*>(made);
    if (!path) std::abort();
    path->SetName(u"SMP");
    page->AddChild(path, true);
    path->Release();
    for (int32_t i = 0; i < 3; ++i) (void)path->InsertEntry(i, u"Rayon", u"PAGE_R", u"");
    const int32_t taken = ApplySiteMapClick(*page, text, &error);
    // The number is decimal digits (leading zeros allowed) naming item 0, 1 or 2.
    const std::string_view prefix = "CLICSMP;SMP;";
    std::string_view digits = std::string_view(text).substr(std::min(text.size(), prefix.size()));
    const bool allDigits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    const bool ours = text.rfind(prefix, 0) == 0 && allDigits && digits.size() == 1 && digits[0] <= '2';
    if (taken != (ours ? 1 : 0)) std::abort();
    if (path->GetClickedItem() != (ours ? digits[0] - '0' + 1 : 0)) std::abort();
  } else if (mode & 8) {
    CElement* made = nullptr;
    if (!CreateControl(kTypeMap, page, false, made) || !made) std::abort();
    auto* map = dynamic_cast<CMapKind*>(made);
    if (!map) std::abort();
    map->SetName(u"CARTE");
    page->AddChild(map, true);
    map->Release();
    CIfacePtr<CElementFacade> facade(map->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    if (!handler) std::abort();
    if (mode & 16) {
      // The text as the value of a posted "MARQUEUR" member: a marker the value refers
      // to when the helper takes it, the value untouched otherwise.
      CControlEventHelperBase* helper = map->GetEventHelper();
      if (!helper) std::abort();
      CValue value;
      (void)value.SetInt(-5);
      const bool taken = helper->VisitMember("MARQUEUR", 8, text.data(), int32_t(text.size()), &value, &error);
      IValueObject* held = nullptr;
      const bool referred = value.GetElementRef(held) == 0 && dynamic_cast<CMapItemObject*>(held) != nullptr;
      int32_t untouched = 0;
      if (taken != referred || (!taken && (value.GetInt(untouched) != 0 || untouched != -5))) std::abort();
      if (map->GetClientState().MarkerCount() != 0) std::abort();  // the map's markers are not the member's
    } else {
      const char* left = handler->ParsePostedValue(text.c_str(), &error);
      if (left != nullptr && !text.empty() && text[0] != '\0') std::abort();  // the state is consumed
    }
    handler->Release();
    CJsObjectWriter writer;
    writer.AppendByte('{');
    (void)map->GetClientState().WriteStateMembers(true, writer);
    writer.AppendByte('}');
    const std::string_view written = writer.View();
    if (!IsSingleJsonValue(written.data(), written.size())) std::abort();
    if (written.find("</") != std::string_view::npos || written.find('<') != std::string_view::npos) std::abort();
  } else if (mode & 4) {
    // A field in token input, made through the catalogue as a page makes it.
    CElement* made = nullptr;
    if (!CreateControl(kTypeEdit, page, false, made) || !made) std::abort();
    auto* edit = dynamic_cast<CEditControl*>(made);
    if (!edit) std::abort();
    edit->SetName(u"SAI_Jetons");
    page->AddChild(edit, true);
    edit->Release();
    edit->SetOptions(edit->GetOptions() | kEditTokenInput);
    CIfacePtr<CElementFacade> facade(edit->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    if (!handler) std::abort();
    const char* left = handler->ParsePostedValue(text.c_str(), &error);
    handler->Release();
    if (left != nullptr && !text.empty() && text[0] != '\0') std::abort();  // the state is consumed
    CValue value;
    edit->GetPropertyByNumber(1, value);
    int32_t lines = edit->GetTokens().Count() > 0 ? 1 : 0;
    for (const char16_t* c = value.GetTextPtr(); c && *c; ++c) lines += (*c == u'\n');
    if (edit->GetTokens().Count() > 0 && lines < edit->GetTokens().Count()) std::abort();
  } else {
    const int32_t answer = page->ApplyPostedJson(text.c_str(), nullptr, &error);
    if (answer != 0 && answer != 1) std::abort();
  }
  page->GetContextHolder()->Detach(false, false);
  page->Release();
  if (host.standIn.LiveJsonObjects() != live) std::abort();
  return 0;
}
