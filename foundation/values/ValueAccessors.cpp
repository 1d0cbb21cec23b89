// Copying text accessors of values, value tests and the text-kind helpers used by
// element code.
#include <cwctype>

#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/ElementObject.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// The word fills the first field and the rest stay zero. CopyAsBuffer passes a code page through
// it.
ConversionOptions OptionsOfWord(int32_t word) { return ConversionOptions{word, {0, 0, 0}}; }

// Answers from 1 to 99 are not failures: they come with a usable result and are handed on to the
// caller.
bool IsFailure(int32_t answer) { return answer >= kValueFirstError; }

// Reads the string payload of a type-16 value whatever its marker bit; a NULL
// value leaves out unchanged.
void ReadString(CValue& value, CRefString& out) {
  if (!value.IsNull() && value.GetTypeCode() == kTypeWideText) static_cast<void>(value.Data().CopyPayload(&out));
}

void ReadBuffer(CValue& value, CRefBuffer& out) {
  if (!value.IsNull() && value.GetTypeCode() == kTypeNarrowText) static_cast<void>(value.Data().CopyPayload(&out));
}

// Shared shape of CopyAsString and CopyAsBufferWithOptions: the value of the
// kind read as it is, the empty value as an empty result, any other value through
// a converted copy.
template <typename Out, void (*Read)(CValue&, Out&)>
int32_t CopyAs(const CValue& value, uint8_t kind, int32_t flags, const ConversionOptions* options, Out& out) {
  const uint8_t code = value.GetTypeCode();
  if (code == kind) {
    // A NULL of the wanted kind also answers 0 but leaves out unchanged, so a caller that reuses
    // out must empty it or test for NULL first.
    Read(const_cast<CValue&>(value), out);
    return kValueDone;
  }
  // The empty value is settled here without the hook, so it gives an empty result even when no
  // runtime is bound.
  if (code == kTypeEmpty) {
    out.Empty();
    return kValueDone;
  }
  CValue copy(value);
  const int32_t answer = copy.ConvertTo(kind, options, flags);
  // A NULL of another kind is still NULL after the conversion, so Read leaves out alone although
  // the answer reports success.
  if (!IsFailure(answer)) Read(copy, out);
  return answer;
}

// The round trip of IsNumber through one numeric type: 0 when a conversion
// fails, else the equality hook's answer (0 for its errors).
int32_t SurvivesRoundTrip(const CValue& value, uint16_t numeric, void* context) {
  // Each try starts from a new copy of the value, so the integer try does not begin with the text
  // the double try produced.
  CValue copy(value);
  if (IsFailure(copy.ConvertTo(numeric, nullptr, 0))) return 0;
  if (IsFailure(copy.ConvertTo(kTypeWideOwned, nullptr, 0))) return 0;
  // The original is compared with the text made from the number. For a NULL value IsEqual answers
  // 103, which becomes 0 below.
  const int32_t answer = CValue::IsEqual(copy, value, context);
  return IsFailure(answer) ? 0 : answer;
}

// Bytes are compared with a fixed list, so the locale plays no part and bytes above 0x7F are never
// trimmed. Wide characters go through iswspace, which depends on the C locale.
template <typename Char>
bool IsTrimmed(Char c, bool spacesOnly) {
  if (c == Char(' ')) return true;
  if (spacesOnly) return false;
  if constexpr (sizeof(Char) == 1) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  } else {
    return std::iswspace(static_cast<wint_t>(c)) != 0;
  }
}

// The [first, last) range of text that remains after trimming.
template <typename Char>
void TrimRange(const Char* text, int32_t length, bool spacesOnly, bool start, bool end, int32_t& first, int32_t& last) {
  // For a space, "ab" and two spaces, length 5, trimming both ends gives first 1 and last 3. In a
  // text of blanks only, the start loop runs up to last and the end loop then stops at once,
  // leaving an empty range.
  first = 0;
  last = length;
  if (start) {
    while (first < last && IsTrimmed(text[first], spacesOnly)) ++first;
  }
  if (end) {
    while (last > first && IsTrimmed(text[last - 1], spacesOnly)) --last;
  }
}

}  // namespace

// The value keeps its new type 16 even when it is NULL; in that case out is left unchanged and the
// answer is still a success.
int32_t CValue::ConvertToString(CValue& value, CRefString& out) {
  const int32_t answer = value.ConvertTo(kTypeWideText, nullptr, 0);
  if (!IsFailure(answer)) ReadString(value, out);
  return answer;
}

int32_t CValue::ConvertToStringFlags(CValue& value, int32_t flags, int32_t optionWord, CRefString& out) {
  const ConversionOptions options = OptionsOfWord(optionWord);
  const int32_t answer = value.ConvertTo(kTypeWideText, &options, flags);
  if (!IsFailure(answer)) ReadString(value, out);
  return answer;
}

int32_t CValue::CopyAsString(const CValue& value, int32_t flags, const ConversionOptions* options, CRefString& out) {
  return CopyAs<CRefString, ReadString>(value, kTypeWideText, flags, options, out);
}

int32_t CValue::CopyAsBufferWithOptions(const CValue& value, int32_t flags, const ConversionOptions* options,
                                        CRefBuffer& out) {
  return CopyAs<CRefBuffer, ReadBuffer>(value, kTypeNarrowText, flags, options, out);
}

int32_t CValue::CopyAsStringOpt(const CValue& value, int32_t flags, int32_t optionWord, CRefString& out) {
  const ConversionOptions options = OptionsOfWord(optionWord);
  return CopyAsString(value, flags, &options, out);
}

int32_t CValue::CopyAsBuffer(const CValue& value, int32_t flags, int32_t codePage, CRefBuffer& out) {
  const ConversionOptions options = OptionsOfWord(codePage);
  return CopyAsBufferWithOptions(value, flags, &options, out);
}

bool CValue::IsEmptyText(const CValue& value) {
  const uint8_t code = value.GetTypeCode();
  const bool wide = IsWideText(code);
  if (!wide && !IsNarrowTextType(code)) return false;
  const void* address = nullptr;
  // The answer can be ignored because address starts as null: if the handler supplies none, the
  // text counts as missing and the result is true.
  static_cast<void>(const_cast<CValueData&>(value.m_oData).GetDataAddress(&address));
  if (address == nullptr) return true;
  // Only the first unit is read, so a text of one space is not empty.
  return wide ? *static_cast<const char16_t*>(address) == 0 : *static_cast<const char*>(address) == 0;
}

// The integer try runs only when the double try gives 0, so a value that passes the first never
// reaches the second.
int32_t CValue::IsNumber(const CValue& value, void* context) {
  const int32_t answer = SurvivesRoundTrip(value, kTypeDouble, context);
  if (answer != 0) return answer;
  return SurvivesRoundTrip(value, kTypeInt32, context);
}

int32_t CValue::IsEqualNullSafe(const CValue& a, const CValue& b, void* context) {
  // This has to come before IsEqual, which answers 103 for a NULL and would make two NULLs
  // unequal. With just one NULL that 103 gives the wanted 0.
  if (a.IsNull() && b.IsNull()) return 1;
  if ((a.GetTypeWord() & kValueMarkerBit) != 0 && (b.GetTypeWord() & kValueMarkerBit) != 0) return 1;
  const int32_t answer = IsEqual(a, b, context);
  return IsFailure(answer) ? 0 : answer;
}

// The pointer belongs to value when it has a wide text of its own, otherwise to scratch. Both must
// therefore stay alive and unchanged while the text is in use.
const char16_t* CValue::GetTextViaCopy(CValue& value, CValue& scratch) {
  const char16_t* text = nullptr;
  if (value.m_oData.GetWideText(&text) == kValueDone) return text != nullptr ? text : u"";
  scratch = value;
  text = nullptr;
  if (scratch.GetText(&text, nullptr) != kValueDone || text == nullptr) return u"";
  return text;
}

int32_t CValue::ConvertToTextKind(int32_t wide, int32_t flags, CValue& value) {
  const uint8_t code = value.GetTypeCode();
  // An empty value becomes an empty text by a plain type switch, so this case does not need the
  // conversion hook.
  if (code == kTypeEmpty) {
    value.ResetToText(wide);
    return kValueDone;
  }
  if (wide) {
    if (code == kTypeWideText || code == kTypeWideOwned) return kValueDone;
    return value.ConvertTo(kTypeWideText, nullptr, flags);
  }
  if (code == kTypeNarrowOwned || code == kTypeNarrowText) return kValueDone;
  return value.ConvertTo(kTypeNarrowText, nullptr, flags);
}

int32_t CValue::TrimText(int32_t spacesOnly, int32_t trimStart, int32_t trimEnd, CValue& value) {
  const uint8_t code = value.GetTypeCode();
  // Nothing to trim in the empty value or a NULL.
  if (code == kTypeEmpty || value.IsNull()) return kValueDone;
  const bool wide = IsWideText(code);
  // Trimming works on the shared kinds only. Type 110 goes through 16 and back, and a value that
  // is no wide text goes through 19 and back to its own type.
  const uint8_t work = wide ? kTypeWideText : kTypeNarrowText;
  // All steps work on a copy, and the value is assigned only at the end, so a failed conversion
  // either way leaves it untouched.
  CValue copy(value);
  int32_t answer = copy.ConvertTo(work, nullptr, 0);
  if (IsFailure(answer)) return answer;
  int32_t first = 0;
  int32_t last = 0;
  if (wide) {
    CRefString text;
    ReadString(copy, text);
    TrimRange(text.GetText(), text.GetLength(), spacesOnly != 0, trimStart != 0, trimEnd != 0, first, last);
    // The early return also requires that the value already was of the working kind; any other
    // kind goes on through the conversion back, even if nothing was trimmed.
    if (first == 0 && last == text.GetLength() && code == work) return kValueDone;
    CRefString trimmed(text.GetText() + first, last - first);
    // The payload is set directly because SetString would clear the flag bits, and the copy would
    // lose the marker bit it has to hand back.
    RequireRefOk(copy.Data().SetPayload(&trimmed));
  } else {
    CRefBuffer bytes;
    ReadBuffer(copy, bytes);
    TrimRange(bytes.GetText(), bytes.GetLength(), spacesOnly != 0, trimStart != 0, trimEnd != 0, first, last);
    if (first == 0 && last == bytes.GetLength() && code == work) return kValueDone;
    CRefBuffer trimmed;
    RequireRefOk(trimmed.Assign(bytes.GetText() + first, last - first));
    RequireRefOk(copy.Data().SetPayload(&trimmed));
  }
  if (code != work) {
    // The hook has to accept the trimmed text as the original type; if it refuses, its error is
    // returned and the value keeps its old content.
    answer = copy.ConvertTo(code, nullptr, 0);
    if (IsFailure(answer)) return answer;
  }
  // The copy carries the value's NULL and marker bits from the start.
  value = copy;
  return answer;
}

int32_t CValue::WidenTextKind(CValue& value) {
  const uint8_t code = value.GetTypeCode();
  // The code is looked up among the narrow codes only, so a kind that is already wide, such as 16,
  // finds no match and stays as it is.
  for (const CTextKindTwin& twin : kTextKindTwins) {
    if (twin.nNarrow == code) return value.ConvertTo(twin.nWide, nullptr, 0);
  }
  return kValueDone;
}

int32_t CValue::GetObjectRef108(const CValue& value, void*& out) {
  if (value.IsNull()) return kValueIsNull;
  // The type code is compared rather than the full word, so a value with the marker bit is still
  // read.
  if (value.GetTypeCode() != kTypeObject108) return kValueUnsupported;
  return const_cast<CValueData&>(value.m_oData).CopyPayload(&out);
}

CElementFacade* CValue::GetElementFacade() const {
  if (IsNull() || GetTypeCode() != kTypeElementRef) return nullptr;
  // The payload comes back as an untyped pointer to an IValueObject, the type SetElementRef takes.
  // It must be cast to that type first and only then to IElementObject, so that the compiler can
  // adjust the address between the two.
  void* object = nullptr;
  if (const_cast<CValueData&>(m_oData).CopyPayload(&object) >= kValueFirstError || !object) return nullptr;
  // Every type-111 value holds an element's IElementObject.
  return static_cast<IElementObject*>(static_cast<IValueObject*>(object))->GetFacade();
}

}  // namespace qz
