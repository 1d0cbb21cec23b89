#pragma once
// What the fuzz targets of the control kinds share: an owner for the controls they
// make, a control made by its type code, a control's saved bytes with its own block
// (the last in its bytes) replaced by the input, and the stand-in host the targets of
// posted values attach the module to.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/values/ValueHooks.h"
#include "platform/Module.h"

namespace qz::fuzz {

// The container of the controls a target makes, of the type code given.
class CKindFuzzOwner final : public CContainerElement {
 public:
  explicit CKindFuzzOwner(int32_t type = 40) : CContainerElement(nullptr), m_nType(type) {
    CElement::SetName(u"OWNER");
  }
  int32_t GetTypeCode() const override { return m_nType; }
  uint32_t GetObjectSize() override { return sizeof(*this); }

 private:
  int32_t m_nType;
};

// A control of the type made by the registry and added to the owner (which keeps it).
inline CControl* MakeOwnedControl(int32_t type, CContainerElement& owner) {
  CElement* made = nullptr;
  if (!CreateControl(type, &owner, false, made) || !made || !made->AsControl()) std::abort();
  owner.AddChild(made, true);
  made->Release();
  return made->AsControl();
}

// A new control's saved bytes with its own block, of that version, replaced by the input.
inline CByteBuffer WithOwnBlock(CControl& control, int32_t version, const uint8_t* data, size_t size) {
  CByteBuffer saved;
  control.SaveToBuffer(saved);
  std::vector<uint8_t> bytes(saved.GetData(), saved.GetData() + saved.GetSize());
  size_t at = bytes.size() >= 8 ? bytes.size() - 8 : 0;
  for (; at > 0; --at) {
    int32_t v = 0, length = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    std::memcpy(&length, bytes.data() + at + 4, 4);
    if (v == version && size_t(length) == bytes.size() - at - 4) break;
  }
  if (at == 0) std::abort();
  bytes.resize(at);
  bytes.insert(bytes.end(), data, data + size);
  CByteBuffer framed;
  framed.Assign(bytes.data(), int32_t(bytes.size()));
  return framed;
}

// The stand-in host (libqzhostrt.so, in the build's library folder beside bin/),
// loaded once per process: the module attached to it, its conversions bound and its
// record of calls off (it would grow with every input). At exit the module lets its
// manager go before the leak check; a target that hands the manager more of its own
// registers its release after its first call here, so that it runs first.
class CFuzzStandInHost {
 public:
  platform::ModuleHandle GetModule() const { return m_module; }
  // A function the stand-in exports; the target stops when it has none of the name.
  template <class Function>
  Function Get(const char* name) const {
    auto function = platform::GetModuleFunction<Function>(m_module, name);
    if (!function) std::abort();
    return function;
  }
  // The host's JSON values alive: a posted text must leave none behind.
  int32_t LiveJsonObjects() const { return m_pfnLiveObjects(); }

  static const CFuzzStandInHost& Attached() {
    static const CFuzzStandInHost* host = [] {
      auto* h = new CFuzzStandInHost();
      const std::string lib = platform::ModuleDirectoryOf(nullptr) + "/../lib";
      platform::SetModuleDirectory(lib);
      h->m_module = platform::LoadModule(lib + "/libqzhostrt.so");
      if (!h->m_module) std::abort();
      CAttachBlock block{12, h->m_module, 0, 0, nullptr};
      if (Execution(kCommandAttach, &block) != 1 || !GetPageEngine()) std::abort();
      if (bInitVKConvFromVM(h->m_module, 2, 1) != 1) std::abort();
      h->m_pfnLiveObjects = h->Get<int32_t (*)()>("HostJson_GetLiveObjects");
      h->Get<void (*)(int)>("HostStub_SetRecording")(0);
      std::atexit([] {
        for (int i = 0; i < 8 && GetPageEngine(); ++i) Execution(kCommandDetach, nullptr);
      });
      return h;
    }();
    return *host;
  }

 private:
  CFuzzStandInHost() = default;
  platform::ModuleHandle m_module = nullptr;
  int32_t (*m_pfnLiveObjects)() = nullptr;
};

}  // namespace qz::fuzz
