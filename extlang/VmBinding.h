#pragma once
// Loading and binding of the language virtual machine (qz240vm), and the one-line
// wrappers the rest of qz240le calls.
//
// The module is loaded by its Windows name "qz240vm.dll" (libqz240vm.so), from
// qz240le's own directory first, then from the module-directory setting
// (platform::SetModuleDirectory / QZ_MODULE_DIR), then through the dynamic linker's
// default search; never from the current directory.
//
// Answer codes: 0 success, 9 not loaded, 2 module not found, 1 mandatory entry point
// missing (from a wrapper: its entry point missing), 12 formatting produced no text;
// other codes come from the virtual machine.
#include <cstdint>

#include "extlang/VmInterface.h"
#include "platform/Module.h"

namespace qz::le {

inline constexpr int32_t kVmOk = 0;
inline constexpr int32_t kVmEntryMissing = 1;
inline constexpr int32_t kVmModuleNotFound = 2;
inline constexpr int32_t kVmNotLoaded = 9;
inline constexpr int32_t kVmFormatEmpty = 12;

inline constexpr const char* kVmModuleName = "qz240vm.dll";

int32_t LoadLanguageVm();
void UnloadLanguageVm();
bool IsVmLoaded();
platform::ModuleHandle VmModule();

int32_t VmOpenLibrary(const char* path);
int32_t VmInitProject(const char* project);
int32_t VmSetEventCallback(VmEventCallback callback, void* context);
int32_t VmSetCompatibleCallback(VmEventCallback callback, void* context);
int32_t VmSetNoParent();
int32_t VmExecute(const char* statement);
// Formats the statement (C printf rules; the text is as long as it needs to be) and
// runs it; an empty result answers 12 without calling the virtual machine.
int32_t VmExecuteFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
int32_t VmEvaluate(const char* expression);
int32_t VmPush(const void* value, int32_t type);
int32_t VmCallFunction(int32_t number, int32_t variant, int32_t count);
int32_t VmWriteElement(const char* element);
int32_t VmGetDatabaseContext(void** context);
int32_t VmResume();
int32_t VmPrepareText();
int32_t VmLastStatus();

// The records qz240le owns and hands to the virtual machine.
VmContextBlock& GetVmContextBlock();
VmResultArea& GetVmResultArea();

}  // namespace qz::le
