#pragma once
// What every test-side client of the stand-in host shares: its exports bound by name
// (a missing export leaves the client unbound), and recorded logs read line by line.
#include <stddef.h>

#include <string>
#include <vector>

#include "platform/Module.h"

namespace qz::standin {

class CStubBinder {
 protected:
  explicit CStubBinder(platform::ModuleHandle module) : m_module(module) {}

  template <typename Fn>
  void Bind(Fn& fn, const char* name) {
    fn = platform::GetModuleFunction<Fn>(m_module, name);
    if (!fn) m_bound = false;
  }

  // The lines of a log kept by the stand-in for `subject`, through its count and
  // line exports.
  template <typename CountFn, typename LineFn, typename Subject>
  static std::vector<std::string> ReadLog(CountFn count, LineFn line, Subject subject) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < count(subject); ++i) {
      char text[256];
      if (line(subject, i, text, sizeof text)) lines.emplace_back(text);
    }
    return lines;
  }

  platform::ModuleHandle m_module;
  bool m_bound = true;
};

}  // namespace qz::standin
