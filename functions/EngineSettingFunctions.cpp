#include "functions/EngineSettingFunctions.h"

#include <cstring>
#include <string>
#include <string_view>

#include "controls/basic/masks/InputMask.h"
#include "engine/PageEngine.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/strings/RefString.h"
#include "functions/CallContext.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

inline constexpr uint32_t kEsResultBoolean = 0x01;
inline constexpr uint32_t kEsResultText79 = 0x79;
// The text function 197 answers while nested runs are disabled.
inline constexpr int32_t kEsMsgNestedRunsDisabled = 5670;
// Option word 0 of the manager: the switch the table and list controls consult before
// writing rows.
inline constexpr int kEsRowWritingSwitch = 0;

int32_t EsArgumentInt(void* const* arguments, int index) {
  int32_t value = 0;
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}

const char16_t* EsTextArgument(void* const* arguments, int index) {
  return *static_cast<const char16_t* const*>(arguments[index]);
}

}  // namespace

// Slots 0 to 3 only: anything above 3 (compared unsigned, so negative numbers too) is
// refused with 310042 and changes nothing.
int32_t SetStandardTextFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const int32_t slot = EsArgumentInt(arguments, 0);
  if (static_cast<uint32_t>(slot) > 3) {
    call.SetError(errors::kErrBadParameterValue, slot);
    return 0;
  }
  if (CPageEngine* engine = GetPageEngine()) engine->SetStandardText(slot, EsTextArgument(arguments, 1));
  return 0;
}

int32_t ExchangeRowWritingSwitch(const CLanguageCall& call, void* const* arguments, uint32_t) {
  int32_t previous = 0;
  if (CPageEngine* engine = GetPageEngine()) {
    previous = engine->GetOptionWord(kEsRowWritingSwitch) != 0 ? 1 : 0;
    engine->SetOptionWord(kEsRowWritingSwitch, EsArgumentInt(arguments, 0) != 0 ? 1 : 0);
  }
  call.HandBack(&previous, kEsResultBoolean);
  return 0;
}

// An empty text does nothing, whatever the setting; a setting other than 0, 1 or 2 is
// refused with 310042.
int32_t SetDisplaySettingFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const int32_t setting = EsArgumentInt(arguments, 0);
  const char16_t* text = EsTextArgument(arguments, 1);
  if (!text || !*text) return 0;
  if (setting < kOverrideDecimal || setting > kOverrideCurrency) {
    call.SetError(errors::kErrBadParameterValue, setting);
    return 0;
  }
  OverrideNumericSeparator(ControlServices().masks.numericOverrides, setting, std::u16string_view(text));
  return 0;
}

int32_t NestedRunsNotice(const CLanguageCall& call, void* const*, uint32_t) {
  CRefString text;
  CPageEngine* engine = GetPageEngine();
  if (engine && engine->AreNestedRunsDisabled()) {
    if (!GetMessageText(gModuleErrorSource, kEsMsgNestedRunsDisabled, text)) text.Empty();
  } else {
    call.SetError(errors::kErrNestedCallsUnavailable);
  }
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, kEsResultText79);
  return 0;
}

int32_t StoreUtf8TextSetting(const CLanguageCall&, void* const* arguments, uint32_t) {
  const char16_t* text = EsTextArgument(arguments, 0);
  if (CPageEngine* engine = GetPageEngine()) engine->SetUtf8TextSetting(platform::Utf16ToUtf8(text ? text : u""));
  return 0;
}

}  // namespace qz
