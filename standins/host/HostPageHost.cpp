// The page-engine manager's host object as the stand-in host gives it (the main
// object's service "GestionnairePage"): each page's host-side object is the stand-in
// execution object; database contexts, facade checks and closing pages are recorded.
// The named services ("JTManager", "UmxUtilisateur") are those a test set a maker for
// (HostStub_SetServiceMaker); the groupware is active while "UmxUtilisateur" has one.
#include <cstdint>

#include "controls/framework/element/HostExecution.h"
#include "engine/page/PageHost.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"
#include "standins/host/StandinText.h"

QZ_EXPORT void* HostStub_GetExecutionObject();

namespace qz::standin {
namespace {

class StubPageHost final : public IPageHostObject {
 public:
  // The execution object, with a reference for the page.
  IHostExecution* MakePageObject(intptr_t firstWord, int32_t mode, int32_t loadWord, CXError* error) override {
    RecordHostCall("PageHost.MakePageObject", {firstWord, mode, loadWord, AsInt(error)});
    auto* object = static_cast<IHostExecution*>(HostStub_GetExecutionObject());
    object->AddRef();
    return object;
  }
  void AttachDataContext(IHostDataContext* context) override {
    RecordHostCall("PageHost.AttachDataContext", {AsInt(context)});
  }
  bool ValidateFacade(CElementFacade* facade, CXError* /*error*/) override {
    RecordHostCall("PageHost.ValidateFacade", {AsInt(facade)});
    return true;
  }
  void PageClosing(CElementFacade* facade, int32_t reason) override {
    RecordHostCall("PageHost.PageClosing", {AsInt(facade), reason});
  }
  bool IsGroupwareActive(IHostDataContext* context) override {
    RecordHostCall("PageHost.IsGroupwareActive", {AsInt(context)});
    void* user = MakeStandinService(kServiceGroupwareUser.nKind, kServiceGroupwareUser.nId,
                                    kServiceGroupwareUser.pszName);
    if (user) static_cast<IHostGroupwareUser*>(user)->Release();
    return user != nullptr;
  }
  void* GetService(int32_t kind, int32_t id, const char16_t* name) override {
    RecordHostCall("PageHost.GetService", {kind, id}, Utf8(name).c_str());
    return MakeStandinService(kind, id, name);
  }
  void ReleaseDataContext(IHostDataContext* context) override {
    RecordHostCall("PageHost.ReleaseDataContext", {AsInt(context)});
  }
};

}  // namespace

void* StandinPageHostObject() {
  static auto* host = new StubPageHost();  // outlives every manager
  return static_cast<IPageHostObject*>(host);
}

}  // namespace qz::standin
