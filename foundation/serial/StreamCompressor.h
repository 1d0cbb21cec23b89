#pragma once
// Drives a CLzwCodec over a serialization stream's coded region: the stream hands
// it the region as input and its coding work buffer as output.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/serial/LzwCodec.h"

namespace qz {

class CStreamCompressor {
 public:
  static constexpr uint8_t kModeUnset = 255;
  static constexpr uint8_t kModeStoredOnly = 0;
  static constexpr uint8_t kModeLzw = 4;

  CStreamCompressor() = default;
  CStreamCompressor(const CStreamCompressor&) = delete;
  CStreamCompressor& operator=(const CStreamCompressor&) = delete;
  virtual ~CStreamCompressor();

  // Keeps the codec when the mode is unchanged, or when the mode is 0 and a codec
  // exists; otherwise a new codec replaces the old one, the mode becoming 4 for any
  // non-zero mode and 0 for 0.
  void SetUp(uint8_t mode);

  void SetInput(const uint8_t* data, size_t length) {
    m_input = data;
    m_inputLength = length;
  }
  void SetOutput(uint8_t* area, size_t size) {
    m_output = area;
    m_outputSize = size;
  }

  // Codes the input into the output area; answers the block size (-1 when the
  // area is smaller than the codec's MaxCodedSize of the input). Clears the input.
  int64_t Compress();
  // Decodes the block at the input into the output area (or into the growable
  // area when one is set); answers the plain size, or -1 for a damaged block (see
  // CLzwCodec::Decompress).
  int64_t Decompress();
  // A growable area for Decompress instead of the output area (null: none).
  void SetGrowableOutput(ILzwOutputArea* area) { m_growable = area; }

  CLzwCodec* Codec() const { return m_codec.get(); }
  uint8_t Mode() const { return m_mode; }
  const uint8_t* Input() const { return m_input; }
  size_t InputLength() const { return m_inputLength; }

 private:
  std::unique_ptr<CLzwCodec> m_codec;
  uint8_t m_mode = kModeUnset;
  const uint8_t* m_input = nullptr;
  size_t m_inputLength = 0;
  uint8_t* m_output = nullptr;
  size_t m_outputSize = 0;
  ILzwOutputArea* m_growable = nullptr;
};

}  // namespace qz
