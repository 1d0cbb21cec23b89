// Stand-in of the runtime's value conversions: the hooks nConversionDepassementExt
// and FinConversion, and the value factory that pQueryProxy answers for 102.
//
// A conversion reads the source payload into a neutral form (integer, real,
// currency, boolean, text, date-time) and writes the target's payload form into the
// result area. Strings and buffers are made in host memory with the host allocator,
// handed over with one reference that FinConversion (or the receiver) drops.
//
// Errors (runtime numbering): 1001 the pair is not converted, 1002 the text is not a
// value of the target type, 1003 the value does not fit the target (overflow).
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "foundation/values/ValueData.h"
#include "foundation/values/ValueHooks.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"

namespace qz::standin {
namespace {

constexpr int32_t kNotConverted = 1001;
constexpr int32_t kBadText = 1002;
constexpr int32_t kOverflow = 1003;

// One instance serves the whole module, and both fields are atomic because conversions may run on
// several threads. A nonzero failure is returned by the conversion hook in place of a result;
// liveObjects goes up in CreateObject and down in ReleaseObject.
struct ConversionSettings {
  std::atomic<int32_t> failure{0};
  std::atomic<int64_t> liveObjects{0};
};

// The instance is allocated once and never deleted, so calls that arrive while static objects are
// being destroyed still find it.
ConversionSettings& Settings() {
  static auto* settings = new ConversionSettings();
  return *settings;
}

// ---- Host blocks (16-byte header: flags, count, capacity, length) ----------

struct BlockHeader {
  uint32_t flags;
  // Changed through atomic_ref in ReleaseBlock, so the field has to stay a naturally aligned
  // int32_t.
  int32_t count;
  uint32_t capacity;
  uint32_t length;
};

// Returns a pointer to the data, with the BlockHeader directly in front of it, or null when the
// allocator fails. The length is in bytes, so two UTF-16 characters are stored as 4.
void* MakeBlock(const void* bytes, uint32_t length) {
  void* data = nullptr;
  if (HostAllocatorObject()->Allocate(&data, length, 0) != 0 || !data) return nullptr;
  if (length) std::memcpy(data, bytes, length);
  // Two zero bytes end the text whether it is narrow or UTF-16. They lie at offsets length and
  // length + 1, past the size asked for, so this relies on the allocator leaving that room after
  // the data.
  static_cast<uint8_t*>(data)[length] = 0;
  static_cast<uint8_t*>(data)[length + 1] = 0;
  (static_cast<BlockHeader*>(data) - 1)->length = length;
  return data;
}

// Null is accepted because empty texts are handed over as null pointers.
void ReleaseBlock(void* data) {
  if (!data) return;
  BlockHeader* header = static_cast<BlockHeader*>(data) - 1;
  // fetch_sub returns the count before the subtraction: 1 means this was the last reference and
  // the block is freed, while 2 leaves one holder and keeps it.
  if (std::atomic_ref<int32_t>(header->count).fetch_sub(1) == 1) HostAllocatorObject()->Free(data);
}

// ---- Code page 1252 ----------------------------------------------------------

constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F differ from the Unicode code points, so the table covers just those 32 bytes:
// 0x80 gives table entry 0, U+20AC. Other bytes keep their value.
char16_t FromCp1252(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte; }

// Inverse of FromCp1252, searching the table for the 0x80 to 0x9F range: U+20AC is found at index
// 0 and gives 0x80. It works on single UTF-16 units, so a surrogate pair becomes two question
// marks.
char ToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// ---- The neutral form ----------------------------------------------------------

enum class Kind { Integer, Unsigned, Real, Currency, Boolean, Text, DateTime };

// The kind says which of the other fields hold the value; the rest keep their defaults. Integer
// and Boolean share the integer field, and Integer is the default kind, which is why the signed
// cases of ReadSource set no kind.
struct Neutral {
  Kind kind = Kind::Integer;
  int64_t integer = 0;
  uint64_t unsignedValue = 0;
  double real = 0;
  int64_t millionths = 0;  // the stand-in keeps currencies within 64 bits
  std::u16string text;
  uint32_t date = 0;  // year << 16 | month << 8 | day
  uint32_t milliseconds = 0;
};

// Copying the bytes avoids any demand on the payload's alignment or declared type. The offset
// counts bytes, not elements.
template <typename T>
T Load(const void* payload, size_t offset = 0) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(payload) + offset, sizeof value);
  return value;
}

// Stops at a zero unit or after most units, so a fixed field that is completely filled needs no
// terminator.
std::u16string WideRun(const void* payload, size_t most) {
  std::u16string text;
  for (size_t i = 0; i < most; ++i) {
    char16_t c = Load<char16_t>(payload, i * 2);
    if (!c) break;
    text.push_back(c);
  }
  return text;
}

// A null pointer gives an empty text. Callers with a terminated string pass SIZE_MAX and rely on
// the zero byte alone; fixed fields pass their width.
std::u16string NarrowRun(const char* bytes, size_t most) {
  std::u16string text;
  for (size_t i = 0; bytes && i < most && bytes[i]; ++i) text.push_back(FromCp1252(static_cast<uint8_t>(bytes[i])));
  return text;
}

// Fills n from the payload and copies texts, so n does not depend on the source afterwards. A
// false result, for an unknown type or a currency too wide for 64 bits, is reported by the caller
// as 1001.
bool ReadSource(const void* payload, int32_t type, Neutral& n) {
  switch (type) {
    // Any nonzero word is normalised to 1, so a true value later converts to the number 1 or the
    // text "1".
    case kTypeBoolean: n.kind = Kind::Boolean; n.integer = Load<int32_t>(payload) != 0; return true;
    case kTypeUInt8: n.kind = Kind::Unsigned; n.unsignedValue = Load<uint8_t>(payload); return true;
    case kTypeUInt16: n.kind = Kind::Unsigned; n.unsignedValue = Load<uint16_t>(payload); return true;
    case kTypeUInt32: n.kind = Kind::Unsigned; n.unsignedValue = Load<uint32_t>(payload); return true;
    case kTypeUInt64: n.kind = Kind::Unsigned; n.unsignedValue = Load<uint64_t>(payload); return true;
    case kTypeInt8: n.integer = Load<int8_t>(payload); return true;
    case kTypeInt16: n.integer = Load<int16_t>(payload); return true;
    case kTypeInt32:
    case kTypeInt32Second: n.integer = Load<int32_t>(payload); return true;
    case kTypeInt64: n.integer = Load<int64_t>(payload); return true;
    case kTypeCurrency: {
      // Within 64 bits only: words 4 and the top of word 3 must extend the sign.
      uint64_t low = Load<uint64_t>(payload);
      uint16_t top = Load<uint16_t>(payload, 8);
      // The upper 16 bits must repeat the sign bit of the low 64. For -1 millionth the low part is
      // all ones and the top must be 0xFFFF; a top of 0 there would mean a large positive number
      // and is refused.
      uint16_t extension = (low >> 63) ? 0xFFFF : 0;
      if (top != extension) return false;
      n.kind = Kind::Currency;
      n.millionths = static_cast<int64_t>(low);
      return true;
    }
    case kTypeFloat: n.kind = Kind::Real; n.real = Load<float>(payload); return true;
    case kTypeDouble: n.kind = Kind::Real; n.real = Load<double>(payload); return true;
    case kTypeWideText:
    case kTypeWideText148:
    case kTypeWideText149:
    case kTypeWideOwned: {
      // For pointer types the payload holds the address of the text, not its characters. A null
      // address counts as an empty text.
      auto* text = Load<const char16_t*>(payload);
      n.kind = Kind::Text;
      if (text) n.text = text;
      return true;
    }
    case kTypeNarrowText:
    case kTypeNarrowOwned:
      n.kind = Kind::Text;
      n.text = NarrowRun(Load<const char*>(payload), SIZE_MAX);
      return true;
    case kTypeNarrowChar: n.kind = Kind::Text; n.text = NarrowRun(static_cast<const char*>(payload), 1); return true;
    case kTypeWideChar: n.kind = Kind::Text; n.text = WideRun(payload, 1); return true;
    case kTypeFixedWide8: n.kind = Kind::Text; n.text = WideRun(payload, 8); return true;
    case kTypeFixedWide9: n.kind = Kind::Text; n.text = WideRun(payload, 9); return true;
    case kTypeFixedNarrow8: n.kind = Kind::Text; n.text = NarrowRun(static_cast<const char*>(payload), 8); return true;
    case kTypeFixedNarrow9: n.kind = Kind::Text; n.text = NarrowRun(static_cast<const char*>(payload), 9); return true;
    case kTypeDateTime:
      n.kind = Kind::DateTime;
      n.date = Load<uint32_t>(payload);
      n.milliseconds = Load<uint32_t>(payload, 4);
      return true;
    default: return false;
  }
}

// ---- Neutral form to numbers and texts -------------------------------------

// A whole number as sign and magnitude (holds every 64-bit value of either kind).
struct Whole {
  // Can be set together with a magnitude of 0, as for "-0" or -0.5 cut to a whole number, so users
  // of a Whole test the magnitude as well before treating it as below zero.
  bool negative = false;
  uint64_t magnitude = 0;
};

// A whole decimal integer text (spaces around, one sign); false otherwise or when
// it does not fit 64 bits.
bool ParseInteger(const std::u16string& text, Whole& out) {
  size_t i = 0, end = text.size();
  while (i < end && text[i] == u' ') ++i;
  while (end > i && text[end - 1] == u' ') --end;
  out = Whole{};
  if (i < end && (text[i] == u'-' || text[i] == u'+')) out.negative = text[i++] == u'-';
  // An empty text, only spaces, or a sign with no digit after it ends here.
  if (i == end) return false;
  for (; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    // Checks each step before it can wrap. For "18446744073709551616" the last multiplication
    // gives 18446744073709551610, and adding 6 passes the 64-bit maximum ending in 615, so the
    // text is refused.
    if (__builtin_mul_overflow(out.magnitude, uint64_t{10}, &out.magnitude) ||
        __builtin_add_overflow(out.magnitude, static_cast<uint64_t>(text[i] - u'0'), &out.magnitude)) {
      return false;
    }
  }
  return true;
}

// Lets strtod do the parsing, so exponents are accepted and the decimal separator follows the C
// locale of the process. A text beyond the range of double gives infinity and still returns true;
// callers that need a finite value check for it.
bool ParseReal(const std::u16string& text, double& out) {
  std::string narrow;
  for (char16_t c : text) {
    if (c > 0x7F) return false;
    narrow.push_back(static_cast<char>(c));
  }
  size_t i = 0;
  while (i < narrow.size() && narrow[i] == ' ') ++i;
  if (i == narrow.size()) return false;
  char* end = nullptr;
  out = std::strtod(narrow.c_str() + i, &end);
  while (*end == ' ') ++end;
  // The number must use up the text except for trailing spaces: "12 " is accepted and "12x" is
  // not.
  return *end == 0 && end != narrow.c_str() + i;
}

bool ToSigned(const Whole& whole, int64_t& out) {
  if (whole.negative) {
    // The negative side reaches one further than the positive: magnitude 2^63 is allowed and
    // becomes INT64_MIN. The subtraction is done unsigned, where wrapping is defined.
    if (whole.magnitude > uint64_t{1} << 63) return false;
    out = static_cast<int64_t>(0 - whole.magnitude);
  } else {
    if (whole.magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(whole.magnitude);
  }
  return true;
}

// Decimal text with at most six fraction digits (more are cut); 1002 for a text
// that is not a number, 1003 beyond the stand-in's 64-bit range.
int32_t ParseCurrency(const std::u16string& text, int64_t& out) {
  // Splits at the first dot and joins both parts as millionths. "-1.5" gives 1 unit and a part of
  // 500000, so 1500000, negated at the end to -1500000. Without a dot the fraction is empty.
  size_t dot = text.find(u'.');
  std::u16string wholeText = text.substr(0, dot);
  std::u16string fraction = dot == std::u16string::npos ? u"" : text.substr(dot + 1);
  Whole units;
  // The sign is taken from the text because the parsed units lose it when they are zero: "-0.5"
  // has units of 0 and must still become -500000.
  bool negative = wholeText.find(u'-') != std::u16string::npos;
  if (!(wholeText.empty() || wholeText == u"-" || wholeText == u"+") && !ParseInteger(wholeText, units)) {
    return kBadText;
  }
  int64_t part = 0;
  for (size_t i = 0; i < fraction.size(); ++i) {
    if (fraction[i] < u'0' || fraction[i] > u'9') return kBadText;
    // Digits after the sixth are still checked to be digits but no longer counted, so "1.2345678"
    // is cut to 1234567 millionths.
    if (i < 6) part = part * 10 + (fraction[i] - u'0');
  }
  // Scales a short fraction up to millionths: for ".5" five steps turn 5 into 500000.
  for (size_t i = fraction.size(); i < 6; ++i) part *= 10;
  int64_t whole = 0;
  // The sum is built as a positive number and negated afterwards. As it is at most INT64_MAX, the
  // negation cannot overflow.
  if (!ToSigned(Whole{false, units.magnitude}, whole) || __builtin_mul_overflow(whole, int64_t{1000000}, &whole) ||
      __builtin_add_overflow(whole, part, &whole)) {
    return kOverflow;
  }
  out = negative ? -whole : whole;
  return 0;
}

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

std::u16string WholeText(const Whole& whole) {
  // Filled from the end backwards. A 64-bit magnitude has at most 20 digits, so there is room for
  // the sign.
  char16_t digits[24];
  char16_t* p = digits + 24;
  uint64_t magnitude = whole.magnitude;
  // The body runs at least once, so zero gives "0" rather than an empty text.
  do {
    *--p = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  // The magnitude test keeps a negative zero from being written as "-0".
  if (whole.negative && whole.magnitude) *--p = u'-';
  return std::u16string(p, digits + 24);
}

// The negation is done on the unsigned value, so INT64_MIN gives magnitude 2^63 without signed
// overflow.
Whole WholeOf(int64_t value) {
  return Whole{value < 0, value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value)};
}

// Works on the magnitude and adds the sign last, since the units of -500000 are 0 and would lose
// it: the result is "-0.5".
std::u16string CurrencyText(int64_t millionths) {
  Whole whole = WholeOf(millionths);
  std::u16string text = WholeText(Whole{false, whole.magnitude / 1000000});
  auto fraction = static_cast<unsigned>(whole.magnitude % 1000000);
  if (fraction) {
    char digits[16];
    // The padding keeps zeros after the point: 50000 millionths print as "050000", and removing
    // the trailing zeros leaves "05".
    std::snprintf(digits, sizeof digits, "%06u", fraction);
    std::string f(digits);
    while (!f.empty() && f.back() == '0') f.pop_back();
    text += u"." + Ascii(f.c_str());
  }
  return whole.negative ? u"-" + text : text;
}

std::u16string DateTimeText(uint32_t date, uint32_t milliseconds) {
  char text[32];
  // Gives YYYYMMDDHHMMSSmmm, the layout DateTimeOf reads back. 3661001 milliseconds become
  // "010101001". The fixed-width targets cut their date and time out of this text by position.
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u%03u", date >> 16, (date >> 8) & 0xFF, date & 0xFF,
                milliseconds / 3600000, milliseconds / 60000 % 60, milliseconds / 1000 % 60, milliseconds % 1000);
  return Ascii(text);
}

std::u16string TextOf(const Neutral& n) {
  switch (n.kind) {
    case Kind::Integer:
    // A boolean is written as its number, "1" or "0", not as a word.
    case Kind::Boolean: return WholeText(WholeOf(n.integer));
    case Kind::Unsigned: return WholeText(Whole{false, n.unsignedValue});
    case Kind::Real: {
      char text[40];
      // Fifteen significant digits hide binary rounding, so 0.1 prints as "0.1". Large values take
      // exponent form, such as "1e+20".
      std::snprintf(text, sizeof text, "%.15g", n.real);
      return Ascii(text);
    }
    case Kind::Currency: return CurrencyText(n.millionths);
    case Kind::Text: return n.text;
    case Kind::DateTime: return DateTimeText(n.date, n.milliseconds);
  }
  return u"";
}

// The whole value (texts must hold a number; reals and currencies are cut toward
// zero).
int32_t IntegerOf(const Neutral& n, Whole& out) {
  switch (n.kind) {
    case Kind::Integer:
    case Kind::Boolean: out = WholeOf(n.integer); return 0;
    case Kind::Unsigned: out = Whole{false, n.unsignedValue}; return 0;
    case Kind::Real:
      // The limit lies a little below 2^64, so the cast to uint64_t that follows is always in
      // range. NaN and infinities are reported as overflow too.
      if (!std::isfinite(n.real) || std::fabs(n.real) >= 1.8e19) return kOverflow;
      out = Whole{n.real < 0, static_cast<uint64_t>(std::fabs(n.real))};
      return 0;
    // Integer division cuts toward zero: -1500000 gives -1.
    case Kind::Currency: out = WholeOf(n.millionths / 1000000); return 0;
    case Kind::Text: {
      // The integer parser goes first because it is exact, while a double would lose digits of a
      // value such as 9007199254740993. Only a text it refuses is read as a real: "12.7" becomes
      // 12, and a whole number beyond 64 bits ends as 1003 through the range check for reals.
      if (ParseInteger(n.text, out)) return 0;
      double real = 0;
      if (!ParseReal(n.text, real)) return kBadText;
      Neutral asReal;
      asReal.kind = Kind::Real;
      asReal.real = real;
      return IntegerOf(asReal, out);
    }
    case Kind::DateTime: return kNotConverted;
  }
  return kNotConverted;
}

int32_t RealOf(const Neutral& n, double& out) {
  switch (n.kind) {
    case Kind::Integer:
    case Kind::Boolean: out = static_cast<double>(n.integer); return 0;
    case Kind::Unsigned: out = static_cast<double>(n.unsignedValue); return 0;
    case Kind::Real: out = n.real; return 0;
    case Kind::Currency: out = static_cast<double>(n.millionths) / 1e6; return 0;
    case Kind::Text: return ParseReal(n.text, out) ? 0 : kBadText;
    case Kind::DateTime: return kNotConverted;
  }
  return kNotConverted;
}

int32_t MillionthsOf(const Neutral& n, int64_t& out) {
  switch (n.kind) {
    case Kind::Currency: out = n.millionths; return 0;
    case Kind::Text: return ParseCurrency(n.text, out);
    case Kind::Real:
      // 9.2e12 times one million is 9.2e18, just under the int64_t limit of about 9.22e18, so
      // llround gets a value it can represent.
      if (!std::isfinite(n.real) || std::fabs(n.real) > 9.2e12) return kOverflow;
      // Reals are rounded where texts are cut: 1.2345678 gives 1234568 millionths as a real but
      // 1234567 as a text.
      out = std::llround(n.real * 1e6);
      return 0;
    case Kind::DateTime: return kNotConverted;
    // Integers, unsigned values and booleans come here; they have no fraction, so the whole number
    // times one million is exact or overflows.
    default: {
      Whole units;
      if (int32_t error = IntegerOf(n, units)) return error;
      int64_t whole = 0;
      if (!ToSigned(units, whole) || __builtin_mul_overflow(whole, int64_t{1000000}, &out)) return kOverflow;
      return 0;
    }
  }
}

// "YYYYMMDD", optionally followed by "HHMMSS" and "mmm" (digits only).
int32_t DateTimeOf(const Neutral& n, uint32_t& date, uint32_t& milliseconds, int32_t sourceType) {
  if (n.kind == Kind::DateTime) {
    date = n.date;
    milliseconds = n.milliseconds;
    return 0;
  }
  if (n.kind != Kind::Text) return kNotConverted;
  const std::u16string& t = n.text;
  // Nothing but digits is accepted, so separators and surrounding spaces are a bad text.
  for (char16_t c : t) {
    if (c < u'0' || c > u'9') return kBadText;
  }
  // Reads up to count digits from a position and stops at the end of the text, so a part that is
  // absent reads as 0.
  auto number = [&](size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = at; i < at + count && i < t.size(); ++i) value = value * 10 + (t[i] - u'0');
    return value;
  };
  // The source type has to decide here, since the digits alone do not tell a time from a date.
  // "123456789" is 12 h 34 min 56 s and 789 ms, which gives 45296789 milliseconds with a date of
  // 0.
  if (sourceType == kTypeFixedWide9 || sourceType == kTypeFixedNarrow9) {  // a time "HHMMSSmmm"
    if (t.size() < 6) return kBadText;
    date = 0;
    milliseconds = ((number(0, 2) * 60 + number(2, 2)) * 60 + number(4, 2)) * 1000 + number(6, 3);
    return 0;
  }
  if (t.size() < 8) return kBadText;
  uint32_t year = number(0, 4), month = number(4, 2), day = number(6, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1) return kBadText;
  // For "20240315" this packs 2024, 3 and 15 into 0x07E8030F.
  date = year << 16 | month << 8 | day;
  // The time is read only when all six digits of HHMMSS are there; a shorter text gives midnight.
  milliseconds = t.size() >= 14 ? ((number(8, 2) * 60 + number(10, 2)) * 60 + number(12, 2)) * 1000 + number(14, 3) : 0;
  return 0;
}

// Cuts the value to a whole number, checks it against the range of T and writes exactly sizeof(T)
// bytes, leaving the rest of the area as it was.
template <typename T>
int32_t StoreInteger(const Neutral& n, void* area) {
  Whole whole;
  if (int32_t error = IntegerOf(n, whole)) return error;
  T narrow{};
  // A negative zero takes the other branch, so -0.5 is stored as 0 even in an unsigned target. For
  // unsigned types the minimum is 0, so a value really below zero overflows; for int8_t, -128
  // passes and -129 does not.
  if (whole.negative && whole.magnitude) {
    int64_t value = 0;
    if (!ToSigned(whole, value) || value < static_cast<int64_t>(std::numeric_limits<T>::min())) return kOverflow;
    narrow = static_cast<T>(value);
  } else {
    if (whole.magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max())) return kOverflow;
    narrow = static_cast<T>(whole.magnitude);
  }
  std::memcpy(area, &narrow, sizeof narrow);
  return 0;
}

// Copies the text with its terminator into malloc memory, which FinConversion gives back with
// free. These texts have no block header and must not reach ReleaseBlock.
template <typename Char>
Char* Duplicate(const std::basic_string<Char>& text) {
  auto* copy = static_cast<Char*>(std::malloc((text.size() + 1) * sizeof(Char)));
  if (!copy) return nullptr;
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(Char));
  return copy;
}

std::string ToCp1252Text(const std::u16string& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) narrow.push_back(ToCp1252(c));
  return narrow;
}

void StorePointer(void* area, const void* pointer) { std::memcpy(area, &pointer, sizeof pointer); }

// Declared ahead because WriteTarget needs it, while its definition needs the factory further
// down.
IRuntimeValueObject* NewRuntimeObject(const Neutral& n);

// Writes the form the target type asks for. The error returns come before anything is written, so
// a refused conversion leaves the area unchanged. The source type matters only for date-time
// targets.
int32_t WriteTarget(const Neutral& n, int32_t sourceType, void* area, int32_t target) {
  switch (target) {
    case kTypeRuntimeObject: {
      IRuntimeValueObject* object = NewRuntimeObject(n);
      // Null stands for any value without a signed 64-bit whole number, so bad texts and overflows
      // are also reported as 1001 for this target.
      if (!object) return kNotConverted;
      StorePointer(area, object);
      return 0;
    }
    case kTypeBoolean: {
      int32_t truth = 0;
      if (n.kind == Kind::Text) {
        const std::u16string& t = n.text;
        // The words are compared exactly, in these spellings only. An empty text is false, and
        // other texts must be numbers, of which any but zero is true: "2" gives 1.
        if (t == u"Vrai" || t == u"True" || t == u"true" || t == u"vrai") {
          truth = 1;
        } else if (!(t == u"Faux" || t == u"False" || t == u"false" || t == u"faux" || t.empty())) {
          double real = 0;
          if (!ParseReal(t, real)) return kBadText;
          truth = real != 0;
        }
      } else if (n.kind == Kind::DateTime) {
        return kNotConverted;
      } else {
        double real = 0;
        // The result needs no check: the kinds for which RealOf can fail, texts and date-times,
        // were handled above.
        RealOf(n, real);
        truth = real != 0 || (n.kind == Kind::Currency && n.millionths != 0);
      }
      std::memcpy(area, &truth, 4);
      return 0;
    }
    case kTypeUInt8: return StoreInteger<uint8_t>(n, area);
    case kTypeUInt16: return StoreInteger<uint16_t>(n, area);
    case kTypeUInt32: return StoreInteger<uint32_t>(n, area);
    case kTypeUInt64: return StoreInteger<uint64_t>(n, area);
    case kTypeInt8: return StoreInteger<int8_t>(n, area);
    case kTypeInt16: return StoreInteger<int16_t>(n, area);
    case kTypeInt32:
    case kTypeInt32Second: return StoreInteger<int32_t>(n, area);
    case kTypeInt64: return StoreInteger<int64_t>(n, area);
    case kTypeCurrency: {
      int64_t millionths = 0;
      if (int32_t error = MillionthsOf(n, millionths)) return error;
      // Writes the sign into the upper two bytes, the form that the currency case of ReadSource
      // requires when it reads the value back.
      uint16_t extension = millionths < 0 ? 0xFFFF : 0;
      std::memcpy(area, &millionths, 8);
      std::memcpy(static_cast<uint8_t*>(area) + 8, &extension, 2);
      return 0;
    }
    case kTypeFloat:
    case kTypeDouble: {
      double real = 0;
      if (int32_t error = RealOf(n, real)) return error;
      if (target == kTypeDouble) {
        std::memcpy(area, &real, 8);
      } else {
        // Finite values beyond the largest float are refused before the cast, which would be
        // undefined for them. Infinities and NaN pass through unchanged.
        if (std::isfinite(real) && std::fabs(real) > 3.4028234663852886e38) return kOverflow;
        auto single = static_cast<float>(real);
        std::memcpy(area, &single, 4);
      }
      return 0;
    }
    case kTypeWideText:
    case kTypeWideText148:
    case kTypeWideText149: {
      std::u16string text = TextOf(n);
      // An empty text is handed over as a null pointer, without a block. The length is doubled
      // because MakeBlock counts bytes.
      void* block = text.empty() ? nullptr : MakeBlock(text.data(), static_cast<uint32_t>(text.size() * 2));
      // A null block is an error only when there was text to store; a failed allocation is
      // reported as 1003.
      if (!text.empty() && !block) return kOverflow;
      StorePointer(area, block);
      return 0;
    }
    case kTypeNarrowText: {
      std::string text = ToCp1252Text(TextOf(n));
      void* block = text.empty() ? nullptr : MakeBlock(text.data(), static_cast<uint32_t>(text.size()));
      if (!text.empty() && !block) return kOverflow;
      StorePointer(area, block);
      return 0;
    }
    case kTypeWideOwned: {
      std::u16string text = TextOf(n);
      StorePointer(area, text.empty() ? nullptr : Duplicate(text));
      return 0;
    }
    case kTypeNarrowOwned: {
      std::string text = ToCp1252Text(TextOf(n));
      StorePointer(area, text.empty() ? nullptr : Duplicate(text));
      return 0;
    }
    case kTypeNarrowChar: {
      std::string text = ToCp1252Text(TextOf(n));
      // Only the first character is kept, followed by a zero; an empty text gives zero in both
      // bytes.
      uint8_t bytes[2] = {static_cast<uint8_t>(text.empty() ? 0 : text[0]), 0};
      std::memcpy(area, bytes, 2);
      return 0;
    }
    case kTypeWideChar: {
      std::u16string text = TextOf(n);
      char16_t chars[2] = {text.empty() ? u'\0' : text[0], 0};
      std::memcpy(area, chars, 4);
      return 0;
    }
    case kTypeFixedWide8:
    case kTypeFixedWide9:
    case kTypeFixedNarrow8:
    case kTypeFixedNarrow9: {
      bool time = target == kTypeFixedWide9 || target == kTypeFixedNarrow9;
      size_t most = time ? 9 : 8;
      std::u16string text = TextOf(n);
      // In the 17-digit text the date takes positions 0 to 7 and the time 8 to 16, so each target
      // takes its own part. Other kinds simply keep their first 8 or 9 characters.
      if (n.kind == Kind::DateTime) text = time ? text.substr(8, 9) : text.substr(0, 8);
      text = text.substr(0, most);
      // Clears the full area, so it must be kConversionAreaSize bytes long. The zeros pad texts
      // shorter than the field.
      std::memset(area, 0, kConversionAreaSize);
      if (target == kTypeFixedWide8 || target == kTypeFixedWide9) {
        std::memcpy(area, text.data(), text.size() * 2);
      } else {
        std::string narrow = ToCp1252Text(text);
        std::memcpy(area, narrow.data(), narrow.size());
      }
      return 0;
    }
    case kTypeDateTime: {
      uint32_t words[2] = {};
      // Passing the source type on lets a 9-character field be read as a time instead of a date.
      if (int32_t error = DateTimeOf(n, words[0], words[1], sourceType)) return error;
      std::memcpy(area, words, 8);
      return 0;
    }
    default: return kNotConverted;
  }
}

// ---- The value factory and its runtime objects -----------------------------

class StubRuntimeObject final : public IRuntimeValueObject {
 public:
  const void* GetBytes() override { return m_data; }
  uint32_t GetByteCount() override { return sizeof m_data; }
  void Reserved2() override {}
  void Reserved3() override {}
  void Reserved4() override {}
  // Copies the complete data form, so the caller's area must hold kRuntimeObjectDataSize bytes.
  void WriteData(void* area) override {
    RecordHostCall("RuntimeObject.WriteData", {});
    std::memcpy(area, m_data, sizeof m_data);
  }
  void ReadData(const void* data) override {
    RecordHostCall("RuntimeObject.ReadData", {});
    std::memcpy(m_data, data, sizeof m_data);
  }
  void Reserved7() override {}
  void Reserved8() override {}
  void AssignFrom(const void* other) override {
    RecordHostCall("RuntimeObject.AssignFrom", {});
    // The pointer is cast without a check, so it must point to an object made by this factory.
    std::memcpy(m_data, static_cast<const StubRuntimeObject*>(other)->m_data, sizeof m_data);
  }
  void Reserved10() override {}
  void Reserved11() override {}
  void Reserved12() override {}
  void Reserved13() override {}
  void Reserved14() override {}
  void Reserved15() override {}
  void Reserved16() override {}
  void Reserved17() override {}
  void Reserved18() override {}
  void Reserved19() override {}
  void Reserved20() override {}
  void Reserved21() override {}
  void Reserved22() override {}
  // The last byte's top bit is the sign.
  int32_t SignTest() override { return (m_data[kRuntimeObjectDataSize - 1] & 0x80) ? 1 : 0; }

 private:
  uint8_t m_data[kRuntimeObjectDataSize] = {};
};

class StubValueFactory final : public IValueFactory {
 public:
  IRuntimeValueObject* CreateObject(int32_t zero) override {
    RecordHostCall("ValueFactory.CreateObject", {zero});
    Settings().liveObjects.fetch_add(1);
    return new StubRuntimeObject();
  }
  // Takes back objects from CreateObject. A null is recorded as a call but does not change the
  // live count.
  void ReleaseObject(IRuntimeValueObject* object) override {
    RecordHostCall("ValueFactory.ReleaseObject", {});
    if (!object) return;
    Settings().liveObjects.fetch_sub(1);
    delete static_cast<StubRuntimeObject*>(object);
  }
};

// One factory, never deleted, serves both the conversions and the callers of pQueryProxy, so
// objects from either source share one live count and can be released through either.
StubValueFactory& Factory() {
  static auto* factory = new StubValueFactory();
  return *factory;
}

// A runtime object made by a conversion: its data form starts with the value's
// whole number (8 bytes).
IRuntimeValueObject* NewRuntimeObject(const Neutral& n) {
  // Goes through IntegerOf, so a fraction is cut off and a text must hold a number. Date-times and
  // magnitudes outside int64_t give null before any object is created.
  Whole whole;
  int64_t value = 0;
  if (IntegerOf(n, whole) != 0 || !ToSigned(whole, value)) return nullptr;
  uint8_t data[kRuntimeObjectDataSize] = {};
  std::memcpy(data, &value, sizeof value);
  IRuntimeValueObject* object = Factory().CreateObject(0);
  // Goes through the public methods, so a conversion to this target also records the calls
  // CreateObject and ReadData, in that order.
  object->ReadData(data);
  return object;
}

}  // namespace
}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT int32_t nConversionDepassementExt(const void* source, int32_t sourceType, void* area, int32_t targetType,
                                            int32_t flags, const qz::ConversionOptions* options) {
  ConversionSettings& s = Settings();
  // Recorded before any check, so refused and forced failures show up as well. Missing options are
  // recorded as code page -1; flags and options have no effect on the result.
  RecordHostCall("nConversionDepassementExt",
                 {sourceType, targetType, flags, options ? intptr_t{options->nCodePage} : intptr_t{-1}});
  try {
    // The forced code wins over all checks, even for null arguments, and the area is left
    // untouched.
    if (int32_t failure = s.failure.load(std::memory_order_relaxed)) return failure;
    if (!source || !area) return kNotConverted;
    // The value is copied completely into n before anything is written, so the result does not
    // depend on the source staying unchanged.
    Neutral n;
    if (!ReadSource(source, sourceType, n)) return kNotConverted;
    return WriteTarget(n, sourceType, area, targetType);
  } catch (...) {
    return kNotConverted;
  }
}

// Releases what a conversion left in the area. The type must be the target type of that
// conversion, because it alone decides which way the pointer is given back.
QZ_EXPORT void FinConversion(void* area, int32_t targetType) {
  RecordHostCall("FinConversion", {targetType});
  if (!area) return;
  void* pointer = nullptr;
  // Read for every type but used only for those that store a pointer; for the others these bytes
  // are part of the value and are just cleared.
  std::memcpy(&pointer, area, sizeof pointer);
  switch (targetType) {
    case qz::kTypeWideText:
    case qz::kTypeWideText148:
    case qz::kTypeWideText149:
    case qz::kTypeNarrowText:
      ReleaseBlock(pointer);
      break;
    case qz::kTypeWideOwned:
    case qz::kTypeNarrowOwned:
      // Matches the malloc in Duplicate; a null from an empty text is accepted.
      std::free(pointer);
      break;
    case qz::kTypeRuntimeObject:
      Factory().ReleaseObject(static_cast<qz::IRuntimeValueObject*>(pointer));
      break;
    default:
      break;
  }
  // Clearing the area removes the released pointer, so a second call with the same type finds null
  // and releases nothing. The full kConversionAreaSize bytes must be writable.
  std::memset(area, 0, qz::kConversionAreaSize);
}

QZ_EXPORT void* pQueryProxy(int id) {
  RecordHostCall("pQueryProxy", {id});
  // The cast to the interface comes before the conversion to void*, so a caller casting back to
  // IValueFactory gets the right address. The factory stays owned by this module, and other ids
  // give null.
  return id == qz::kValueFactoryProxy ? static_cast<qz::IValueFactory*>(&Factory()) : nullptr;
}

// Control of the stand-in conversions (tests and benchmarks).
QZ_EXPORT void HostStub_FailConversions(int32_t code) { Settings().failure.store(code); }
// Objects created and not yet released, whether by conversions or directly through the factory; it
// returns to its earlier value once each new object has been released.
QZ_EXPORT int64_t HostStub_GetLiveValueObjects() { return Settings().liveObjects.load(); }
