// The list and table parts of the AJAX answer: the list part of a pending list answer
// ("<LISTE>") and the row refresh of a list-like control ("<LIGNES>", "<REFRESH>").
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <initializer_list>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/ajax/AjaxListKinds.h"
#include "engine/tracking/TrackedKind.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The four kCode values are the code block kinds passed to WriteCodeBlock and RenderCodeBlock. Row
// style and row bodies belong to the row refresh, while the list part uses the row body for
// loopers and the two break blocks for any row that starts or ends a break.
constexpr int32_t kCodeRowStyle = 1;
constexpr int32_t kCodeRow = 2;
constexpr int32_t kCodeBreakHeader = 8;
constexpr int32_t kCodeBreakFooter = 9;
// Written as FILTRE when a column filtered by value answers a negative filter kind, so the
// attribute never carries a negative number.
constexpr int32_t kFilterKindUnexpected = 31980;
constexpr uint32_t kNoCellColour = 0xFF000000u;

bool IsLooperType(int32_t type) { return IsLooperKind(type); }
bool IsTableType(int32_t type) { return IsTableKind(type); }

// A null control and a control that is not list-like both give null, so callers need a single test
// before they write anything.
IAjaxListControl* ListOf(CElement* control) { return control ? dynamic_cast<IAjaxListControl*>(control) : nullptr; }

// Whether the list part carries the source's data text.
bool CarriesData(IAjaxListControl& list, int32_t type) {
  // A looper qualifies only while it has breaks; a table always does. Both the list part and the
  // table refresh use this test before asking the control for its data text.
  return IsTableType(type) || (IsLooperType(type) && list.GetBreakCount() > 0);
}

}  // namespace

// Writes an attribute, so the caller must have an element's start tag still open. Nothing is
// written, not even an empty attribute, when the control keeps no row keys or gives none for this
// row.
void CAjaxAnswerWriter::WriteRowKey(IAjaxListControl& list, const char* name, int64_t row) {
  if (!list.KeepsRowKeys()) return;
  std::string key;
  if (!list.BuildRowKey(row, key)) return;
  // Row keys are texts of the row source: escaped like any attribute value.
  AppendByte(' ');
  AppendText(name);
  Raw("=\"");
  WriteEscapedBytes(key.data(), static_cast<int32_t>(key.size()));
  AppendByte('"');
}

void CAjaxAnswerWriter::WriteSelections(IAjaxListControl& list) {
  std::vector<int64_t> rows;
  list.GetSelectedRows(rows);
  Raw("<SELECTIONS>");
  for (int64_t row : rows) {
    // -1 stands for no row, so it must not reach the browser as a selected row number.
    if (row == -1) continue;
    Raw("<SELECTION>");
    Number(row);
    Raw("</SELECTION>");
  }
  Raw("</SELECTIONS>");
}

// Adds up to two attributes to a start tag that is still open. A colour is left out when it is
// either of the two "none" values or when FormatCssColour cannot turn it into text.
void CAjaxAnswerWriter::WriteCellColours(uint32_t text, uint32_t back) {
  char css[32];
  if (text != kNoCellColour && text != 0xFFFFFFFFu && FormatCssColour(text, css, 0xFF)) RawAttribute("COULEUR", css);
  if (back != kNoCellColour && back != 0xFFFFFFFFu && FormatCssColour(back, css, 0xFF)) {
    RawAttribute("COULEURFOND", css);
  }
}

// Writes the column headers and, on the way, fills plan.tabPreludes, which WriteListRow reads
// later. It therefore has to run before the rows of the same list part.
void CAjaxAnswerWriter::WriteColumns(IAjaxListControl& list, CElement* control, CListRowPlan& plan) {
  Raw("<COLONNES>");
  // Only the first visible-count indexes are read, so hidden columns have to come last.
  // WriteListAnswer computes the same bound for the row columns, and the two must stay equal for
  // the prelude indexes to match.
  const int32_t count = list.GetColumnCount() - list.GetHiddenColumnCount();
  plan.tabPreludes.assign(count > 0 ? static_cast<size_t>(count) : 0, CColumnCellPrelude());
  for (int32_t i = 0; i < count; ++i) {
    IAjaxListColumn* column = list.GetColumn(i);
    CElement* element = column ? column->GetColumnElement() : nullptr;
    // A skipped column keeps its default prelude in the table, so the entries after it stay at
    // their own column index.
    if (!element) continue;
    const int32_t type = column->GetColumnType();
    const CKindAjaxParts& parts = AjaxPartsOfKind(type);
    parts.PrepareColumnCells(*this, control, element, plan.tabPreludes[static_cast<size_t>(i)]);
    Raw("<COLONNE");
    NarrowAttribute("ALIAS", element->GetAlias());
    Attribute("SAISISSABLE", column->IsEditable() ? 1 : 0);
    int32_t link = 0;
    const uint32_t binding = column->GetBindingFlags();
    if (binding & 1u) {
      // Bit 0 gives 1 or 3, and bit 1 then adds one. For example, flags 3 with format 7158 and no
      // link target give 3 + 1 = 4; with a link target they give 2. Without bit 0 the result stays
      // 0, bit 1 is ignored and ETATLIEN is left out.
      link = (m_oPage.nFormat < 7121 || column->HasLinkTarget()) ? 1 : 3;
      if (binding & 2u) link += 1;
    }
    if (link != 0) Attribute("ETATLIEN", column->GetLinkState());
    Attribute("LIEN", link);
    Attribute("TYPEVK", column->GetValueType());
    Attribute("VISIBLE", element->IsVisibleSelf());
    Attribute("TYPE", type);
    const std::u16string tooltip = column->GetTooltip();
    if (!tooltip.empty()) WideAttribute("BULLE", tooltip);
    if (column->GetHtmlCaptionWord() == 0) WideAttribute("TITRE", column->GetTitle());
    Attribute("TRI", column->GetSortState());
    const int32_t filter = column->GetFilterState();
    // Page generations below 19 receive the column's search mode as it is. Later ones receive a
    // value derived from the filter state, plus FILTRE: a text filter gives 1, or 2 with option
    // 37, and a value filter gives 3 together with its kind.
    if (m_oPage.nGeneration < 19) {
      Attribute("RECHERCHE", column->GetSearchMode());
    } else {
      int32_t search = 0;
      if (filter == 1) search = list.HasOption37() ? 2 : 1;
      if (filter == 2) search = 3;
      Attribute("RECHERCHE", search);
      int32_t kind = 0;
      if (filter == 2) {
        kind = column->GetValueFilterKind();
        if (kind < 0) kind = kFilterKindUnexpected;
      }
      Attribute("FILTRE", kind);
    }
    int32_t width = 0;
    if (column->GetWidth(width)) Attribute("LARGEUR", width);
    Attribute("DEPLACE", column->IsMovable() ? 1 : 0);
    const int32_t position = column->GetDisplayedPosition(i);
    // The position is sent only when it differs from the column's index, so a column without
    // POSAFFICHE is at its own place.
    if (position != i) Attribute("POSAFFICHE", position);
    Attribute("AJUSTABLE", column->IsResizable() ? 1 : 0);
    parts.WriteColumnAttributes(*this, *column);
    parts.EndColumnHeader(*this, element);
  }
  Raw("</COLONNES>");
}

// Writes one row and returns false when at least one cell could not be read; the row is still
// complete and well formed. looperOffset is carried from row to row by the caller, so rows must be
// written in ascending order from an offset that starts at 0.
bool CAjaxAnswerWriter::WriteListRow(IAjaxListControl& list, CElement* control, int64_t row, int64_t position,
                                     int64_t nextPosition, int32_t type, const CListRowPlan& plan,
                                     int64_t& looperOffset) {
  bool ok = true;
  CAjaxRowContext context;
  if (m_pRenderer) {
    // The row context counts rows from 1, while NUMERO below carries the row counted from 0.
    m_pRenderer->MakeRowContext(control, row + 1, position, context);
  } else {
    context.llRow = row + 1;
    context.llPosition = position;
  }
  Raw("<LIGNE");
  Attribute("NUMERO", row);
  Attribute("POSABSOLUE", position);
  const bool looper = IsLooperType(type);
  if (looper) {
    const int32_t columns = list.GetLooperColumnCount();
    int64_t line = row;
    int64_t column = 0;
    if (columns != 1) {
      const int64_t index = list.CountsBreaks() ? row + looperOffset : row;
      LooperCell(index, columns, line, column);
      // A row that ends a break leaves the rest of its line empty, so the following rows shift by
      // the unused cells. With 3 columns, row 3 at index 3 and column 0 adds 3 - 0 - 1 = 2; row 4
      // then has index 4 + 2 = 6, a multiple of 3, and begins a new line.
      if (list.CountsBreaks() && columns > 0 && list.RowEndsBreak(row)) looperOffset += columns - column - 1;
    }
    Attribute("LIGNEEFF", line);
    Attribute("COLONNEEFF", column);
  }
  if (type == kTypeTreeViewTable) {
    const int32_t depth = list.GetNodeDepth(row);
    if (depth > 0) Attribute("PROFONDEUR", depth);
    switch (list.GetNodeState(row)) {
      case 0: Attribute("FEUILLE", 1); break;
      case 1: Attribute("DEROULE", 1); break;
      default: {
        const int64_t collapsed = list.GetCollapsedChildCount(row);
        if (collapsed != 0) Attribute("NBENROULEES", collapsed);
        break;
      }
    }
    const std::u16string image = list.GetNodeImage(row);
    if (!image.empty()) WideAttribute("IMAGEENROULEDEROULE", image);
  } else if (context.bHasRowIndex) {
    // The value is the distance to the next row's position: position 4 followed by position 7
    // gives 3. When no next position is passed, the row count takes its place.
    Attribute("NBREPLIEES", (nextPosition >= 0 ? nextPosition : list.GetRowCount()) - position);
  }
  WriteRowKey(list, "CLEENREG", row);
  AppendByte('>');
  if (looper) {
    Raw("<COLONNE");
    if (!context.bHasRowIndex) {
      uint32_t text = kNoCellColour;
      uint32_t back = kNoCellColour;
      list.GetLooperRowColours(row, text, back);
      WriteCellColours(text, back);
    }
    AppendByte('>');
    WriteCodeBlock(control, kCodeRow, &context);
    Raw("</COLONNE>");
  } else {
    // Stands in when the plan has no prelude for the column. That happens for list kinds other
    // than tables, because only WriteColumns fills the preludes.
    static const CColumnCellPrelude kNoPrelude;
    for (const CRowColumn& cell : plan.tabColumns) {
      IAjaxListColumn* column = cell.pColumn;
      const CKindAjaxParts& parts = *cell.pParts;
      const bool shown = cell.bShown;
      Raw("<COLONNE");
      if (shown && !context.bHasRowIndex) {
        uint32_t text = kNoCellColour;
        uint32_t back = kNoCellColour;
        column->GetCellColours(row, text, back);
        WriteCellColours(text, back);
      }
      AppendByte('>');
      if (shown && parts.CellsCarryValue()) {
        // A cell that cannot be read stays empty; the row reports the failure.
        const auto at = static_cast<size_t>(cell.nIndex);
        const CColumnCellPrelude& prelude = at < plan.tabPreludes.size() ? plan.tabPreludes[at] : kNoPrelude;
        // Remembers the buffer length just after the cell's start tag. Both handlers go back to
        // it, which drops whatever a failing cell had already written and keeps the closing tag
        // valid.
        const int32_t mark = m_nUsed;
        try {
          // Cell values can come from code that throws. Catching here limits the failure to one
          // cell, so the remaining cells and rows are still written.
          parts.WriteCellValue(*this, *column, row, prelude);
        } catch (const CXPropNomImplemente&) {
          m_nUsed = mark;
          ok = false;
        } catch (const CXError& error) {
          m_nUsed = mark;
          ok = false;
          // Only the first error of the list part is kept, since later ones find the object no
          // longer cleared. WriteListAnswer writes it as ERREUR after the rows.
          if (m_pRowError && m_pRowError->IsCleared()) *m_pRowError = error;
        }
      }
      parts.AfterCell(*this, cell.pElement, row, context);
      Raw("</COLONNE>");
    }
  }
  const bool starts = list.RowStartsBreak(row);
  const bool ends = list.RowEndsBreak(row);
  if (starts || ends) {
    Raw("<RUPTURES>");
    if (starts) WriteCodeBlock(control, kCodeBreakHeader, &context);
    if (ends) WriteCodeBlock(control, kCodeBreakFooter, &context);
    Raw("</RUPTURES>");
  }
  Raw("</LIGNE>");
  return ok;
}

// Writes the start tag with its attributes, the selections, the column headers for tables, the
// rows, then the errors. Attributes must all come before the '>' that follows the row key. The
// result is false for a control that is not list-like, in which case nothing is written, or when
// some row had an unreadable cell.
bool CAjaxAnswerWriter::WriteListAnswer(const CPendingListAnswer& answer) {
  CElement* control = answer.m_pControl;
  IAjaxListControl* list = ListOf(control);
  if (!list) return false;
  const int32_t type = control->GetTypeCode();
  bool ok = true;
  CXError rowError;
  m_pRowError = &rowError;

  Raw("<LISTE");
  Attribute("NOMBRE", answer.m_llTotal);
  Attribute("FIN", answer.m_bEnd);
  // A first row of -1 means none is given, and DEBUT is left out. Otherwise the row is converted
  // to a display index.
  if (answer.m_llFirst != -1) Attribute("DEBUT", list->RowToDisplayIndex(answer.m_llFirst));
  bool descending = false;
  const int32_t sort = list->GetSortColumn(descending);
  if (sort >= 0) {
    Attribute("TRI", sort);
    Attribute("SENS", descending ? 1 : 0);
  }
  Attribute("TYPE", type);
  // The reset mark is tested first, and the pending answer is applied only when there is none.
  // RESETTABLE is 1 for the mark, 2 when applying the answer leaves something to reset, and absent
  // otherwise.
  if (list->HasResetMark()) {
    RawAttribute("RESETTABLE", "1");
    // The browser drops every row it keeps: the control's changes are all handed on.
    control->OnAccessEnd(-1);
  } else if (list->ApplyListAnswer(answer)) {
    RawAttribute("RESETTABLE", "2");
    control->OnAccessEnd(-1);
  }
  if (type == kTypeTreeViewTable) {
    Attribute("COLHIERARCHIQUE", list->GetHierarchicalColumn());
    const std::u16string collapse = list->GetCollapseImage();
    if (!collapse.empty()) WideAttribute("IMAGEENROULE", collapse);
    const std::u16string expand = list->GetExpandImage();
    if (!expand.empty()) WideAttribute("IMAGEDEROULE", expand);
    int32_t numbers[4] = {0, 0, 9, 10};
    const std::u16string plusMinus = list->GetPlusMinusImage(numbers);
    if (!plusMinus.empty()) {
      std::u16string value = plusMinus;
      // The numbers follow the image text, separated by semicolons. With the default numbers an
      // image "a.gif" becomes "a.gif;0;0;9;10".
      for (int32_t number : numbers) value += u";" + platform::Utf8ToUtf16(std::to_string(number));
      WideAttribute("IMAGEPLUSMOINS", value);
    }
  }
  Attribute("RUPTURES", list->GetBreakCount());
  Attribute("HAUTEURLIGNEVARIABLE", list->HasVariableRowHeight() ? 1 : 0);
  if (m_oPage.nPageMode == 4 && control->QueryHostFlag(27, 0) == 0) RawAttribute("DESACTIVESERSEL", "");
  Attribute("TYPESELECTION", m_pRenderer ? m_pRenderer->GetSelectionKind(control) : 0);
  std::string data;
  // The order of the tests matters for cost: the data text is requested from the control only for
  // an AJAX request and a kind that carries it.
  if (m_pRenderer && m_pRenderer->IsAjaxRequest() && CarriesData(*list, type) && list->GetDataText(data)) {
    NarrowAttribute("DATA", data.c_str());
  }
  WriteRowKey(*list, "CLEENREGAP", answer.m_llStart);
  AppendByte('>');

  WriteSelections(*list);
  CListRowPlan plan;
  if (IsTableType(type)) WriteColumns(*list, control, plan);
  if (!IsLooperType(type)) {
    const int32_t count = list->GetColumnCount() - list->GetHiddenColumnCount();
    for (int32_t i = 0; i < count; ++i) {
      IAjaxListColumn* column = list->GetColumn(i);
      CElement* element = column ? column->GetColumnElement() : nullptr;
      if (element) {
        // Columns without an element are dropped here, so the vector's own index can differ from
        // the column index. The latter is kept in the entry because the preludes are found by it.
        plan.tabColumns.push_back({column, element, i, &AjaxPartsOfKind(column->GetColumnType()), column->IsShown()});
      }
    }
  }
  // Room for the rows at once (a row tag and about 48 bytes a cell), so that a long
  // list part is not copied at every doubling of the buffer.
  if (answer.m_nCount > 0) {
    // For 100 rows of 5 columns this reserves 100 * (64 + 240) = 30400 bytes beyond what is used.
    // A looper has no columns in the plan and counts as one cell.
    const int64_t cells = plan.tabColumns.empty() ? 1 : static_cast<int64_t>(plan.tabColumns.size());
    const int64_t estimate = GetUsed() + int64_t{answer.m_nCount} * (64 + 48 * cells);
    // The upper bound of 2^28 keeps the cast to 32 bits in range and prevents a huge requested
    // count from reserving memory in advance; beyond it the buffer simply grows as rows are
    // written.
    if (estimate > GetCapacity() && estimate < (int64_t{1} << 28)) Reserve(static_cast<int32_t>(estimate - GetUsed()));
  }

  Raw("<LIGNES>");
  const int64_t first = list->RowToDisplayIndex(answer.m_llStart);
  int64_t looperOffset = 0;
  // An empty window or a first row without a position gives -1, and LIGNES is then written empty.
  int64_t position = answer.m_nCount > 0 ? list->GetRowPosition(first) : -1;
  for (int64_t i = 0; i < answer.m_nCount && position != -1; ++i) {
    // The position is looked up one row ahead, because WriteListRow needs it to count folded rows;
    // it then becomes the current position of the next round. A -1 ends the loop even when more
    // rows were asked for.
    const int64_t next = i + 1 < answer.m_nCount ? list->GetRowPosition(first + i + 1) : -1;
    // A tree-view table's display positions skip collapsed subtrees: its cells and
    // nodes are those of the row at the position.
    const int64_t row = type == kTypeTreeViewTable ? position : first + i;
    // A failed row does not stop the loop; the failure is only remembered for the return value.
    if (!WriteListRow(*list, control, row, position, next, type, plan, looperOffset)) {
      ok = false;
    }
    position = next;
  }
  Raw("</LIGNES>");
  m_pRowError = nullptr;

  // The answer's own error comes first, then the first cell error. Each gets its own ERREUR
  // element, so both can appear in one list part.
  for (const CXError* error : std::initializer_list<const CXError*>{&answer.m_oError, &rowError}) {
    if (error->IsCleared()) continue;
    Raw("<ERREUR>");
    Wide(m_pRenderer ? m_pRenderer->GetErrorText(*error) : std::u16string(error->GetMessage()));
    Raw("</ERREUR>");
  }
  Raw("</LISTE>");
  if (auto* social = dynamic_cast<IAjaxSocialKind*>(control)) m_nSocialBits |= social->GetSocialBits();
  return ok;
}

// Builds a pending answer for the rows around the current window and writes it through
// WriteListAnswer, so both paths produce the same list part.
bool CAjaxAnswerWriter::WriteCurrentListPart(CElement* control) {
  IAjaxListControl* list = ListOf(control);
  if (!list) return false;
  const int64_t shown = list->GetDisplayedRowCount();
  const int64_t first = list->GetFirstDisplayedRow();
  // The window covers two pages before the displayed one and two after it, plus two rows. With 10
  // rows shown from row 50, it starts at 30 and asks for 52 rows. From row 5 the start would be
  // -15 and becomes 0. With no rows shown the count is 0.
  int64_t start = first - 2 * shown;
  if (start < 0) start = 0;
  const int64_t wanted = shown > 0 ? 5 * shown + 2 : 0;
  int32_t count = wanted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted);
  int64_t total = list->GetRowCount();
  int32_t end = 0;
  // The computation settles in a few rounds; a control that never settles is taken
  // as it stands after a bounded number of them.
  for (int round = 0; round < 16; ++round) {
    const int64_t startBefore = start;
    const int32_t countBefore = count;
    const int64_t totalBefore = total;
    const int32_t endBefore = end;
    list->AdjustScroll(start, count, total, end);
    // The loop ends once a round changes none of the four values, since each one may depend on the
    // others.
    if (start == startBefore && count == countBefore && total == totalBefore && end == endBefore) break;
  }
  // A list at its very top passes -1, which makes WriteListAnswer leave out DEBUT.
  const int64_t firstRow = first == 0 ? -1 : first;
  // Each 64-bit value is split into its low word followed by its high word: a start of 2^32 + 5 is
  // passed as 5 and 1.
  const int32_t words[10] = {static_cast<int32_t>(start),
                             static_cast<int32_t>(start >> 32),
                             count,
                             static_cast<int32_t>(total),
                             static_cast<int32_t>(total >> 32),
                             0,
                             0,
                             end,
                             static_cast<int32_t>(firstRow),
                             static_cast<int32_t>(firstRow >> 32)};
  CPendingListAnswer answer(control, words, nullptr);
  answer.m_llTotal2 = total;
  const bool written = WriteListAnswer(answer);
  // AdjustScroll may have moved the first displayed row; putting it back keeps the act of writing
  // the answer from scrolling the control.
  if (list->GetFirstDisplayedRow() != first) list->SetFirstDisplayedRow(first);
  return written;
}

// Writes a short REFRESH element in place of the rows. It returns 0 only for a control that is not
// list-like, which lets WriteRowRefresh go on to its ordinary path.
int32_t CAjaxAnswerWriter::WriteAjaxTableRefresh(CElement* control) {
  IAjaxListControl* list = ListOf(control);
  if (!list) return 0;
  const int32_t type = control->GetTypeCode();
  const bool ajax = m_pRenderer && m_pRenderer->IsAjaxRequest();
  Raw("<REFRESH");
  Attribute("RESETTABLE", list->HasResetMark() ? 1 : 2);
  const int64_t firstRow = list->GetFirstDisplayedRow();
  if (list->HasRefreshRange() && firstRow >= 0) {
    // DEBUT holds the row counted from 0, followed by a semicolon and the row key when the control
    // can build one, as in "12;key". The whole text is escaped because the key is data.
    std::string start = std::to_string(firstRow);
    std::string key;
    if (list->BuildRowKey(firstRow, key)) start += ";" + key;
    AppendByte(' ');
    Raw("DEBUT=\"");
    WriteEscapedBytes(start.data(), static_cast<int32_t>(start.size()));
    AppendByte('"');
    Attribute("NOMBRE", list->GetRowCount());
  }
  std::string data;
  if (ajax && CarriesData(*list, type) && list->GetDataText(data)) NarrowAttribute("DATA", data.c_str());
  // Selections are sent only in an AJAX request; otherwise the element closes at once and has no
  // content.
  if (ajax) {
    AppendByte('>');
    WriteSelections(*list);
    Raw("</REFRESH>");
  } else {
    Raw("/>");
  }
  return 1;
}

// Writes the displayed rows of a list-like control from their code blocks. It returns false only
// for a control that is not list-like.
bool CAjaxAnswerWriter::WriteRowRefresh(CElement* control) {
  IAjaxListControl* list = ListOf(control);
  if (!list) return false;
  const int32_t type = control->GetTypeCode();
  auto* tracked = dynamic_cast<ITrackedKind*>(control);
  // A table whose AJAX mode word is 1 gets only the REFRESH element, and none of the rows below
  // are written.
  if (type == kTypeTable && tracked && tracked->GetAjaxModeWord() == 1 && WriteAjaxTableRefresh(control) != 0) {
    return true;
  }
  const int64_t rowCount = list->GetRowCount();
  const int64_t first = list->GetFirstDisplayedRow();
  int64_t end = first + list->GetDisplayedRowCount();
  if (end > rowCount) end = rowCount;
  // Each row that is not displayed pushes the end one row further, up to the row count. The loop
  // reads the moving end, so added rows are tested too. With 10 rows shown from row 0 of 100 and
  // rows 3 and 4 not displayed, the end becomes 12 and ten rows are still written.
  for (int64_t row = first; row < end; ++row) {
    if (!list->IsRowDisplayed(row) && end < rowCount) ++end;
  }
  Raw("<LIGNES");
  Attribute("DEBUT", first + 1);
  // This is the length of the extended range, including the rows that are not displayed, so it can
  // exceed the number of LIGNE elements.
  Attribute("NOMBRE", end > first ? end - first : 0);
  // Rows are counted from 1 in this part, so a selected row of -1 becomes 0, meaning no selection.
  Attribute("SELECTION", list->GetSelectedRow() + 1);
  if (list->GetBreakCount() > 0) Attribute("RUPTURES", list->GetBreakCount());
  if (IsLooperType(type) && list->GetLooperColumnCount() > 1) Attribute("COLONNES", list->GetLooperColumnCount());
  std::u16string info;
  if (m_pRenderer && m_pRenderer->IsAjaxRequest() && type != kTypeLLooper && list->GetInfoText19(info)) {
    WideAttribute("DATA", info);
  }
  if (list->HasResetMark()) Attribute("RESETTABLE", 1);
  std::vector<CCodePiece> probe;
  // A trial rendering without a row tells whether the control has a row style block; its pieces
  // are discarded. The same flag sets STYLE and decides whether each row writes its style, so the
  // two always agree.
  const bool rowStyle = m_pRenderer && m_pRenderer->RenderCodeBlock(control, kCodeRowStyle, nullptr, probe);
  if (rowStyle) Attribute("STYLE", 1);
  AppendByte('>');
  for (int64_t row = first; row < end; ++row) {
    if (!list->IsRowDisplayed(row)) continue;
    const bool hidden = list->IsRowHidden(row);
    Raw("<LIGNE");
    Attribute("INDICE", row + 1);
    if (hidden) Attribute("INVISIBLE", 1);
    if (list->IsRowFolded(row)) Attribute("REPLIEE", 1);
    AppendByte('>');
    // A hidden row still gets its element with INDICE and INVISIBLE, but its code blocks are not
    // rendered.
    if (!hidden) {
      CAjaxRowContext context;
      if (m_pRenderer) {
        // No display position is looked up on this path, so -1 is passed in its place.
        m_pRenderer->MakeRowContext(control, row + 1, -1, context);
      } else {
        context.llRow = row + 1;
      }
      WriteCodeBlock(control, kCodeRow, &context);
      if (rowStyle) WriteCodeBlock(control, kCodeRowStyle, &context);
    }
    Raw("</LIGNE>");
  }
  Raw("</LIGNES>");
  return true;
}

}  // namespace qz
