#pragma once
// URL routes: readable addresses for a site's pages. A route file (produced by the
// development tools, handed over by the host) lists routes; each is a regular
// expression over the address path whose capture groups are the page's parameters,
// described by one segment per group. The module reads route files, matches an
// incoming address against them for the host, and finds a route by name for the
// page-address builder.
//
// Route file (serialization stream, little-endian):
//   version header (version 1 only); separator byte; route count (int32);
//   per route: version header (versions 1 to 2), block length, and in the block:
//     int32 (not used), route name (zero-terminated code page 1252),
//     segment count (int32), the segments, pattern text (code page 1252),
//     the saved compiled expression (CRegex::SaveCompiled form).
//   Segment: version header (version 1), kind (int32), a common int32, then the
//     kind's own fields (see the segment kinds table in UrlRoutes.cpp):
//       0 option list  int32 count, per option: text of lines (CR LF between
//                      lines, code page 1252) and its bit number (int32, 0 to 95)
//       1 numbered     parameter number (int32)
//       2 numbered with text  parameter number (int32), text (code page 1252)
//       3 named        name (code page 1252)
//
// A stored compiled expression is never loaded into the engine: the pattern text is
// compiled again (CRegex::LoadCompiled keeps only the stored case folding and list
// escapes). Patterns and addresses reach the engine as UTF-8 bytes. A pattern is
// refused like one that does not compile when it holds a back-reference, more than
// 64 groups, or, with its repetitions (intervals, "+") unrolled, more than 1,024 atoms
// or more than 512 beyond its own: the engine can spend seconds, gigabytes or its
// whole stack on such patterns.
//
// Addresses come from whoever sends the request: an address longer than the route
// address limit (UTF-8 bytes; the limit the caller hands in, else the
// QZ_ROUTE_ADDRESS_MAX setting, else 2048) matches no route and is never
// given to the engine.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/containers/OwnedPtrArray.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/regex/Regex.h"
#include "foundation/strings/RefString.h"
#include "platform/Settings.h"

namespace qz {

class CSerialStream;
class CXError;

// The route file cannot be read.

// Default of the route address limit, in UTF-8 bytes.
inline constexpr int32_t kDefaultRouteAddressLimit = kDefaultRouteAddressMax;

// The route address limit in force (UTF-8 bytes) for a limit handed in: that limit
// when above 0, else the host's setting (ModuleServices().engine.routeAddressMax).
int32_t GetRouteAddressLimit(int32_t handed = 0);
// The host's setting of the limit, read at the module's first attach.
inline constexpr platform::CNumberSetting kRouteAddressMaxSetting{"QZ_ROUTE_ADDRESS_MAX", 1, INT32_MAX, "bytes"};
[[nodiscard]] bool ConfigureRouteAddressLimit(std::string& problems);

// Segment kinds.
inline constexpr int32_t kSegmentOptionList = 0;
inline constexpr int32_t kSegmentNumbered = 1;
inline constexpr int32_t kSegmentNumberedText = 2;
inline constexpr int32_t kSegmentNamed = 3;

// Option sets: 96 bits in three 32-bit words; bit b is bit b % 32 of word b / 32.
inline constexpr int32_t kRouteOptionWords = 3;
inline constexpr int32_t kRouteOptionBits = 32 * kRouteOptionWords;
struct CRouteOptionSet {
  uint32_t words[kRouteOptionWords];
};

// The host's object that receives a match (slots in order).
class IUrlRouteSink {
 public:
  virtual void Reset() = 0;                                                 // slot 0
  virtual void SetRouteName(const char16_t* name, int32_t zero) = 0;        // slot 1
  virtual void SetGroupCount(int32_t count) = 0;                            // slot 2
  // Slot 3: group g (0 is the first capture group) spans [start, start + length) of
  // the address's UTF-8 bytes; a group that took no part in the match gives -1, 0.
  virtual void SetGroupSpan(int32_t group, int32_t start, int32_t length) = 0;
  virtual void SetGroupName(int32_t group, const char16_t* name) = 0;       // slot 4
  virtual void SetOptions(uint32_t word0, uint32_t word1, uint32_t word2) = 0;  // slot 5
  virtual void Reserved6() = 0;                                             // slot 6
  virtual void SetSeparatorCount(int32_t count) = 0;                        // slot 7

 protected:
  ~IUrlRouteSink() = default;
};

// One option of an option-list segment.
struct CRouteOption {
  CRefString text;     // lines separated by CR LF
  int32_t bit = 0;     // 0 to 95
};

// The description of one capture group. The four kinds share this one class; what
// each kind stores and answers comes from the kinds table.
class CRouteSegment {
 public:
  // A segment of that kind, or null for a kind outside 0 to 3.
  static std::unique_ptr<CRouteSegment> Create(int32_t kind);
  virtual ~CRouteSegment() = default;

  int32_t GetKind() const { return m_nKind; }
  // Kind 0: the text of option n; kind 2: its text; kind 3: its name; else null.
  const char16_t* GetOptionText(int32_t n) const;
  // Kinds 1 and 2: the stored number; kinds 0 and 3: -1.
  int32_t GetParameterNumber() const;
  // Kind 0: empty; kinds 1 and 2: "P" and number + 1; kind 3: its name.
  CRefString GetParameterName() const;
  // The segment's own data after the version header and the kind (the common word
  // and the kind's fields). Load answers false when a text cannot be read or an
  // option bit is outside 0 to 95; overruns raise 310011.
  void Save(CSerialStream& stream) const;
  [[nodiscard]] bool Load(CSerialStream& stream);

  // Kind 0: the bits of every option one of whose lines equals the text, ignoring
  // case and accents (an empty line equals an empty text).
  void AddMatchingOptions(const char16_t* text, CRouteOptionSet& bits) const;

  // Fields (which ones a kind uses: see the kinds table).
  int32_t m_nCommon = 0;
  int32_t m_nNumber = 0;
  CRefString m_sText;
  std::vector<CRouteOption> m_options;

 private:
  explicit CRouteSegment(int32_t kind) : m_nKind(kind) {}
  int32_t m_nKind;
};

class CUrlRoute {
 public:
  CUrlRoute() : m_segments(8) {}
  CUrlRoute(const CUrlRoute&) = delete;
  CUrlRoute& operator=(const CUrlRoute&) = delete;

  // LoadRoute: reads one route (header, block, and the compiled expression) and
  // leaves the stream at the end of its block. False when the header or a segment
  // is bad, the pattern does not compile, or, with an expected name, the route is
  // of another name (compared ignoring case and accents); a route without segments
  // counts as read only without an expected name. Overruns raise 310011.
  [[nodiscard]] bool Load(CSerialStream& stream, const char16_t* expectedName);

  CRefString m_sName;
  COwnedPtrArray<CRouteSegment> m_segments;
  CRefString m_sPattern;
  CRegex m_regex;
};

class CUrlRouteSet {
 public:
  CUrlRouteSet() : m_routes(16) {}
  CUrlRouteSet(const CUrlRouteSet&) = delete;
  CUrlRouteSet& operator=(const CUrlRouteSet&) = delete;

  // LoadRouteSet: false when the file's header fails, its bytes run short or any
  // route cannot be read (the routes read before are kept).
  [[nodiscard]] bool Load(CSerialStream& stream);

  uint8_t m_bySeparator = 0;  // '/' : matches also report the number of '/'
  COwnedPtrArray<CUrlRoute> m_routes;
};

// FindRoute: reads the set's header, then routes until one named `name` is read
// (into `route`); answers whether one was found.
[[nodiscard]] bool FindRoute(CSerialStream& stream, const char16_t* name, CUrlRoute& route);

// MatchRoute: the route against a UTF-8 address; the match must cover the whole
// address. On a match the sink receives the route name, the groups with their
// parameter names, the option set and (separator '/') the number of '/'; answers
// whether the route matched. An address longer than the limit (GetRouteAddressLimit
// of addressLimit) matches nothing.
bool MatchRoute(CUrlRoute& route, std::string_view address, uint8_t separator, IUrlRouteSink& sink,
                int32_t addressLimit = 0);

// MatchUrlRoute: the route file's bytes read as a set, then its routes tried in
// order against the address; the first that matches answers true. A file that
// cannot be read reports 310142 into the error object and answers false. Nothing
// escapes: a failure becomes the error object's content. addressLimit as for
// MatchRoute.
bool MatchUrlRoute(const uint8_t* bytes, uint32_t size, const char16_t* address, IUrlRouteSink* sink,
                   CXError* error, int32_t addressLimit = 0) noexcept;

}  // namespace qz
