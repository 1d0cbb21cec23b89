/*
 * Carries a coded stream to base64 text and back, and runs a digest over a source's byte runs.
 * Export codes and rewinds the stream before encoding its bytes. Import empties the stream first,
 * checks the text, writes the decoded bytes as coded content and decodes them at once, so the
 * stream ends up either readable from the start or empty.
 */
#include "foundation/serial/StateToken.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/text/Base64.h"

namespace qz {
namespace {

bool IsBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

IDigestObject* CurrentDigestObject(IRequestHolder* holder) {
  ITokenRequest* request = holder ? holder->GetCurrentRequest() : nullptr;
  return request ? request->GetStorageObject() : nullptr;
}

}  // namespace

bool IsStrictBase64(const char* text, size_t n) {
  // An empty text passes here, so ImportBase64 tests for length 0 itself.
  if (n % 4 != 0) return false;
  size_t padding = 0;
  while (padding < 2 && padding < n && text[n - 1 - padding] == '=') ++padding;
  // Padding stops counting at two: "QQ==" leaves "QQ" to check, while "Q===" leaves "Q=", whose
  // '=' is no letter and fails.
  for (size_t i = 0; i < n - padding; ++i) {
    if (!IsBase64Letter(text[i])) return false;
  }
  return true;
}

CStateToken::CStateToken(const char16_t* key, IRequestHolder* requests) : m_digest(CurrentDigestObject(requests)) {
  try {
    m_stream = std::make_unique<CSerialStream>(kScrambleMode, kCompressionMode, kInitialSize, kMinGrowth, key);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the digest reference is given
    // back here.
    if (m_digest) m_digest->Release();
    m_digest = nullptr;
    throw;
  }
}

CStateToken::~CStateToken() {
  m_stream.reset();
  if (m_digest) m_digest->Release();
}

bool CStateToken::FeedEnumerator(IByteRunSource& source) {
  if (m_digest == nullptr) return false;
  m_digest->BeginDigest();
  const void* address = nullptr;
  uint32_t count = 0;
  while (source.Next(&address, &count)) {
    if (count > 0) m_digest->AddBytes(address, count);
  }
  m_digest->EndDigest(source.DigestArea());
  return true;
}

bool CStateToken::ToBase64(CRefBuffer& out) {
  const uint32_t length = m_stream->EncodeAndRewind();
  char* text = nullptr;
  size_t textLength = 0;
  Base64EncodeAlloc(m_stream->GetData(), length, &text, &textLength);
  if (text == nullptr) throw std::bad_alloc();
  // Owned from here on, so the early return and the throw below free the text too.
  std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
  // The limit is the largest int32_t, which keeps the cast below from turning negative.
  if (textLength > 0x7FFFFFFFu) return false;
  if (out.Assign(text, static_cast<int32_t>(textLength)) != 0) throw std::bad_alloc();
  return true;
}

int32_t CStateToken::ImportBase64(const char* text) {
  m_stream->Reset();
  const size_t n = text ? std::strlen(text) : 0;
  // The upper limit keeps the 32-bit count passed to WriteCodedBytes exact, since four characters
  // decode to at most three bytes.
  if (n == 0 || n > 0xFFFFFFFFu || !IsStrictBase64(text, n)) return 0;
  uint8_t* bytes = nullptr;
  size_t decoded = 0;
  Base64DecodeAlloc(text, n, &bytes, &decoded);
  // Decoding a non-empty text fails only for want of memory: that is no verdict on
  // the token.
  if (bytes == nullptr) throw std::bad_alloc();
  std::unique_ptr<uint8_t, decltype(&std::free)> owned(bytes, &std::free);
  if (decoded == 0) return 0;
  bool ok = false;
  try {
    m_stream->WriteCodedBytes(bytes, static_cast<uint32_t>(decoded));
    m_stream->Seek(0, kSeekFromStart);
    // Decode now: a text that was altered or made with another key fails here.
    ok = m_stream->Decode();
  } catch (...) {
    // Out of memory (or anything else that is not about the text): the token is
    // left empty and the caller learns why.
    m_stream->Reset();
    throw;
  }
  if (!ok) {
    m_stream->Reset();
    return 0;
  }
  m_stream->Seek(0, kSeekFromStart);
  return 1;
}

}  // namespace qz
