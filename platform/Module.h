#pragma once
// Loading of sibling modules by name, in place of LoadLibrary/GetProcAddress/FreeLibrary.
//
// A Windows module name maps to a file of this system: lower case, ".dll" becomes
// ".so" and "lib" goes in front ("QZ240LE.DLL" -> "libqz240le.so"). A module asked
// for by bare name is looked for, in this order, in the directory of the module that
// loads it, in the directory given by the module-directory setting (when absolute),
// among the modules the process has loaded already (by name), and then in the
// directories of the default search (DefaultModuleSearchPath); every file is loaded by
// its full path, so nothing is ever looked for in the current directory. A name that
// holds a path separator must be an absolute path, loaded as given.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

using ModuleHandle = void*;

// Win32 error numbers reported by LastModuleError().
inline constexpr uint32_t kErrorModNotFound = 126;
inline constexpr uint32_t kErrorProcNotFound = 127;

// "QZ240LE.DLL" -> "libqz240le.so"; a name without ".dll" gets ".so" appended;
// a name that already has the "lib" prefix or ends in ".so" keeps it.
std::string MapModuleName(std::string_view windowsName);

// The directory setting searched after the loading module's own directory: empty until
// set, which each module's start does from the environment's QZ_MODULE_DIR
// (ConfigureModuleDirectory, Settings.h). A relative directory is not searched.
void SetModuleDirectory(std::string directory);
std::string GetModuleDirectory();

// The directories of the default search, in the dynamic linker's order: the absolute
// entries of LD_LIBRARY_PATH (empty and relative entries, which would mean the current
// directory, are skipped), the absolute directories of the system's linker
// configuration (/etc/ld.so.conf and the files it includes, which the linker's cache
// is built from), then the standard library directories.
std::vector<std::string> DefaultModuleSearchPath();

// Directory (without trailing slash) of the module that holds the given address;
// empty when it cannot be told.
std::string ModuleDirectoryOf(const void* addressInModule);

// Loads a module. `loaderAddress` is any address inside the module that asks (its
// directory is searched first); null means the module that holds this platform
// layer's copy, which is the asking module itself since the layer is linked into each.
ModuleHandle LoadModule(std::string_view name, const void* loaderAddress = nullptr);
ModuleHandle LoadModuleW(const char16_t* name, const void* loaderAddress = nullptr);

// The address of an exported name, or null (LastModuleError() then gives 127).
void* GetModuleSymbol(ModuleHandle module, const char* name);

// Unloads a module loaded by LoadModule. A null handle is ignored.
void FreeModule(ModuleHandle module);

// The path of the file a loaded module came from; empty for a null handle.
std::string ModulePath(ModuleHandle module);

// 0 after a success, else kErrorModNotFound or kErrorProcNotFound (per thread).
uint32_t LastModuleError();

// Typed lookup: GetModuleFunction<int(*)(int)>(module, "Name").
template <typename Fn>
Fn GetModuleFunction(ModuleHandle module, const char* name) {
  return reinterpret_cast<Fn>(GetModuleSymbol(module, name));
}

}  // namespace qz::platform
