// Row-position tokens of the lists: any text from the browser is refused with 0 and
// leaves the empty position, or reads as exactly one value followed by exactly the
// record number (kinds 51, 52, 79) or the key digest (other kinds). What reads is
// written again and reads back the same. The input is taken as the token text, and
// also as raw bytes made into a token text with the list's key (which reaches the
// unscrambling, the decompression and the payload reader).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/Base64.h"
#include "foundation/values/RowPositionToken.h"

namespace position_token_fuzz {

constexpr const char16_t* kKey = u"CUSTOMER";

// The payload bytes of the token as it stands (plain, before coding).
std::string Payload(qz::CRowPositionToken& token) {
  token.WritePayload();
  qz::CSerialStream& stream = token.Stream();
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetLength());
}

void Check(const char* text, int32_t kind) {
  qz::CRowPositionToken token(kKey, nullptr);
  token.SetKeyKind(kind);
  const int32_t answer = token.LoadFromText(text);
  if (answer == 0) {
    if (!token.IsEmptyPosition()) std::abort();  // a refused text leaves the empty position
    return;
  }
  if (answer != 1) std::abort();
  // Written again, it reads back the same.
  const std::string first = Payload(token);
  qz::CRefBuffer again;
  if (!token.ToBase64(again)) return;
  qz::CRowPositionToken reader(kKey, nullptr);
  reader.SetKeyKind(kind);
  if (reader.LoadFromText(again.GetText()) != 1) std::abort();
  if (Payload(reader) != first) std::abort();
}

void CheckAll(const char* text) {
  for (const int32_t kind : {51, 60}) Check(text, kind);
}

}  // namespace position_token_fuzz

extern "C" int QzFuzz_position_token(const uint8_t* data, size_t size) {
  using namespace position_token_fuzz;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckAll(text.c_str());  // up to the first zero, as the token reads it

  // The bytes as the coded stream of a token.
  char* encoded = nullptr;
  size_t length = 0;
  qz::Base64EncodeAlloc(data, size, &encoded, &length);
  if (encoded == nullptr) return 0;
  CheckAll(std::string(encoded, length).c_str());
  std::free(encoded);

  // The bytes as a payload, coded with the key: the reader of the payload itself.
  try {
    qz::CRowPositionToken token(kKey, nullptr);
    qz::CSerialStream& stream = token.Stream();
    stream.Reset();
    if (size > 0) stream.Write(data, static_cast<uint32_t>(size));
    qz::CRefBuffer coded;
    if (token.ToBase64(coded)) CheckAll(coded.GetText());
  } catch (const qz::CXError&) {
    // A payload too large to code: not a token.
  }
  return 0;
}
