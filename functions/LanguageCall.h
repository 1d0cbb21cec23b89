#pragma once
// The side of the component object that the entry stubs and the language functions use,
// and one language call as they see it: its record, its component, the argument reader,
// the current function's name, the element errors and the answer lines.
#include <cstdint>

#include "engine/host/FunctionComponent.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"

namespace qz {

class CComponentObject;
class CElement;
class CValue;
struct CFunctionCallContext;
class IVMCallHost;

// The function side of a component pointer the host passed, or null when the object has none.
IFunctionComponent* FunctionSideOf(CComponentObject* component);

// Error numbers of the language calls.

// Message numbers of the expected kinds of element errors.
inline constexpr int32_t kMsgAnyElement = 2724;
inline constexpr int32_t kMsgEditControl = 2731;
inline constexpr int32_t kMsgScheduler = 6603;
inline constexpr int32_t kMsgTreeViewTable = 6985;
inline constexpr int32_t kMsgDashboard = 7616;
inline constexpr int32_t kMsgMap = 8034;
inline constexpr int32_t kMsgCalendar = 25590;

// Highest argument position the argument lines read.
inline constexpr int32_t kLastArgumentLine = 255;

class CLanguageCall {
 public:
  CLanguageCall(CFunctionCallContext* context, IFunctionComponent* component)
      : m_pContext(context), m_pComponent(component) {}

  CFunctionCallContext* Context() const { return m_pContext; }
  IFunctionComponent* Component() const { return m_pComponent; }
  // The component's error object (null without component).
  CXError* Error() const;
  IVMCallHost* Host() const;

  // Records a numbered error of the module in the component's error object.
  template <typename... Inserts>
  void SetError(int32_t id, const Inserts&... inserts) const {
    if (CXError* error = Error()) error->SetError(id, inserts...);
  }

  // Hands a result back to the host (nothing without a call interface).
  void HandBack(const void* value, uint32_t resultWord) const;
  // Hands back the neutral result of a result word: 0, false, null text, empty value.
  void HandBackNeutral(uint32_t resultWord) const;

  // Argument `position` (from 1) of the current call as a language value; true when the
  // argument exists.
  bool GetArgument(int32_t position, CValue& out) const;
  // The arguments from position `first` on, gathered by the host into one language
  // value; false when the host did not gather them.
  bool GatherArguments(int32_t first, CValue& out) const;
  // The name of the function being executed; empty outside a call or for a position
  // beyond the table.
  void GetCurrentFunctionName(CRefString& out) const;
  // Records 310130: the current function's name, the element's name, its type label (the
  // label of message 2724 without element) and the text of the message of the expected kind.
  void RaiseElementError(CElement* element, int32_t expectedMessage) const;
  // Appends the arguments from `first` on (at most up to position 255), each as text after
  // CR LF, until one is missing. An argument that cannot be converted records 310009 with
  // its position and answers false; the text keeps what was appended before.
  bool ReadArgumentLines(int32_t first, CRefString& out) const;
  // The answer text of functions 1 and 35: the text followed by the further arguments
  // from position 2, one per line; false (after 310009) when one cannot be converted.
  bool BuildAnswerLines(const char16_t* text, CRefString& out) const;

 private:
  CFunctionCallContext* m_pContext;
  IFunctionComponent* m_pComponent;
};

}  // namespace qz
