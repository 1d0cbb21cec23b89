#pragma once
// The bytes of the stand-in host's kit objects (chart series and annexes, planning
// objects, resource lists): the forms their writers give and their readers take back.
// The readers take outside bytes (saved states), so every count is checked against the
// bytes left before anything is allocated or looped over, and the bytes must end
// exactly where the form ends. All words little-endian.
//
//   series:        u32 n, n doubles (the values), u32 m, m bytes of UTF-8 (the text)
//   annex:         u32 n, n u32 colours (0x00BBGGRR, one per series)
//   resource list: u32 kind, u32 switch, u32 n, then n resources, each three texts
//                  (name, caption, third text), each text u32 m then m bytes of UTF-8
//   planning:      u32 mode, u32 first day of week, u32 day start, u32 day end (ms),
//                  u32 parameters of kinds 1, 2, 3, u32 n, then n appointments: u32
//                  start date word, u32 start ms, u32 end date word, u32 end ms, u32
//                  colour, u32 all-day, then the seven texts of CPlanningTexts order
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qz::standin {

class CKitReader {
 public:
  CKitReader(const uint8_t* data, size_t size) : m_data(data), m_left(data ? size : 0) {}
  size_t Left() const { return m_left; }
  bool Word(uint32_t& out) {
    if (m_left < 4) return false;
    out = static_cast<uint32_t>(m_data[0]) | static_cast<uint32_t>(m_data[1]) << 8 |
          static_cast<uint32_t>(m_data[2]) << 16 | static_cast<uint32_t>(m_data[3]) << 24;
    Skip(4);
    return true;
  }
  bool Real(double& out) {
    if (m_left < 8) return false;
    std::memcpy(&out, m_data, 8);
    Skip(8);
    return true;
  }
  // A count of items of at least `itemBytes` each: refused when the bytes left cannot
  // hold them.
  bool Count(uint32_t& out, size_t itemBytes) { return Word(out) && out <= m_left / itemBytes; }
  bool Text(std::string& out) {
    uint32_t n = 0;
    if (!Count(n, 1)) return false;
    out.assign(reinterpret_cast<const char*>(m_data), n);
    Skip(n);
    return true;
  }
  bool AtEnd() const { return m_left == 0; }

 private:
  void Skip(size_t n) {
    m_data += n;
    m_left -= n;
  }
  const uint8_t* m_data;
  size_t m_left;
};

class CKitWriter {
 public:
  void Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Real(double v) {
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    m_bytes.insert(m_bytes.end(), b, b + 8);
  }
  void Text(const std::string& text) {
    Word(static_cast<uint32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
  }
  std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

struct CChartSeriesBytes {
  std::vector<double> values;
  std::string text;
};

inline std::vector<uint8_t> WriteChartSeries(const std::vector<double>& values, const std::string& text) {
  CKitWriter out;
  out.Word(static_cast<uint32_t>(values.size()));
  for (double v : values) out.Real(v);
  out.Text(text);
  return std::move(out.Bytes());
}

inline bool ReadChartSeries(const uint8_t* data, size_t size, CChartSeriesBytes& read) {
  CKitReader in(data, size);
  uint32_t n = 0;
  if (!in.Count(n, 8)) return false;
  read.values.resize(n);
  for (double& v : read.values) in.Real(v);
  return in.Text(read.text) && in.AtEnd();
}

inline std::vector<uint8_t> WriteChartAnnex(const std::vector<uint32_t>& colours) {
  CKitWriter out;
  out.Word(static_cast<uint32_t>(colours.size()));
  for (uint32_t c : colours) out.Word(c);
  return std::move(out.Bytes());
}

inline bool ReadChartAnnex(const uint8_t* data, size_t size, std::vector<uint32_t>& colours) {
  CKitReader in(data, size);
  uint32_t n = 0;
  if (!in.Count(n, 4)) return false;
  colours.resize(n);
  for (uint32_t& c : colours) in.Word(c);
  return in.AtEnd();
}

}  // namespace qz::standin
