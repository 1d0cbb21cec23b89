// Trace texts of values and their comparison through the runtime's operator hooks.
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueOperators.h"

namespace qz {

namespace {

// NULL operands are answered before the hook is looked up, so kValueIsNull comes back even when no
// hook is bound, and the hook never receives a NULL value. Otherwise the hook's own answer is
// returned unchanged.
int32_t CallOperator(OperatorHook which, const CValue& a, const CValue& b, void* context) {
  if (a.IsNull() || b.IsNull()) return kValueIsNull;
  const OperatorHookFn hook = BoundOperatorHook(which);
  if (hook == nullptr) return kValueUnsupported;
  return hook(a.GetPayload(), a.GetTypeWord(), b.GetPayload(), b.GetTypeWord(), context, 0, 0);
}

}  // namespace

int32_t CValue::IsEqual(const CValue& a, const CValue& b, void* context) {
  return CallOperator(OperatorHook::Equal, a, b, context);
}

int32_t CValue::IsGreater(const CValue& a, const CValue& b, void* context) {
  return CallOperator(OperatorHook::Greater, a, b, context);
}

int32_t CValue::IsLess(const CValue& a, const CValue& b, void* context) {
  return CallOperator(OperatorHook::Less, a, b, context);
}

int32_t CValue::GetDebugText(CRefString& out, const CValue& value) {
  if (value.GetTypeCode() == kTypeEmpty) {
    RequireRefOk(out.SetText(u"<Empty>"));
    return kValueDone;
  }
  if (value.IsNull()) {
    RequireRefOk(out.SetText(u"<NULL>"));
    return kValueDone;
  }
  int32_t answer;
  try {
    // The conversion is applied to a copy, so the value being traced keeps its own type and
    // payload.
    CValue copy(value);
    answer = copy.ConvertTo(kTypeWideOwned, nullptr, 1);
    if (answer == kValueDone) {
      // A successful answer is not enough: a result that is NULL or of another type becomes an
      // error answer before its text is asked for.
      if (copy.IsNull()) {
        answer = kValueIsNull;
      } else if (copy.GetTypeCode() != kTypeWideOwned) {
        answer = kValueUnsupported;
      } else {
        const char16_t* text = nullptr;
        answer = copy.Data().GetWideText(&text);
        if (answer == kValueDone && out.SetText(text != nullptr ? text : u"") == 0) return kValueDone;
        // Only a failed SetText gets here with kValueDone; without this change the caller would be
        // told of success while receiving the error text.
        if (answer == kValueDone) answer = kValueUnsupported;
      }
    }
  } catch (...) {
    answer = kValueUnsupported;
  }
  RequireRefOk(out.SetText(u"<ERROR>"));
  return answer;
}

}  // namespace qz
