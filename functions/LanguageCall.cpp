/*
 * Wraps one language call as a pair of borrowed pointers, the host's call record and the component
 * side, either of which may be null. Arguments and results go through the host found in the
 * record, while errors go to the component's error object, so each half drops out by itself:
 * without a host no argument is read and no result is handed back, and without a component errors
 * are discarded. The element errors and argument lines are built on these basic accessors.
 */
#include "functions/LanguageCall.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementErrors.h"
#include "engine/host/PageComponent.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueData.h"
#include "functions/CallContext.h"
#include "functions/FunctionTable.h"

namespace qz {
IFunctionComponent* FunctionSideOf(CComponentObject* component) {
  return dynamic_cast<IFunctionComponent*>(component);
}

CXError* CLanguageCall::Error() const { return m_pComponent ? m_pComponent->GetCallError() : nullptr; }

IVMCallHost* CLanguageCall::Host() const { return m_pContext ? m_pContext->pHost : nullptr; }

void CLanguageCall::HandBack(const void* value, uint32_t resultWord) const {
  // Only the low byte of the result word is the type code; higher bits are cut off here, so 0x0109
  // goes out as 0x09.
  if (IVMCallHost* host = Host()) host->SetResult(m_pContext->pCallHandle, value, resultWord & 0xFF);
}

void CLanguageCall::HandBackNeutral(uint32_t resultWord) const {
  const uint32_t code = resultWord & 0xFF;
  // Code 0 means no result is expected, so the host is not called at all.
  if (code == 0) return;
  if (code == 9) {
    // Code 9 goes with a 64-bit integer, as in HandBackInteger64; the intptr_t used below may be
    // only four bytes wide.
    const int64_t zero = 0;
    HandBack(&zero, code);
  } else if (code == 0x1F) {
    CValue empty;
    HandBack(&empty, code);
  } else {
    // 0 or false, and the null pointer that stands for the empty text or no object.
    const intptr_t zero = 0;
    HandBack(&zero, code);
  }
}

bool CLanguageCall::GetArgument(int32_t position, CValue& out) const {
  IVMCallHost* host = Host();
  // Positions count from 1, so 0 and negative positions are refused before the host sees them.
  if (!host || position < 1) return false;
  return host->GetArgumentValue(m_pContext->pCallHandle, position, out, Error()) != 0;
}

bool CLanguageCall::GatherArguments(int32_t first, CValue& out) const {
  IVMCallHost* host = Host();
  if (!host || first < 1) return false;
  return host->GatherArguments(m_pContext->pCallHandle, first, out, Error()) != 0;
}

void CLanguageCall::GetCurrentFunctionName(CRefString& out) const {
  out.Empty();
  const CFunctionCallContext* call = m_pComponent ? m_pComponent->GetFunctionCall() : nullptr;
  // The component's own call record is preferred; the one given to the constructor is the
  // fallback.
  if (!call) call = m_pContext;
  if (call) LoadFunctionName(out, call->nFunctionPosition);
}

void CLanguageCall::RaiseElementError(CElement* element, int32_t expectedMessage) const {
  CRefString functionName;
  GetCurrentFunctionName(functionName);
  COwnedString typeLabel;
  CRefString anyElement;
  if (element) {
    GetElementTypeLabel(element, typeLabel);
  } else {
    GetMessageText(gModuleErrorSource, kMsgAnyElement, anyElement);
  }
  CRefString expected;
  GetMessageText(gModuleErrorSource, expectedMessage, expected);
  const char16_t* elementName = element ? element->GetName() : u"";
  const char16_t* label = element ? typeLabel.GetText() : anyElement.GetText();
  SetError(errors::kErrWrongElementKind, functionName.GetText(), elementName ? elementName : u"", label,
           expected.GetText());
}

bool CLanguageCall::ReadArgumentLines(int32_t first, CRefString& out) const {
  for (int32_t position = first; position <= kLastArgumentLine; ++position) {
    CValue value;
    if (!GetArgument(position, value)) break;
    CRefString line;
    if (CValue::ConvertToString(value, line) >= kValueFirstError) {
      SetError(errors::kErrArgumentNotText, position);
      return false;
    }
    RequireRefOk(out.AppendTexts({u"\r\n", line.GetText()}));
  }
  return true;
}

bool CLanguageCall::BuildAnswerLines(const char16_t* text, CRefString& out) const {
  out.AssignText(text);
  // Text "A" with "B" at position 2 and "C" at position 3 gives A, B and C separated by CR LF,
  // with none at the end.
  return ReadArgumentLines(2, out);
}

}  // namespace qz
