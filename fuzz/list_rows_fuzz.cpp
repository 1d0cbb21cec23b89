// The list control fed from arbitrary bytes. The first byte picks what they are:
//  - bit 0 clear: a row list as the browser posts it (';'-separated, UTF-8) applied to
//    a list of (byte 1 % 64) rows, with multiple selection when bit 1 is set, in mode
//    (bit 2), 1-based unless bit 3: every selected row exists, is selected once and
//    carries its mark, and a single-selection list holds at most one row;
//  - bits 0 clear and 4 set: a text (UTF-16, low byte first, up to its first zero unit)
//    given to a sorted list as its content, with the comparer options that byte 1
//    picks: the rows must be those that adding its lines one by one at their sorted
//    places gives, in the same order;
//  - bit 0 set: the list's own level, the saved block (bit 1 clear) or the compiled
//    description (bit 1 set); a level that loads is saved again, and that form must
//    load and save to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/lists/list/ListControl.h"
#include "foundation/core/RefBlock.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/TextComparer.h"
#include "foundation/values/Value.h"
#include "fuzz/FuzzSupport.h"

namespace list_rows_fuzz {

using namespace qz;
using fuzz::Loads;

void Check(bool ok) {
  if (!ok) std::abort();
}

class CFuzzList final : public CListControl {
 public:
  CFuzzList() : CListControl(nullptr) {}
  // The list level alone: the common levels are the other targets' business.
  std::vector<uint8_t> SaveLevel() {
    CSerialStream stream;
    CSerialOptions options;
    options.nLevelType = -1;
    CListControl::SaveState(stream, options);
    // The list's block is the last one written.
    return {stream.GetData(), stream.GetData() + stream.GetLength()};
  }
};

std::vector<uint8_t> ListBlock(CFuzzList& list, size_t& start) {
  std::vector<uint8_t> all = list.SaveLevel();
  // The block starts at the last version word 618 whose length reaches the end.
  for (size_t at = all.size() >= 8 ? all.size() - 8 : 0;; --at) {
    const uint32_t word = all[at] | all[at + 1] << 8 | all[at + 2] << 16 | uint32_t(all[at + 3]) << 24;
    const uint32_t length = all[at + 4] | all[at + 5] << 8 | all[at + 6] << 16 | uint32_t(all[at + 7]) << 24;
    if (word == kListVersion && at + 4 + length == all.size()) {
      start = at;
      return all;
    }
    if (at == 0) std::abort();
  }
}

void FuzzRows(const uint8_t* data, size_t size) {
  if (size < 2) return;
  auto* list = new CFuzzList();
  const int32_t rows = data[1] % 64;
  for (int32_t i = 0; i < rows; ++i) Check(list->AppendItem(u"r", 0) == i);
  list->SetOption(kListMultiSelect, (data[0] & 2) != 0);
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::u16string wide = WideFromUtf8Text(text);
  list->SelectFromText(wide, (data[0] & 4) ? 1 : 0, (data[0] & 8) == 0);
  const std::vector<int64_t>& selected = list->GetSelection();
  if (!list->IsMultiSelect()) Check(selected.size() <= 1);
  for (size_t i = 0; i < selected.size(); ++i) {
    Check(selected[i] >= 0 && selected[i] < rows);
    Check(list->IsSelected(selected[i]) && (list->RowFlags(selected[i]) & kRowSelected) != 0);
    for (size_t j = 0; j < i; ++j) Check(selected[j] != selected[i]);
  }
  int64_t marked = 0;
  for (int64_t r = 0; r < rows; ++r) marked += (list->RowFlags(r) & kRowSelected) != 0;
  Check(marked == static_cast<int64_t>(selected.size()));
  for (int64_t row : list->ParseRowListText(wide, true)) Check(row >= -1 && row < rows);
  list->Release();
}

std::vector<std::u16string> Rows(const CListControl& list) {
  std::vector<std::u16string> rows;
  for (int64_t r = 0; r < list.GetRowCount(); ++r) rows.emplace_back(list.GetRowText(r));
  return rows;
}

CValue TextValue(const std::u16string& text) {
  CValue value;
  Check(value.SetText(text.c_str()) == kRefOk);
  return value;
}

void FuzzLines(const uint8_t* data, size_t size) {
  // One-by-one insertion shifts the rows for every line: small texts only.
  if (size < 2 || size > 4096) return;
  constexpr int32_t kOptions[] = {CTextComparer::kOptionsPerCall, 0, CTextComparer::kIgnoreEscFormatting};
  const int32_t options = kOptions[data[1] % 3];
  std::u16string text;
  for (size_t at = 2; at + 1 < size; at += 2) {
    const auto unit = static_cast<char16_t>(data[at] | data[at + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  auto* fromText = new CFuzzList();
  fromText->SetSortMode(1);
  fromText->SetComparerOptions(options);
  fromText->SetContentFromText(TextValue(text), 0);
  auto* oneByOne = new CFuzzList();
  oneByOne->SetSortMode(1);
  oneByOne->SetComparerOptions(options);
  if (!text.empty()) {
    // The lines: CR LF taken as LF, then cut at every LF.
    std::u16string plain;
    for (size_t i = 0; i < text.size(); ++i) {
      if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) plain.push_back(text[i]);
    }
    for (size_t start = 0;;) {
      const size_t end = plain.find(u'\n', start);
      const std::u16string line = plain.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
      Check(oneByOne->AddItemSorted(TextValue(line), 0) >= 0);
      if (end == std::u16string::npos) break;
      start = end + 1;
    }
  }
  Check(Rows(*fromText) == Rows(*oneByOne));
  fromText->Release();
  oneByOne->Release();
}

void FuzzLevel(const uint8_t* data, size_t size) {
  const bool description = (data[0] & 2) != 0;
  auto* list = new CFuzzList();
  CSerialStream input;
  if (size > 1) input.Write(data + 1, static_cast<uint32_t>(size - 1));
  input.Rewind();
  if (Loads([&] { list->LoadListLevel(input, description); })) {
    size_t firstAt = 0;
    const std::vector<uint8_t> first = ListBlock(*list, firstAt);
    auto* again = new CFuzzList();
    CSerialStream stream;
    stream.Write(first.data() + firstAt, static_cast<uint32_t>(first.size() - firstAt));
    stream.Rewind();
    Check(Loads([&] { again->LoadListLevel(stream, false); }));
    size_t secondAt = 0;
    const std::vector<uint8_t> second = ListBlock(*again, secondAt);
    Check(first.size() - firstAt == second.size() - secondAt);
    Check(std::equal(first.begin() + static_cast<std::ptrdiff_t>(firstAt), first.end(),
                     second.begin() + static_cast<std::ptrdiff_t>(secondAt)));
    again->Release();
  }
  list->Release();
}

}  // namespace list_rows_fuzz

extern "C" int QzFuzz_list_rows(const uint8_t* data, size_t size) {
  using namespace list_rows_fuzz;
  if (size < 1 || size > 0x10000) return 0;
  if (data[0] & 1) {
    FuzzLevel(data, size);
  } else if (data[0] & 0x10) {
    FuzzLines(data, size);
  } else {
    FuzzRows(data, size);
  }
  return 0;
}
