#pragma once
// Test controls of the stand-in virtual machine (libqz240vm.so). Tests open the same
// module file qz240le loaded (platform::LoadModule on its path gives the same handle)
// and look these names up; none of them exists in the real module.
//
// The log holds one line per call the stand-in received, in order:
//   "init", "term", "reprise", "setparent:<n>", "setparam:<p>,<v>",
//   "setcallback", "setcompatible", "ouvreqzl:<path>", "initprojet:<text>",
//   "execute:<statement>", "evaluate:<expression>", "call:<call as written>",
//   "appelle:<number>,<variant>,<count>(<pushed values>)", "ecrit:<element>=<value>",
//   "operation:<a>,<b>,<c>", "getjtcontext", "execution:<command>,<sub-code>",
//   "event:<mode>:<text>", "window:open:<name>", "window:close:<name>"
// Pushed and written values are shown as the language writes them: texts in double
// quotes, numbers bare.
#include <cstddef>
#include <cstdint>

extern "C" {
// Forgets the log, the elements, the configured answers, the queued events and the
// windows; the registered callbacks stay.
using PFN_QzVmTest_Reset = void (*)();
// Forgets the log only; elements, windows, queued events and answers stay.
using PFN_QzVmTest_ClearLog = void (*)();
// Copies the log (lines joined by '\n') into the buffer (NUL-terminated when there is
// room); answers the log's length.
using PFN_QzVmTest_Log = size_t (*)(char* buffer, size_t capacity);
// Gives an element (variable, control, property "EDT1..X", cell "LIST[3]") a value
// written as a language expression ("42", "\"text\"", "1.5").
using PFN_QzVmTest_SetElement = void (*)(const char* name, const char* expression);
// The value that calls of a language function by name answer, as an expression.
using PFN_QzVmTest_SetFunctionResult = void (*)(const char* function, const char* expression);
// The code that calls of a language function by name answer (0 = success).
using PFN_QzVmTest_SetFunctionCode = void (*)(const char* function, int32_t code);
// The status that the following calls by function number leave.
using PFN_QzVmTest_SetCallStatus = void (*)(int32_t status);
// The code that nVKEInitEx answers.
using PFN_QzVmTest_SetInitCode = void (*)(int32_t code);
// The level the runtime object answers (its first operation).
using PFN_QzVmTest_SetRuntimeLevel = void (*)(int32_t level);
// Queues a user event (mode 0 or 1, ANSI text) delivered while a window is open.
using PFN_QzVmTest_QueueEvent = void (*)(int32_t mode, const char* text);
// Calls the registered callback of the mode now (answers 0, or 1 without a callback).
using PFN_QzVmTest_RaiseEvent = int32_t (*)(int32_t mode, const char* text);
// Evaluates an expression into the result area of the last initialised context block,
// as a statement run by the virtual machine would.
using PFN_QzVmTest_Evaluate = int32_t (*)(const char* expression);
// The database context object the stand-in hands out.
using PFN_QzVmTest_DatabaseContext = void* (*)();
// Empties the database context: no analysis, no files, no trace.
using PFN_QzVmTest_DatabaseReset = void (*)();
// Turns the database context's call trace on (non-zero) or off.
using PFN_QzVmTest_DatabaseTrace = void (*)(int32_t on);
// Copies the trace ("Name(arguments)" lines joined by '\n') like QzVmTest_Log.
using PFN_QzVmTest_DatabaseLog = size_t (*)(char* buffer, size_t capacity);
}

// Codes of the stand-in (other than 0).
inline constexpr int32_t kQzVmSyntaxError = 4;
inline constexpr int32_t kQzVmUnknownElement = 5;
inline constexpr int32_t kQzVmNoValue = 6;
inline constexpr int32_t kQzVmOutOfMemory = 7;  // an allocation failed inside the call
