/*
 * Builds line reading, formatted writing and copying from a stream's own virtual calls, and gives
 * do-nothing answers for locks, paths and preallocation. The formatted writes measure the text,
 * format it into a string and pass that to Write; CopyTo moves blocks from Read to the target's
 * Write. ReadLine reads ahead in chunks and then seeks back to the end of the line, so it needs a
 * stream that can seek. Each stream holds a count on its error object from construction to
 * destruction.
 */
#include "foundation/files/XStream.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "foundation/strings/Format.h"

namespace qz {
namespace {

// The line reader shared by both character widths: chunks of 80 units.
template <typename Char>
int32_t ReadLineImpl(IXStream& stream, Char* buffer, int32_t capacity, bool* truncated, uint32_t flags) {
  constexpr uint32_t kChunk = 80;
  constexpr uint32_t kUnit = sizeof(Char);
  if (truncated) *truncated = false;
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = 0;
  const bool crLfOnly = (flags & kReadLineCrLfOnly) != 0;
  int32_t length = 0;
  bool readAny = false;
  // The spare unit takes the character after a CR that falls on the chunk's last place.
  Char chunk[kChunk + 1];
  while (true) {
    // The final position is worked out from here, however far the reads below went ahead.
    const uint64_t chunkStart = stream.GetPosition();
    uint32_t got = 0;
    if (!stream.Read(chunk, kChunk * kUnit, &got)) return 0;
    uint32_t units = got / kUnit;
    // Nothing more to read. If an earlier pass took a full chunk, as with a last line of exactly
    // 80 units and no line end, that line still counts.
    if (units == 0) {
      // An odd trailing byte of a wide stream is not a character.
      return readAny ? 1 : 0;
    }
    readAny = true;
    uint32_t end = units;     // index of the line end in the chunk
    uint32_t endLength = 0;   // its units (1 or 2)
    for (uint32_t i = 0; i < units; ++i) {
      if (chunk[i] == Char('\r')) {
        if (i + 1 == units && units > kChunk) {
          // A second CR at the end of an already extended chunk: this chunk stops
          // before it, and the next chunk starts with it.
          units = end = i;
          break;
        }
        if (i + 1 == units) {
          // A CR at the chunk's end: the next unit decides.
          uint32_t more = 0;
          if (!stream.Read(chunk + units, kUnit, &more)) return 0;
          if (more == kUnit) ++units;
        }
        if (i + 1 < units && chunk[i + 1] == Char('\n')) {
          end = i;
          endLength = 2;
          break;
        }
        if (!crLfOnly) {
          end = i;
          endLength = 1;
          break;
        }
      } else if (chunk[i] == Char('\n') && !crLfOnly) {
        end = i;
        endLength = 1;
        break;
      }
    }
    // One place is kept for the terminator: with capacity 7 and nothing stored yet, 6 units fit.
    const uint32_t room = static_cast<uint32_t>(capacity - 1 - length);
    const uint32_t take = std::min(end, room);
    std::copy(chunk, chunk + take, buffer + length);
    length += static_cast<int32_t>(take);
    buffer[length] = 0;
    uint64_t next;
    bool done = true;
    if (take < end) {
      if (truncated) *truncated = true;
      next = chunkStart + uint64_t{take} * kUnit;
    } else if (endLength != 0) {
      next = chunkStart + uint64_t{end + endLength} * kUnit;
    } else {
      next = chunkStart + uint64_t{units} * kUnit;
      done = got < kChunk * kUnit;  // the end of the data ends the last line
    }
    const uint64_t position = stream.GetPosition();
    // The difference is unsigned and wraps when next lies behind position; the cast makes it
    // negative. After 80 bytes read from 0 with a first line "one" and CR LF, next is 5 and the
    // seek is -75.
    if (position != next && !stream.Seek(static_cast<int64_t>(next - position), 1)) return 0;
    if (done) return 1;
  }
}

}  // namespace

IXStream::IXStream() : m_error(new CXError()) { m_error->AddRef(); }

IXStream::~IXStream() { m_error->Release(); }

void IXStream::ClearError() {
  if (!m_error->IsCleared()) m_error->Clear();
}

int32_t IXStream::WriteFormatted(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t answer = WriteFormattedV(format, args);
  va_end(args);
  return answer;
}

int32_t IXStream::WriteFormattedNarrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t answer = WriteFormattedNarrowV(format, args);
  va_end(args);
  return answer;
}

int32_t IXStream::WriteFormattedV(const char16_t* format, va_list args) {
  if (format == nullptr) return 0;
  // Formatting uses up an argument list, so the measuring pass gets a copy and args stays fresh
  // for the second pass.
  va_list measure;
  va_copy(measure, args);
  const size_t length = FormatWideV(nullptr, 0, format, measure);
  va_end(measure);
  // Keeps the byte count within 32 bits: at most 0x3FFFFFFF units, which are 0x7FFFFFFE bytes.
  if (length > 0x7FFFFFFFu / sizeof(char16_t)) return 0;
  std::u16string text(length, u'\0');
  FormatWideV(text.data(), length + 1, format, args);
  return Write(text.data(), static_cast<uint32_t>(length * sizeof(char16_t)), nullptr);
}

int32_t IXStream::WriteFormattedNarrowV(const char* format, va_list args) {
  if (format == nullptr) return 0;
  va_list measure;
  va_copy(measure, args);
  const size_t length = FormatNarrowV(nullptr, 0, format, measure);
  va_end(measure);
  if (length > 0x7FFFFFFFu) return 0;
  std::string text(length, '\0');
  // The capacity includes the string's own terminator place, but Write gets only length bytes.
  FormatNarrowV(text.data(), length + 1, format, args);
  return Write(text.data(), static_cast<uint32_t>(length), nullptr);
}

int32_t IXStream::ReadLine(char16_t* buffer, int32_t capacity, bool* truncated, uint32_t flags) {
  return ReadLineImpl(*this, buffer, capacity, truncated, flags);
}

int32_t IXStream::ReadLine(char* buffer, int32_t capacity, bool* truncated, uint32_t flags) {
  return ReadLineImpl(*this, buffer, capacity, truncated, flags);
}

int32_t IXStream::CopyTo(IXStream* target, int64_t count) {
  if (target == nullptr) return 0;
  uint64_t wanted;
  if (count >= 0) {
    wanted = static_cast<uint64_t>(count);
  } else {
    const uint64_t size = GetSize();
    const uint64_t position = GetPosition();
    if (size == kStreamInvalidSize) return 0;
    // A position at or past the end leaves nothing to copy; a plain subtraction would wrap to a
    // huge count.
    wanted = size > position ? size - position : 0;
  }
  if (wanted == 0) return 1;
  const uint32_t chunk = CopyChunkSize();
  // Lack of memory becomes the answer 0 instead of an exception.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[chunk]);
  if (!buffer) return 0;
  while (wanted > 0) {
    const uint32_t ask = static_cast<uint32_t>(std::min<uint64_t>(chunk, wanted));
    uint32_t got = 0;
    if (!Read(buffer.get(), ask, &got)) return 0;
    if (got > 0 && !target->Write(buffer.get(), got, nullptr)) return 0;
    wanted -= got;
    // Ends with success, so a count larger than the remaining data copies what there is.
    if (got < ask) break;  // the end of the data
  }
  return 1;
}

// These defaults grant a lock without doing anything; a stream with real locks overrides them.
int32_t IXStream::LockRangeReported(uint64_t, uint64_t) { return 1; }
int32_t IXStream::UnlockRangeReported(uint64_t, uint64_t) { return 1; }
int32_t IXStream::LockRange(uint64_t, uint64_t) { return 1; }
int32_t IXStream::UnlockRange(uint64_t, uint64_t) { return 1; }
void IXStream::SetPath(const char16_t*) {}
int32_t IXStream::GetPathFromHandle(char16_t*) { return 0; }
int32_t IXStream::LockWhole(int32_t, int32_t) { return 1; }
int32_t IXStream::Preallocate(uint64_t) { return 1; }

}  // namespace qz
