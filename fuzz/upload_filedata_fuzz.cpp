// The two parts of posted "Filedata" fields read from arbitrary bytes (UTF-8 texts,
// separated by NUL bytes, taken in pairs: the client name and the temporary path; a
// path "@a" or "@b" names one of the request's own files). Each pair goes through the
// upload helper's event 7. Whatever is posted, the field takes only the request's own
// files, its saved lines restore the same list, and clearing deletes nothing outside
// the upload folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/basic/upload/UploadControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/XError.h"
#include "fuzz/UploadFuzzSupport.h"
#include "platform/TextCodec.h"

namespace upload_filedata_fuzz {

using namespace qz;

std::u16string PostedText(const std::string& part) {
  if (part == "@a") return platform::Utf8ToUtf16(fuzz::Folder().files[0]);
  if (part == "@b") return platform::Utf8ToUtf16(fuzz::Folder().files[1]);
  if (part.rfind("@/", 0) == 0) return platform::Utf8ToUtf16(fuzz::Folder().folder + part.substr(1));
  return platform::Utf8ToUtf16(part);
}

}  // namespace upload_filedata_fuzz

extern "C" int QzFuzz_upload_filedata(const uint8_t* data, size_t size) {
  using namespace upload_filedata_fuzz;
  fuzz::Folder().Refill();
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(data[i]);
    }
  }
  auto* upload = new fuzz::CFuzzUpload();
  {
    CUploadEventHelper helper(*upload);
    for (size_t i = 0; i + 1 < parts.size() && i < 64; i += 2) {
      upload->m_posted[0] = PostedText(parts[i]);
      upload->m_posted[1] = PostedText(parts[i + 1]);
      CXError error;
      (void)helper.ProcessEvent(kUploadEventFileArrived, nullptr, &error);
    }
    fuzz::CheckTaken(*upload);
    // The saved lines bring back the same list.
    CByteBuffer saved;
    if (helper.Save(saved) != 1) std::abort();
    const std::u16string before = upload->GetReceivedFilesText(true);
    auto* again = new fuzz::CFuzzUpload();
    {
      CUploadEventHelper restorer(*again);
      if (restorer.Load(saved) != 1) std::abort();
      if (again->GetReceivedFilesText(true) != before) std::abort();
    }
    again->ClearReceivedFiles(false);
    again->Release();
    upload->ClearReceivedFiles(true);
  }
  upload->Release();
  if (!fuzz::Folder().OutsideIsThere()) std::abort();
  return 0;
}
