// The saved state of the composite family (composite, template, popup, CMP control,
// internal page and its description element) read from arbitrary bytes. The first byte
// picks the kind (its low bits, modulo the number of kinds) and the form: bit 7 clear,
// the rest stands in for the kind's own block after the blocks of the levels below it,
// as a new control of the kind saves them; bit 7 set, the rest is the whole state after
// the type code, so that the older page-description form (its marker words and the
// internal page's description fields) is reached too. A control that loads is saved
// again; those bytes must load into a new control. The saved form must then be a fixed
// point: saved, loaded and saved once more, it gives the same bytes. (The first save may
// differ from the second: a cell read from the older form without its cell block keeps
// its pending value, which a load of the current form clears.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/composite/CompositeControl.h"
#include "controls/rich/internalpage/InternalPageControl.h"
#include "controls/rich/popup/PopupControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"

namespace composite_kinds_fuzz {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

constexpr int32_t kKinds[] = {
    kTypeComposite, kTypeTemplate,     kTypeTemplateContent,     kTypePopup,
    kTypeCmp,       kTypeInternalPage, kTypeInternalPageContent,
};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

}  // namespace composite_kinds_fuzz

extern "C" int QzFuzz_composite_kinds(const uint8_t* data, size_t size) {
  using namespace composite_kinds_fuzz;
  static const bool ready = (ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)ready;
  if (size < 1 || size > 0x10000) return 0;
  const int32_t type = kKinds[(data[0] & 0x7F) % kKindCount];
  auto* owner = new fuzz::CKindFuzzOwner(1);
  CControl* control = fuzz::MakeOwnedControl(type, *owner);
  const CByteBuffer input = (data[0] & 0x80) ? fuzz::WholeState(type, data + 1, size - 1)
                                             : fuzz::WithLastBlock(*control, data + 1, size - 1);
  CControl* loaded = fuzz::MakeOwnedControl(type, *owner);
  if (Loads([&] { loaded->LoadFromBuffer(input, nullptr); })) {
    CByteBuffer first;
    loaded->SaveToBuffer(first);
    CControl* again = fuzz::MakeOwnedControl(loaded->GetTypeCode(), *owner);
    if (!Loads([&] { again->LoadFromBuffer(first, nullptr); })) std::abort();
    CByteBuffer second;
    again->SaveToBuffer(second);
    CControl* third = fuzz::MakeOwnedControl(loaded->GetTypeCode(), *owner);
    if (!Loads([&] { third->LoadFromBuffer(second, nullptr); })) std::abort();
    CByteBuffer last;
    third->SaveToBuffer(last);
    if (!SameBytes(second, last)) std::abort();
  }
  owner->Release();
  return 0;
}
