#pragma once
// Element error reporting: problems that should not stop the request (a value that is
// not a number, an invalid state, an image that does not load) go to the host's
// execution object as warnings or errors, with a trace text naming the element, the
// property and the offending value:
//   "<" full name ">" [".." property name] [" = " value, quoted when a text] " : " message
// Reporting never throws (except CheckPropertyAllowed, which exists to throw).
//
// Also here: the protected property accessors used by the proxy, the facades and the
// language functions (TrySetProperty, TryGetProperty), which turn a missing property
// into a numbered error in the caller's error object.
#include <array>
#include <cstdint>

#include "controls/framework/element/Element.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/MessageTemplate.h"

namespace qz {

class CXError;
class IHostExecution;

// Error numbers of this layer.
// An inner error that is not reported again when wrapped.
inline constexpr int32_t kCodeNotReportedAgain = 70420;

// The name of property P through the module services' loader (the host's
// descriptor-name service); the empty text when P is out of range or there is no
// loader.
void LoadPropertyName(COwnedString& out, int32_t property);

// The label of an element's type in messages.
void GetElementTypeLabel(CElement* element, COwnedString& out);

// The trace text of a report, the message excluded (up to and with " : ").
void BuildTraceText(CElement* element, int32_t property, const CValue* value, COwnedString& out);

// Builds the report and hands it to the host (warning sink or error sink). Nothing for
// a null element, without a host execution object or when the host wants no reports;
// answers 0.
int32_t ReportErrorV(CElement* element, bool warning, int32_t property, const CValue* value, int32_t number,
                     MessageInserts inserts);

template <typename... Inserts>
int32_t ReportControlError(CElement* element, bool warning, int32_t property, const CValue* value, int32_t number,
                           const Inserts&... inserts) {
  const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
  return ReportErrorV(element, warning, property, value, number, list);
}
template <typename... Inserts>
int32_t RaiseControlError(CElement* element, bool warning, int32_t number, const Inserts&... inserts) {
  const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
  return ReportErrorV(element, warning, -1, nullptr, number, list);
}

// An existing error by the same rule (a warning when the element has no page or the
// page's flags word has bit 0 set).
int32_t ReportPreparedError(CElement* element, const CXError& error);

// Whether the host object exists and its first gate answers true.
bool HostWantsWarnings(IHostExecution* host);
// By the error's severity word to the matching gate; the warning sink when it opens.
void DispatchErrorByKind(IHostExecution* host, const CXError& error);
void RaiseListenerErrorV(IHostExecution* host, int32_t number, MessageInserts inserts);
template <typename... Inserts>
void RaiseListenerError(IHostExecution* host, int32_t number, const Inserts&... inserts) {
  const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
  RaiseListenerErrorV(host, number, list);
}

// The integer of a property value (0 when it has none); warns 310629 when the value
// cannot be converted and 310630 when a converted text does not start with a digit.
int32_t ValueToInteger(CElement* element, bool warning, const CValue& value);
// The same, where -3 selects the first default and -2 the second (0xFBADC0DE as a
// default keeps the -3 or -2).
int32_t ValueToIntegerOrDefault(CElement* element, bool warning, const CValue& value, int32_t firstDefault,
                                int32_t secondDefault);

// Outside host flag 4, throws module error `number` (property name, element name)
// when the host says the property may not be used now.
void CheckPropertyAllowed(CElement* element, int32_t property, int32_t number);

// The properties TrySetProperty refuses: 0, 14, 19, 21, 26, 30, 33, 35 and 67.
inline bool IsRefusedProperty(int32_t property) {
  constexpr uint64_t kLow = (1ull << 0) | (1ull << 14) | (1ull << 19) | (1ull << 21) | (1ull << 26) | (1ull << 30) |
                            (1ull << 33) | (1ull << 35);
  constexpr uint64_t kHigh = 1ull << (67 - 64);
  if (static_cast<uint32_t>(property) < 64) return (kLow >> property) & 1;
  if (static_cast<uint32_t>(property) < 128) return (kHigh >> (property - 64)) & 1;
  return false;
}
// Protected setter: 1 on success; 0 with the error in `error` (when given).
[[nodiscard]] int32_t TrySetProperty(CElement* element, int32_t property, const CValue& value, int32_t notify,
                                     CXError* error);
[[nodiscard]] int32_t TryGetProperty(CElement* element, int32_t property, CValue& result, CXError* error);
// A missing property as 310021, 310209, 310222 or 310017 in the error object.
void ReportPropertyNotImplemented(CElement* element, int32_t property, CXError* error);
// Called only from inside a catch handler of a protected property access: records the
// exception being handled as TrySetProperty and TryGetProperty do (a CXError copied, a
// missing property reported), anything else by the entry guard's mapping; answers 0.
int32_t PropertyAccessFailed(CElement* element, int32_t property, CXError* error) noexcept;

}  // namespace qz
