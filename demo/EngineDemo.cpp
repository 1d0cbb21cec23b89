// The page engine inside the module, over the stand-in host: the attach creates the
// page-engine manager; two pages are opened in it; the user-interface thread starts
// with qz240obj's window, receives message 1025 and stops; the memory report walks
// the pages and their controls; the last detach frees the manager, which unloads
// qz240obj. This program links the module's classes directly (the module's own
// exports hide them), so it can show what the host cannot see from outside.

#include <cstdio>
#include <memory>
#include <string>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "engine/host/HostInterfaces.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "foundation/values/ValueHooks.h"
#include "platform/Module.h"
#include "standins/host/HostStub.h"
#include "standins/host/HostWebServerStub.h"
#include "standins/qz240obj/QzObjTest.h"
#include "demo/DemoSupport.h"

namespace {

// An element of the demonstration's pages: a container that visits its children.
class CDemoElement : public qz::CContainerElement {
 public:
  CDemoElement(qz::CElement* owner, const char16_t* name, int32_t type) : CContainerElement(owner), m_type(type) {
    SetName(name);
  }
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // Stops at the first child whose visit returns 0 and passes that 0 up, so later siblings are not
  // visited. A full pass returns 2, and so does an element with no children. The second argument
  // is ignored.
  int32_t VisitChildren(qz::CElementVisitHelper& helper, int32_t) override {
    for (int32_t i = 0; i < GetChildCount(); ++i) {
      if (helper.VisitElement(GetChild(i)) == 0) return 0;
    }
    return 2;
  }
  // Builds the child with this element as owner, hands it to AddChild, then gives up the reference
  // held since creation. The caller gets a borrowed pointer, usable for nesting further Add calls
  // while the parent keeps the child, and must not release it.
  CDemoElement* Add(const char16_t* name, int32_t type) {
    auto* child = new CDemoElement(this, name, type);
    AddChild(child, true);
    child->Release();
    return child;
  }

 private:
  int32_t m_type;
};

// Root of a demonstration tree: one object acts as the element, its page site and the page handed
// to the manager, so GetPage and GetPageElement both answer with the object itself. It has no
// owner and carries type code 1.
class CDemoPage final : public CDemoElement, public qz::IPageSite, public qz::IEnginePage {
 public:
  explicit CDemoPage(const char16_t* name) : CDemoElement(nullptr, name, 1) {}
  qz::IPageSite* GetPage() override { return this; }
  uint32_t GetFlagsWord() override { return 0; }
  void SetFlagsBits(uint32_t) override {}
  int32_t GetRunMode() override { return 0; }
  void RecordPropertyChange(qz::CElement*, const qz::CPropertyChange&) override {}
  int32_t GetCreatorVersion() override { return 24; }
  qz::CHostObjectHolder* GetPageHolder() override { return &m_holder; }
  qz::CElement* GetPageElement() override { return this; }
  bool IsActive() override { return true; }
  bool IsClosing() override { return false; }
  bool IsMarkedForRemoval() override { return false; }
  qz::IHostProject* GetContextProject() override { return nullptr; }
  void Close(void*, int32_t) override {}
  void LeaveManager() override {}
  int32_t GetPageMode() override { return 2; }
  int32_t GetLanguageNumber() override { return 1; }
  void ForgetElement(qz::CElement*) override {}
  // The manager that lists the page: its controls reach it.
  void JoinManager(const std::shared_ptr<qz::CPageEngineSide>& side) override { m_pSide = side; }
  // Null until JoinManager has stored a side, so a caller must be ready for no services; the link
  // getter below follows the same rule.
  qz::IBrowserServices* GetBrowserServices() override { return m_pSide ? m_pSide->GetServices() : nullptr; }
  qz::IPageEngineLink* GetPageEngineLink() override { return m_pSide ? m_pSide->GetLink() : nullptr; }

 private:
  qz::CHostObjectHolder m_holder;
  // Shared ownership: the side lives at least as long as this page holds it.
  std::shared_ptr<qz::CPageEngineSide> m_pSide;
};

// Prints only the entries added since the previous call. The caller keeps shown between calls:
// with 3 entries in the log and shown at 1, entries 1 and 2 are printed and shown becomes 3. The
// log must only grow in between, or new entries would be missed.
void PrintObjLog(const qz::standin::QzObjClient& obj, size_t& shown) {
  const std::vector<std::string> log = obj.Log();
  for (; shown < log.size(); ++shown) std::printf("    qz240obj: %s\n", log[shown].c_str());
}

// Returns the failing exit status, so main can report and leave in one statement.
int Fail(const char* what) {
  std::fprintf(stderr, "qzdemo_engine: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  const std::string libDir = qzdemo::LibraryDirectory();
  qz::standin::HostStubClient host(libDir);
  // Checked before the next client is built, because that one binds through this host's handle.
  if (!host.IsLoaded()) return Fail("cannot load the stand-in host libqzhostrt.so");
  qz::standin::HostWebClient web(host.Handle());
  qz::standin::QzObjClient obj(libDir + "/libqz240obj.so");
  if (!web.IsLoaded() || !obj.IsLoaded()) return Fail("cannot bind the stand-in web server or qz240obj");
  // qz240obj is loaded from the configured module directory only.
  qz::platform::SetModuleDirectory(libDir);

  bExternalInitLibrary(nullptr);
  qz::CAttachBlock block{12, host.Handle(), 0, 0, nullptr};
  std::printf("attach: %d\n", Execution(qz::kCommandAttach, &block));
  // A borrowed pointer: no reference is added here, so it must not be used after the detach. The
  // checks at the end call GetPageEngine again instead.
  qz::CPageEngine* manager = qz::GetPageEngine();
  if (!manager) return Fail("no manager after the attach");
  std::printf("  page-engine manager created: interface version %d, %d reference (the module frame's)\n",
              manager->GetMainInterface()->GetInterfaceVersion(), manager->GetRefCount());
  std::printf("  generation code %d, host flag code of 5: 0x%X\n", manager->GetGenerationCode(),
              manager->MakeHostFlagCode(5));
  qz::bInitVKConvFromVM(host.Handle(), 2, 1);

  // The tree gives the page two direct children, the zone and the table, and the zone two of its
  // own, so the report has nested controls to walk.
  auto* home = new CDemoPage(u"PAGE_Accueil");
  CDemoElement* zone = home->Add(u"ZONE_Entete", 3);
  zone->Add(u"SAI_Recherche", 2);
  zone->Add(u"BTN_Chercher", 4);
  home->Add(u"TABLE_Produits", 9);
  auto* basket = new CDemoPage(u"PAGE_Panier");
  basket->Add(u"LIB_Total", 5);
  manager->AddPage(home);
  manager->AddPage(basket);
  // Released only after AddPage, since dropping the creation reference earlier could destroy the
  // page. From here on basket serves only for a pointer comparison.
  home->Release();
  basket->Release();
  std::printf("  pages opened: %zu; FindPageByName(\"page_panier\") finds %s\n", manager->GetPages().size(),
              manager->FindLoadedPage(u"page_panier", nullptr) == basket ? "PAGE_Panier" : "nothing");

  // A request that allows the user-interface thread.
  void* request = web.NewRequest();
  // This request stays set for the thread until the end of main, because the redirect answer
  // further down is also read back from it.
  web.SetThreadRequest(request);
  web.SetAnswer(request, "GetServerFlag", 1);
  qz::CXError error;
  size_t shown = 0;
  std::printf("\nuser-interface thread start: %d\n", manager->StartUiThread(0x1000, false, &error));
  PrintObjLog(obj, shown);
  std::printf("message 1025 (parameter 42): %d\n", manager->PostToUiThread(42, &error));
  PrintObjLog(obj, shown);
  std::printf("stop: %s\n", manager->StopUiThread() ? "the thread ended" : "the thread still runs");
  PrintObjLog(obj, shown);

  std::printf("\nmemory report (5238):\n");
  // The loop below prints whatever calls the host has recorded, so the reset comes right before
  // the report to keep earlier ones out.
  host.Reset();
  const int report = Execution(qz::kCommandMemoryReport, host.GetMemoryVisitor());
  for (const HostStubCall& call : host.Calls()) {
    // Held as a std::string so that the comparisons below test the text and not an address. Calls
    // with other names are passed over.
    const std::string name = call.szName;
    if (name == "ReportPage") {
      std::printf("  page    %-16s kind %ld, %ld bytes\n", call.szText, static_cast<long>(call.anArgs[1]),
                  static_cast<long>(call.anArgs[2]));
    } else if (name == "ReportControl") {
      std::printf("  control %-16s kind %ld, %ld bytes, type %ld\n", call.szText, static_cast<long>(call.anArgs[1]),
                  static_cast<long>(call.anArgs[2]), static_cast<long>(call.anArgs[3]));
    } else if (name == "LinkChild") {
      std::printf("    linked to its parent\n");
    }
  }
  std::printf("  answer: %d\n", report);

  std::printf("\nAJAX redirect answer sent through the request:\n");
  if (manager->WriteAjaxRedirect("panier.php?id=1&mode=2", 0) != 1) std::printf("  (not sent)\n");
  for (const auto& answer : web.Answers(request)) {
    std::printf("  %d %s\n  %s\n", answer.nStatus, answer.sContentType.c_str(), answer.sBody.c_str());
  }

  // Balances the single attach above. The manager pointer is stale afterwards, while obj is still
  // in scope, so its log and its count of live objects can be read.
  std::printf("\nlast detach: %d\n", Execution(qz::kCommandDetach, nullptr));
  PrintObjLog(obj, shown);
  std::printf("  manager after the detach: %s; qz240obj objects alive: %d\n",
              qz::GetPageEngine() ? "still there" : "freed", obj.LiveObjects());
  ExternalTermLibrary();
  // Cleared before the request is freed, so the thread is not left with a pointer to a freed
  // request.
  web.SetThreadRequest(nullptr);
  web.FreeRequest(request);
  // Exit status 0 needs all three: no manager left, a memory report answer of 1 and no live
  // qz240obj object. With one object still alive, for example, Fail prints its message and the
  // status is 1.
  return qz::GetPageEngine() == nullptr && report == 1 && obj.LiveObjects() == 0 ? 0 : Fail("unexpected state");
}
