/*
 * Finds a message text by number and delivers it as a raw template, as a text expanded with
 * inserts, or cut into a caller's block. GetMessageText asks the host callback first and falls
 * back to the source's lookup, whose CMessageRecord RecordText turns into UTF-16. The CRefString
 * and COwnedString variants work in a local std::u16string and hand it over at the end. The one
 * piece of shared state is the callback pointer in the module services: RunMessageCommand stores
 * it and each fetch loads it again, so a newly registered callback takes effect with the next
 * fetch.
 */
#include "foundation/errors/MessageTexts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/errors/MessageTable.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"

namespace qz {

namespace {

// Characters without a closing zero; GetHostMessageText makes its buffer one element larger.
constexpr int32_t kHostFirstCapacity = 256;
constexpr int32_t kCommandSetCallback = 2;
constexpr int32_t kCommandCopyText = 3;
constexpr int32_t kCommandKindBits = 4;

// Calls the callback again with a buffer of the capacity it asked for and keeps at
// most that many characters (a second answer above it is not trusted).
bool CallHostWithCapacity(HostMessageCallback callback, int32_t number, int32_t capacity, std::u16string& out) {
  // The extra zeroed element lies beyond the capacity told to the callback, so a zero written just
  // after a full text still lands inside the buffer.
  std::vector<char16_t> buffer(static_cast<size_t>(capacity) + 1, u'\0');
  const int32_t answer = callback(number, buffer.data(), capacity);
  if (answer <= 0) return false;
  out.assign(buffer.data(), static_cast<size_t>(std::min(answer, capacity)));
  return true;
}

// The record's text as UTF-16: a view for UTF-16 records, a conversion for UTF-8.
// False for an unknown encoding or a record without text.
bool RecordText(const CMessageRecord& record, std::u16string& converted, const char16_t*& text, size_t& length) {
  // A negative size would become huge in the casts to size_t below. A null text of size 0 passes
  // and counts as an empty text.
  if (record.nPackedLength < 0 || (record.pText == nullptr && record.nPackedLength > 0)) return false;
  if (record.nEncoding == kMessageUtf16) {
    text = static_cast<const char16_t*>(record.pText);
    // The size is in bytes: 14 bytes give 7 characters, and an odd last byte is dropped.
    length = static_cast<size_t>(record.nPackedLength) / 2;
    return true;
  }
  if (record.nEncoding == kMessageUtf8) {
    converted = WideFromUtf8Text(
        std::string_view(static_cast<const char*>(record.pText), static_cast<size_t>(record.nPackedLength)));
    // The view now points into converted, so the caller must keep that string alive and unchanged
    // while it reads text.
    text = converted.data();
    length = converted.size();
    return true;
  }
  return false;
}

}  // namespace

HostMessageCallback GetHostMessageCallback() { return ModuleServices().foundation.hostMessageCallback.load(); }

int32_t LookupMessage(CMessageRecord* record) {
  if (record == nullptr) return 0;
  const CBuiltinMessage* message = FindBuiltinMessage(record->nNumber);
  if (message == nullptr) return 0;
  record->pText = message->pszText;
  // Bytes without the closing zero: a text of 5 characters gives 10, which RecordText halves
  // again.
  record->nPackedLength = static_cast<int32_t>(std::char_traits<char16_t>::length(message->pszText) * 2);
  record->nEncoding = kMessageUtf16;
  record->nKindBits = message->nKindBits;
  return 1;
}

int32_t UnpackMessageInto(char16_t* buffer, int32_t* capacity, const CMessageRecord& record) {
  if (capacity == nullptr) return kUnpackBadData;
  std::u16string converted;
  const char16_t* text = nullptr;
  size_t length = 0;
  if (buffer == nullptr || *capacity <= 0 || !RecordText(record, converted, text, length)) {
    *capacity = -1;
    return kUnpackBadData;
  }
  // The capacity is at least 1 here, so this cannot wrap. With a capacity of 1 the room is 0 and
  // just the zero is written.
  const size_t room = static_cast<size_t>(*capacity) - 1;
  const size_t copied = std::min(length, room);
  // An empty record may carry a null text pointer, which must not reach memcpy.
  if (copied > 0) std::memcpy(buffer, text, copied * sizeof(char16_t));
  buffer[copied] = 0;
  *capacity = static_cast<int32_t>(length);
  // With a capacity of 10 and a text of 12 characters, 9 are copied, *capacity becomes 12 and the
  // answer is kUnpackTruncated.
  return length > room ? kUnpackTruncated : kUnpackDone;
}

// The caller releases the result with std::free. An empty message still gets a block holding its
// zero, so null always means failure.
char16_t* UnpackMessageText(const CMessageRecord& record) {
  std::u16string converted;
  const char16_t* text = nullptr;
  size_t length = 0;
  if (!RecordText(record, converted, text, length)) return nullptr;
  auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
  if (copy == nullptr) return nullptr;
  if (length > 0) std::memcpy(copy, text, length * sizeof(char16_t));
  copy[length] = 0;
  return copy;
}

bool GetHostMessageText(int32_t number, std::u16string& out) {
  const HostMessageCallback callback = GetHostMessageCallback();
  if (callback == nullptr) return false;
  char16_t buffer[kHostFirstCapacity + 1] = {};
  const int32_t answer = callback(number, buffer, kHostFirstCapacity);
  if (answer <= 0) return false;
  // An answer of 256 is a complete text in the first buffer; 257 or more is the size to offer in a
  // second call.
  if (answer > kHostFirstCapacity) return CallHostWithCapacity(callback, number, answer, out);
  out.assign(buffer, static_cast<size_t>(answer));
  return true;
}

bool GetHostMessageText(int32_t number, CRefString& out) {
  std::u16string text;
  // The caller's string is left as it was when the host has no text.
  if (!GetHostMessageText(number, text)) return false;
  RequireRefOk(out.Assign(text.data(), static_cast<int32_t>(text.size())));
  return true;
}

bool GetHostMessageTextOwned(int32_t number, COwnedString& out) {
  std::u16string text;
  if (!GetHostMessageText(number, text)) return false;
  out.SetN(text.data(), static_cast<int32_t>(text.size()));
  return true;
}

bool GetMessageText(const CErrorSource& source, int32_t number, std::u16string& out) {
  if (GetHostMessageText(number, out)) return true;
  if (source.pfnLookup == nullptr) return false;
  CMessageRecord record;
  record.nNumber = number;
  if (source.pfnLookup(&record) == 0) return false;
  // Emptied before unpacking, so a record that cannot be unpacked leaves no former text behind.
  out.clear();
  // The copy is freed also when the assignment runs out of memory.
  const std::unique_ptr<char16_t, decltype(&std::free)> text(UnpackMessageText(record), &std::free);
  if (text) out = text.get();
  return true;
}

bool GetMessageText(const CErrorSource& source, int32_t number, CRefString& out) {
  std::u16string text;
  if (!GetMessageText(source, number, text)) return false;
  RequireRefOk(out.Assign(text.data(), static_cast<int32_t>(text.size())));
  return true;
}

bool GetMessageTextOwned(const CErrorSource& source, int32_t number, COwnedString& out) {
  std::u16string text;
  if (!GetMessageText(source, number, text)) return false;
  out.SetN(text.data(), static_cast<int32_t>(text.size()));
  return true;
}

bool FormatMessageTextV(const CErrorSource& source, int32_t number, std::u16string& out, MessageInserts inserts) {
  // No insert may point into out: inserts hold bare pointers, and out is emptied before they are
  // read.
  out.clear();
  std::u16string messageTemplate;
  if (!GetMessageText(source, number, messageTemplate)) return false;
  AppendFromTemplate(out, messageTemplate.c_str(), inserts);
  return !out.empty();
}

bool FormatMessageTextV(const CErrorSource& source, int32_t number, COwnedString& out, MessageInserts inserts) {
  std::u16string text;
  const bool done = FormatMessageTextV(source, number, text, inserts);
  // Written after the expansion, so an insert may refer to the former text of out. On failure out
  // is replaced by an empty text.
  out.SetN(text.data(), static_cast<int32_t>(text.size()));
  return done;
}

bool FormatMessageTextV(const CErrorSource& source, int32_t number, CRefString& out, MessageInserts inserts) {
  std::u16string text;
  const bool done = FormatMessageTextV(source, number, text, inserts);
  RequireRefOk(out.Assign(text.data(), static_cast<int32_t>(text.size())));
  return done;
}

int32_t CopyMessageToBlock(CMessageBlock* block) {
  if (block == nullptr) return 0;
  // Set first, so that the early returns below leave 0 in the block.
  block->nResult = 0;
  char16_t* buffer = block->pBuffer;
  const int32_t capacity = block->nCapacity;
  if (buffer == nullptr || capacity <= 0) return 0;

  if (const HostMessageCallback callback = GetHostMessageCallback()) {
    const int32_t answer = callback(block->nNumber, buffer, capacity);
    if (answer > 0) {
      // The callback is given the full capacity, zero included. With a capacity of 20, an answer
      // of 19 leaves index 19 for the zero; an answer of 20 takes the other branch.
      if (answer < capacity) {
        buffer[answer] = 0;
        block->nResult = answer;
      } else {
        // The text does not fit with its zero: fetch it whole, then cut it to the
        // caller's capacity like a built-in text.
        std::u16string text;
        // If the second call brings nothing, the caller finds an empty text instead of the
        // unterminated first answer.
        buffer[0] = 0;
        if (CallHostWithCapacity(callback, block->nNumber, answer, text)) {
          block->nResult = static_cast<int32_t>(
              CopyTextBounded(buffer, static_cast<size_t>(capacity), text.c_str(), static_cast<int64_t>(text.size())));
        }
      }
      // Once the callback has answered above 0 the built-in table is not consulted, even when the
      // second call failed.
      return block->nResult;
    }
  }

  CMessageRecord record;
  record.nNumber = block->nNumber;
  if (LookupMessage(&record) == 0) return 0;
  int32_t length = capacity;
  const int32_t status = UnpackMessageInto(buffer, &length, record);
  if (status == kUnpackDone) {
    block->nResult = length;
  } else if (status == kUnpackTruncated) {
    // After truncation length holds the full length of the message, so the count written comes
    // from the capacity.
    block->nResult = capacity - 1;
  }
  return block->nResult;
}

int32_t RunMessageCommand(int32_t command, intptr_t argument) {
  switch (command) {
    case kCommandSetCallback:
      // An argument of 0 removes the callback, and lookups go back to the tables.
      ModuleServices().foundation.hostMessageCallback.store(reinterpret_cast<HostMessageCallback>(argument));
      return 1;
    case kCommandCopyText:
      return CopyMessageToBlock(reinterpret_cast<CMessageBlock*>(argument));
    case kCommandKindBits: {
      const CBuiltinMessage* message = FindBuiltinMessage(static_cast<int32_t>(argument));
      return message ? message->nKindBits : -1;
    }
    default:
      return 0;
  }
}

}  // namespace qz
