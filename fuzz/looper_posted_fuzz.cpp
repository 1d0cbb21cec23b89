// The value a browser posts to a looper, read through the looper's handler, then what the
// handler leaves set as the looper's value, as the host does. The first byte chooses the
// kind (bit 0: the looper of generation 77), the number of rows (bits 1 to 3) and the
// current row before the post (bits 4 to 7, none past the rows); the rest is the posted
// text. A text without a comma is a row counted from 1: taken only when it is exactly
// the number of a row, which becomes current; anything else is refused with 310015 and
// the current row stays. An empty text or one in the tables' form goes on as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "engine/PageEngine.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/LooperKind.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"

extern "C" int QzFuzz_looper_posted(const uint8_t* data, size_t size) {
  using namespace qz;
  (void)fuzz::CFuzzStandInHost::Attached();
  if (size == 0 || size > 0x10000) return 0;
  const uint8_t mode = data[0];
  const int32_t rows = (mode >> 1) & 7;
  const int64_t current = (mode >> 4) < rows ? (mode >> 4) : -1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view posted(text.c_str());  // the browser's text ends at its first NUL

  auto* owner = new fuzz::CKindFuzzOwner();
  auto* looper = dynamic_cast<CTableControl*>(fuzz::MakeOwnedControl((mode & 1) ? kTypeLLooper : kTypeLooper, *owner));
  if (!looper || looper->AddColumn(u"A", kTypeStatic, -1, false) != 0) std::abort();
  for (int32_t i = 0; i < rows; ++i) {
    if (looper->AddRowFromText(u"r", 0) != i) std::abort();
  }
  looper->SetCurrentRow(current, 0);

  CIfacePtr<CElementFacade> facade(looper->GetFacade());
  auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
  if (!handler) std::abort();
  CXError error;
  const char* left = handler->ParsePostedValue(text.c_str(), &error);
  handler->Release();

  int64_t row = 0;
  if (posted.empty() || posted.find(',') != std::string_view::npos) {
    if (left != text.c_str() || !error.IsCleared()) std::abort();
  } else if (ParsePostedIntegerInRange(posted, 1, rows, row)) {
    if (left != text.c_str() || !error.IsCleared()) std::abort();
    CValue value;
    if (value.SetText(std::u16string(posted.begin(), posted.end()).c_str()) != kValueDone) std::abort();
    (void)GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), kPropValue, value);
    if (looper->GetCurrentRow() != row - 1) std::abort();
  } else {
    if (left != nullptr || error.GetId() != errors::kErrIndexOutOfRange) std::abort();
    if (looper->GetCurrentRow() != current) std::abort();
  }
  facade.Reset();
  owner->Release();
  return 0;
}
