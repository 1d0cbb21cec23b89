#pragma once
// A setting of the environment for a test's scope: set (or taken away, for null) when
// made, put back as it was when it ends.
#include <cstdlib>
#include <optional>
#include <string>

namespace qz::platform::test {

class CScopedSetting {
 public:
  CScopedSetting(const char* name, const char* value) : m_name(name) {
    if (const char* before = std::getenv(name)) m_before = before;
    Set(value);
  }
  ~CScopedSetting() { Set(m_before ? m_before->c_str() : nullptr); }
  CScopedSetting(const CScopedSetting&) = delete;
  CScopedSetting& operator=(const CScopedSetting&) = delete;

  void Set(const char* value) {
    if (value) {
      ::setenv(m_name.c_str(), value, 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }

 private:
  std::string m_name;
  std::optional<std::string> m_before;
};

// The six loose forms of a number (and a few more) that a numeric setting refuses: a
// number is its decimal digits and nothing else.
inline constexpr const char* kLooseNumbers[] = {"1e6", "1.9", "-1", "+1", " 1", "1 ", "0x10", "abc", "12MB"};

}  // namespace qz::platform::test
