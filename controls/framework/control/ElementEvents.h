#pragma once
// Running an element's event code through the host execution object, and the
// JavaScript reference of a control's server procedures.
#include <cstdint>
#include <string>

namespace qz {

class CElement;
class CValue;
class IPageSite;
class COwnedString;
class CXError;
class IHostExecution;

// Event numbers used by the framework.
inline constexpr int32_t kEventCaption = 7;          // browser code (dynamic captions)
inline constexpr int32_t kEventInitialise = 12;
inline constexpr int32_t kEventCloneInitialise = 13;

// The event code under which the host keeps an element's code for an event number:
// the page-engine manager's code for the number (the number plus the word of its
// generation, 0xD0000 without a manager); when that is the number plus 0x130000 and
// the host keeps no code for the element under it, the number OR 0xD0000.
uint32_t MapEventCode(int32_t event, CElement* element, IHostExecution* host);

// Runs the element's code for the event through the host, under the event code
// (MapEventCode): answers the host's answer, 0 without host object. Failures go to
// the error object (when given).
int32_t RunElementEventCode(int32_t event, CElement* element, IHostExecution* host, CXError* error);
// The same with a result value: the host's result holder for the run, so that the
// value the code returned lands in `result` (left as it is when the code returns none).
int32_t RunElementEventCode(int32_t event, CElement* element, IHostExecution* host, CXError* error, CValue* result);

// The code block of an event of the element in its page (offset and length in the
// page's code buffer), looked up under the enclosing internal page when there is
// one, with lookup mode 2 for an element in clone state 2 or 3, else 0. False
// without a page or a block.
bool FindEventCode(CElement& element, int32_t event, uint32_t& offset, uint32_t& length);
// The same in a given page (false without one).
bool FindEventCodeInPage(CElement& element, IPageSite* page, int32_t event, uint32_t& offset, uint32_t& length);
// The text of the element's browser code (event 7): the bytes of its code block cut
// from the page's code buffer (the block clamped to the buffer); empty when there
// is none.
void GetEventCodeText(CElement& element, IPageSite* page, std::string& out);

// Runs the event only when the element has a page whose flags word has bit 0 set and
// either bit 2 set or the event number 0; 0 otherwise.
int32_t RunEvent(CElement* element, int32_t event, int32_t runMode, CXError* error);
// Run mode 1 when forced, else the page's tracking state.
int32_t RunEventWithMode(CElement* element, int32_t event, bool forced, CXError* error);
// The CollectChildren mode of the initialisation pass: the elements a composite
// initialises itself (the controls inside it) are left to it.
inline constexpr int32_t kCollectOutsideComposites = 2;
// Runs the initialisation of each of the element's descendants (as its kind collects
// them), in pre-order: a control's init operation (CControl::RunInitEvent), event 12 of
// any other element; while the page keeps bit 0 of its flags word, false as soon as it
// loses it.
bool RunInitEvents(CElement& element, IPageSite& page, CXError* error);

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
