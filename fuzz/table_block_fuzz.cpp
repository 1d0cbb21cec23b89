// The table's own level of its saved state read from arbitrary bytes. Bit 0 of byte 0
// picks the compiled description's layout (else the saved block's), bit 1 gives the
// table a column before the load; the rest is the level. A level that loads leaves a
// table whose saved state loads into a fresh table and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/serial/SerialStream.h"
#include "fuzz/FuzzSupport.h"

namespace table_block_fuzz {

using namespace qz;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::vector<uint8_t> SavedState(CTableControl& table) {
  CSerialStream stream(0, 4096);
  table.SaveState(stream, CSerialOptions{});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

bool LoadState(CTableControl& table, const std::vector<uint8_t>& bytes) {
  CSerialStream stream(0, 4096);
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Rewind();
  return fuzz::Loads([&] {
    static_cast<void>(stream.ReadDwordValue());  // the type code
    table.LoadState(stream, CSerialOptions{});
  });
}

}  // namespace table_block_fuzz

extern "C" int QzFuzz_table_block(const uint8_t* data, size_t size) {
  using namespace table_block_fuzz;
  if (size < 1 || size > 0x10000) return 0;
  CElementRef made(new CTableControl(nullptr));
  auto* table = static_cast<CTableControl*>(made.Get());
  if (data[0] & 2) Check(table->AddColumn(u"AUTO", kTypeEdit, -1, false) == 0);
  CSerialStream stream(0, 4096);
  if (size > 1) stream.Write(data + 1, static_cast<uint32_t>(size - 1));
  stream.Rewind();
  CSerialOptions options;
  if (data[0] & 1) options.nBits |= 1u << CSerialOptions::kLoadLegacy;
  if (!fuzz::Loads([&] { table->LoadTableLevel(stream, options); })) return 0;
  const std::vector<uint8_t> saved = SavedState(*table);
  CElementRef other(new CTableControl(nullptr));
  auto* again = static_cast<CTableControl*>(other.Get());
  Check(LoadState(*again, saved));
  Check(SavedState(*again) == saved);
  return 0;
}
