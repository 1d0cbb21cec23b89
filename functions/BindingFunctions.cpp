#include "functions/BindingFunctions.h"

#include "controls/framework/binding/DataBinding.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "functions/CallContext.h"

namespace qz {
namespace {

inline constexpr uint32_t kBfResultInteger = 0x08;
inline constexpr uint32_t kBfResultText79 = 0x79;

// What the (control, text) form answers.
inline constexpr int32_t kBfBindingApplied = 0;
inline constexpr int32_t kBfBindingSyntaxRefused = 1;  // 310075 recorded
inline constexpr int32_t kBfBindingRefused = 16;       // nothing recorded, or no control
inline constexpr int32_t kBfBindingOtherError = 19;    // another error recorded

CControl* BfFacadeControl(void* const* arguments, int index) {
  CElementFacade* facade = *static_cast<CElementFacade* const*>(arguments[index]);
  CElement* element = facade ? &facade->GetElement() : nullptr;
  return element ? element->AsControl() : nullptr;
}

int32_t BfHandBackInt(const CLanguageCall& call, int32_t value) {
  call.HandBack(&value, kBfResultInteger);
  return 0;
}

}  // namespace

// The binding's text operation answers true also when the text it parsed was refused
// (the refusal is in the error object): a recorded error is taken as the failure it is.
int32_t ApplyBindingTextFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CControl* control = BfFacadeControl(arguments, 0);
  if (!control) return BfHandBackInt(call, kBfBindingRefused);
  const char16_t* text = *static_cast<const char16_t* const*>(arguments[1]);
  CXError local;
  CXError* error = call.Error() ? call.Error() : &local;
  const bool applied = control->Binding().ApplyBindingText(control, text ? text : u"", error) != 0;
  if (error->GetSeverity() == 1) return BfHandBackInt(call, applied ? kBfBindingApplied : kBfBindingRefused);
  return BfHandBackInt(call, error->GetId() == errors::kErrBindingSyntax ? kBfBindingSyntaxRefused : kBfBindingOtherError);
}

int32_t BindingTextFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CRefString text;
  if (CControl* control = BfFacadeControl(arguments, 0)) {
    const char16_t* binding = control->Binding().GetBindingText();
    if (binding && *binding) text.AssignText(binding);
  }
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, kBfResultText79);
  return 0;
}

// The binding looked up again (a variable) or its path parsed again (an item); the
// integer argument is not read.
int32_t ResolveBindingFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CControl* control = BfFacadeControl(arguments, 0);
  if (!control) return BfHandBackInt(call, 0);
  CXError local;
  return BfHandBackInt(call, control->Binding().Resolve(control, call.Error() ? call.Error() : &local) ? 1 : 0);
}

}  // namespace qz
