// Entry points of the stand-in virtual machine: the 85 names qz240le looks up (the
// seventy it never calls do nothing), its own "Execution" and "VK_SetParam", and the
// test controls of QzVmTest.h.
//
// Test variants are built from the same sources: QZVM_WITHOUT_VKETERM leaves out the
// mandatory VKETerm, QZVM_WITHOUT_OPERATION leaves out nVKEOperation.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Export.h"
#include "standins/qz240vm/QzVmTest.h"
#include "standins/qz240vm/StandinVm.h"

using qz::le::VmContextBlock;
using qz::standin::StandinVm;

namespace {

// Every export goes through this one instance, so state set by a test control is what the later
// engine calls see. Where an export leaves its context parameter unnamed, that argument has no
// effect.
StandinVm& Vm() { return StandinVm::Instance(); }

// Entry points qz240le calls during a command answer a code instead of letting an
// exception (a failed allocation) unwind into their caller.
template <typename Fn>
int32_t Guarded(Fn&& fn) {
  try {
    return fn();
  } catch (...) {
    // The catch takes any exception type, so a failure other than a failed allocation is also
    // reported with this code.
    return kQzVmOutOfMemory;
  }
}

}  // namespace

// The entry points qz240le looks up but never calls.
#define QZ_VM_STUB_0(name) \
  QZ_EXPORT intptr_t name(VmContextBlock*, ...) { return 0; }
// An entry marked 1 expands to nothing here because its function is written out below. Marking
// another entry 1 without adding such a function leaves the name out of the exports.
#define QZ_VM_STUB_1(name)
// The mark is pasted onto the macro name unexpanded, so the list must give a literal 0 or 1.
#define QZ_VM_STUB(name, used) QZ_VM_STUB_##used(name)
QZ_VM_ENTRY_POINTS(QZ_VM_STUB)
#undef QZ_VM_STUB
#undef QZ_VM_STUB_1
#undef QZ_VM_STUB_0

QZ_EXPORT int32_t nVKEInitEx(VmContextBlock* ctx, qz::le::VmInitParameters* parameters) {
  return Vm().Init(ctx, parameters);
}

#ifndef QZVM_WITHOUT_VKETERM
QZ_EXPORT int32_t VKETerm(VmContextBlock* ctx) { return Vm().Term(ctx); }
#endif

QZ_EXPORT int32_t nVKEOuvreQZLA(VmContextBlock*, const char* path) {
  return Guarded([&]() -> int32_t {
    // A null path is logged as an empty one, since building a std::string from a null pointer is
    // undefined. The text is built inside Guarded because it may allocate.
    Vm().Record(std::string("ouvreqzl:") + (path ? path : ""));
    return 0;
  });
}

QZ_EXPORT int32_t nVKEInitProjet(VmContextBlock*, const char* project) {
  return Guarded([&]() -> int32_t {
    Vm().Record(std::string("initprojet:") + (project ? project : ""));
    return 0;
  });
}

QZ_EXPORT int32_t nVKESetCallbackA(VmContextBlock*, qz::le::VmEventCallback callback, void* context) {
  // Slot 0 holds this callback and slot 1 the one from nVKESetCompatibleA, so setting one does not
  // go through the slot of the other.
  return Vm().SetCallback(0, callback, context);
}

QZ_EXPORT int32_t nVKESetCompatibleA(VmContextBlock*, qz::le::VmEventCallback callback, void* context) {
  return Vm().SetCallback(1, callback, context);
}

QZ_EXPORT int32_t nVKESetParent(VmContextBlock*, intptr_t parent) {
  return Guarded([&]() -> int32_t {
    Vm().Record("setparent:" + std::to_string(parent));
    return 0;
  });
}

QZ_EXPORT int32_t nVKEExecuteA(VmContextBlock* ctx, const char* statement) {
  return Guarded([&] { return Vm().Execute(ctx, statement); });
}

QZ_EXPORT int32_t nVKEEvalueA(VmContextBlock* ctx, const char* expression) {
  return Guarded([&] { return Vm().Evaluate(ctx, expression); });
}

QZ_EXPORT int32_t nVKEEmpile(VmContextBlock*, const void* value, int32_t type) {
  return Guarded([&] { return Vm().Push(value, type); });
}

QZ_EXPORT int32_t nVKEAppelle(VmContextBlock* ctx, int32_t one, int32_t number, int32_t variant, int32_t count) {
  // Any value but 1 is refused before the machine is reached, so such a call runs nothing.
  if (one != 1) return kQzVmSyntaxError;
  return Guarded([&] { return Vm().CallByNumber(ctx, number, variant, count); });
}

QZ_EXPORT int32_t nVKEEcritPropElemA(VmContextBlock*, const char* element, int32_t index) {
  return Guarded([&]() -> int32_t {
    return Vm().WriteElement(element, index);
  });
}

QZ_EXPORT int32_t VKEReprise(VmContextBlock*) {
  return Guarded([&]() -> int32_t {
    Vm().Record("reprise");
    return 0;
  });
}

QZ_EXPORT int32_t nVKEGetJTContext(VmContextBlock*, void** context) {
  return Guarded([&]() -> int32_t {
    // Recorded before the null check, so a refused request shows in the log as well.
    Vm().Record("getjtcontext");
    if (!context) return kQzVmSyntaxError;
    *context = Vm().DatabaseContextObject();
    return 0;
  });
}

#ifndef QZVM_WITHOUT_OPERATION
QZ_EXPORT int32_t nVKEOperation(VmContextBlock* ctx, int32_t a, int32_t b, int32_t c) {
  return Guarded([&]() -> int32_t {
    return Vm().PrepareText(ctx, a, b, c);
  });
}
#endif

// The virtual machine as host of the modules it loads: (3053, sub-code).
QZ_EXPORT intptr_t Execution(unsigned int command, intptr_t subcode) {
  // Logged ahead of the command test, so foreign commands leave a trace too: Execution(5, 2)
  // records "execution:5,2" and answers 0.
  Vm().Record("execution:" + std::to_string(command) + "," + std::to_string(subcode));
  if (command != qz::le::kHostCommand) return 0;
  switch (subcode) {
    case qz::le::kHostRuntimeObject:
      // The cast to the interface comes first because the caller turns the integer straight back
      // into an interface pointer; the address must be that of the interface part, not of the
      // whole object. The machine keeps ownership.
      return reinterpret_cast<intptr_t>(static_cast<qz::le::IHostRuntime*>(&Vm().Runtime()));
    case qz::le::kHostStringService:
      return reinterpret_cast<intptr_t>(static_cast<qz::le::IHostStringService*>(&Vm().StringService()));
    case qz::le::kHostVersion:
      return 30;
    default:
      return 0;
  }
}

QZ_EXPORT int32_t VK_SetParam(int32_t parameter, int32_t value) {
  Vm().Record("setparam:" + std::to_string(parameter) + "," + std::to_string(value));
  return 0;
}

// ---------------------------------------------------------------------------
// Test controls

QZ_EXPORT void QzVmTest_Reset() { Vm().Reset(); }

QZ_EXPORT void QzVmTest_ClearLog() { Vm().ClearLog(); }

// Returns the full length without the NUL, whatever was copied. A caller can pass a null buffer to
// measure, then allocate one byte more. With a 10-character log and a capacity of 4, three
// characters and a NUL are written and 10 is returned, which tells the caller the text was cut.
QZ_EXPORT size_t QzVmTest_Log(char* buffer, size_t capacity) {
  std::string text = Vm().LogText();
  if (buffer && capacity > 0) {
    size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return text.size();
}

QZ_EXPORT void QzVmTest_SetElement(const char* name, const char* expression) {
  if (name && expression) Vm().SetElement(name, expression);
}

QZ_EXPORT void QzVmTest_SetFunctionResult(const char* function, const char* expression) {
  if (function && expression) Vm().SetFunctionResult(function, expression);
}

QZ_EXPORT void QzVmTest_SetFunctionCode(const char* function, int32_t code) {
  if (function) Vm().SetFunctionCode(function, code);
}

QZ_EXPORT void QzVmTest_SetCallStatus(int32_t status) { Vm().SetCallStatus(status); }
QZ_EXPORT void QzVmTest_SetInitCode(int32_t code) { Vm().SetInitCode(code); }
QZ_EXPORT void QzVmTest_SetRuntimeLevel(int32_t level) { Vm().Runtime().SetLevel(level); }

// A null text is queued as an empty one, whereas QzVmTest_RaiseEvent hands its pointer on
// unchanged.
QZ_EXPORT void QzVmTest_QueueEvent(int32_t mode, const char* text) { Vm().QueueEvent(mode, text ? text : ""); }

QZ_EXPORT int32_t QzVmTest_RaiseEvent(int32_t mode, const char* text) { return Vm().RaiseEvent(mode, text); }

QZ_EXPORT int32_t QzVmTest_Evaluate(const char* expression) {
  // The caller supplies no context, so the machine's LastContext() is used. The explicit false is
  // a third argument that nVKEEvalueA does not pass.
  return Vm().Evaluate(Vm().LastContext(), expression, false);
}

QZ_EXPORT void* QzVmTest_DatabaseContext() { return Vm().DatabaseContextObject(); }

// Database context test controls.
QZ_EXPORT void QzVmTest_DatabaseReset() { Vm().Database().ResetDatabase(); }

QZ_EXPORT void QzVmTest_DatabaseTrace(int32_t on) { Vm().Database().SetTrace(on != 0); }

// Same contract as QzVmTest_Log: the result is the untruncated length, and a null buffer or zero
// capacity only measures.
QZ_EXPORT size_t QzVmTest_DatabaseLog(char* buffer, size_t capacity) {
  std::string text = Vm().Database().TraceText();
  if (buffer && capacity > 0) {
    size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return text.size();
}
