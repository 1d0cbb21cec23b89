#pragma once
// CStateToken: a small record of state that goes to the browser as base64 text and
// comes back with a later request. Its fields are written into a coded
// serialization stream (compressed, then scrambled with the token's key text); a
// 20-byte digest of the web server, or a record number, written among them
// identifies the row or appointment the token names.
//
// A token text from the browser is untrusted: CStateToken::ImportBase64 accepts
// only strict base64 and decodes the stream at once, so a text that is damaged,
// altered or made with another key fails there (answer 0) instead of giving
// unusable data later. The scrambler does not detect changes: a changed text that
// still decodes gives fields that the reader must range-check like any saved state.
#include <cstdint>
#include <memory>

#include "foundation/serial/ByteRunSource.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/TokenRequest.h"

namespace qz {

class CStateToken {
 public:
  static constexpr int32_t kScrambleMode = 1;
  static constexpr int32_t kCompressionMode = 1;
  static constexpr uint32_t kInitialSize = 1024;
  static constexpr uint32_t kMinGrowth = 1024;

  // Takes the digest object of the holder's current request (none without a holder or
  // outside a request), then sets up the stream with the key text (null: the module's
  // default key setting). When that throws, the digest object is released first.
  CStateToken(const char16_t* key, IRequestHolder* requests);
  CStateToken(const CStateToken&) = delete;
  CStateToken& operator=(const CStateToken&) = delete;
  virtual ~CStateToken();

  // A digest of the source's runs into its digest area: begin, every run of a
  // byte count above 0, end. False when the token has no digest object.
  [[nodiscard]] bool FeedEnumerator(IByteRunSource& source);
  // The stream, coded when still plain and rewound, as base64 text. False when
  // the text would exceed 2 GB; std::bad_alloc when memory runs out.
  bool ToBase64(CRefBuffer& out);
  // Replaces the stream with the token text (up to its terminator; null is "")
  // and decodes it, positioned at the start. 0 for a text that is not strict
  // base64 or whose content does not decode (the stream is then empty); 1 otherwise.
  // Running out of memory is not an invalid token: std::bad_alloc (stream empty).
  int32_t ImportBase64(const char* text);

  CSerialStream& Stream() { return *m_stream; }
  IDigestObject* DigestObject() const { return m_digest; }

 private:
  IDigestObject* m_digest = nullptr;
  std::unique_ptr<CSerialStream> m_stream;
};

// True when the n characters are strict base64: the standard alphabet, n a
// multiple of 4, '=' only as the last one or two characters.
bool IsStrictBase64(const char* text, size_t n);

}  // namespace qz
