#pragma once
// A fresh directory under the system's temporary folder, removed with its content
// when the object dies. Paths are handed out as UTF-16 texts.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace qz::test {

class CTempDirectory {
 public:
  CTempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qzfiles.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~CTempDirectory() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  CTempDirectory(const CTempDirectory&) = delete;
  CTempDirectory& operator=(const CTempDirectory&) = delete;

  const std::string& Native() const { return m_path; }
  // The directory joined with a name, in the Linux form.
  std::u16string Path(const std::string& name = "") const {
    std::string joined = name.empty() ? m_path : m_path + "/" + name;
    return std::u16string(joined.begin(), joined.end());  // the temporary folder is ASCII
  }
  std::string NativePath(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

}  // namespace qz::test
