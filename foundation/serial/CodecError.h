#pragma once
// Failures of the stream codec (compression and scrambling) that are not answered
// as a size: they are thrown as CCodecError so that the serialization stream can
// turn them into its own numbered error.
#include <stdexcept>

namespace qz {

enum class CodecErrorCode {
  // A stream in scramble mode 1 was given no key and the module's default key
  // setting is not configured: nothing is scrambled with an unknown key.
  NoScramblerKey = 1,
};

class CCodecError : public std::runtime_error {
 public:
  CCodecError(CodecErrorCode code, const char* what) : std::runtime_error(what), m_code(code) {}
  CodecErrorCode Code() const noexcept { return m_code; }

 private:
  CodecErrorCode m_code;
};

}  // namespace qz
