#pragma once
// Running an element's event code through the host execution object, and the
// JavaScript reference of a control's server procedures.
#include <cstdint>

namespace qz {

class CElement;
class COwnedString;
class CXError;
class IHostExecution;

// Event numbers used by the framework.
inline constexpr int32_t kEventCaption = 7;          // browser code (dynamic captions)
inline constexpr int32_t kEventInitialise = 12;
inline constexpr int32_t kEventCloneInitialise = 13;

// Runs the element's code for the event through the host: answers the host's answer,
// 0 without host object. Failures go to the error object (when given).
int32_t RunElementEventCode(int32_t event, CElement* element, IHostExecution* host, CXError* error);

// Runs the event only when the element has a page whose flags word has bit 0 set and
// either bit 2 set or the event number 0; 0 otherwise.
int32_t RunEvent(CElement* element, int32_t event, int32_t runMode, CXError* error);
// Run mode 1 when forced, else the page's tracking state.
int32_t RunEventWithMode(CElement* element, int32_t event, bool forced, CXError* error);

// Event kinds of browser procedures and their procedure names and codes.
inline constexpr int32_t kProcedureKindServer = 46;   // "SUB", code 18
inline constexpr int32_t kProcedureKindClick = 181;   // "CLA", code 48
// The generation up to which pages name procedures "_alias_NAME".
inline constexpr int32_t kLastPlainProcedureGeneration = 20;

// The JavaScript reference of a control's procedure for an event kind: for a page of
// generation 20 or below "_" alias "_" name, answering 0; from generation 21 on
// "clQZUtil.pfGetTraitement('" alias "'," code ")", with the code in `code`,
// answering 1.
int32_t GetProcedureCallText(CElement* element, int32_t eventKind, COwnedString& out, int32_t& code);

}  // namespace qz
