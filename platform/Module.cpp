/*
 * Finds and opens shared libraries for callers that know them by Windows names, on top of dlopen,
 * dlsym and dladdr. LoadModuleW narrows its text and hands it to LoadModule, which turns a bare
 * name into a file name, tries a short list of directories, and reads the linker configuration
 * only when those and the already loaded modules give nothing. The handle is dlopen's own, so the
 * symbol, path and unload calls pass it straight on. The last error belongs to the calling thread;
 * the module directory is shared by the threads under a mutex.
 */
#include "platform/Module.h"

#include <dlfcn.h>
#include <glob.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace qz::platform {
namespace {

thread_local uint32_t tLastError = 0;

std::mutex& SettingLock() {
  static std::mutex lock;
  return lock;
}

// Hold SettingLock while using the returned reference.
std::string& DirectorySetting() {
  static std::string directory;
  return directory;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL keeps
// the module's symbols from resolving those of modules loaded later.
ModuleHandle OpenPath(const std::string& path) {
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool IsAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Keeps the first occurrence of a directory, so its place in the search order stands. "/usr/lib//"
// is stored as "/usr/lib", while "/" keeps its only slash.
void AddDirectory(std::vector<std::string>& directories, std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (!IsAbsolute(directory)) return;
  for (const std::string& known : directories) {
    if (known == directory) return;
  }
  directories.push_back(std::move(directory));
}

// The directories a dynamic-linker configuration file lists: one or more per line
// (separated by white space, colons or commas), "#" comments, "include" lines naming
// further files by pattern (relative to the including file's directory); "hwcap"
// lines are skipped. Relative entries are left out.
void ReadLinkerConfiguration(const std::string& file, std::vector<std::string>& directories, int depth) {
  // Ends include cycles: a file that includes itself is read at depths 0 to 8 and then no more.
  if (depth > 8) return;
  std::ifstream in(file);
  if (!in) return;
  // "/etc/ld.so.conf" gives "/etc/". Without a slash, npos + 1 wraps to 0 and the base is empty.
  const std::string base = file.substr(0, file.rfind('/') + 1);
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    for (char& c : line) {
      if (c == ':' || c == ',' || c == '\t') c = ' ';
    }
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "hwcap") continue;
    if (word == "include") {
      for (std::string pattern; words >> pattern;) {
        if (!IsAbsolute(pattern)) pattern = base + pattern;
        glob_t found{};
        if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
          for (size_t i = 0; i < found.gl_pathc; ++i) ReadLinkerConfiguration(found.gl_pathv[i], directories, depth + 1);
        }
        ::globfree(&found);
      }
      continue;
    }
    // The first word was already taken by the tests above, so it is added before the next is read.
    do {
      AddDirectory(directories, word);
    } while (words >> word);
  }
}

}  // namespace

std::vector<std::string> DefaultModuleSearchPath() {
  std::vector<std::string> directories;
  if (const char* path = std::getenv("LD_LIBRARY_PATH")) {
    std::string_view rest(path);
    for (;;) {
      const size_t sep = rest.find_first_of(":;");
      AddDirectory(directories, std::string(rest.substr(0, sep)));
      // Must leave before remove_prefix: npos + 1 is 0, which would remove nothing and loop
      // forever.
      if (sep == std::string_view::npos) break;
      rest.remove_prefix(sep + 1);
    }
  }
  ReadLinkerConfiguration("/etc/ld.so.conf", directories, 0);
#if defined(__x86_64__)
  AddDirectory(directories, "/lib/x86_64-linux-gnu");
  AddDirectory(directories, "/usr/lib/x86_64-linux-gnu");
#elif defined(__i386__)
  AddDirectory(directories, "/lib/i386-linux-gnu");
  AddDirectory(directories, "/usr/lib/i386-linux-gnu");
#endif
  AddDirectory(directories, "/lib");
  AddDirectory(directories, "/usr/lib");
  return directories;
}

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
  // Tests the start of the name only: "foo.dll" becomes "libfoo.so", but "library.dll" becomes
  // "library.so".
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
    // readlink writes no terminator, so the length it returns bounds the text.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    path.assign(buffer, static_cast<size_t>(n));
  }
  // Resolving links gives the directory of the real file, not of a link to it; on failure the path
  // stays as it was.
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) path = resolved;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

ModuleHandle LoadModule(std::string_view name, const void* loaderAddress) {
  tLastError = 0;
  ModuleHandle handle = nullptr;
  if (name.find('/') != std::string_view::npos) {
    // A relative path would name a file of the current directory: only absolute ones.
    if (IsAbsolute(name)) handle = OpenPath(std::string(name));
  } else if (!name.empty()) {
    const std::string file = MapModuleName(name);
    const void* self = loaderAddress ? loaderAddress : reinterpret_cast<const void*>(&LoadModule);
    std::vector<std::string> directories;
    AddDirectory(directories, ModuleDirectoryOf(self));
    AddDirectory(directories, GetModuleDirectory());
    for (const std::string& dir : directories) {
      const std::string candidate = dir + "/" + file;
      // A file that exists but does not load leaves the handle null, and the search goes on to the
      // next directory.
      if (FileExists(candidate) && (handle = OpenPath(candidate))) break;
    }
    // A module of that name the process has loaded already (matched by name, without
    // a search), as a loaded module is found by its name on Windows.
    if (!handle) handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle) {
      for (const std::string& dir : DefaultModuleSearchPath()) {
        const std::string candidate = dir + "/" + file;
        if (FileExists(candidate) && (handle = OpenPath(candidate))) break;
      }
    }
  }
  // An empty name, a relative path and a file that would not load all end here with the same
  // number.
  if (!handle) tLastError = kErrorModNotFound;
  return handle;
}

// A null name is passed on as an empty one, which LoadModule refuses.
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
  // A symbol whose address is null counts as not found.
  if (!symbol) tLastError = kErrorProcNotFound;
  return symbol;
}

// Drops one reference; the module stays loaded while others remain. The last error is left
// unchanged.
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
