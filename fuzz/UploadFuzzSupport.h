#pragma once
// What the upload fuzz targets share: an upload field whose request is a folder of the
// process (made once, holding two files the "request" made; a third file lies in a
// sibling folder outside it), and the checks every input must pass: every file taken
// lies in the folder and is one the request made, no client name keeps CR or LF, and
// the file outside is never deleted.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "controls/basic/upload/UploadControl.h"
#include "platform/TextCodec.h"

namespace qz::fuzz {

struct CUploadFolder {
  std::string folder;
  std::string outside;
  std::vector<std::string> files;

  CUploadFolder() {
    char pattern[] = "/tmp/qzfuzzupload-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    const std::string root = pattern;
    folder = root + "/up";
    if (::mkdir(folder.c_str(), 0700) != 0 || ::mkdir((root + "/up2").c_str(), 0700) != 0) std::abort();
    files = {folder + "/a.tmp", folder + "/b.tmp"};
    outside = root + "/up2/c.tmp";
    Refill();
    if (::symlink(outside.c_str(), (folder + "/link.tmp").c_str()) != 0) std::abort();
  }
  // The request's files come back after a deletion; the outside file must be there.
  void Refill() const {
    for (const std::string& path : files) Write(path);
    struct stat status {};
    if (::stat(outside.c_str(), &status) != 0) Write(outside);
  }
  bool OutsideIsThere() const {
    struct stat status {};
    return ::stat(outside.c_str(), &status) == 0;
  }
  static void Write(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fputs("x", file);
    std::fclose(file);
  }
};

inline CUploadFolder& Folder();

// Removes the tree when the process ends.
inline void RemoveUploadFolder() {
  const CUploadFolder& tree = Folder();
  for (const std::string& path : tree.files) ::unlink(path.c_str());
  ::unlink((tree.folder + "/link.tmp").c_str());
  ::unlink(tree.outside.c_str());
  const std::string root = tree.folder.substr(0, tree.folder.size() - 3);
  ::rmdir(tree.folder.c_str());
  ::rmdir((root + "/up2").c_str());
  ::rmdir(root.c_str());
}

inline CUploadFolder& Folder() {
  static CUploadFolder* folder = [] {
    auto* made = new CUploadFolder();
    std::atexit(&RemoveUploadFolder);
    return made;
  }();
  return *folder;
}

class CFuzzUpload final : public CUploadControl {
 public:
  CFuzzUpload() : CUploadControl(nullptr) { (void)AfterCreate(); }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  bool GetUploadFolder(std::u16string& out) override {
    out = platform::Utf8ToUtf16(Folder().folder);
    return true;
  }
  // Only the request's own files, by their real path.
  bool TakeFileInCharge(const std::u16string& path, CXError*) override {
    const std::string real = platform::Utf16ToUtf8(path);
    for (const std::string& file : Folder().files) {
      if (real == file) return true;
    }
    return false;
  }
  bool ReadPostedFile(std::u16string& clientName, std::u16string& path) override {
    clientName = m_posted[0];
    path = m_posted[1];
    return true;
  }
  std::u16string m_posted[2];
};

// Every file taken is one of the request's, and no client name holds CR or LF.
inline void CheckTaken(const CUploadControl& upload) {
  for (const CReceivedFile& file : upload.GetReceivedFiles()) {
    bool known = false;
    for (const std::string& own : Folder().files) known = known || platform::Utf16ToUtf8(file.sTempPath) == own;
    if (!known) std::abort();
    if (file.sClientName.find_first_of(u"\r\n") != std::u16string::npos) std::abort();
  }
}

}  // namespace qz::fuzz
