#pragma once
// What the fuzz targets of the control kinds share: an owner for the controls they
// make, a control made by its type code, a control's saved state from the input (whole,
// or with its own block, the last in its bytes, replaced), and the stand-in host the
// targets of posted values attach the module to.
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
#include "fuzz/FuzzSupport.h"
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

// A control's whole saved state from the input after the kind's type code.
inline CByteBuffer WholeState(int32_t type, const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &type, 4);
  bytes.insert(bytes.end(), data, data + size);
  CByteBuffer whole;
  whole.Assign(bytes.data(), int32_t(bytes.size()));
  return whole;
}

// Where the last block of a control's saved bytes starts: its levels' blocks follow
// its type code one after the other (a version word, then a length word that counts
// itself and the rest of the block), and the last is the kind's own. The target stops
// when the bytes are not such a run of blocks.
inline size_t LastBlockAt(const CByteBuffer& saved) {
  const auto* bytes = saved.GetData();
  const size_t size = size_t(saved.GetSize());
  for (size_t at = 4; at + 8 <= size;) {
    int32_t length = 0;
    std::memcpy(&length, bytes + at + 4, 4);
    if (length < 4 || size_t(length) > size - at - 4) break;
    const size_t next = at + 4 + size_t(length);
    if (next == size) return at;
    at = next;
  }
  std::abort();
}

// A control's own block as it saves it.
inline std::vector<uint8_t> LastBlockOf(CControl& control) {
  CByteBuffer saved;
  control.SaveToBuffer(saved);
  return std::vector<uint8_t>(saved.GetData() + LastBlockAt(saved), saved.GetData() + saved.GetSize());
}

// A new control's saved bytes with its own block replaced by the input.
inline CByteBuffer WithLastBlock(CControl& control, const uint8_t* data, size_t size) {
  CByteBuffer saved;
  control.SaveToBuffer(saved);
  std::vector<uint8_t> bytes(saved.GetData(), saved.GetData() + LastBlockAt(saved));
  bytes.insert(bytes.end(), data, data + size);
  CByteBuffer framed;
  framed.Assign(bytes.data(), int32_t(bytes.size()));
  return framed;
}

// The input loaded into a new control of the type under the owner; when it loads, its
// saved form must load into another new control and save the same bytes (the target
// stops otherwise); a refusal is an answer.
inline void LoadsAndSavesTheSame(int32_t type, CContainerElement& owner, const CByteBuffer& input) {
  CControl* loaded = MakeOwnedControl(type, owner);
  if (!Loads([&] { loaded->LoadFromBuffer(input, nullptr); })) return;
  CByteBuffer first;
  loaded->SaveToBuffer(first);
  CControl* again = MakeOwnedControl(type, owner);
  if (!Loads([&] { again->LoadFromBuffer(first, nullptr); })) std::abort();
  CByteBuffer second;
  again->SaveToBuffer(second);
  if (!SameBytes(first, second)) std::abort();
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
