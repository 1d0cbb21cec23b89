// The request road of a page, end to end, over the stand-in host: the module is
// attached; a small order page is made from its compiled description bytes; a request
// arrives with posted values and the page's JSON state; the page applies them while it
// tracks its changes; its AJAX answer leaves through the host's web-server service;
// the page's state is saved for the next request. The program plays the host: it links
// the module's classes so that it can show what a host sees only from outside. It says
// what happened at each step: which posted values and JSON members were applied and
// which were passed over, and which posted values the saved state carries.
//
// Every control of the page is of a built kind, made by the control-type registry. The
// edit fields take the browser's texts through their posted-value handlers, read them
// back by their kind (text, date, number), and their handlers keep what the next
// request needs. The list takes its selected row's number; the check box takes the sum
// of its ticked options' bits (1, 2), which the host ticks one option at a time.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "demo/DemoSupport.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostJsonContent.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "engine/host/PostedJson.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/kinds/OptionListKind.h"
#include "engine/browser/PostedValues.h"
#include "engine/page/Page.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"
#include "platform/CodePage1252.h"
#include "platform/TextCodec.h"
#include "standins/host/HostExecutionStub.h"
#include "standins/host/HostStub.h"
#include "standins/host/HostWebServerStub.h"

namespace {

using namespace qz;

constexpr int32_t kValue = 1;
constexpr int32_t kCaption = 3;
// The list's initial content: its rows, one per line.
constexpr int32_t kListContent = 30;

// An edit field of the kind, made by the registry, with a mask text (null: the kind's
// own).
void AddEditField(CContainerElement& parent, const char16_t* name, int32_t kind, const char16_t* mask) {
  CElement* made = nullptr;
  if (!CreateControl(kTypeEdit, &parent, false, made) || !made) return;
  auto* edit = static_cast<CEditControl*>(made);
  edit->SetName(name);
  (void)edit->SetInputKind(kind);
  if (mask) {
    CValue text;
    RequireRefOk(text.SetText(mask));
    edit->CreateMask(text, false);
  }
  parent.AddChild(edit, true);
  edit->Release();
}

// A control of the kind made by the registry, named, on the parent (null when not made).
CElement* AddControl(CContainerElement& parent, int32_t type, const char16_t* name) {
  CElement* made = nullptr;
  if (!CreateControl(type, &parent, false, made) || !made) return nullptr;
  made->SetName(name);
  parent.AddChild(made, true);
  made->Release();
  return made;
}

CValue Text(const char* utf8) {
  CValue value;
  RequireRefOk(value.SetText(platform::Utf8ToUtf16(utf8).c_str()));
  return value;
}

// The order page as its designer made it.
void BuildOrderPage(CPage& page) {
  page.SetName(u"PAGE_Commande");
  AddEditField(page, u"SAI_Nom", kEditKindText, nullptr);
  AddEditField(page, u"SAI_Livraison", kEditKindDate, u"JJ/MM/AAAA");
  AddEditField(page, u"SAI_Quantite", kEditKindNumber, u"999 999");
  if (auto* options = static_cast<CCheckBoxKind*>(AddControl(page, kTypeCheckBox, u"INT_Options"))) {
    options->SetOptionCount(2);
    options->SetPropertyByNumber(kCaption, Text("Livraison express\tEmballage cadeau"), 0);
  }
  if (CElement* list = AddControl(page, kTypeList, u"SEL_Pays")) {
    list->SetPropertyByNumber(kListContent, Text("France\r\nBelgique\r\nSuisse"), 0);
  }
}

// The sum of the check box's ticked options' bits (option i: bit i - 1).
int32_t TickedBits(IAjaxItemsKind& items) {
  int32_t bits = 0;
  for (int32_t i = 0; i < items.GetItemCount() && i < 30; ++i) bits |= items.IsItemChecked(i) ? 1 << i : 0;
  return bits;
}

// The check box's options ticked one by one from the posted sum of bits, as the host
// ticks them: through each option's facade (false when an option refuses).
bool TickOptions(IAjaxItemsKind& items, int32_t bits) {
  for (int32_t i = 0; i < items.GetItemCount() && i < 30; ++i) {
    CElement* option = items.GetItem(i);
    CIfacePtr<CElementFacade> facade(option ? option->GetFacade() : nullptr);
    CValue ticked;
    (void)ticked.SetInt((bits >> i) & 1);
    if (!facade || GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), kValue, ticked) == 0) {
      return false;
    }
  }
  return true;
}

// The control bearing the alias (compared without case), searched in the tree.
CElement* FindByAlias(CContainerElement& parent, const char* alias) {
  for (int32_t i = 0; i < parent.GetChildCount(); ++i) {
    CElement* child = parent.GetChild(i);
    if (strcasecmp(child->GetAlias(), alias) == 0) return child;
    if (CContainerElement* container = child->AsContainer()) {
      if (CElement* found = FindByAlias(*container, alias)) return found;
    }
  }
  return nullptr;
}

// The members of a posted JSON state, in order, each with the names of its own
// members (when it is an object).
class CJsonOutline final : public IPostedJsonVisitor {
 public:
  struct CMember {
    std::string sName;    // UTF-8, to be shown
    std::string sLookup;  // code page 1252, as the page looks elements up
    std::vector<CMember> tabMembers;
  };
  explicit CJsonOutline(int32_t depth) : m_depth(depth) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    members.push_back({platform::Utf16ToUtf8(std::u16string(name)), platform::Utf16ToCp1252(name), {}});
    if (m_depth > 1 && value.GetKind() == kHostJsonObject) {
      CJsonOutline inner(m_depth - 1);
      static_cast<void>(value.WalkMembers(inner, error));
      members.back().tabMembers = std::move(inner.members);
    }
    return kPostedJsonGoOn;
  }
  std::vector<CMember> members;

 private:
  int32_t m_depth;
};

// The sections of a posted state (pages of generation 23 and later).
constexpr const char* kSectionSecured = "M_OPROPRIETESSECURISEES";
constexpr const char* kSectionProjectVariables = "M_OVARIABLESPROJET";
constexpr const char* kSectionPageVariables = "M_OVARIABLESPAGE";
constexpr int32_t kLastGenerationWithoutSections = 22;

// The (element, property) pairs the page has recorded for the browser so far.
std::set<std::pair<const CElement*, int32_t>> RecordedChanges(CPage& page) {
  std::set<std::pair<const CElement*, int32_t>> out;
  for (const CAccessList::CEntry& entry : page.AccessList().Entries()) out.emplace(entry.pElement, entry.nProperty);
  return out;
}

// The control a posted value's name designates: by alias, else by alias compared
// without case. (A JSON member names an element by its alias exactly.)
CElement* FindPosted(CPage& page, const char* name) {
  CElement* element = page.FindElementByName(name, false);
  return element ? element : FindByAlias(page, name);
}

int Fail(const char* what) {
  std::fprintf(stderr, "qzdemo_request: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  const std::string libDir = qzdemo::LibraryDirectory();
  standin::HostStubClient host(libDir);
  if (!host.IsLoaded()) return Fail("cannot load the stand-in host libqzhostrt.so");
  standin::HostWebClient web(host.Handle());
  standin::HostExecutionClient execution(host.Handle());
  if (!web.IsLoaded() || !execution.IsLoaded()) return Fail("cannot bind the stand-in web server");
  platform::SetModuleDirectory(libDir);

  bExternalInitLibrary(nullptr);
  CAttachBlock block{12, host.Handle(), 0, 0, nullptr};
  if (Execution(kCommandAttach, &block) != 1 || !GetPageEngine()) return Fail("the attach failed");
  bInitVKConvFromVM(host.Handle(), 2, 1);
  CPageEngine* manager = GetPageEngine();
  std::printf("module attached: page-engine manager ready\n");

  // 1. The page from its compiled description bytes (the designer's page saved).
  CByteBuffer description;
  {
    auto* designed = new CPage(nullptr, 0);
    BuildOrderPage(*designed);
    designed->SaveToBuffer(description);
    designed->Release();
  }
  auto* page = new CPage(nullptr, 0);
  // Why the page could not come from its description ("" when it did).
  std::string unloaded = description.GetSize() > 0 ? "" : "the designed page saved no bytes";
  if (unloaded.empty()) {
    try {
      page->LoadFromBuffer(description.GetData(), static_cast<size_t>(description.GetSize()), false, nullptr);
      if (!FindByAlias(*page, "SAI_Nom")) unloaded = "the loaded page has no control SAI_Nom";
    } catch (const CXError& error) {
      unloaded = "its load failed with error " + std::to_string(error.GetId()) + ": " +
                 platform::Utf16ToUtf8(error.GetMessage());
    }
  }
  if (unloaded.empty()) {
    std::printf("1. page %s loaded from its compiled description (%d bytes)\n",
                platform::Utf16ToUtf8(page->GetName()).c_str(), description.GetSize());
  } else {
    // The demonstration goes on with the page made as designed, and says why.
    page->Release();
    page = new CPage(nullptr, 0);
    BuildOrderPage(*page);
    std::printf("1. page PAGE_Commande made as designed: its description did not load (%s)\n", unloaded.c_str());
  }
  page->Open(nullptr);
  page->GetContextHolder()->Attach(execution.Object(), page);

  // 2. The request: posted values and the page's JSON state.
  void* request = web.NewRequest();
  web.SetThreadRequest(request);
  web.SetAnswer(request, "GetRequestKind", 1);
  const struct {
    const char* field;
    const char* value;
  } posted[] = {
      {"SAI_Nom", "Zo\xC3\xA9 <Durand> & fils"},
      {"SAI_Livraison", "24/12/2026"},
      {"SAI_Quantite", "1 200"},
      {"SEL_Pays", "2"},
      {"INT_Options", "2"},
  };
  std::printf("2. request with posted values:\n");
  for (const auto& field : posted) {
    web.SetParameter(request, field.field, field.value);
    std::printf("     %s = %s\n", field.field, field.value);
  }
  const char* json = "{\"M_OVARIABLESPAGE\":{\"gnEtape\":2}}";
  std::printf("   and the JSON state %s\n", json);

  // 3. The page applies them while it tracks its changes. Each value goes through the
  // control's facade, whose reference is released once the value is set. The page's
  // list of changes holds its own references until the answer is written: the
  // references of the posted controls are counted before and after the request.
  std::vector<std::pair<CElement*, int32_t>> references;
  for (const auto& field : posted) {
    if (CElement* element = FindPosted(*page, field.field)) references.emplace_back(element, element->GetRefCount());
  }
  page->BeginRequestTracking();
  std::printf("3. the posted values:\n");
  for (const auto& field : posted) {
    CElement* element = FindPosted(*page, field.field);
    if (!element) {
      std::printf("     %s names no control of the page: passed over\n", field.field);
      continue;
    }
    if (auto* edit = dynamic_cast<CEditControl*>(element)) {
      // The host hands the posted text to the field's handler, which reads it itself.
      CIfacePtr<CElementFacade> facade(element->GetFacade());
      auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
      CXError error;
      const char* left = handler ? handler->ParsePostedValue(field.value, &error) : field.value;
      if (handler) handler->Release();
      CValue held;
      edit->GetPropertyByNumber(kValue, held);
      std::printf("     %s: posted text %s by the field, value %s, shown \"%s\"\n", field.field,
                  left ? "refused" : "read", platform::Utf16ToUtf8(held.GetTextPtr()).c_str(),
                  platform::Utf16ToUtf8(edit->Holder().GetDisplayText()).c_str());
      continue;
    }
    bool set = false;
    if (auto* items = element->GetTypeCode() == kTypeCheckBox ? dynamic_cast<IAjaxItemsKind*>(element) : nullptr) {
      set = TickOptions(*items, std::atoi(field.value));
      std::printf("     %s: %s (options ticked: %d)\n", field.field, set ? "options ticked" : "an option refused its tick",
                  TickedBits(*items));
      continue;
    }
    CValue value;
    (void)value.SetInt(std::atoi(field.value));
    {
      CIfacePtr<CElementFacade> facade(element->GetFacade());
      if (facade) set = manager->GetMainInterface()->SetPropertyByNumber(facade.Get(), kValue, value) != 0;
    }
    std::printf("     %s: %s %s\n", field.field, set ? "value set on" : "value refused by", element->GetAlias());
  }

  // The JSON state: its members, then what applying them changed.
  CJsonOutline outline(3);
  CXError readError;
  if (!ReadPostedJson(manager->GetBrowserServices(), json, kHostJsonObject, outline, &readError)) {
    return Fail("the JSON state could not be read");
  }
  const auto before = RecordedChanges(*page);
  CXError jsonError;
  const int32_t accepted = page->ApplyPostedJson(json, nullptr, &jsonError);
  const auto after = RecordedChanges(*page);
  std::printf("   the JSON state %s by the page (description generation %d):\n", accepted ? "was read" : "was refused",
              page->GetCreatorVersion());
  int32_t applied = 0;
  // Members naming elements, with property numbers: which were set.
  auto reportProperties = [&](const std::vector<CJsonOutline::CMember>& members, const char* indent) {
    for (const CJsonOutline::CMember& member : members) {
      CElement* element = page->FindElementByName(member.sLookup.c_str(), false);
      std::string changed;
      for (const auto& [changedElement, property] : after) {
        if (element && changedElement == element && !before.count({changedElement, property})) {
          changed += (changed.empty() ? "" : ", ") + std::to_string(property);
        }
      }
      if (!element) {
        std::printf("%s%s names no element of the page: passed over\n", indent, member.sName.c_str());
      } else if (changed.empty()) {
        std::printf("%s%s (%s): none of its properties was set: passed over\n", indent, member.sName.c_str(),
                    element->GetAlias());
      } else {
        std::printf("%s%s (%s): applied, properties %s set\n", indent, member.sName.c_str(), element->GetAlias(),
                    changed.c_str());
        ++applied;
      }
    }
  };
  if (page->GetCreatorVersion() <= kLastGenerationWithoutSections) {
    reportProperties(outline.members, "     ");
  } else {
    for (const CJsonOutline::CMember& section : outline.members) {
      const char* name = section.sName.c_str();
      if (section.sName == kSectionSecured) {
        std::printf("     section %s (secured properties):\n", name);
        reportProperties(section.tabMembers, "       ");
      } else if (section.sName == kSectionPageVariables) {
        std::printf("     section %s (variables of the page and its controls):\n", name);
        for (const CJsonOutline::CMember& member : section.tabMembers) {
          CElement* element = page->FindElementByName(member.sLookup.c_str(), false);
          if (!element) {
            std::printf("       %s names no element of the page: passed over\n", member.sName.c_str());
            continue;
          }
          std::printf("       %s (%s): its variables handed over:", member.sName.c_str(), element->GetAlias());
          for (const CJsonOutline::CMember& variable : member.tabMembers) std::printf(" %s", variable.sName.c_str());
          std::printf("\n");
          ++applied;
        }
      } else if (section.sName == kSectionProjectVariables) {
        const bool project = manager->GetCurrentProject() != nullptr;
        std::printf("     section %s (project variables): %s\n", name,
                    project ? "handed to the project's variables" : "no current project: passed over");
        if (project) ++applied;
      } else {
        std::printf("     %s is no section of a posted state: passed over\n", name);
      }
    }
  }
  if (applied == 0) std::printf("     nothing of the JSON state was applied\n");
  std::printf("   changes recorded for the browser:\n");
  for (const CAccessList::CEntry& entry : page->AccessList().Entries()) {
    std::printf("     %s, property %d\n", entry.pElement->GetAlias(), entry.nProperty);
  }

  // 4. The AJAX answer through the web-server service.
  const int32_t written = page->WriteRequestAnswer(1, nullptr, nullptr, nullptr);
  std::printf("4. AJAX answer (%s):\n", written ? "written" : "nothing to write");
  for (const auto& answer : web.Answers(request)) {
    // Shown in UTF-8 whatever the answer's charset.
    std::string shown = answer.sBody;
    if (answer.sContentType.find("ISO-8859-1") != std::string::npos) {
      std::u16string wide;
      for (char c : answer.sBody) wide.push_back(static_cast<uint8_t>(c));
      shown = platform::Utf16ToUtf8(wide);
    }
    std::printf("   status %d, %s, %zu bytes\n   %s\n", answer.nStatus, answer.sContentType.c_str(),
                answer.sBody.size(), shown.c_str());
  }

  for (const auto& [element, count] : references) {
    if (element->GetRefCount() != count) return Fail("a reference taken during the request was kept");
  }
  std::printf("   every reference the request took on the posted controls was released\n");

  // 5. The saved state for the next request, and which posted values it carries: a
  // page loaded from it shows them again, or not.
  CByteBuffer state;
  page->SaveToBuffer(state);
  const bool unchanged = state.GetSize() == description.GetSize() &&
                         std::equal(state.GetData(), state.GetData() + state.GetSize(), description.GetData());
  std::printf("5. page state saved for the next request: %d bytes, %s\n", state.GetSize(),
              unchanged ? "the same bytes as the page's description" : "different from the page's description");
  // What each edit field's handler keeps for the next request (its value and text).
  std::map<std::string, CByteBuffer> fieldData;
  for (const auto& field : posted) {
    auto* edit = dynamic_cast<CEditControl*>(FindPosted(*page, field.field));
    if (!edit) continue;
    CIfacePtr<CElementFacade> facade(edit->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    if (handler && handler->Save(fieldData[field.field])) {
      std::printf("   %s keeps %d bytes of field data for the next request\n", field.field,
                  fieldData[field.field].GetSize());
    }
    if (handler) handler->Release();
  }
  std::vector<const char*> carried;
  std::vector<const char*> lost;
  std::vector<const char*> postedAgain;
  {
    auto* next = new CPage(nullptr, 0);
    try {
      next->LoadFromBuffer(state.GetData(), static_cast<size_t>(state.GetSize()), false, nullptr);
    } catch (const CXError& error) {
      std::printf("   the saved state could not be loaded: %s\n", platform::Utf16ToUtf8(error.GetMessage()).c_str());
    }
    std::printf("   the next request loads the page state and hands each field its data:\n");
    for (const auto& field : posted) {
      CElement* element = FindPosted(*next, field.field);
      bool same = false;
      if (auto* edit = dynamic_cast<CEditControl*>(element)) {
        CIfacePtr<CElementFacade> facade(edit->GetFacade());
        auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
        const bool restored = handler && handler->Load(fieldData[field.field]) == 1;
        if (handler) handler->Release();
        CValue held;
        edit->GetPropertyByNumber(kValue, held);
        const std::string shown = platform::Utf16ToUtf8(edit->Holder().GetDisplayText());
        std::printf("     %s: %s, value %s, shown \"%s\"\n", field.field, restored ? "restored" : "not restored",
                    platform::Utf16ToUtf8(held.GetTextPtr()).c_str(), shown.c_str());
        same = restored && shown == field.value;
      } else if (element) {
        // A list's selection and a check box's ticks are no part of their saved blocks:
        // the browser posts them with every request, as it posted them with this one.
        std::string now;
        if (auto* items = element->GetTypeCode() == kTypeCheckBox ? dynamic_cast<IAjaxItemsKind*>(element) : nullptr) {
          now = "options ticked " + std::to_string(TickedBits(*items));
        } else {
          CValue value;
          element->GetPropertyByNumber(kValue, value);
          now = "value " + std::to_string(static_cast<long long>(value.GetDouble(0)));
        }
        std::printf("     %s: as designed (%s): the browser posts it again\n", field.field, now.c_str());
        postedAgain.push_back(field.field);
        continue;
      }
      (same ? carried : lost).push_back(field.field);
    }
    next->Release();
  }
  auto list = [](const std::vector<const char*>& names) {
    std::string out;
    for (const char* name : names) out += (out.empty() ? "" : ", ") + std::string(name);
    return out.empty() ? std::string("none") : out;
  };
  std::printf("   posted values it carries: %s\n", list(carried).c_str());
  std::printf("   posted values it does not carry: %s\n", list(lost).c_str());
  std::printf("   posted values the next request takes from the browser again: %s\n", list(postedAgain).c_str());

  page->GetContextHolder()->Detach(false, false);
  page->Release();
  web.SetThreadRequest(nullptr);
  web.FreeRequest(request);
  Execution(kCommandDetach, nullptr);
  ExternalTermLibrary();
  if (!written) return Fail("no answer was written");
  return lost.empty() ? 0 : Fail("the saved state does not carry every posted value");
}
