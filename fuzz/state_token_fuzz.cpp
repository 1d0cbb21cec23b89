// State tokens: any text from the browser is refused cleanly or decodes into a
// stream whose reads stay within the data. The input is taken twice: as the token
// text itself, and as raw bytes made into a text (which reaches the unscrambling
// and decompression of the coded region).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text/Base64.h"
#include "foundation/strings/RefString.h"
#include "foundation/serial/StateToken.h"
#include "foundation/errors/XError.h"

namespace state_token_fuzz {

void ReadBack(qz::CStateToken& token) {
  qz::CSerialStream& stream = token.Stream();
  try {
    for (int i = 0; i < 4; ++i) (void)stream.ReadDwordValue();
    qz::CRefString text;
    (void)stream.ReadRefText(text, qz::kTextModeTaggedOrZero, 65001);
    uint8_t digest[20];
    stream.Read(digest, sizeof digest);
  } catch (const qz::CXError&) {
    // A read past the data: the numbered error, never a fault.
  }
}

void Import(const std::string& text) {
  qz::CStateToken token(u"fuzzing key text", nullptr);
  const int32_t answer = token.ImportBase64(text.c_str());
  if (answer == 0 && token.Stream().GetLength() != 0) std::abort();  // a refused text leaves nothing
  if (answer == 1) {
    if (token.Stream().GetPosition() != 0) std::abort();
    ReadBack(token);
  }
}

}  // namespace state_token_fuzz

extern "C" int QzFuzz_state_token(const uint8_t* data, size_t size) {
  using namespace state_token_fuzz;
  std::string text(reinterpret_cast<const char*>(data), size);
  Import(text.c_str());  // up to the first zero, as the token reads it

  char* encoded = nullptr;
  size_t length = 0;
  qz::Base64EncodeAlloc(data, size, &encoded, &length);
  if (encoded == nullptr) return 0;
  Import(std::string(encoded, length));
  std::free(encoded);
  return 0;
}
