// What the host hands back to an upload field: the first byte picks the form. Even: the
// handler's saved lines (UTF-16 bytes, "name;path" lines joined by CR LF; "@a", "@b"
// and "@/" in them stand for the request's files and folder). Odd: the field's saved
// block (the type code, then its blocks), which must load whole or be refused, and save again
// to bytes that load into a fresh field and save the same. Restored lines take only
// the request's own files and delete nothing outside the upload folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "controls/basic/upload/UploadControl.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/UploadFuzzSupport.h"
#include "platform/TextCodec.h"

namespace upload_lines_fuzz {

using namespace qz;

void Replace(std::u16string& text, std::u16string_view mark, const std::string& path) {
  const std::u16string wide = platform::Utf8ToUtf16(path);
  for (size_t at = text.find(mark); at != std::u16string::npos; at = text.find(mark, at + wide.size())) {
    text.replace(at, mark.size(), wide);
  }
}

void FuzzLines(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  Replace(text, u"@a", fuzz::Folder().files[0]);
  Replace(text, u"@b", fuzz::Folder().files[1]);
  Replace(text, u"@/", fuzz::Folder().folder + "/");
  CByteBuffer bytes;
  bytes.Assign(text.data(), static_cast<int32_t>(text.size() * 2));
  auto* upload = new fuzz::CFuzzUpload();
  {
    CUploadEventHelper helper(*upload);
    if (helper.Load(bytes) != 1) std::abort();
    fuzz::CheckTaken(*upload);
    upload->ClearReceivedFiles(true);
  }
  upload->Release();
}

std::string Saved(CUploadControl& upload) {
  CSerialStream stream(0, 0);
  upload.SaveState(stream, CSerialOptions{});
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetLength());
}

void Load(CUploadControl& upload, const uint8_t* data, size_t size) {
  CSerialStream stream(0, 0);
  if (size > 0) stream.Write(data, static_cast<uint32_t>(size));
  stream.Rewind();
  (void)stream.ReadDwordValue();  // the type code, read by the owner's list
  upload.LoadState(stream, CSerialOptions{});
}

void FuzzBlock(const uint8_t* data, size_t size) {
  auto* upload = new fuzz::CFuzzUpload();
  if (fuzz::Loads([&] { Load(*upload, data, size); })) {
    const std::string first = Saved(*upload);
    auto* again = new fuzz::CFuzzUpload();
    if (!fuzz::Loads([&] { Load(*again, reinterpret_cast<const uint8_t*>(first.data()), first.size()); })) {
      std::abort();
    }
    if (Saved(*again) != first) std::abort();
    again->Release();
  }
  upload->Release();
}

}  // namespace upload_lines_fuzz

extern "C" int QzFuzz_upload_lines(const uint8_t* data, size_t size) {
  using namespace upload_lines_fuzz;
  if (size == 0) return 0;
  fuzz::Folder().Refill();
  if (data[0] % 2 == 0) {
    FuzzLines(data + 1, size - 1);
  } else {
    FuzzBlock(data + 1, size - 1);
  }
  if (!fuzz::Folder().OutsideIsThere()) std::abort();
  return 0;
}
