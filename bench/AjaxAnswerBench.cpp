// The AJAX answer of a request: 1,000 element parts (one text property each) and the
// list part of a table of 500 rows x 10 columns, written by the answer writer from the
// controls, against the same XML written by pugixml from a tree built beforehand (its
// writer alone) and from a tree built in the turn. pugixml writes into a string
// reserved to the answer's size, as our writer reserves room for the whole answer. Run:
//   qzbench --benchmark_filter=AjaxAnswerPair --benchmark_repetitions=5
//           --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "controls/framework/control/Control.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxListKinds.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace ajax_answer_bench {

using namespace qz;

constexpr int kParts = 1000;
constexpr int kRows = 500;
constexpr int kColumns = 10;

std::string CellText(int row, int column) {
  return "cell " + std::to_string(row) + "/" + std::to_string(column) + (column % 3 == 0 ? " & <b>été</b>" : "");
}

// The root of the bench's controls: always in its plane.
class CBenchRoot final : public CControl {
 public:
  CBenchRoot() : CControl(nullptr, 0) {}
  int32_t GetTypeCode() const override { return 1; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t IsInCurrentPlane() override { return 1; }
};

// An edit-like control whose property 38 holds a text.
class CBenchField final : public CControl {
 public:
  explicit CBenchField(int i) : CControl(nullptr, 0), m_sAlias("FIELD_" + std::to_string(i)) {
    SetAlias(m_sAlias.c_str());
    RequireRefOk(m_oText.SetText(platform::Utf8ToUtf16("value " + std::to_string(i) + " <x>").c_str()));
  }
  int32_t GetTypeCode() const override { return 4; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void GetPropertyByNumber(int32_t, CValue& result) override { result.Assign(m_oText); }

  std::string m_sAlias;
  CValue m_oText;
};

class CBenchColumn final : public IAjaxListColumn {
 public:
  CBenchColumn(CControl* element, int index, const std::vector<CValue>* cells)
      : m_pElement(element), m_nIndex(index), m_pCells(cells) {}
  CElement* GetColumnElement() override { return m_pElement; }
  int32_t GetColumnType() override { return 2; }
  void GetCellValue(int64_t row, CValue& value) override { value.Assign(*FindStoredCell(row)); }
  // The table keeps its rows in memory: the writer reads the cells in place.
  const CValue* FindStoredCell(int64_t row) override {
    return &(*m_pCells)[static_cast<size_t>(row) * kColumns + static_cast<size_t>(m_nIndex)];
  }

 private:
  CControl* m_pElement;
  int m_nIndex;
  const std::vector<CValue>* m_pCells;
};

class CBenchTable final : public CControl, public IAjaxListControl {
 public:
  CBenchTable() : CControl(nullptr, 0) {
    SetAlias("TABLE");
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        CValue cell;
        RequireRefOk(cell.SetText(platform::Utf8ToUtf16(CellText(row, column)).c_str()));
        m_tabCells.push_back(cell);
      }
    }
    for (int column = 0; column < kColumns; ++column) {
      auto* element = new CBenchField(column);
      element->SetAlias(("COL" + std::to_string(column)).c_str());
      AddChild(element, true);
      element->Release();
      m_tabColumns.push_back(std::make_unique<CBenchColumn>(element, column, &m_tabCells));
    }
  }
  int32_t GetTypeCode() const override { return 9; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int64_t GetRowCount() override { return kRows; }
  int64_t GetRowPosition(int64_t index) override { return index < kRows ? index : -1; }
  int32_t GetColumnCount() override { return kColumns; }
  IAjaxListColumn* GetColumn(int32_t i) override { return m_tabColumns[static_cast<size_t>(i)].get(); }

 private:
  std::vector<CValue> m_tabCells;
  std::vector<std::unique_ptr<CBenchColumn>> m_tabColumns;
};

struct CBenchPage {
  CBenchPage() {
    root = new CBenchRoot();
    for (int i = 0; i < kParts; ++i) {
      auto* field = new CBenchField(i);
      root->AddChild(field, true);
      field->Release();
      list.Add(field, 38);
    }
    table = new CBenchTable();
    root->AddChild(table, true);
    table->Release();
    const int32_t words[10] = {0, 0, kRows, kRows, 0, 0, 0, 1, -1, -1};
    pending = std::make_unique<CPendingListAnswer>(table, words, nullptr);
  }
  ~CBenchPage() {
    pending.reset();
    list.Clear();
    root->Release();
  }
  CBenchRoot* root;
  CBenchTable* table;
  CAccessList list;
  std::unique_ptr<CPendingListAnswer> pending;
};

size_t WriteOurs(CBenchPage& page) {
  CPlainAjaxRenderer renderer(IAjaxRenderer::kWantElementParts);
  CAjaxAnswerWriter writer(true, 1252, true, CAjaxPageInfo{}, &renderer);
  (void)writer.WritePageAnswer(page.list, page.pending.get(), nullptr, 0);
  benchmark::DoNotOptimize(writer.GetData());
  return static_cast<size_t>(writer.GetUsed());
}

// The same document as a pugixml tree (element parts in the order of the access
// list's sort, which is the order the writer uses).
// The stored values are read into one value and converted through one buffer, both
// reused from control to control.
void BuildAnswerTree(pugi::xml_document& document, CBenchPage& page) {
  CValue value;
  std::string utf8;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = document.append_child("ZAJAX");
  for (const CAccessList::CEntry& entry : page.list.Sorted()) {
    pugi::xml_node champ = root.append_child("CHAMP");
    champ.append_attribute("ALIAS") = entry.pElement->GetAlias();
    champ.append_attribute("TYPE") = 4;
    pugi::xml_node prop = champ.append_child("PROP");
    prop.append_attribute("NUM") = 38;
    entry.pElement->GetPropertyByNumber(38, value);
    const char16_t* text = value.GetTextPtr();
    size_t units = 0;
    while (text[units] != 0) ++units;
    if (utf8.size() < 3 * units + 1) utf8.resize(3 * units + 1);
    const size_t length = Utf8FromWide(text, units, utf8.data(), utf8.size());
    utf8[length] = 0;
    prop.text().set(utf8.data());
  }
  pugi::xml_node liste = root.append_child("LISTE");
  for (const char* name : {"NOMBRE", "FIN", "TYPE", "RUPTURES", "HAUTEURLIGNEVARIABLE", "TYPESELECTION"}) {
    liste.append_attribute(name) = 0;
  }
  liste.append_child("SELECTIONS");
  pugi::xml_node columns = liste.append_child("COLONNES");
  for (int column = 0; column < kColumns; ++column) {
    pugi::xml_node c = columns.append_child("COLONNE");
    c.append_attribute("ALIAS") = ("COL" + std::to_string(column)).c_str();
    for (const char* name : {"SAISISSABLE", "LIEN", "TYPEVK", "VISIBLE", "TYPE", "TITRE", "TRI", "RECHERCHE", "FILTRE",
                             "DEPLACE", "AJUSTABLE"}) {
      c.append_attribute(name) = 0;
    }
  }
  pugi::xml_node rows = liste.append_child("LIGNES");
  for (int row = 0; row < kRows; ++row) {
    pugi::xml_node r = rows.append_child("LIGNE");
    r.append_attribute("NUMERO") = row;
    r.append_attribute("POSABSOLUE") = row;
    for (int column = 0; column < kColumns; ++column) {
      r.append_child("COLONNE").text().set(CellText(row, column).c_str());
    }
  }
}

struct AnswerSink : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

size_t SavePugi(pugi::xml_document& document, size_t reserve) {
  AnswerSink sink;
  sink.text.reserve(reserve);
  document.save(sink, "", pugi::format_raw, pugi::encoding_utf8);
  benchmark::DoNotOptimize(sink.text.data());
  return sink.text.size();
}

void AjaxAnswerPair(benchmark::State& state) {
  CBenchPage page;
  pugi::xml_document built;
  BuildAnswerTree(built, page);
  size_t ours = WriteOurs(page);
  size_t peer = 0;
  const size_t reserve = ours;
  std::vector<qzbench::Contender> contenders = {
      {"ours", [&] { ours = WriteOurs(page); }},
      {"pugi_save", [&] { peer = SavePugi(built, reserve); }},
      {"pugi_build_save",
       [&] {
         pugi::xml_document document;
         BuildAnswerTree(document, page);
         peer = SavePugi(document, reserve);
       }},
  };
  qzbench::RunInRandomOrder(state, contenders, 1);
  state.counters["ours_bytes"] = static_cast<double>(ours);
  state.counters["pugi_bytes"] = static_cast<double>(peer);
}
BENCHMARK(AjaxAnswerPair)->Unit(benchmark::kMillisecond);

// The element parts as the page grows: pages of 500, 5,000 and 50,000 controls, one text
// property of each recorded in a shuffled order (as changes come in), answered 100, 10
// and once per iteration (the same number of controls for each size). Counters: ns per
// control of each size, and "per_control_50000_vs_500" (flat near 1).
struct CScalingPage {
  explicit CScalingPage(int parts) : root(new CBenchRoot()) {
    std::vector<CBenchField*> fields;
    for (int i = 0; i < parts; ++i) {
      auto* field = new CBenchField(i);
      root->AddChild(field, true);
      field->Release();
      fields.push_back(field);
    }
    std::mt19937 random(67);
    std::shuffle(fields.begin(), fields.end(), random);
    for (CBenchField* field : fields) list.Add(field, 38);
  }
  ~CScalingPage() {
    list.Clear();
    root->Release();
  }
  CBenchRoot* root;
  CAccessList list;
};

// CPU time of the thread: the machine's load does not enter.
double AnswerThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_AjaxAnswerFlatness(benchmark::State& state) {
  qzbench::FixAllocator();
  const int sizes[] = {500, 5000, 50000};
  std::vector<std::unique_ptr<CScalingPage>> pages;
  for (int size : sizes) pages.push_back(std::make_unique<CScalingPage>(size));
  double spent[3] = {};
  for (auto _ : state) {
    for (size_t i = 0; i < pages.size(); ++i) {
      const int turns = 50000 / sizes[i];
      const double start = AnswerThreadSeconds();
      for (int turn = 0; turn < turns; ++turn) {
        CPlainAjaxRenderer renderer(IAjaxRenderer::kWantElementParts);
        CAjaxAnswerWriter writer(true, 1252, true, CAjaxPageInfo{}, &renderer);
        (void)writer.WritePageAnswer(pages[i]->list, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(writer.GetData());
      }
      spent[i] += AnswerThreadSeconds() - start;
    }
  }
  const double controls = 50000.0 * static_cast<double>(state.iterations());
  for (size_t i = 0; i < pages.size(); ++i) {
    state.counters["ns_per_control_" + std::to_string(sizes[i])] = spent[i] * 1e9 / controls;
  }
  state.counters["per_control_50000_vs_500"] = spent[2] / spent[0];
}
BENCHMARK(BM_AjaxAnswerFlatness)->Unit(benchmark::kMillisecond);

}  // namespace ajax_answer_bench
