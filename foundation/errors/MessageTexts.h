#pragma once
// Message texts by number: the host's message callback first (when the host has
// registered one through CommandeComposante 2), else the message lookup of an error
// source (for this module, its built-in table, MessageTable.h). Texts are message
// templates; the formatting helpers expand them with typed, counted inserts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/core/ModuleServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTemplate.h"

namespace qz {

class CRefString;
class COwnedString;

// The host's message callback (HostMessageCallback, in the module's services), null
// until the host registers one.
HostMessageCallback GetHostMessageCallback();

// Text encodings of a message record.
inline constexpr int32_t kMessageUtf8 = 1;
inline constexpr int32_t kMessageUtf16 = 2;

// Filled by a message lookup, read by the unpacking routines.
struct CMessageRecord {
  int32_t nNumber = 0;               // in
  int32_t nUnused = 0;
  const void* pText = nullptr;       // the stored text
  int32_t nPackedLength = 0;         // its size in bytes
  int32_t nEncoding = 0;             // kMessageUtf8 or kMessageUtf16
  int32_t nKindBits = -1;            // 0 to 3; -1 before the lookup
};

// The module's lookup: answers 1 and fills the record from the built-in table, or 0.
int32_t LookupMessage(CMessageRecord* record);

// Answers of UnpackMessageInto.
inline constexpr int32_t kUnpackDone = 0;
inline constexpr int32_t kUnpackTruncated = 2;
inline constexpr int32_t kUnpackBadData = 4;
inline constexpr int32_t kUnpackOverrun = 5;

// Copies the record's text into the buffer: at most *capacity - 1 characters and a
// zero. On kUnpackDone and kUnpackTruncated *capacity becomes the full length of the
// text in characters; otherwise -1.
int32_t UnpackMessageInto(char16_t* buffer, int32_t* capacity, const CMessageRecord& record);
// A new malloc'd zero-terminated text holding the whole message; null on failure.
char16_t* UnpackMessageText(const CMessageRecord& record);

// The host callback's text (a 256-character buffer first, then one of the size the
// callback asks for). False when there is no callback or it does not know the number.
bool GetHostMessageText(int32_t number, std::u16string& out);
bool GetHostMessageText(int32_t number, CRefString& out);
bool GetHostMessageTextOwned(int32_t number, COwnedString& out);

// Host callback first, else the source's lookup. True when found; a message found in
// the table that cannot be unpacked gives an empty text and true.
bool GetMessageText(const CErrorSource& source, int32_t number, std::u16string& out);
bool GetMessageText(const CErrorSource& source, int32_t number, CRefString& out);
bool GetMessageTextOwned(const CErrorSource& source, int32_t number, COwnedString& out);

// Fetches the template and expands it with the inserts. True when the message was
// found and the result holds characters.
bool FormatMessageTextV(const CErrorSource& source, int32_t number, std::u16string& out, MessageInserts inserts);
bool FormatMessageTextV(const CErrorSource& source, int32_t number, COwnedString& out, MessageInserts inserts);
bool FormatMessageTextV(const CErrorSource& source, int32_t number, CRefString& out, MessageInserts inserts);

template <typename... Inserts>
bool FormatMessageText(const CErrorSource& source, int32_t number, CRefString& out, const Inserts&... inserts) {
  const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
  return FormatMessageTextV(source, number, out, list);
}
template <typename... Inserts>
bool FormatMessageTextOwned(const CErrorSource& source, int32_t number, COwnedString& out,
                            const Inserts&... inserts) {
  const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
  return FormatMessageTextV(source, number, out, list);
}

// The block of CommandeComposante 3. The buffer field is pointer-sized; the 32-bit
// layout is {0, 4, 8, 12, 16}, 20 bytes.
struct CMessageBlock {
  int32_t nUnused;
  int32_t nNumber;
  char16_t* pBuffer;
  int32_t nCapacity;  // in characters, the zero included
  int32_t nResult;
};
#if defined(QZ_M32_CHECK) || UINTPTR_MAX == 0xFFFFFFFF
static_assert(offsetof(CMessageBlock, nNumber) == 4);
static_assert(offsetof(CMessageBlock, pBuffer) == 8);
static_assert(offsetof(CMessageBlock, nCapacity) == 12);
static_assert(offsetof(CMessageBlock, nResult) == 16);
static_assert(sizeof(CMessageBlock) == 20);
#endif

// CommandeComposante 3: copies the text of the message into the block's buffer,
// cut to its capacity; writes the answer into the block and answers it (the text
// length, capacity - 1 when cut, 0 when not found).
int32_t CopyMessageToBlock(CMessageBlock* block);

// The commands of CommandeComposante: 2 registers the message callback (answers 1),
// 3 copies a message text (CopyMessageToBlock), 4 answers the kind bits of a built-in
// message (-1 when absent); any other command answers 0.
int32_t RunMessageCommand(int32_t command, intptr_t argument);

}  // namespace qz
