// Handler tables of the text and buffer kinds: the shared wide string (16, 148,
// 149), the shared 8-bit buffer (19), binary content (28), the 32-byte buffer
// (155), the owned texts (18, 110), the single characters (17, 81) and the fixed
// texts (24, 25, 128, 129).
#include <cstdlib>
#include <new>
#include <cstring>
#include <string>

#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/ValueFamilies.h"

namespace qz::valuedata {

// Counts the bytes before the first zero byte, reading at most limit of them, so the text needs no
// terminator when the limit covers it. "abc" with limit 2 gives 2, and a null text gives 0.
size_t NarrowLength(const char* text, size_t limit) {
  size_t n = 0;
  if (text) {
    while (n < limit && text[n]) ++n;
  }
  return n;
}

// The same count in 16-bit units. The limit is in units too, so a caller holding a byte count
// halves it first, as FixedWideFamily::SetData does.
size_t WideLength(const char16_t* text, size_t limit) {
  size_t n = 0;
  if (text) {
    while (n < limit && text[n]) ++n;
  }
  return n;
}

namespace {

constexpr char16_t kEmptyWide[1] = {0};
constexpr char kEmptyNarrow[1] = {0};

// ---- Shared blocks (payload = the data pointer of a host block) -------------

void ReplaceBlock(CValueData* self, void* block) {
  // Takes over one hold on the block that the caller already owns and adds none itself. The new
  // pointer is in place before the old block is released, so the payload does not point at a
  // released block.
  void* old = LoadPointer(self);
  StorePointer(self, block);
  if (old) refblock::Release(old);
}

// Shares the block whose data pointer is found at `holder` (a CRefString or
// CRefBuffer, or a result area holding such a pointer).
void ShareBlockAt(CValueData* self, const void* holder) {
  // The new hold is taken before ReplaceBlock drops the old one. If the holder is this value's own
  // payload, a count of 1 goes to 2 and back to 1; the other order would release the block while
  // it is still needed.
  void* block = PointerAt(holder);
  if (block) refblock::AddRef(block);
  ReplaceBlock(self, block);
}

// The length is in bytes and leaves the terminator out. A wide "ab" has length 4, and a null
// payload counts as 0.
uint32_t BlockLength(const CValueData* self) {
  void* block = LoadPointer(self);
  return block ? refblock::Header(block)->length : 0;
}

// Base of the kinds whose payload owns one hold on a counted block. Storing a pointer here must be
// matched by a hold, because DropPayload and every ReplaceBlock give one back.
template <typename F>
struct SharedBlockFamily : PointerPayloadFamily<F> {
  static void DropPayload(CValueData* self) { ReplaceBlock(self, nullptr); }
  static int32_t SetPayload(CValueData* self, const void* holder) {
    ShareBlockAt(self, holder);
    return kValueDone;
  }
};

// What the shared wide text (16) and the shared narrow text or bytes (19) have in
// common: a block of the host's, read and copied with its terminator (two zero
// bytes for a wide text, one for a narrow one).
template <typename F, typename Holder, typename Char>
struct SharedTextFamily : SharedBlockFamily<F> {
  // Does not return null: an empty value answers with the one-character constant of the matching
  // width, so the copying methods below need no branch for it.
  static const Char* Text(const CValueData* self) {
    auto* text = static_cast<const Char*>(LoadPointer(self));
    if (text) return text;
    if constexpr (sizeof(Char) == 2)
      return kEmptyWide;
    else
      return kEmptyNarrow;
  }
  static Holder Share(CValueData* self) {
    Holder shared;
    shared.ShareData(static_cast<Char*>(LoadPointer(self)));
    return shared;
  }
  // For another value, the target is retyped and then given its own hold on the same block, so no
  // characters are copied. For the value itself this part is skipped and just the flag bits are
  // handled.
  static int32_t CopyTo(CValueData* self, CValue* target) {
    if (&target->m_oData != self) {
      // What SetString (SetBuffer) does, with the block shared straight into the
      // target: one more holder, and no holder object in between.
      target->SetType(sizeof(Char) == 2 ? kTypeWideText : kTypeNarrowText);
      // The payload bytes are themselves a stored data pointer, so their address can serve as the
      // holder that ShareBlockAt reads.
      ShareBlockAt(&target->m_oData, self->m_abyPayload);
      // Leaves the target without flag bits of its own before CopyFlagBits deals with those of the
      // source.
      target->m_oData.m_wType = static_cast<uint16_t>(target->m_oData.m_wType & ~kValueFlagBits);
    }
    CopyFlagBits(self, target);
    return kValueDone;
  }
  static int32_t CopyPayload(CValueData* self, void* area) {
    // Assigns to the holder instead of constructing one, so the area must already contain a live
    // Holder of this family's type.
    if (area) *static_cast<Holder*>(area) = Share(self);
    return kValueDone;
  }
  // The terminator is counted: a wide "ab" answers 4 + 2 = 6, a narrow "ab" 3, and an empty wide
  // text 2. CopyData writes exactly this many bytes, so the two must change together.
  static int32_t GetDataSize(CValueData* self, uint32_t* size) {
    return Answer(size, BlockLength(self) + sizeof(Char));
  }
  static int32_t GetDataAddress(CValueData* self, const void** address) { return Answer(address, Text(self)); }
  static int32_t CopyData(CValueData* self, void* area) {
    // Relies on the terminator standing directly behind the block's length. For a null payload the
    // length is 0 and the terminator comes from the empty constant.
    if (area) std::memcpy(area, Text(self), BlockLength(self) + sizeof(Char));
    return kValueDone;
  }
  static int32_t GetDataSizeNoTerminator(CValueData* self, uint32_t* size) { return Answer(size, BlockLength(self)); }
  static int32_t CopyDataNoTerminator(CValueData* self, void* area) {
    if (area) std::memcpy(area, Text(self), BlockLength(self));
    return kValueDone;
  }
  // The count is in bytes and is divided down to whole characters: 5 bytes of wide data give 2
  // characters and the odd byte is dropped. Null data gives length 0 whatever the count says.
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    Holder text;
    int32_t answer = text.Assign(static_cast<const Char*>(data), data ? static_cast<int32_t>(count / sizeof(Char)) : 0);
    // The old block is still in the payload here, so a failed assignment leaves the value as it
    // was.
    if (answer != kRefOk) return answer;
    // DetachData passes the local holder's hold to the payload, which is why no AddRef is made.
    ReplaceBlock(self, text.DetachData());
    return kValueDone;
  }
};

// Wide text, shared (16, and 148, 149 which keep their code).
struct WideTextFamily : SharedTextFamily<WideTextFamily, CRefString, char16_t> {
  static int32_t GetWideText(CValueData* self, const char16_t** text) { return Answer(text, Text(self)); }
  // Half the stored byte length, with no scan for a zero character: a zero inside the text is
  // counted like any other unit.
  static int32_t GetLength(CValueData* self, uint32_t* length) { return Answer(length, BlockLength(self) / 2); }
  // Common path of the narrow setters. The bytes are converted into a separate string first, so a
  // conversion error returns with the old text intact. Null or zero bytes skip the conversion and
  // leave the value with an empty text.
  static int32_t FromBytes(CValueData* self, uint32_t codePage, const char* bytes, uint32_t count) {
    CRefString text;
    int32_t answer = kRefOk;
    if (bytes && count) answer = text.SetFromBytes(bytes, static_cast<int32_t>(count), 0, codePage);
    if (answer != kRefOk) return answer;
    ReplaceBlock(self, text.DetachData());
    return kValueDone;
  }
  // Without a code page from the caller the host's is used, unlike the owned and inline texts
  // below, which use 1252.
  static int32_t SetFromNarrow(CValueData* self, const char* bytes, uint32_t count) {
    return FromBytes(self, HostTextCodePage(), bytes, count);
  }
  static int32_t SetFromNarrowCp(CValueData* self, uint32_t codePage, const char* bytes, uint32_t count) {
    return FromBytes(self, codePage, bytes, count);
  }
  // The text's bytes without its terminator: the string's own terminator ends it
  // (handing the terminator over too would put a zero character into the text).
  static int32_t SetFromNarrowText(CValueData* self, const char* text) {
    return self->SetFromNarrow(text, static_cast<uint32_t>(NarrowLength(text)));
  }
  static int32_t SetFromNarrowTextCp(CValueData* self, uint32_t codePage, const char* text) {
    return self->SetFromNarrowCp(codePage, text, static_cast<uint32_t>(NarrowLength(text)));
  }
};

// Wide text (16) held in room its holder keeps (CValue::SetHeldText). The room has a
// host block's layout, so the shared text's readers serve it as they are; an
// operation that would share or change the block first moves the text into a block of
// the host's own (TakeOwnBlock), and the value then carries on as a shared text.
struct HeldWideTextFamily : WideTextFamily {
  // The room is the holder's: the value only forgets it.
  static int32_t Destroy(CValueData* self, int32_t) {
    // The inherited DropPayload would release the block, but this memory belongs to the keeper of
    // the room. Clearing the pointer is all the value may do with it.
    StorePointer(self, nullptr);
    self->m_pHandler = EmptyValueHandler();
    return kValueDone;
  }
  // Turns the held text into an ordinary shared one: copy the characters, swap the pointer, switch
  // the handler. After success, calls made through self reach WideTextFamily, so the methods below
  // can repeat their own call without coming back here.
  static int32_t TakeOwnBlock(CValueData* self) {
    CRefString text;
    const int32_t answer = text.Assign(Text(self), static_cast<int32_t>(BlockLength(self) / 2));
    // Nothing has been changed yet, so on failure the value still reads its text from the room.
    if (answer != kRefOk) return answer;
    // A plain store, not ReplaceBlock: the old pointer leads into the room and must not be
    // released as a host block.
    StorePointer(self, text.DetachData());
    self->m_pHandler = &gstWideTextValue;
    return kValueDone;
  }
  static int32_t CopyTo(CValueData* self, CValue* target) {
    // Copying onto itself needs no sharing, so the text can stay in the room.
    if (&target->m_oData == self) return kValueDone;
    // The target will hold the block by count and may outlive the room, so it must be given a
    // block of the host's own.
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->CopyTo(target);
  }
  // The address gives the caller direct access to the stored pointer, which must therefore already
  // be a counted block. If the move fails, the caller's pointer is set to null along with the
  // error.
  static int32_t GetPayloadAddress(CValueData* self, void** address) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) {
      if (address) *address = nullptr;
      return answer;
    }
    return self->GetPayloadAddress(address);
  }
  static int32_t CopyPayload(CValueData* self, void* area) {
    // The holder filled in by the shared version keeps a hold on the block, which the room cannot
    // honour once its keeper reuses it.
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->CopyPayload(area);
  }
  // The text is moved even though it is about to be replaced, because the shared version releases
  // the old pointer and must find a host block there. Data that points into the room stays
  // readable, since the move does not touch the room.
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetData(data, count);
  }
  static int32_t SetPayload(CValueData* self, const void* holder) {
    // Moving first also covers a holder that is this value's own payload: the pointer is read
    // after the move and names the new block.
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetPayload(holder);
  }
  // The narrow setters all end in ReplaceBlock, which releases the previous pointer, so they
  // follow the same pattern: move, stop on an error, then repeat the call under the new handler.
  static int32_t SetFromNarrow(CValueData* self, const char* bytes, uint32_t count) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetFromNarrow(bytes, count);
  }
  static int32_t SetFromNarrowCp(CValueData* self, uint32_t codePage, const char* bytes, uint32_t count) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetFromNarrowCp(codePage, bytes, count);
  }
  static int32_t SetFromNarrowText(CValueData* self, const char* text) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetFromNarrowText(text);
  }
  static int32_t SetFromNarrowTextCp(CValueData* self, uint32_t codePage, const char* text) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetFromNarrowTextCp(codePage, text);
  }
  // WideTextFamily defines no wide setters itself, so the repeated call gets whatever answer a
  // shared text gives through its table. The move happens in either case and stays in effect
  // afterwards.
  static int32_t SetFromWide(CValueData* self, const char16_t* text, uint32_t count) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetFromWide(text, count);
  }
  static int32_t SetFromWideText(CValueData* self, const char16_t* text) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetFromWideText(text);
  }
  static int32_t SetFromWideCp(CValueData* self, uint32_t codePage, const char16_t* text, uint32_t count) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetFromWideCp(codePage, text, count);
  }
  static int32_t SetFromWideTextCp(CValueData* self, uint32_t codePage, const char16_t* text) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetFromWideTextCp(codePage, text);
  }
  // Count and flags pass through untouched; their meaning is left to the handler that the shared
  // text uses.
  static int32_t SetDataCopy(CValueData* self, const void* data, uint32_t count, uint32_t flags) {
    if (const int32_t answer = TakeOwnBlock(self); answer != kValueDone) return answer;
    return self->SetDataCopy(data, count, flags);
  }
};

// Narrow text or bytes, shared (19).
struct NarrowTextFamily : SharedTextFamily<NarrowTextFamily, CRefBuffer, char> {
  static int32_t GetNarrowText(CValueData* self, const char** text) { return Answer(text, Text(self)); }
  // One byte per character here, so the block length is the answer as it stands, embedded zero
  // bytes included.
  static int32_t GetLength(CValueData* self, uint32_t* length) { return Answer(length, BlockLength(self)); }
};

// Binary content (28): a shared buffer of raw bytes.
struct BinaryFamily : SharedBlockFamily<BinaryFamily> {
  // Takes a holder on the block before the target is touched. If SetBinary fails, its answer is
  // returned and the flag bits are not copied.
  static int32_t CopyTo(CValueData* self, CValue* target) {
    CRefBuffer shared;
    shared.ShareData(static_cast<char*>(LoadPointer(self)));
    if (&target->m_oData != self) {
      if (const int32_t answer = target->SetBinary(shared); answer != kValueDone) return answer;
    }
    CopyFlagBits(self, target);
    return kValueDone;
  }
  // Both kinds keep a CRefBuffer block in the payload, so the narrow text's version fits
  // unchanged. The area must contain a live CRefBuffer.
  static int32_t CopyPayload(CValueData* self, void* area) { return NarrowTextFamily::CopyPayload(self, area); }
  // Raw bytes have no terminator to count, so an empty value answers 0, where a narrow text
  // answers 1.
  static int32_t GetDataSize(CValueData* self, uint32_t* size) { return Answer(size, BlockLength(self)); }
  // An empty value gives a null address here, unlike the text kinds, so a caller has to look at
  // the size before reading.
  static int32_t GetDataAddress(CValueData* self, const void** address) { return Answer(address, LoadPointer(self)); }
  static int32_t CopyData(CValueData* self, void* area) {
    // A length above 0 implies a block, so this test also keeps a null source away from memcpy.
    if (area && BlockLength(self)) std::memcpy(area, LoadPointer(self), BlockLength(self));
    return kValueDone;
  }
  // Zero bytes inside the data are kept, since the count decides the length. Null data is stored
  // as an empty buffer, and an error leaves the old block in place.
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    CRefBuffer bytes;
    int32_t answer = bytes.AssignBinary(data, data ? static_cast<int32_t>(count) : 0);
    if (answer != kRefOk) return answer;
    ReplaceBlock(self, bytes.DetachData());
    return kValueDone;
  }
};

// 32 bytes in a shared buffer (155), set from data only when exactly 32 bytes are
// given.
struct Bytes32Family : SharedBlockFamily<Bytes32Family> {
  static constexpr uint32_t kSize = 32;
  static int32_t CopyTo(CValueData* self, CValue* target) {
    // Passes the payload as the holder, so the target shares this block and the 32 bytes are not
    // duplicated.
    return CopyThroughSlot9(self, target, kTypeBytes32, self->m_abyPayload);
  }
  static int32_t CopyPayload(CValueData* self, void* area) { return NarrowTextFamily::CopyPayload(self, area); }
  // A fixed answer, independent of the block. CopyData keeps to it by filling 32 bytes in every
  // case where it is given an area.
  static int32_t GetDataSize(CValueData*, uint32_t* size) { return Answer(size, kSize); }
  static int32_t GetDataAddress(CValueData* self, const void** address) { return Answer(address, LoadPointer(self)); }
  static int32_t CopyData(CValueData* self, void* area) {
    if (!area) return kValueDone;
    // Zeroing first fills whatever the block cannot supply. A 20-byte block gives 20 bytes and 12
    // zeros, a missing block 32 zeros, and a longer one is cut at 32.
    std::memset(area, 0, kSize);
    if (void* block = LoadPointer(self)) {
      uint32_t n = refblock::Header(block)->length;
      std::memcpy(area, block, n < kSize ? n : kSize);
    }
    return kValueDone;
  }
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    // Refused before anything is changed, so after a wrong count or null data the previous 32
    // bytes remain.
    if (count != kSize || !data) return kValueUnsupported;
    CRefBuffer bytes;
    int32_t answer = bytes.AssignBinary(data, kSize);
    if (answer != kRefOk) return answer;
    ReplaceBlock(self, bytes.DetachData());
    return kValueDone;
  }
};

// ---- Owned texts (payload = a malloc'd zero-terminated text, null = empty) --

template <typename Char>
Char* DuplicateN(const Char* text, size_t n) {
  // Room for n characters and the terminator: 3 wide characters take 8 bytes. It has to come from
  // malloc because the owned texts are released with std::free.
  auto* copy = static_cast<Char*>(std::malloc((n + 1) * sizeof(Char)));
  if (!copy) throw std::bad_alloc();
  if (n) std::memcpy(copy, text, n * sizeof(Char));
  copy[n] = 0;
  return copy;
}

// Each value has its own copy of the text, with no count and no sharing. The length is not stored
// but found by scanning, so a text ends at its first zero character, and the setters from text
// store an empty one as null.
template <typename F, typename Char, uint8_t Code>
struct OwnedTextFamily : PointerPayloadFamily<F> {
  static constexpr bool kSlot9TakesText = true;
  static constexpr bool kHasTextSlots = true;
  static constexpr uint32_t kUnit = sizeof(Char);

  static Char* Pointer(const CValueData* self) { return static_cast<Char*>(LoadPointer(self)); }
  static const Char* Text(const CValueData* self) {
    static constexpr Char kEmpty[1] = {0};
    Char* text = Pointer(self);
    return text ? text : kEmpty;
  }
  // The limit counts characters, not bytes, and a null text has length 0.
  static size_t Length(const Char* text, size_t limit = SIZE_MAX) {
    size_t n = 0;
    if (text) {
      while (n < limit && text[n]) ++n;
    }
    return n;
  }
  static void FreeOwned(CValueData* self) {
    // std::free accepts null, and clearing the pointer afterwards makes a second call harmless.
    std::free(Pointer(self));
    StorePointer(self, nullptr);
  }

  static void DropPayload(CValueData* self) { FreeOwned(self); }
  static int32_t CopyTo(CValueData* self, CValue* target) {
    // Hands the raw text pointer to the target, whose SetPayload makes a duplicate. Null is passed
    // for an empty text and becomes null again there.
    return CopyThroughSlot9(self, target, Code, Pointer(self));
  }
  // The text pointer itself is handed out, not a copy.
  static int32_t CopyPayload(CValueData* self, void* area) {
    if (area) {
      // An empty value hands out the address of the static empty text instead of null. Otherwise
      // the pointer is good until this value's text is replaced or freed.
      const Char* text = Text(self);
      std::memcpy(area, &text, sizeof text);
    }
    return kValueDone;
  }
  static int32_t GetDataSize(CValueData* self, uint32_t* size) {
    // Scans the text on each call. A wide "abc" answers (3 + 1) * 2 = 8 bytes, and a null payload
    // counts just its terminator.
    return Answer(size, static_cast<uint32_t>((Length(Pointer(self)) + 1) * kUnit));
  }
  static int32_t GetDataAddress(CValueData* self, const void** address) { return Answer(address, Text(self)); }
  static int32_t CopyData(CValueData* self, void* area) {
    if (area) std::memcpy(area, Text(self), (Length(Pointer(self)) + 1) * kUnit);
    return kValueDone;
  }
  static int32_t GetLength(CValueData* self, uint32_t* length) {
    return Answer(length, static_cast<uint32_t>(Length(Pointer(self))));
  }
  static int32_t GetDataSizeNoTerminator(CValueData* self, uint32_t* size) {
    return Answer(size, static_cast<uint32_t>(Length(Pointer(self)) * kUnit));
  }
  static int32_t CopyDataNoTerminator(CValueData* self, void* area) {
    if (area) std::memcpy(area, Text(self), Length(Pointer(self)) * kUnit);
    return kValueDone;
  }
  // Slot 8: the old text goes after the new one is made (the data may be it).
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    Char* old = Pointer(self);
    // SetFromTextN overwrites the pointer without freeing it, so the old text is kept aside in a
    // local and freed after the copy. The byte count is turned into characters on the next line.
    StorePointer(self, nullptr);
    int32_t answer = self->SetFromTextN(data, count / kUnit);
    std::free(old);
    return answer;
  }
  static int32_t SetPayload(CValueData* self, const void* text) {
    // The text may be this value's own: duplicate before freeing.
    Char* old = Pointer(self);
    StorePointer(self, nullptr);
    int32_t answer = self->SetFromText(text);
    std::free(old);
    return answer;
  }
  // Flags bit 0: a block of count + 1 zero characters, up to count characters of
  // the text copied in, terminated after count characters (a block even without a
  // text); else slot 27.
  static int32_t SetDataCopy(CValueData* self, const void* data, uint32_t count, uint32_t flags) {
    Char* old = Pointer(self);
    StorePointer(self, nullptr);
    int32_t answer = kValueDone;
    if ((flags & 1) == 0) {
      answer = self->SetFromTextN(data, count);
    } else {
      // Widening before the addition keeps count + 1 from wrapping to 0 at the largest 32-bit
      // count. With count 8 and the text "abc", 9 characters are zeroed and 3 copied, leaving 5
      // zeros of padding and the terminator.
      auto* block = static_cast<Char*>(std::calloc(size_t{count} + 1, sizeof(Char)));
      if (!block) {
        // Puts the old text back before throwing, so the value still owns it.
        StorePointer(self, old);
        throw std::bad_alloc();
      }
      // Stops at a zero character or at count, whichever comes first. Null data gives 0 and the
      // block stays all zeros.
      size_t n = Length(static_cast<const Char*>(data), count);
      if (n) std::memcpy(block, data, n * kUnit);
      StorePointer(self, block);
    }
    std::free(old);
    return answer;
  }
  // A new block of the first n characters and a terminator (the copy stops at a
  // zero character); a null or empty text gives null. What was there is not freed.
  static int32_t SetFromTextN(CValueData* self, const void* data, uint32_t n) {
    auto* text = static_cast<const Char*>(data);
    size_t length = Length(text, n);
    // Storing null for length 0 keeps the rule that an empty text needs no allocation. A caller
    // must have freed or set aside the old pointer by now.
    StorePointer(self, length ? DuplicateN(text, length) : nullptr);
    return kValueDone;
  }
  // As SetFromTextN but without a limit, so the text must be zero-terminated. It does not free the
  // old pointer either.
  static int32_t SetFromText(CValueData* self, const void* data) {
    auto* text = static_cast<const Char*>(data);
    size_t length = Length(text);
    StorePointer(self, length ? DuplicateN(text, length) : nullptr);
    return kValueDone;
  }
  static int32_t FreeText(CValueData* self) {
    FreeOwned(self);
    return kValueDone;
  }
};

// Owned 8-bit text (18).
struct NarrowOwnedFamily : OwnedTextFamily<NarrowOwnedFamily, char, kTypeNarrowOwned> {
  static int32_t GetNarrowText(CValueData* self, const char** text) { return Answer(text, Text(self)); }
};

// Owned UTF-16 text (110).
struct WideOwnedFamily : OwnedTextFamily<WideOwnedFamily, char16_t, kTypeWideOwned> {
  static int32_t GetWideText(CValueData* self, const char16_t** text) { return Answer(text, Text(self)); }
  static int32_t SetFromNarrowCp(CValueData* self, uint32_t codePage, const char* bytes, uint32_t count) {
    // The old text goes before the conversion, so the bytes must not lie inside it. With null or
    // zero bytes the value simply ends up empty.
    FreeOwned(self);
    // The converted block becomes the payload directly and is later released by FreeOwned, so it
    // has to be one that std::free can take.
    if (bytes && count) StorePointer(self, WideFromCodePage(bytes, static_cast<int32_t>(count), codePage));
    return kValueDone;
  }
  static int32_t SetFromNarrow(CValueData* self, const char* bytes, uint32_t count) {
    return SetFromNarrowCp(self, kCodePage1252, bytes, count);
  }
  static int32_t SetFromNarrowText(CValueData* self, const char* text) {
    // The terminator is left out of the count, and the call goes back through the value's own
    // setter instead of converting here.
    return self->SetFromNarrow(text, static_cast<uint32_t>(NarrowLength(text)));
  }
  static int32_t SetFromNarrowTextCp(CValueData* self, uint32_t codePage, const char* text) {
    return self->SetFromNarrowCp(codePage, text, static_cast<uint32_t>(NarrowLength(text)));
  }
};

// ---- Single characters and fixed texts (inline) ----------------------------

// 8-bit character (17): the byte followed by a zero byte.
struct NarrowCharFamily : FixedFamily<NarrowCharFamily, kTypeNarrowChar, 1> {
  static constexpr bool kSlot9TakesText = true;  // reads one byte
  static int32_t SetPayload(CValueData* self, const void* payload) {
    self->m_abyPayload[0] = payload ? *static_cast<const uint8_t*>(payload) : 0;
    // The second byte is the terminator that lets GetNarrowText hand out the payload itself as a
    // text.
    self->m_abyPayload[1] = 0;
    return kValueDone;
  }
  static int32_t GetNarrowText(CValueData* self, const char** text) {
    return Answer(text, reinterpret_cast<const char*>(self->m_abyPayload));
  }
  // One even when the character is zero, since the payload is not looked at.
  static int32_t GetLength(CValueData*, uint32_t* length) { return Answer(length, 1); }
  // Converts the first unit alone and keeps the first byte of the result. A null or empty text, or
  // a failed conversion, stores a zero byte.
  static int32_t SetFromWideTextCp(CValueData* self, uint32_t codePage, const char16_t* text) {
    uint8_t byte = 0;
    if (text && *text) {
      std::string narrow;
      if (WideToMultiByte(codePage, text, 1, narrow) && !narrow.empty()) byte = static_cast<uint8_t>(narrow[0]);
    }
    return self->SetPayload(&byte);
  }
  static int32_t SetFromWideText(CValueData* self, const char16_t* text) {
    return SetFromWideTextCp(self, kCodePage1252, text);
  }
  static int32_t SetFromWideCp(CValueData* self, uint32_t codePage, const char16_t* text, uint32_t count) {
    // The count is in bytes, so it takes 2 to cover one unit. With 0 or 1 the text is treated as
    // missing and the character becomes zero.
    return SetFromWideTextCp(self, codePage, count >= 2 ? text : nullptr);
  }
};

// UTF-16 character (81): the unit followed by a zero unit.
struct WideCharFamily : FixedFamily<WideCharFamily, kTypeWideChar, 2> {
  static constexpr bool kSlot9TakesText = true;  // reads one unit
  static int32_t SetPayload(CValueData* self, const void* payload) {
    char16_t c = 0;
    // Copied bytewise, so the source need not be aligned for a 16-bit read.
    if (payload) std::memcpy(&c, payload, 2);
    StorePayload(self, c);
    // The offset is in bytes: the zero unit sits right behind the character and ends the text that
    // GetWideText returns.
    StorePayload(self, char16_t{0}, 2);
    return kValueDone;
  }
  static int32_t GetWideText(CValueData* self, const char16_t** text) {
    // The payload sits at an even offset of the record.
    if (text) *text = reinterpret_cast<const char16_t*>(self->m_abyPayload);
    return kValueDone;
  }
  static int32_t GetLength(CValueData*, uint32_t* length) { return Answer(length, 1); }
  // Just the first byte is converted, whatever the count, and the first unit of the result is
  // kept. Anything that cannot be converted becomes zero.
  static int32_t SetFromNarrowCp(CValueData* self, uint32_t codePage, const char* text, uint32_t count) {
    char16_t c = 0;
    if (text && count && *text) {
      std::u16string wide;
      if (MultiByteToWide(codePage, text, 1, wide) && !wide.empty()) c = wide[0];
    }
    return self->SetPayload(&c);
  }
  static int32_t SetFromNarrow(CValueData* self, const char* text, uint32_t count) {
    return SetFromNarrowCp(self, kCodePage1252, text, count);
  }
  static int32_t SetFromNarrowText(CValueData* self, const char* text) {
    // The count serves as a yes or no, because one byte is all that gets read.
    return SetFromNarrowCp(self, kCodePage1252, text, text && *text ? 1 : 0);
  }
  static int32_t SetFromNarrowTextCp(CValueData* self, uint32_t codePage, const char* text) {
    return SetFromNarrowCp(self, codePage, text, text && *text ? 1 : 0);
  }
};

// Fixed UTF-16 texts of N characters (24: up to 8, 25: 9), terminated inline.
template <uint8_t Code, uint32_t N>
struct FixedWideFamily : FixedFamily<FixedWideFamily<Code, N>, Code, N * 2> {
  static constexpr bool kSlot9TakesText = true;
  static void Put(CValueData* self, const char16_t* text, size_t n) {
    // Clears one unit more than N, so the payload takes 18 bytes for N = 8 and 20 for N = 9. This
    // supplies the terminator and wipes the tail of a longer earlier text. The caller must keep n
    // within N.
    std::memset(self->m_abyPayload, 0, (N + 1) * 2);
    if (n) std::memcpy(self->m_abyPayload, text, n * 2);
  }
  // The bound N comes first in the test, so a full text is not read past its last character.
  static size_t Chars(const CValueData* self) {
    size_t n = 0;
    while (n < N && LoadPayload<char16_t>(self, n * 2)) ++n;
    return n;
  }
  // At most N characters, then the terminator.
  static int32_t SetPayload(CValueData* self, const void* text) {
    auto* chars = static_cast<const char16_t*>(text);
    Put(self, chars, WideLength(chars, N));
    return kValueDone;
  }
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    auto* chars = static_cast<const char16_t*>(data);
    // The byte count becomes units and is capped at N, and a zero unit ends the text sooner. For N
    // = 8, 5 bytes give at most 2 characters and 40 bytes at most 8.
    Put(self, chars, WideLength(chars, count / 2 < N ? count / 2 : N));
    return kValueDone;
  }
  // The full inline size whatever the text's length, matching what CopyData writes.
  static int32_t GetDataSize(CValueData*, uint32_t* size) { return Answer(size, (N + 1) * 2); }
  static int32_t CopyData(CValueData* self, void* area) {
    if (area) std::memcpy(area, self->m_abyPayload, (N + 1) * 2);
    return kValueDone;
  }
  static int32_t GetDataSizeNoTerminator(CValueData* self, uint32_t* size) {
    // Type 24 answers its full 16 bytes however short the text is, while type 25 answers the used
    // part: 3 characters give 6.
    return Answer(size, Code == kTypeFixedWide8 ? 16 : static_cast<uint32_t>(Chars(self) * 2));
  }
  // At most N characters and a terminator after them.
  static int32_t CopyDataNoTerminator(CValueData* self, void* area) {
    if (area) {
      size_t n = Chars(self);
      std::memcpy(area, self->m_abyPayload, n * 2);
      std::memset(static_cast<uint8_t*>(area) + n * 2, 0, 2);
    }
    return kValueDone;
  }
  static int32_t GetWideText(CValueData* self, const char16_t** text) {
    return Answer(text, reinterpret_cast<const char16_t*>(self->m_abyPayload));
  }
  // This kind gives no length: the caller gets 0 together with the unsupported code.
  static int32_t GetLength(CValueData*, uint32_t* length) { return Answer(length, 0, kValueUnsupported); }
  static int32_t SetFromNarrowCp(CValueData* self, uint32_t codePage, const char* text, uint32_t count) {
    std::u16string wide;
    // The bytes end at count or at the first zero. They are converted as a whole and then cut to N
    // units, so the cut follows the length of the result, not of the source. No bytes or a failed
    // conversion give an empty text.
    size_t n = NarrowLength(text, count);
    if (n && MultiByteToWide(codePage, text, n, wide)) {
      Put(self, wide.data(), wide.size() < N ? wide.size() : N);
    } else {
      Put(self, nullptr, 0);
    }
    return kValueDone;
  }
  static int32_t SetFromNarrow(CValueData* self, const char* text, uint32_t count) {
    return SetFromNarrowCp(self, kCodePage1252, text, count);
  }
  static int32_t SetFromNarrowText(CValueData* self, const char* text) {
    return SetFromNarrowCp(self, kCodePage1252, text, static_cast<uint32_t>(NarrowLength(text)));
  }
};

// Fixed 8-bit texts of N bytes (128: up to 8, 129: 9), terminated inline.
template <uint8_t Code, uint32_t N>
struct FixedNarrowFamily : FixedFamily<FixedNarrowFamily<Code, N>, Code, N> {
  static constexpr bool kSlot9TakesText = true;
  static void Put(CValueData* self, const char* text, size_t n) {
    // As in the wide form, one place beyond N is cleared for the terminator: 9 bytes for N = 8 and
    // 10 for N = 9.
    std::memset(self->m_abyPayload, 0, N + 1);
    if (n) std::memcpy(self->m_abyPayload, text, n);
  }
  static size_t Chars(const CValueData* self) {
    return NarrowLength(reinterpret_cast<const char*>(self->m_abyPayload), N);
  }
  static int32_t SetPayload(CValueData* self, const void* text) {
    auto* chars = static_cast<const char*>(text);
    Put(self, chars, NarrowLength(chars, N));
    return kValueDone;
  }
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    auto* chars = static_cast<const char*>(data);
    // The smaller of count and N limits the scan, so data without a terminator is not read beyond
    // the given count.
    Put(self, chars, NarrowLength(chars, count < N ? count : N));
    return kValueDone;
  }
  static int32_t GetDataSize(CValueData*, uint32_t* size) { return Answer(size, N + 1); }
  static int32_t CopyData(CValueData* self, void* area) {
    if (area) std::memcpy(area, self->m_abyPayload, N + 1);
    return kValueDone;
  }
  static int32_t GetDataSizeNoTerminator(CValueData* self, uint32_t* size) {
    // Type 128 answers 8 for a text of any length, and type 129 answers the bytes actually used.
    return Answer(size, Code == kTypeFixedNarrow8 ? 8 : static_cast<uint32_t>(Chars(self)));
  }
  static int32_t CopyDataNoTerminator(CValueData* self, void* area) {
    if (area) {
      size_t n = Chars(self);
      std::memcpy(area, self->m_abyPayload, n);
      static_cast<uint8_t*>(area)[n] = 0;
    }
    return kValueDone;
  }
  static int32_t GetNarrowText(CValueData* self, const char** text) {
    return Answer(text, reinterpret_cast<const char*>(self->m_abyPayload));
  }
  static int32_t SetFromWideTextCp(CValueData* self, uint32_t codePage, const char16_t* text) {
    std::string narrow;
    // Scans to the terminator, as no count is passed. The cut to N below counts converted bytes,
    // so a character that needs two bytes uses two of the N places.
    size_t n = WideLength(text);
    if (n && WideToMultiByte(codePage, text, n, narrow)) {
      Put(self, narrow.data(), narrow.size() < N ? narrow.size() : N);
    } else {
      Put(self, nullptr, 0);
    }
    return kValueDone;
  }
  static int32_t SetFromWideText(CValueData* self, const char16_t* text) {
    return SetFromWideTextCp(self, kCodePage1252, text);
  }
};

}  // namespace

// Gives a value its starting block of 32 zero bytes. The pointer is stored without releasing an
// earlier one, so the payload must not own a block when this is called.
void InitBytes32Payload(CValueData* self) {
  CRefBuffer zeros;
  const uint8_t bytes[Bytes32Family::kSize] = {};
  RequireRefOk(zeros.AssignBinary(bytes, Bytes32Family::kSize));
  StorePointer(self, zeros.DetachData());
}

// Constant initialisation puts the tables in place before any dynamic initialiser runs, so values
// created during start-up can already use them.
constinit const ValueHandlerTable gstWideTextValue = MakeValueHandlerTable<WideTextFamily>();
// Goes with type code 16 just like the table above. The handler pointer, not the type code, tells
// a held text from a shared one.
constinit const ValueHandlerTable gstHeldWideTextValue = MakeValueHandlerTable<HeldWideTextFamily>();
constinit const ValueHandlerTable gstNarrowTextValue = MakeValueHandlerTable<NarrowTextFamily>();
constinit const ValueHandlerTable gstBinaryValue = MakeValueHandlerTable<BinaryFamily>();
constinit const ValueHandlerTable gstBytes32Value = MakeValueHandlerTable<Bytes32Family>();
constinit const ValueHandlerTable gstNarrowOwnedValue = MakeValueHandlerTable<NarrowOwnedFamily>();
constinit const ValueHandlerTable gstWideOwnedValue = MakeValueHandlerTable<WideOwnedFamily>();
constinit const ValueHandlerTable gstNarrowCharValue = MakeValueHandlerTable<NarrowCharFamily>();
constinit const ValueHandlerTable gstWideCharValue = MakeValueHandlerTable<WideCharFamily>();
constinit const ValueHandlerTable gstFixedWide8Value = MakeValueHandlerTable<FixedWideFamily<kTypeFixedWide8, 8>>();
constinit const ValueHandlerTable gstFixedWide9Value = MakeValueHandlerTable<FixedWideFamily<kTypeFixedWide9, 9>>();
constinit const ValueHandlerTable gstFixedNarrow8Value =
    MakeValueHandlerTable<FixedNarrowFamily<kTypeFixedNarrow8, 8>>();
constinit const ValueHandlerTable gstFixedNarrow9Value =
    MakeValueHandlerTable<FixedNarrowFamily<kTypeFixedNarrow9, 9>>();

}  // namespace qz::valuedata

namespace qz {

// The count is in characters. The room must be suitably aligned, have space for the header, the
// characters and a terminator, and stay valid until the value is destroyed or has moved its text
// out. The characters are copied, so their source may go away afterwards.
void CValue::SetHeldText(void* room, const void* characters, uint32_t count) {
  // Lets go of the previous content first, because the pointer further down is stored without
  // releasing anything.
  Clear();
  auto* header = static_cast<RefBlockHeader*>(room);
  header->flags = 0;
  // The keeper's own hold: nobody else takes one (sharing moves the text out first).
  header->refCount = 1;
  // Capacity and length are both in bytes, as BlockLength expects: 5 characters give 10.
  header->capacity = count * 2;
  // The text starts directly behind the header, the layout that lets the shared readers work on
  // the room unchanged.
  auto* data = reinterpret_cast<char*>(header + 1);
  if (count) std::memcpy(data, characters, size_t{count} * 2);
  refblock::SetLength(data, count * 2);
  valuedata::StorePointer(&m_oData, data);
  // Selecting the held table is what protects the room. Under the plain wide text table,
  // destroying the value would release memory that the host did not allocate.
  m_oData.m_pHandler = &valuedata::gstHeldWideTextValue;
  m_oData.m_wType = kTypeWideText;
}

}  // namespace qz
