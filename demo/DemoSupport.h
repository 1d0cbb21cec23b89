#pragma once
// What the demonstration programs share: where the libraries they load are.
#include <linux/limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qzdemo {

// QZ_LIB_DIR when set, else the lib folder beside the program's bin folder.
inline std::string LibraryDirectory() {
  if (const char* configured = std::getenv("QZ_LIB_DIR"); configured && *configured) return configured;
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string program = length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string(".");
  const size_t slash = program.rfind('/');
  return (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) + "/../lib";
}

}  // namespace qzdemo
