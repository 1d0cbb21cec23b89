#include "foundation/errors/ErrorTable.h"
#include "engine/routes/UrlRoutes.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/text/HostStringService.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"

namespace qz {
namespace {

// What each segment kind stores and answers. A kind stores its parameter number
// (kinds 1 and 2), a text (kind 2 its label, kind 3 its name) or an option list
// (kind 0); its parameter name is "P" and number + 1, its text, or empty.
struct CSegmentKindDef {
  int32_t kind;
  bool number;      // a parameter number (int32) follows the common word
  bool text;        // then a text (code page 1252)
  bool options;     // an option list follows the common word
  bool textIsName;  // the parameter name is the text
};

constexpr CSegmentKindDef kSegmentKinds[] = {
    {kSegmentOptionList, false, false, true, false},
    {kSegmentNumbered, true, false, false, false},
    {kSegmentNumberedText, true, true, false, false},
    {kSegmentNamed, false, true, false, true},
};

const CSegmentKindDef& SegmentKindDef(int32_t kind) { return kSegmentKinds[kind]; }

// Versions of the route file's parts.
constexpr uint32_t kRouteFileVersion = 1;
constexpr uint32_t kRouteOldestVersion = 1;
constexpr uint32_t kRouteNewestVersion = 2;
constexpr uint32_t kSegmentVersion = 1;

// The fewest bytes a stored route, segment and option can take: what counts read
// from the file are checked against before anything is looped over.
constexpr uint32_t kLeastRouteBytes = CSerialStream::kVersionHeaderSize + 4;
constexpr uint32_t kLeastSegmentBytes = CSerialStream::kVersionHeaderSize + 8;
constexpr uint32_t kLeastOptionBytes = 1 + 4;

constexpr uint32_t kRouteTextCodePage = kCodePage1252;

// A version header whose data version lies in [oldest, newest] and whose oldest
// reader is not above `newest`.
bool ReadRouteHeader(CSerialStream& stream, uint32_t oldest, uint32_t newest) {
  uint32_t version = 0;
  return stream.ReadVersionHeader(newest, oldest, &version) == 0 && version >= oldest && version <= newest;
}

// A count read from the file: raises 310011 when it is negative or when that many
// items of at least `least` bytes cannot fit in what remains.
int32_t ReadRouteCount(CSerialStream& stream, uint32_t least) {
  const int32_t count = stream.ReadDwordValue();
  stream.DecodeCheck(uint64_t(least));
  if (count < 0 || uint64_t(count) * least > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), uint64_t(stream.Remaining()));
  }
  return count;
}

bool ReadRouteText(CSerialStream& stream, CRefString& out) {
  return stream.ReadRefText(out, kTextModeCodePage, kRouteTextCodePage);
}

// Calls `line` with each line of a text whose lines are separated by CR LF; stops
// and answers true as soon as it does.
template <typename Fn>
bool AnyRouteOptionLine(std::u16string_view text, Fn&& line) {
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(u"\r\n", start);
    if (line(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start))) {
      return true;
    }
    if (end == std::u16string_view::npos) return false;
    start = end + 2;
  }
}

// Route patterns the engine could not serve safely. GNU regex matches a pattern
// with a back-reference by backtracking: its time grows steeply with the address
// (and some such patterns exhaust the stack whatever the address). It unrolls
// repetition intervals at compilation (and reads "x+" as "xx*"), so nested intervals
// ("((a{1,99}){1,99})") or stacked "+" ("a++++++++++++++++++++") cost seconds and
// gigabytes; its compilation grows faster than the pattern and its groups (1,000
// groups take seconds; some 30,000 nested ones exhaust the stack), and its matching
// time is the address's length times the pattern's size. A route pattern is refused
// like one that does not compile when it holds a back-reference, more than
// kRouteGroups groups, or, with its repetitions unrolled, more than kRoutePatternAtoms
// atoms or more than kRouteRepeatCopies atoms beyond its own. Optional atoms cost
// more: the engine follows every way of skipping them, so nesting them ("a??", or a
// repeated group that can match nothing, "((a?)?)+") costs minutes at a few dozen
// levels, and long runs of them ("[ab]?" a thousand times) cost seconds per address.
// So a repetition ("*", "+", "?" or an interval) of an atom that is already repeated
// or that can match the empty text is refused, and so is a pattern with more than
// kRouteOptionalAtoms atoms that can match the empty text. The scan follows the
// engine's syntax (extended, kRegexSyntax); what it cannot follow is left to the
// compiler.
constexpr uint64_t kRouteRepeatCopies = 512;
constexpr uint64_t kRoutePatternAtoms = 1024;
constexpr size_t kRouteGroups = 64;
constexpr size_t kRouteOptionalAtoms = 128;

bool RoutePatternIsServable(std::string_view pattern, bool escapeInLists) {
  struct Frame {
    uint64_t expanded = 0;         // atoms of the frame with its intervals unrolled
    uint64_t last = 0;             // the expanded size of the frame's last atom (0: none)
    bool lastRepeated = false;     // the last atom carries a repetition
    bool lastEmpty = false;        // the last atom can match the empty text
    bool beforeEmpty = true;       // the atoms of this branch before the last can too
    bool someBranchEmpty = false;  // an earlier branch ("|") can match the empty text
    bool BranchEmpty() const { return beforeEmpty && (last == 0 || lastEmpty); }
  };
  constexpr uint64_t kCap = uint64_t(1) << 40;  // sizes saturate here
  std::vector<Frame> frames(1);
  uint64_t atoms = 0;
  size_t groups = 0;
  size_t optional = 0;
  // The last atom leaves the place of last atom (an anchor, "|" or a new atom follows).
  auto settle = [&](Frame& f) {
    if (f.last != 0) f.beforeEmpty = f.beforeEmpty && f.lastEmpty;
  };
  auto add = [&](uint64_t size, bool empty = false) {
    Frame& f = frames.back();
    settle(f);
    f.expanded = std::min(kCap, f.expanded + size);
    f.last = size;
    f.lastRepeated = false;
    f.lastEmpty = empty;
  };
  // A repetition of the last atom; `empty` when it may repeat it zero times. False
  // when the atom is already repeated or can match the empty text.
  auto repeat = [&](bool empty) {
    Frame& f = frames.back();
    if (f.lastRepeated || f.lastEmpty) return false;
    f.lastRepeated = true;
    f.lastEmpty = empty;
    return !empty || ++optional <= kRouteOptionalAtoms;
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') return false;
      ++i;
      ++atoms;
      add(1);
    } else if (c == '(') {
      if (++groups > kRouteGroups) return false;
      frames.emplace_back();
    } else if (c == ')' && frames.size() > 1) {
      const uint64_t size = std::min(kCap, frames.back().expanded + 1);
      const bool empty = frames.back().someBranchEmpty || frames.back().BranchEmpty();
      frames.pop_back();
      ++atoms;
      add(size, empty);
    } else if (c == '|') {
      Frame& f = frames.back();
      f.someBranchEmpty = f.someBranchEmpty || f.BranchEmpty();
      f.last = 0;
      f.beforeEmpty = true;
    } else if (c == '[') {
      // A bracket expression is one atom: "[", "^"?, "]"?, members up to "]".
      size_t j = i + 1;
      if (j < pattern.size() && pattern[j] == '^') ++j;
      if (j < pattern.size() && pattern[j] == ']') ++j;
      while (j < pattern.size() && pattern[j] != ']') {
        if (pattern[j] == '\\' && escapeInLists) {
          j += 2;
        } else if (pattern[j] == '[' && j + 1 < pattern.size() &&
                   (pattern[j + 1] == ':' || pattern[j + 1] == '.' || pattern[j + 1] == '=')) {
          const char close[2] = {pattern[j + 1], ']'};
          const size_t end = pattern.find(std::string_view(close, 2), j + 2);
          j = end == std::string_view::npos ? pattern.size() : end + 2;
        } else {
          ++j;
        }
      }
      i = j;
      ++atoms;
      add(1);
    } else if (c == '{' && frames.back().last != 0) {
      // "{m}", "{m,}", "{m,n}" or "{,n}": the last atom m, m + 1, n or n times in all.
      size_t j = i + 1;
      auto number = [&](uint64_t& value) {
        const size_t first = j;
        value = 0;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
          value = std::min(kCap, value * 10 + uint64_t(pattern[j++] - '0'));
        }
        return j > first;
      };
      uint64_t low = 0;
      uint64_t high = 0;
      bool valid = number(low);
      high = low;
      if (j < pattern.size() && pattern[j] == ',') {
        ++j;
        if (number(high)) {
          valid = true;
        } else {
          high = low + 1;
        }
      }
      if (!valid || j >= pattern.size() || pattern[j] != '}') {
        ++atoms;  // not an interval: the compiler decides
        add(1);
        continue;
      }
      i = j;
      if (!repeat(low == 0)) return false;
      Frame& f = frames.back();
      const uint64_t times = std::max<uint64_t>(high, 1);
      const uint64_t grown = f.last > kCap / times ? kCap : f.last * times;
      f.expanded = std::min(kCap, f.expanded - f.last + grown);
      f.last = grown;
    } else if ((c == '+' || c == '*' || c == '?') && frames.back().last == 0) {
      // Nothing to repeat (the start, after "(", "|" or an anchor): an ordinary
      // character, which later operators repeat.
      ++atoms;
      add(1);
    } else if (c == '+') {
      // The engine reads "x+" as "xx*": one more copy of the last atom.
      if (!repeat(false)) return false;
      Frame& f = frames.back();
      const uint64_t grown = std::min(kCap, f.last * 2);
      f.expanded = std::min(kCap, f.expanded - f.last + grown);
      f.last = grown;
    } else if (c == '*' || c == '?') {
      if (!repeat(true)) return false;  // no copies
    } else if (c == '^' || c == '$') {
      Frame& f = frames.back();  // an anchor matches the empty text and cannot be repeated
      settle(f);
      f.last = 0;
    } else {
      ++atoms;
      add(1);
    }
  }
  uint64_t expanded = 0;
  for (const Frame& f : frames) expanded = std::min(kCap, expanded + f.expanded);
  return expanded <= kRoutePatternAtoms && expanded <= atoms + kRouteRepeatCopies;
}

}  // namespace

int32_t GetRouteAddressLimit(int32_t handed) {
  return handed > 0 ? handed : ModuleServices().engine.routeAddressMax.load(std::memory_order_relaxed);
}

bool ConfigureRouteAddressLimit(std::string& problems) {
  uint64_t limit = 0;
  if (!platform::ReadNumberSetting(kRouteAddressMaxSetting, limit, problems)) return false;
  if (limit) ModuleServices().engine.routeAddressMax.store(int32_t(limit));
  return true;
}

// ---- Segments ----

std::unique_ptr<CRouteSegment> CRouteSegment::Create(int32_t kind) {
  if (kind < 0 || kind >= int32_t(std::size(kSegmentKinds))) return nullptr;
  return std::unique_ptr<CRouteSegment>(new CRouteSegment(kind));
}

const char16_t* CRouteSegment::GetOptionText(int32_t n) const {
  const CSegmentKindDef& def = SegmentKindDef(m_nKind);
  if (def.options) return n >= 0 && size_t(n) < m_options.size() ? m_options[size_t(n)].text.GetText() : nullptr;
  return def.text ? m_sText.GetText() : nullptr;
}

int32_t CRouteSegment::GetParameterNumber() const { return SegmentKindDef(m_nKind).number ? m_nNumber : -1; }

CRefString CRouteSegment::GetParameterName() const {
  const CSegmentKindDef& def = SegmentKindDef(m_nKind);
  if (def.textIsName) return m_sText;
  if (!def.number) return CRefString();
  const std::string digits = "P" + std::to_string(int64_t(m_nNumber) + 1);
  const std::u16string wide(digits.begin(), digits.end());
  return CRefString(wide.c_str(), int32_t(wide.size()));
}

void CRouteSegment::Save(CSerialStream& stream) const {
  const CSegmentKindDef& def = SegmentKindDef(m_nKind);
  stream.WriteDword(m_nCommon);
  if (def.options) {
    stream.WriteDword(int32_t(m_options.size()));
    for (const CRouteOption& option : m_options) {
      stream.WriteTextCp(option.text.GetText(), kRouteTextCodePage);
      stream.WriteDword(option.bit);
    }
  }
  if (def.number) stream.WriteDword(m_nNumber);
  if (def.text) stream.WriteTextCp(m_sText.GetText(), kRouteTextCodePage);
}

bool CRouteSegment::Load(CSerialStream& stream) {
  const CSegmentKindDef& def = SegmentKindDef(m_nKind);
  m_nCommon = stream.ReadDwordValue();
  if (def.options) {
    const int32_t count = ReadRouteCount(stream, kLeastOptionBytes);
    m_options.clear();
    m_options.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
      CRouteOption option;
      if (!ReadRouteText(stream, option.text)) return false;
      option.bit = stream.ReadDwordValue();
      if (option.bit < 0 || option.bit >= kRouteOptionBits) return false;
      m_options.push_back(std::move(option));
    }
  }
  if (def.number) m_nNumber = stream.ReadDwordValue();
  if (def.text && !ReadRouteText(stream, m_sText)) return false;
  return true;
}

void CRouteSegment::AddMatchingOptions(const char16_t* text, CRouteOptionSet& bits) const {
  for (const CRouteOption& option : m_options) {
    const bool equal = AnyRouteOptionLine(std::u16string_view(option.text.GetText()), [&](std::u16string_view line) {
      const std::u16string own(line);
      return CompareTexts(own.c_str(), text, kStrIgnoreCase | kStrIgnoreAccents) == 0;
    });
    if (equal) bits.words[option.bit / 32] |= uint32_t(1) << (option.bit % 32);
  }
}

// ---- Routes ----

bool CUrlRoute::Load(CSerialStream& stream, const char16_t* expectedName) {
  if (!ReadRouteHeader(stream, kRouteOldestVersion, kRouteNewestVersion)) return false;
  int32_t length = 0;
  const uint32_t offset = stream.GetPosition();
  const uint32_t end = stream.ReadBlockLength(length);
  // The block must hold its own length and lie within what remains.
  if (length < 4 || uint32_t(length) - 4 > stream.Remaining()) return false;
  const CSerialStream::ReadBounds previous = stream.EnterBlock(offset, end);
  bool read = true;
  try {
    stream.ReadDwordValue();  // not used
    if (!ReadRouteText(stream, m_sName)) {
      read = false;
    } else if (expectedName != nullptr &&
               CompareTexts(m_sName.GetText(), expectedName, kStrIgnoreCase | kStrIgnoreAccents) != 0) {
      read = false;
    } else {
      const int32_t count = ReadRouteCount(stream, kLeastSegmentBytes);
      m_segments.DeleteAll();
      if (count == 0 && expectedName != nullptr) read = false;
      for (int32_t i = 0; i < count && read; ++i) {
        if (!ReadRouteHeader(stream, kSegmentVersion, kSegmentVersion)) {
          read = false;
          break;
        }
        std::unique_ptr<CRouteSegment> segment = CRouteSegment::Create(stream.ReadDwordValue());
        // A kind without a segment leaves bytes of unknown form: the route cannot be read.
        if (segment == nullptr || !segment->Load(stream)) {
          read = false;
          break;
        }
        m_segments.Add(segment.release());
      }
      if (read && !ReadRouteText(stream, m_sPattern)) read = false;
      if (read) {
        // The saved compiled form gives only the case folding and the list escapes;
        // the pattern text is compiled again.
        const std::string pattern = Utf8FromWideText(std::u16string_view(m_sPattern.GetText()));
        // The stored form says later whether backslashes escape inside brackets:
        // the pattern must be servable read either way before anything compiles.
        read = RoutePatternIsServable(pattern, false) && RoutePatternIsServable(pattern, true) &&
               m_regex.LoadCompiled(stream, pattern.c_str()) == 1 &&
               (m_regex.m_bCompiled != 0 || m_regex.CompileNarrow(pattern, true) == 1);
      }
    }
  } catch (...) {
    stream.LeaveBlock(previous);
    throw;
  }
  stream.LeaveBlock(previous);
  CheckBlockEnd(stream, offset, length);
  return read;
}

bool CUrlRouteSet::Load(CSerialStream& stream) {
  try {
    if (!ReadRouteHeader(stream, kRouteFileVersion, kRouteFileVersion)) return false;
    m_bySeparator = stream.ReadByteValue();
    const int32_t count = ReadRouteCount(stream, kLeastRouteBytes);
    for (int32_t i = 0; i < count; ++i) {
      auto route = std::make_unique<CUrlRoute>();
      if (!route->Load(stream, nullptr)) return false;
      m_routes.Add(route.release());
    }
    return true;
  } catch (const CXError&) {
    return false;  // the bytes ran short or a version is out of range
  }
}

bool FindRoute(CSerialStream& stream, const char16_t* name, CUrlRoute& route) {
  try {
    if (!ReadRouteHeader(stream, kRouteFileVersion, kRouteFileVersion)) return false;
    stream.ReadByteValue();  // separator
    const int32_t count = ReadRouteCount(stream, kLeastRouteBytes);
    for (int32_t i = 0; i < count; ++i) {
      if (route.Load(stream, name)) return true;
    }
  } catch (const CXError&) {
  }
  return false;
}

// ---- Matching ----

bool MatchRoute(CUrlRoute& route, std::string_view address, uint8_t separator, IUrlRouteSink& sink,
                int32_t addressLimit) {
  if (address.size() > size_t(GetRouteAddressLimit(addressLimit))) return false;
  CRegex& regex = route.m_regex;
  if (regex.m_bCompiled == 0) {
    const std::string pattern = Utf8FromWideText(std::u16string_view(route.m_sPattern.GetText()));
    if (!RoutePatternIsServable(pattern, regex.m_bEscapeInLists == 1) || regex.CompileNarrow(pattern, true) != 1) {
      return false;
    }
  }
  // The engine's match is anchored at 0 and the longest there: it covers the whole
  // address exactly when its length is the address's.
  if (regex.MatchAt(address, 0) != int32_t(address.size())) return false;

  sink.SetRouteName(route.m_sName.GetText(), 0);
  // Every group of the expression, also those that took no part in the match.
  const int32_t groups = regex.GroupCount();
  sink.SetGroupCount(groups);
  CRouteOptionSet options{{~0u, ~0u, ~0u}};
  for (int32_t g = 0; g < groups; ++g) {
    int32_t start = 0;
    int32_t end = 0;
    const bool took = regex.GroupSpan(g + 1, start, end);
    sink.SetGroupSpan(g, took ? start : -1, took ? end - start : 0);
    if (g >= route.m_segments.Count()) continue;
    const CRouteSegment& segment = *route.m_segments[g];
    sink.SetGroupName(g, segment.GetParameterName().GetText());
    if (segment.GetKind() == kSegmentOptionList) {
      const std::u16string text =
          took ? WideFromUtf8Text(address.substr(size_t(start), size_t(end - start))) : std::u16string();
      CRouteOptionSet matched{{0, 0, 0}};
      segment.AddMatchingOptions(text.c_str(), matched);
      for (int32_t w = 0; w < kRouteOptionWords; ++w) options.words[w] &= matched.words[w];
    }
  }
  sink.SetOptions(options.words[0], options.words[1], options.words[2]);
  if (separator == '/') {
    int32_t slashes = 0;
    for (const char c : address) slashes += c == '/' ? 1 : 0;
    sink.SetSeparatorCount(slashes);
  }
  return true;
}

bool MatchUrlRoute(const uint8_t* bytes, uint32_t size, const char16_t* address, IUrlRouteSink* sink,
                   CXError* error, int32_t addressLimit) noexcept {
  try {
    if (sink != nullptr) sink->Reset();
    CUrlRouteSet set;
    bool loaded = false;
    {
      CSerialStream stream;
      if (bytes != nullptr && size != 0) stream.Write(bytes, size);
      stream.Rewind();
      loaded = set.Load(stream);
    }
    if (!loaded) {
      if (error != nullptr) error->SetError(errors::kErrBadRouteFile);
      return false;
    }
    if (sink == nullptr || address == nullptr) return false;
    const std::u16string_view wide(address);
    // Every character takes at least one UTF-8 byte: a longer text is not converted.
    const int32_t limit = GetRouteAddressLimit(addressLimit);
    if (wide.size() > size_t(limit)) return false;
    const std::string utf8 = Utf8FromWideText(wide);
    for (CUrlRoute* route : set.m_routes) {
      if (MatchRoute(*route, utf8, set.m_bySeparator, *sink, limit)) return true;
    }
    return false;
  } catch (const CXError& e) {
    if (error != nullptr) {
      try {
        error->CopyFrom(e);
      } catch (...) {
      }
    }
  } catch (...) {
    if (error != nullptr) {
      try {
        error->SetError(errors::kErrOutOfMemory, u"");
      } catch (...) {
      }
    }
  }
  return false;
}

}  // namespace qz
