// Saved style records on arbitrary bytes: the first byte picks what is read (the
// record of one record class, from the plain record to the scheduler's style set,
// an element style, a captioned frame style or a font and colour set); the rest is
// the saved state. Every failure must be a numbered error; nothing may crash, hang,
// read outside the data or allocate from an unchecked count. What loads must save
// and load again, and reloading reaches a fixed point.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "drawing/styles/ElementStyle.h"
#include "drawing/styles/StyleRecord.h"
#include "drawing/styles/StyleRecordTable.h"
#include "drawing/styles/TextFrameStyle.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"

namespace style_records_fuzz {

constexpr int32_t kRecordClassCount = int32_t(qz::EStyleRecordClass::kScheduler);  // kBase .. kScheduler

bool SameData(const qz::CSerialStream& a, const qz::CSerialStream& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0;
}

// Loads what `saved` holds into a new object and saves that into `out`; what was
// saved must load, completely.
template <class Make, class Drop>
void Reload(qz::CSerialStream& saved, qz::CSerialStream& out, Make make, Drop drop) {
  using namespace qz;
  saved.Rewind();
  auto* object = make();
  try {
    object->Load(saved);
  } catch (const CXError&) {
    std::abort();
  }
  if (saved.Remaining() != 0) std::abort();
  object->Save(out);
  drop(object);
}

// Loads with make()'s object; when that works, its saved form must load again. A
// first reload may still normalise what defaults left (a list's row background of
// none is read as white); the second must give the same bytes.
template <class Make, class Drop>
void RoundTrip(qz::CSerialStream& s, Make make, Drop drop) {
  using namespace qz;
  auto* first = make();
  try {
    first->Load(s);
  } catch (const CXError&) {
    drop(first);
    return;
  }
  CSerialStream saved;
  first->Save(saved);
  drop(first);
  CSerialStream once;
  Reload(saved, once, make, drop);
  CSerialStream twice;
  Reload(once, twice, make, drop);
  if (!SameData(once, twice)) std::abort();
}

}  // namespace style_records_fuzz

extern "C" int QzFuzz_style_records(const uint8_t* data, size_t size) {
  using namespace style_records_fuzz;
  using namespace qz;
  if (size == 0) return 0;
  try {
    CSerialStream s;
    s.Write(data + 1, uint32_t(size - 1));
    s.Rewind();
    const int32_t pick = data[0] % (kRecordClassCount + 3);
    if (pick < kRecordClassCount) {
      const auto recordClass = EStyleRecordClass(pick + 1);
      RoundTrip(
          s, [&] { return CreateStyleRecordOfClass(recordClass, nullptr); }, [](CStyleRecord* r) { delete r; });
    } else if (pick == kRecordClassCount) {
      RoundTrip(
          s, [] { return new CElementStyle(nullptr); }, [](CElementStyle* e) { delete e; });
    } else if (pick == kRecordClassCount + 1) {
      RoundTrip(
          s, [] { return new CTextFrameStyle(nullptr); }, [](CTextFrameStyle* f) { delete f; });
    } else {
      RoundTrip(
          s, [] { return new CFontColourSet(nullptr); }, [](CFontColourSet* set) { set->Release(); });
    }
  } catch (const CXError&) {
  }
  return 0;
}
