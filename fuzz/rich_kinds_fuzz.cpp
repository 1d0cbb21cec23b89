// The saved blocks of the kinds a page's designer places, read from arbitrary bytes.
// The kinds are the catalogue's built rows that a saved child list may hold
// (kKindSaved), so a kind is fuzzed once it is built, with nothing written here. The
// first byte is the kind's type code (a code of no such kind stands for the next one
// that is); the rest stands in for the kind's own block, the last block of a new
// control's saved bytes, after the blocks of the levels below it. A control that loads
// is saved again; those bytes must load into a new control and save the same. The pager
// also takes the bytes as the row a browser posts to it.
// Before the first input, each kind's own block as a new control saves it goes through
// the same round: the seed every kind brings by being built. Further seeds of a kind lie
// in its folder (tests/seeds/rich_kinds/).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/pager/PagerControl.h"
#include "foundation/errors/XError.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/values/Value.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"

namespace rich_kinds_fuzz {

using namespace qz;

// The type codes of the built kinds a saved child list may hold whose elements are
// controls (not the items of a list, saved by their owner), in catalogue order.
const std::vector<int32_t>& SavedKinds() {
  static const std::vector<int32_t> kinds = [] {
    std::vector<int32_t> codes;
#define QZ_SAVED_KIND(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, BEFORE, FROM, FLAGS, ...) \
  if (&CREATOR != &NotBuilt && ((FLAGS) & kKindSaved)) codes.push_back(CODE);
    QZ_CONTROL_TYPE_LIST(QZ_SAVED_KIND)
#undef QZ_SAVED_KIND
    auto* owner = new fuzz::CKindFuzzOwner();
    std::erase_if(codes, [&](int32_t code) {
      CElement* made = nullptr;
      if (!CreateControl(code, owner, false, made) || !made) std::abort();
      const bool control = made->AsControl() != nullptr;
      made->Release();
      return !control;
    });
    owner->Release();
    return codes;
  }();
  return kinds;
}

// The kind the byte names: its own code, else the next kind's (the first after the last).
int32_t KindOf(uint8_t code) {
  for (const int32_t kind : SavedKinds()) {
    if (kind >= code) return kind;
  }
  return SavedKinds().front();
}

// A round of the kind with the bytes as its own block.
void Round(int32_t type, const uint8_t* data, size_t size) {
  auto* owner = new fuzz::CKindFuzzOwner();
  CControl* control = fuzz::MakeOwnedControl(type, *owner);
  const CByteBuffer input = fuzz::WithLastBlock(*control, data, size);
  if (auto* pager = dynamic_cast<CPagerControl*>(control)) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CValue posted;
    CXError error;
    if (posted.SetBufferFromText(text.c_str()) < 100) (void)pager->GoToPostedRow(&posted, &error);
  }
  fuzz::LoadsAndSavesTheSame(type, *owner, input);
  owner->Release();
}

// Each kind's own block as a new control saves it, through a round.
bool EveryKindsOwnBlock() {
  for (const int32_t type : SavedKinds()) {
    auto* owner = new fuzz::CKindFuzzOwner();
    const std::vector<uint8_t> own = fuzz::LastBlockOf(*fuzz::MakeOwnedControl(type, *owner));
    owner->Release();
    Round(type, own.data(), own.size());
  }
  return true;
}

}  // namespace rich_kinds_fuzz

extern "C" int QzFuzz_rich_kinds(const uint8_t* data, size_t size) {
  using namespace rich_kinds_fuzz;
  static const bool ready = (ModuleServices().foundation.maxPlainSize.store(1u << 20), EveryKindsOwnBlock());
  (void)ready;
  if (size < 1 || size > 0x10000) return 0;
  Round(KindOf(data[0]), data + 1, size - 1);
  return 0;
}
