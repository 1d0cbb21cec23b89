#include "platform/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace qz::platform {
namespace {

thread_local uint32_t tLastError = 0;

std::mutex& SettingLock() {
  static std::mutex lock;
  return lock;
}

std::string& DirectorySetting() {
  static std::string directory = [] {
    const char* env = std::getenv("QZ_MODULE_DIR");
    return std::string(env ? env : "");
  }();
  return directory;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

ModuleHandle OpenPath(const std::string& path) {
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

std::string MapModuleName(std::string_view windowsName) {
  std::string lower;
  lower.reserve(windowsName.size() + 6);
  for (char c : windowsName) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (EndsWith(lower, ".dll")) {
    lower.resize(lower.size() - 4);
    lower += ".so";
  } else if (!EndsWith(lower, ".so")) {
    lower += ".so";
  }
  if (lower.rfind("lib", 0) != 0) lower.insert(0, "lib");
  return lower;
}

void SetModuleDirectory(std::string directory) {
  std::lock_guard guard(SettingLock());
  DirectorySetting() = std::move(directory);
}

std::string GetModuleDirectory() {
  std::lock_guard guard(SettingLock());
  return DirectorySetting();
}

std::string ModuleDirectoryOf(const void* addressInModule) {
  Dl_info info{};
  std::string path;
  if (addressInModule && ::dladdr(addressInModule, &info) != 0 && info.dli_fname && *info.dli_fname) {
    path = info.dli_fname;
  }
  if (path.empty() || path.find('/') == std::string::npos) {
    // The main program reports its bare name; ask the kernel for its real path.
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    path.assign(buffer, static_cast<size_t>(n));
  }
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) path = resolved;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

ModuleHandle LoadModule(std::string_view name, const void* loaderAddress) {
  tLastError = 0;
  if (name.empty()) {
    tLastError = kErrorModNotFound;
    return nullptr;
  }
  ModuleHandle handle = nullptr;
  if (name.find('/') != std::string_view::npos) {
    handle = OpenPath(std::string(name));
  } else {
    const std::string file = MapModuleName(name);
    const void* self = loaderAddress ? loaderAddress : reinterpret_cast<const void*>(&LoadModule);
    for (const std::string& dir : {ModuleDirectoryOf(self), GetModuleDirectory()}) {
      if (dir.empty()) continue;
      std::string candidate = dir + "/" + file;
      if (FileExists(candidate)) {
        handle = OpenPath(candidate);
        if (handle) break;
      }
    }
    // The dynamic linker's own search never looks in the current directory for a
    // name without a slash.
    if (!handle) handle = OpenPath(file);
  }
  if (!handle) tLastError = kErrorModNotFound;
  return handle;
}

ModuleHandle LoadModuleW(const char16_t* name, const void* loaderAddress) {
  std::string narrow;
  if (name) {
    for (const char16_t* p = name; *p; ++p) {
      // Module names are plain ASCII file names; anything else cannot name a module here.
      if (*p > 0x7F) {
        tLastError = kErrorModNotFound;
        return nullptr;
      }
      narrow.push_back(static_cast<char>(*p));
    }
  }
  return LoadModule(narrow, loaderAddress);
}

void* GetModuleSymbol(ModuleHandle module, const char* name) {
  tLastError = 0;
  if (!module || !name) {
    tLastError = kErrorProcNotFound;
    return nullptr;
  }
  void* symbol = ::dlsym(module, name);
  if (!symbol) tLastError = kErrorProcNotFound;
  return symbol;
}

void FreeModule(ModuleHandle module) {
  if (module) ::dlclose(module);
}

std::string ModulePath(ModuleHandle module) {
  if (!module) return {};
  link_map* map = nullptr;
  if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  return map->l_name;
}

uint32_t LastModuleError() { return tLastError; }

}  // namespace qz::platform
