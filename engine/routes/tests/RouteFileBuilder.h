#pragma once
// Route files written byte by byte for tests, benchmarks and fuzz seeds, in the
// form the development tools produce (independent of the reader). Texts are given
// as code page 1252 bytes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/serial/SerialStream.h"

namespace qz::test {

struct RouteSegmentSpec {
  int32_t kind = 1;
  int32_t number = 0;                                  // kinds 1 and 2
  std::string text;                                    // kind 2 label, kind 3 name
  std::vector<std::pair<std::string, int32_t>> options;  // kind 0: lines (CR LF) and bit
};

struct RouteSpec {
  std::string name;
  std::vector<RouteSegmentSpec> segments;
  std::string pattern;
  bool foldCase = false;        // the saved compiled form carries a translate table
  std::string programBytes;     // bytes stored as the "compiled program"
  uint32_t version = 2;
  uint32_t segmentVersion = 1;
};

inline void WriteRouteHeader(CSerialStream& s, uint32_t version, uint32_t oldest) {
  s.WriteDword(12);
  s.WriteDword(int32_t(version));
  s.WriteDword(int32_t(oldest));
}

// The saved compiled form: header, block {compiled 1, allocated size, program
// block, syntax, fastmap block (absent), translate block, groups, 7 flag bytes}.
inline void WriteCompiledForm(CSerialStream& s, const RouteSpec& r) {
  WriteRouteHeader(s, 1, 1);
  const uint32_t block = s.BeginBlock();
  s.WriteDword(1);
  s.WriteDword(int32_t(r.programBytes.size()) + 16);
  if (r.programBytes.empty()) {
    s.WriteDword(0);
  } else {
    s.WriteDword(1);
    s.WriteDword(int32_t(r.programBytes.size()));
    s.Write(r.programBytes.data(), uint32_t(r.programBytes.size()));
  }
  s.WriteDword(0x2B244);
  s.WriteDword(0);  // no fastmap
  if (r.foldCase) {
    s.WriteDword(1);
    s.WriteDword(256);
    for (int c = 0; c < 256; ++c) s.WriteByte(uint8_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
  } else {
    s.WriteDword(0);
  }
  s.WriteDword(7);
  const uint8_t flags[7] = {0, 0, 0, 0, 0, 0, 1};
  s.Write(flags, 7);
  s.EndBlock(block);
}

inline void WriteRouteSegment(CSerialStream& s, const RouteSegmentSpec& seg, uint32_t version) {
  WriteRouteHeader(s, version, 1);
  s.WriteDword(seg.kind);
  s.WriteDword(0);  // the common word
  if (seg.kind == 0) {
    s.WriteDword(int32_t(seg.options.size()));
    for (const auto& [lines, bit] : seg.options) {
      s.WriteText(lines.c_str());
      s.WriteDword(bit);
    }
  }
  if (seg.kind == 1 || seg.kind == 2) s.WriteDword(seg.number);
  if (seg.kind == 2 || seg.kind == 3) s.WriteText(seg.text.c_str());
}

inline void WriteRoute(CSerialStream& s, const RouteSpec& r) {
  WriteRouteHeader(s, r.version, 1);
  const uint32_t block = s.BeginBlock();
  s.WriteDword(0);
  s.WriteText(r.name.c_str());
  s.WriteDword(int32_t(r.segments.size()));
  for (const RouteSegmentSpec& seg : r.segments) WriteRouteSegment(s, seg, r.segmentVersion);
  s.WriteText(r.pattern.c_str());
  WriteCompiledForm(s, r);
  s.EndBlock(block);
}

inline std::vector<uint8_t> RouteFile(uint8_t separator, const std::vector<RouteSpec>& routes,
                                      uint32_t fileVersion = 1) {
  CSerialStream s;
  WriteRouteHeader(s, fileVersion, 1);
  s.WriteByte(separator);
  s.WriteDword(int32_t(routes.size()));
  for (const RouteSpec& r : routes) WriteRoute(s, r);
  return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetLength());
}

}  // namespace qz::test
