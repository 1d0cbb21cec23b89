// The checklist every control kind passes, run over the kind catalogue: each row whose
// creator is built is checked by being built, with nothing to register.
//   - A kind a page's designer places (a saved kind) has its seeds in
//     fuzz/corpus/element_state/, named kind_<name> or kind_<name>_<what> after its row;
//     the kinds that live inside another are loaded with their owner's.
//   - Each seed builds a page through the manager's page-from-state road with each
//     allocation failing in turn: the page is whole, or there is none and the error is
//     the out-of-memory one, and nothing is left behind. Saved again, the page gives back
//     the seed's bytes.
//   - Every other seed of the same form that a page loads (pages of several kinds,
//     older blocks) is swept the same way; saved again it gives the bytes of its first
//     load.
// A seed of the root form (first byte 0) is a container's saved level: it is loaded as
// the container level of a page's state, between the page's header and its own blocks.
// QZ_WRITE_KIND_SEEDS=<folder> writes the seed of a saved kind that has none: a page
// holding one control of the kind made through its row, in its stable saved form.
//
// An element of every built kind, on the page of the first seed that holds one (else
// made alone through its row), then takes the host's road with each allocation failing
// in turn:
//   - each property it implements (the rows of its property table and every property
//     its getter answers) is changed through its facade during a tracked request, and
//     the page's facade writes the request's AJAX answer: a failed change answers a
//     numbered error, an answer written parses as XML, the tracking ends, and nothing is
//     left behind;
//   - each operation of its facade that changes the element (the table FacadeCalls, by
//     the facade level that declares it) is called: nothing escapes to the caller and
//     nothing is left behind.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/basic/button/ButtonFacades.h"
#include "controls/basic/edit/EditFacade.h"
#include "controls/basic/frame/InlineFrameFacade.h"
#include "controls/basic/image/ImageFacade.h"
#include "controls/basic/option/OptionFacades.h"
#include "controls/basic/static/StaticControl.h"
#include "controls/basic/static/StaticFacades.h"
#include "controls/basic/upload/UploadFacade.h"
#include "controls/framework/facades/ControlFacade.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/facades/ExtendedControlFacade.h"
#include "controls/framework/facades/tests/HostEntryScan.h"
#include "controls/lists/combo/ComboBoxFacade.h"
#include "controls/lists/list/ListFacade.h"
#include "controls/loopers/LooperFacade.h"
#include "controls/rich/barcode/BarCodeFacade.h"
#include "controls/rich/chart/ChartFacade.h"
#include "controls/rich/pager/PagerFacade.h"
#include "controls/rich/pane/HsFacade.h"
#include "controls/rich/panes/PaneFacades.h"
#include "controls/rich/peel/PeelFacade.h"
#include "controls/rich/map/MapFacade.h"
#include "controls/rich/menu/MenuFacades.h"
#include "controls/rich/social/SocialNetworkFacade.h"
#include "controls/rich/video/VideoFacade.h"
#include "controls/rich/progress/ProgressBarFacade.h"
#include "controls/rich/rating/RatingFacade.h"
#include "controls/rich/sitemap/SiteMapControl.h"
#include "controls/rich/sitemap/SiteMapFacade.h"
#include "controls/rich/treeview/TreeFacade.h"
#include "controls/rich/slider/SliderFacade.h"
#include "controls/rich/composite/CompositeFacade.h"
#include "controls/rich/internalpage/InternalPageFacade.h"
#include "controls/rich/popup/PopupFacade.h"
#include "controls/tables/column/TableColumnFacade.h"
#include "controls/tables/table/TableFacade.h"
#include "controls/tables/treeview/TreeViewTableFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/refs/RowStorage.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "engine/ajax/AjaxRenderer.h"
#include "engine/kinds/KindCreator.h"
#include "engine/kinds/tests/UnsweptKindFacade.h"
#include "engine/page/Page.h"
#include "engine/page/PageFacade.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace kind_checklist {

using Bytes = std::vector<uint8_t>;

// A row of the catalogue whose creator is built.
struct CKindRow {
  int32_t nCode;
  const char* pName;
  uint32_t nFlags;
  KindPropertyTable (*pfnProperties)();
  friend void PrintTo(const CKindRow& row, std::ostream* out) { *out << row.pName << " (" << row.nCode << ")"; }
};

std::vector<CKindRow> BuiltRows() {
  std::vector<CKindRow> rows;
#define QZ_BUILT_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, BEFORE, FROM, FLAGS, STYLE, VALUE, IMAGE, CLICK, \
                     ATTACHED, ORDER, REFRESH, PART, PROPERTIES, ...)                                              \
  if (&CREATOR != &NotBuilt) rows.push_back({CODE, #NAME, FLAGS, &KindProperties##PROPERTIES});
  QZ_CONTROL_TYPE_LIST(QZ_BUILT_ROW)
#undef QZ_BUILT_ROW
  return rows;
}

// ---- the seeds --------------------------------------------------------------------------------

struct CSeed {
  std::string sName;
  Bytes aState;  // without the form byte
};

// The seeds of the root form, by name.
const std::vector<CSeed>& RootSeeds() {
  static const std::vector<CSeed> seeds = [] {
    std::vector<CSeed> out;
    const std::filesystem::path folder = std::filesystem::path(QZ_SOURCE_DIR) / "fuzz/corpus/element_state";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream file(entry.path(), std::ios::binary);
      const Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      if (bytes.size() < 2 || bytes[0] != 0) continue;
      out.push_back({entry.path().filename().string(), Bytes(bytes.begin() + 1, bytes.end())});
    }
    std::sort(out.begin(), out.end(), [](const CSeed& a, const CSeed& b) { return a.sName < b.sName; });
    return out;
  }();
  return seeds;
}

// A page's state around a container level: the header and the page's own blocks are
// those of a new page.
class CPageFrame {
 public:
  CPageFrame() {
    CElementRef made(new CPage(nullptr, 0));
    auto& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    const Bytes whole = Plain(page);
    CSerialStream level(0, 4096);
    page.CContainerElement::SaveState(level, CSerialOptions{});
    m_aHead.assign(whole.begin(), whole.begin() + kHead);
    m_aTail.assign(whole.begin() + kHead + level.GetLength(), whole.end());
  }
  Bytes Around(const Bytes& level) const {
    Bytes state = m_aHead;
    state.insert(state.end(), level.begin(), level.end());
    state.insert(state.end(), m_aTail.begin(), m_aTail.end());
    return state;
  }
  // The container level of a page's state; empty when the page's own blocks differ
  // from a new page's.
  Bytes Level(const Bytes& state) const {
    if (state.size() < m_aHead.size() + m_aTail.size() || !std::equal(m_aHead.begin(), m_aHead.end(), state.begin()) ||
        !std::equal(m_aTail.rbegin(), m_aTail.rend(), state.rbegin())) {
      return {};
    }
    return Bytes(state.begin() + std::ptrdiff_t(m_aHead.size()), state.end() - std::ptrdiff_t(m_aTail.size()));
  }
  // The page's plain state: the header words, the format and compression words, the
  // element levels, the style record and the page block.
  static Bytes Plain(CPage& page) {
    CSerialStream stream(0, 65536);
    page.WriteHeader(stream, CSerialOptions{});
    return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
  }

 private:
  static constexpr size_t kHead = 16;
  Bytes m_aHead;
  Bytes m_aTail;
};

// Every element a walk of the tree visits.
class CElementCollector final : public IElementVisitor {
 public:
  int32_t VisitFacade(CElementFacade* facade) override {
    m_aElements.push_back(&facade->GetElement());
    return 0;
  }
  std::vector<CElement*> m_aElements;
};

// The request's renderer: the element parts are wanted.
class CChecklistRenderer final : public IAjaxRenderer {
 public:
  uint32_t GetAnswerFlags() override { return kWantElementParts; }
};

// The facade of an element, with its reference given back at the end of the scope.
class CFacadeHold {
 public:
  explicit CFacadeHold(CElementFacade* facade) : m_pFacade(facade) {}
  CFacadeHold(const CFacadeHold&) = delete;
  CFacadeHold& operator=(const CFacadeHold&) = delete;
  ~CFacadeHold() {
    if (m_pFacade) m_pFacade->Release();
  }
  CElementFacade* operator->() const { return m_pFacade; }
  CElementFacade& operator*() const { return *m_pFacade; }
  explicit operator bool() const { return m_pFacade != nullptr; }

 private:
  CElementFacade* m_pFacade;
};

// ---- the facade operations that change an element ---------------------------------------------

// An operation of a facade level that changes its element, with arguments it takes;
// false when the facade is not of that level. A kind's facade takes the operations of
// every level it derives from.
struct CFacadeCall {
  const char* pName;
  bool (*pfnCall)(CElementFacade& facade);
};

template <class Level, class Call>
bool OnLevel(CElementFacade& facade, Call call) {
  auto* level = dynamic_cast<Level*>(&facade);
  if (!level) return false;
  call(*level);
  return true;
}

// A value the host hands over (made before the operation).
CValue TextValue(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

// A facade answered by an operation is given back.
void GiveBack(CElementFacade* facade) {
  if (facade) facade->Release();
}

#define QZ_CALL(LEVEL, NAME, ...)                                                                          \
  {                                                                                                        \
#LEVEL "::" #NAME, [](CElementFacade & f) { return OnLevel<LEVEL>(f, [](LEVEL& c) { __VA_ARGS__; }); } \
  }

const std::vector<CFacadeCall>& FacadeCalls() {
  static const std::vector<CFacadeCall> calls = {
    QZ_CALL(CElementFacade, SetName, c.SetName(u"RENAMED")),
    QZ_CALL(CElementFacade, SetUniqueId, c.SetUniqueId(7, 0)),
    QZ_CALL(CElementFacade, SetMargins, const int32_t box[4] = {1, 2, 3, 4}; (void)c.SetMargins(box, box, box)),
    QZ_CALL(CControlFacade, SetOption0, c.SetOption0(1)),
    QZ_CALL(CControlFacade, SetOption1, c.SetOption1(1)),
    QZ_CALL(CControlFacade, SetGroups, c.SetGroups(u"GR1,GR2")),
    QZ_CALL(CControlFacade, SetExtra, c.SetExtra(3)),
    QZ_CALL(CControlFacade, SetKeyedValues, CValue values[2]; values[0].SetInt(1);
            RequireRefOk(values[1].SetText(u"value")); c.SetKeyedValues(4, 2, values)),
    QZ_CALL(CControlFacade, SetDynamicCaption, c.SetDynamicCaption(1)),
    QZ_CALL(CExtendedControlFacade, SetPosition, c.SetPosition(5, 6)),
    QZ_CALL(CExtendedControlFacade, SetSize, c.SetSize(50, 20)),
    QZ_CALL(CExtendedControlFacade, SetBorderWord, c.SetBorderWord(1, 2, 0)),
    QZ_CALL(CExtendedControlFacade, SetStyleWord, c.SetStyleWord(9)),
    QZ_CALL(CExtendedControlFacade, SetNumberListText, c.SetNumberListText(u"1,2,3")),
    QZ_CALL(CExtendedControlFacade, SetSecondNumberList, c.SetSecondNumberList(u"4,5")),
    // The element's own bytes, saved by the host before the operation.
    QZ_CALL(
        CExtendedControlFacade, LoadFromBuffer, CByteBuffer own; {
          const AllocationSweep::Spare spare;
          c.SaveToBuffer(&own);
        } CXError error;
        c.LoadFromBuffer(&own, &error)),
    QZ_CALL(
        CExtendedControlFacade, LoadStyleFromBuffer, CByteBuffer own; {
          const AllocationSweep::Spare spare;
          c.SaveStyleToBuffer(&own);
        } CXError error;
        c.LoadStyleFromBuffer(&own, &error)),
    QZ_CALL(CExtendedControlFacade, RegisterNamesAgain, c.RegisterNamesAgain(1)),
    QZ_CALL(CExtendedControlFacade, SetBindingFlag, c.SetBindingFlag(2, 1)),
    QZ_CALL(CExtendedControlFacade, SetBindingName, c.SetBindingName(u"FILE.ITEM")),
    QZ_CALL(CExtendedControlFacade, MarkPropertyModified, c.MarkPropertyModified(1)),
    QZ_CALL(CEditFacadeHead, SetInputKind, (void)c.SetInputKind(1)),
    QZ_CALL(CEditFacade, SetEmptyShownBlank, c.SetEmptyShownBlank(1)),
    QZ_CALL(CEditFacade, SetEmptyNumberIsNull, c.SetEmptyNumberIsNull(1)),
    QZ_CALL(CEditFacade, SetMultiLine, c.SetMultiLine(1)),
    QZ_CALL(CEditFacade, SetModeWord, c.SetModeWord(3)),
    QZ_CALL(CEditFacade, SetAssistedInput, c.SetAssistedInput(1)),
    QZ_CALL(CEditFacade, SetTypedText, c.SetTypedText(u"typed")),
    QZ_CALL(CListFacade, AddItem, const CValue item = TextValue(u"item"); (void)c.AddItem(item)),
    QZ_CALL(CListFacade, AddToSelection, c.AddToSelection(0)),
    QZ_CALL(CListFacade, RemoveFromSelection, c.RemoveFromSelection(0)),
    QZ_CALL(CListFacade, ClearSelection, c.ClearSelection()),
    QZ_CALL(CListFacade, SelectExclusive, c.SelectExclusive(0)),
    QZ_CALL(CListFacade, DeleteRow, c.DeleteRow(0)),
    QZ_CALL(CListFacade, SetMultiSelect, c.SetMultiSelect(1)),
    QZ_CALL(CListFacade, SetBrowseProcedures, c.SetBrowseProcedures(1)),
    QZ_CALL(CListFacade, SetWindowed, c.SetWindowed(1)),
    QZ_CALL(CListFacade, SetKeySections, c.SetKeySections(1)),
    QZ_CALL(CListFacade, SetExtraFirstRow, c.SetExtraFirstRow(1, u"All", u"0")),
    QZ_CALL(CListFacade, SetBrowseBatch, c.SetBrowseBatch(5)),
    QZ_CALL(CListFacade, SetDisplayEventRow, c.SetDisplayEventRow(0)),
    QZ_CALL(CListFacade, SetLoadBatch, c.SetLoadBatch(5)),
    QZ_CALL(CListFacade, SelectFromText, c.SelectFromText(u"item", 0, 1, 0)),
    QZ_CALL(CComboBoxFacade, AddItem, const CValue item = TextValue(u"item"); (void)c.AddItem(item)),
    QZ_CALL(CComboBoxFacade, SelectRow, c.SelectRow(0)),
    QZ_CALL(CComboBoxFacade, SetComboOption, c.SetComboOption(1)),
    QZ_CALL(CComboBoxFacade, ClearRows, c.ClearRows()),
    QZ_CALL(CComboBoxFacade, SetEditText, c.SetEditText(u"typed")),
    QZ_CALL(CComboBoxFacade, SetBrowseBatch, c.SetBrowseBatch(5)),
    QZ_CALL(CComboBoxFacade, SelectFromText, c.SelectFromText(u"item")),
    QZ_CALL(CTableFacade, AddColumn, (void)c.AddColumn(u"COL_ADDED", 0)),
    QZ_CALL(CTableFacade, InsertColumn, (void)c.InsertColumn(u"COL_INSERTED", 0, 0)),
    QZ_CALL(CTableFacade, DeleteColumn, c.DeleteColumn(0)),
    QZ_CALL(CTableFacade, SwapColumns, c.SwapColumns(0, 1)),
    QZ_CALL(CTableFacade, AddRowFromText, (void)c.AddRowFromText(u"a\tb", 0)),
    QZ_CALL(CTableFacade, DeleteTableRow, (void)c.DeleteTableRow(0)),
    QZ_CALL(CTableFacade, SetHeaderGroupsUsed, c.SetHeaderGroupsUsed(1)),
    QZ_CALL(CTableFacade, SetSelectionMode, c.SetSelectionMode(1)),
    QZ_CALL(CTableFacade, SetTableOption0, c.SetTableOption0(1)),
    QZ_CALL(CTableFacade, SetTableOption1, c.SetTableOption1(1)),
    QZ_CALL(CTableFacade, SetInputRowShown, c.SetInputRowShown(1)),
    QZ_CALL(CTableFacade, SetWriteRowOnLeave, c.SetWriteRowOnLeave(1)),
    QZ_CALL(CTableFacade, SetCompareByCodeUnit, c.SetCompareByCodeUnit(1)),
    QZ_CALL(CTableFacade, SetLinkRowControls, c.SetLinkRowControls(1)),
    QZ_CALL(CTableFacade, SetRowsPerPage, c.SetRowsPerPage(10)),
    QZ_CALL(CTableFacade, SetBrowserMode, c.SetBrowserMode(1)),
    QZ_CALL(CTableFacade, SetHostValue, c.SetHostValue(1)),
    QZ_CALL(CTableFacade, SetQuietAdd, c.SetQuietAdd(1)),
    QZ_CALL(CTableFacade, MoveColumnToPosition, (void)c.MoveColumnToPosition(1, 0)),
    QZ_CALL(CTableFacade, AddBreakAtEnd, (void)c.AddBreakAtEnd()),
    QZ_CALL(CTableFacade, AddBreakAt, (void)c.AddBreakAt(0)),
    QZ_CALL(CTableFacade, RemoveBreak, c.RemoveBreak(0)),
    QZ_CALL(CTableFacade, SetBreakColumnName, c.SetBreakColumnName(0, u"COL")),
    QZ_CALL(CTableFacade, SetBreakHeaderHeight, c.SetBreakHeaderHeight(0, 10)),
    QZ_CALL(CTableFacade, SetBreakFooterHeight, c.SetBreakFooterHeight(0, 10)),
    QZ_CALL(CTableFacade, SwapBreaks, c.SwapBreaks(0, 1)),
    QZ_CALL(CTreeViewTableFacade, SetTreeColumn, (void)c.SetTreeColumn(0)),
    QZ_CALL(CTreeViewTableFacade, SetPlusMinus, c.SetPlusMinus(u"plus.png", 1, 2, 3)),
    QZ_CALL(CTreeViewTableFacade, SetCollapsedLevelImages, c.SetCollapsedLevelImages(u"a.png")),
    QZ_CALL(CTreeViewTableFacade, SetExpandedLevelImages, c.SetExpandedLevelImages(u"b.png")),
    QZ_CALL(CLooperFacade, AddAttributeColumn, (void)c.AddAttributeColumn(u"ATT_ADDED")),
    QZ_CALL(CLooperFacade, AddAttributeColumnAt, (void)c.AddAttributeColumnAt(u"ATT_AT", 0)),
    QZ_CALL(CLooperFacade, RenameColumn, (void)c.RenameColumn(0, u"RENAMED")),
    QZ_CALL(CLooperFacade, SetColumnTarget, (void)c.SetColumnTarget(0, u"TARGET", 1)),
    QZ_CALL(CLooperFacade, SetRowHeights, c.SetRowHeights(10, 20)),
    QZ_CALL(CLooperFacade, SetOptionBit0, c.SetOptionBit0(1)),
    QZ_CALL(CLooperFacade, SetExtraInteger, c.SetExtraInteger(2)),
    QZ_CALL(CLooperFacade, SetExtraText, c.SetExtraText(u"extra")),
    QZ_CALL(CLLoopFacade, SetStorageMode, c.SetStorageMode(1, 0)),
    QZ_CALL(CTableColumnFacade, SetWidth, c.SetWidth(50)),
    QZ_CALL(CTableColumnFacade, SetOption3, c.SetOption3(1)),
    QZ_CALL(CTableColumnFacade, SetLinkKind, c.SetLinkKind(1)),
    QZ_CALL(CTableColumnFacade, SetLinkTarget, c.SetLinkTarget(u"TARGET")),
    QZ_CALL(CTableColumnFacade, SetSearchableOption, c.SetSearchableOption(1)),
    QZ_CALL(CTableColumnFacade, SetLinkOptionBits, c.SetLinkOptionBits(1)),
    QZ_CALL(CTableColumnFacade, ClearLinkOptionBits, c.ClearLinkOptionBits(1)),
    QZ_CALL(CTableColumnFacade, SetMovable, c.SetMovable(1)),
    QZ_CALL(CTableColumnFacade, SetResizable, c.SetResizable(1)),
    QZ_CALL(CImageFacade, SetImagePath, c.SetImagePath(u"picture.png")),
    QZ_CALL(CImageFacade, SetImageKind, c.SetImageKind(1)),
    QZ_CALL(CImageFacade, SetDisplayKind, c.SetDisplayKind(1)),
    QZ_CALL(CImageFacade, SetStyleMode, c.SetStyleMode(1)),
    QZ_CALL(CImageFacade, SetListEnabled, c.SetListEnabled(1)),
    QZ_CALL(CImageFacade, SetStartRunning, c.SetStartRunning(1)),
    QZ_CALL(CImageFacade, SetListFromDirectory, c.SetListFromDirectory(1)),
    QZ_CALL(CImageFacade, SetTemporisation, c.SetTemporisation(100)),
    QZ_CALL(CUploadFacade, SetMultiple, c.SetMultiple(1)),
    QZ_CALL(CUploadFacade, SetUploadOption, c.SetUploadOption(1)),
    QZ_CALL(CLinkFacade, SetValueIsAddress, c.SetValueIsAddress(1)),
    QZ_CALL(CLinkFacade, SetAddressPrefix, c.SetAddressPrefix(1, u"https://")),
    QZ_CALL(CInlineFrameFacade, SetSource, c.SetSource(u"page.html")),
    QZ_CALL(CHtmlStaticFacade, AddItem, GiveBack(c.AddItem())),
    QZ_CALL(COptionListFacade, MoveOption, (void)c.MoveOption(1, 2)),
    QZ_CALL(CCheckBoxFacade, SetOptionCount, c.SetOptionCount(4)),
    QZ_CALL(CCheckBoxFacade, RemoveOption, (void)c.RemoveOption(1)),
    QZ_CALL(CCheckBoxFacade, InsertNewOption, GiveBack(c.InsertNewOption(1))),
    QZ_CALL(
        CHtmlStaticFacade, RemoveItem, CElementFacade* item = nullptr; {
          const AllocationSweep::Spare spare;
          item = c.AddItem();
        } c.RemoveItem(item)),  // it takes the reference AddItem gave
    QZ_CALL(CHtmlStaticFacade, RenumberItems, c.RenumberItems()),
    QZ_CALL(
        CRadioButtonFacade, LoadAsCheckBox, CByteBuffer own; {
          const AllocationSweep::Spare spare;
          (void)c.SaveAsCheckBox(&own);
        } CXError error;
        (void)c.LoadAsCheckBox(&own, &error)),
    QZ_CALL(CListFacade, SetSourceKind, c.SetSourceKind(1)),
    QZ_CALL(CTableFacade, AddRowFromValueArray, CValue values[2]; values[0].SetInt(1);
            RequireRefOk(values[1].SetText(u"b")); (void)c.AddRowFromValueArray(values, 2, 0)),
    QZ_CALL(CTableFacade, ApplyPostedSelection, CXError error; (void)c.ApplyPostedSelection(u"0", 0, 0, 0, &error)),
    QZ_CALL(CTableFacade, ApplyPostedRow, static const std::vector<std::string> texts{"a", "b"}; CXError error;
            (void)c.ApplyPostedRow(0, 1, 0, &texts, &error)),
    QZ_CALL(CTableFacade, SetBreakSavedColumn, c.SetBreakSavedColumn(0, 1)),
    QZ_CALL(
        CTreeViewTableFacade, LoadTableDescription, CByteBuffer own; {
          const AllocationSweep::Spare spare;
          (void)c.SaveTableDescription(&own);
        }(void) c.LoadTableDescription(&own, nullptr)),
    QZ_CALL(
        CTableColumnFacade, LoadFromBuffer, CByteBuffer own; {
          const AllocationSweep::Spare spare;
          c.SaveToBuffer(&own);
        } CXError error;
        c.LoadFromBuffer(&own, &error)),
    QZ_CALL(CTableColumnFacade, SetCellKind, CXError error; c.SetCellKind(1, &error)),
    QZ_CALL(CCellTableColumnFacade, SetTargetName, c.SetTargetName(u"TARGET")),
    QZ_CALL(CBreakFacade, SetInteger, c.SetInteger(1)),
    QZ_CALL(CHsFacade, SetInitialOpen, c.SetInitialOpen(1)),
    QZ_CALL(CHsFacade, SetClosedHeight, c.SetClosedHeight(10)),
    QZ_CALL(CHsFacade, SetOpenHeight, c.SetOpenHeight(100)),
    QZ_CALL(CHsFacade, SetSetting1, c.SetSetting1(1)),
    QZ_CALL(CHsFacade, SetSetting2, c.SetSetting2(1)),
    QZ_CALL(CProgressBarFacade, SetShowText, c.SetShowText(1)),
    QZ_CALL(CProgressBarFacade, SetEmptyIfZero, c.SetEmptyIfZero(1)),
    QZ_CALL(CProgressBarFacade, SetMask, c.SetMask(u"999 %")),
    QZ_CALL(CPagerFacade, SetListName, c.SetListName(u"LISTE")),
    QZ_CALL(CPagerFacade, SetPostMode, c.SetPostMode(1)),
    QZ_CALL(CPagerFacade, SetDisplayMode, c.SetDisplayMode(1)),
    QZ_CALL(CPagerFacade, SetPageLinkCount, c.SetPageLinkCount(5)),
    QZ_CALL(CPagerFacade, SetCaption, c.SetCaption(2, u"suivant")),
    QZ_CALL(CPagerFacade, SetPageNumberMask, c.SetPageNumberMask(u"9 999")),
    QZ_CALL(CPagerFacade, SetHideSingle, c.SetHideSingle(0)),
    QZ_CALL(CPagerFacade, FormatPageNumber, (void)c.FormatPageNumber(12)),
    QZ_CALL(CSiteMapFacade, SetLevelCount, c.SetLevelCount(5)),
    QZ_CALL(CSiteMapFacade, SetLevelColumns, c.SetLevelColumns(0, 2)),
    QZ_CALL(CSiteMapFacade, SetLevelIndent, c.SetLevelIndent(1, 10)),
    QZ_CALL(CSiteMapFacade, SetLevelClass, const char16_t* names[] = {u"menu"}; c.SetLevelClass(0, names, 1)),
    QZ_CALL(CSiteMapFacade, InsertItem, CSiteMapItem node; c.InsertItem(&node, 0, -1)),
    QZ_CALL(CSiteMapFacade, RemoveItemOf, CSiteMapItem node; c.RemoveItemOf(&node)),
    QZ_CALL(CSiteMapFacade, RemoveItem, c.RemoveItem(0)),
    QZ_CALL(CSiteMapFacade, RemoveAllItems, c.RemoveAllItems()),
    QZ_CALL(CSiteMapPathFacade, SetSeparator, c.SetSeparator(u" | ")),
    QZ_CALL(CSiteMapPathFacade, SetSeparatorImage, c.SetSeparatorImage(1)),
    QZ_CALL(CSiteMapPathFacade, SetLastLink, c.SetLastLink(1)),
    QZ_CALL(CSiteMapPathFacade, SetClassText, const char16_t* names[] = {u"lien"}; c.SetClassText(0, names, 1)),
    QZ_CALL(CSiteMapPathFacade, SelectItem, delete c.SelectItem(0, nullptr)),
    QZ_CALL(CRatingFacade, SetGranularity, c.SetGranularity(2)),
    QZ_CALL(CRatingFacade, SetImagePerValue, c.SetImagePerValue(1)),
    QZ_CALL(CRatingFacade, SetDrawPreviousWithZero, c.SetDrawPreviousWithZero(1)),
    QZ_CALL(CRatingFacade, SetText2, c.SetText2(u"text")),
    QZ_CALL(CTreeFacade, SetTarget, c.SetTarget(u"_blank")),
    QZ_CALL(CTreeFacade, SetKeepExpansion, c.SetKeepExpansion(0)),
    QZ_CALL(CTreeFacade, SetReserveImageCell, c.SetReserveImageCell(1)),
    QZ_CALL(CSliderFacade, SetOption2, c.SetOption2(1)),
    QZ_CALL(CSliderFacade, SetOption3, c.SetOption3(1)),
    QZ_CALL(CSliderFacade, SetOption4, c.SetOption4(1)),
    QZ_CALL(CSliderFacade, SetSelectionMode, c.SetSelectionMode(1)),
    QZ_CALL(CSliderFacade, SetBackgroundExtension, c.SetBackgroundExtension(1)),
    QZ_CALL(CRangeSliderFacade, SetUpperBinding, c.SetUpperBinding(u"FILE.UPPER")),
    QZ_CALL(CPeelFacade, SetMode, c.SetMode(1)),
    QZ_CALL(CControlTemplateFacade, SetUnnamed, c.SetUnnamed(1)),
    QZ_CALL(CControlTemplateFacade, LoadFromBytes, CByteBuffer bytes; c.SaveToBytes(&bytes); (void)c.LoadFromBytes(&bytes)),
    QZ_CALL(CPopupFacade, SetPopupMode, c.SetPopupMode(0)),
    QZ_CALL(CPopupFacade, SetPopupDelay, c.SetPopupDelay(15)),
    QZ_CALL(CInternalPageFacade, SetDescription, c.SetDescription(1)),
    QZ_CALL(CInternalPageFacade, SetOwnDataContext, c.SetOwnDataContext(1)),
    QZ_CALL(CInternalPageFacade, SetPageName, c.SetPageName(u"PAGE_H")),
    QZ_CALL(CChartFacade, SetXAxisTitle, c.SetXAxisTitle(u"0.0")),
    QZ_CALL(CChartFacade, SetYAxisTitle, c.SetYAxisTitle(u"0.0")),
    QZ_CALL(CChartFacade, SetChartType, c.SetChartType(1)),
    QZ_CALL(CChartFacade, SetDepth, c.SetDepth(1)),
    QZ_CALL(CChartFacade, SetTitlePosition, c.SetTitlePosition(1)),
    QZ_CALL(CChartFacade, SetLegendPosition, c.SetLegendPosition(1)),
    QZ_CALL(CChartFacade, SetXGrid, c.SetXGrid(1)),
    QZ_CALL(CChartFacade, SetYGrid, c.SetYGrid(1)),
    QZ_CALL(CChartFacade, SetSmoothing, c.SetSmoothing(1)),
    QZ_CALL(CChartFacade, SetGradient, c.SetGradient(1)),
    QZ_CALL(CChartFacade, SetPointSize, c.SetPointSize(1)),
    QZ_CALL(CChartFacade, SetXStep, c.SetXStep(1.5)),
    QZ_CALL(CChartFacade, SetYStep, c.SetYStep(1.5)),
    QZ_CALL(CChartFacade, SetSpacing, c.SetSpacing(1)),
    QZ_CALL(CChartFacade, SetValueMask, c.SetValueMask(u"0.0")),
    QZ_CALL(CChartFacade, SetPercentageMask, c.SetPercentageMask(u"0.0")),
    QZ_CALL(CChartFacade, SetSeriesTexts, c.SetSeriesTexts(u"0.0")),
    QZ_CALL(CChartFacade, SetDisplayOption, c.SetDisplayOption(1, 1)),
    QZ_CALL(CChartFacade, SetColour, c.SetColour(1, 0x123456u)),
    QZ_CALL(CChartFacade, SetAntiAliasing, c.SetAntiAliasing(1)),
    QZ_CALL(CChartFacade, SetRangeSliderSpacingH, c.SetRangeSliderSpacingH(1)),
    QZ_CALL(CChartFacade, SetRangeSliderSpacingV, c.SetRangeSliderSpacingV(1)),
    QZ_CALL(CChartFacade, SetManualPositioning, c.SetManualPositioning(1)),
    QZ_CALL(CChartFacade, SetPlotTop, c.SetPlotTop(1)),
    QZ_CALL(CChartFacade, SetPlotBottom, c.SetPlotBottom(1)),
    QZ_CALL(CChartFacade, SetPlotLeft, c.SetPlotLeft(1)),
    QZ_CALL(CChartFacade, SetPlotRight, c.SetPlotRight(1)),
    QZ_CALL(CChartFacade, SetTitleTop, c.SetTitleTop(1)),
    QZ_CALL(CChartFacade, SetTitleLeft, c.SetTitleLeft(1)),
    QZ_CALL(CChartFacade, SetTitleBottom, c.SetTitleBottom(1)),
    QZ_CALL(CChartFacade, SetTitleRight, c.SetTitleRight(1)),
    QZ_CALL(CChartFacade, SetLegendTop, c.SetLegendTop(1)),
    QZ_CALL(CChartFacade, SetLegendLeft, c.SetLegendLeft(1)),
    QZ_CALL(CChartFacade, SetLegendBottom, c.SetLegendBottom(1)),
    QZ_CALL(CChartFacade, SetLegendRight, c.SetLegendRight(1)),
    QZ_CALL(CChartFacade, SetWord176, c.SetWord176(1)),
    QZ_CALL(CChartFacade, SetWord180, c.SetWord180(1)),
    QZ_CALL(CChartFacade, SetXStopsOnGraduation, c.SetXStopsOnGraduation(1)),
    QZ_CALL(CChartFacade, SetHolePercentage, c.SetHolePercentage(1)),
    QZ_CALL(CChartFacade, SetAutoBorderColour, c.SetAutoBorderColour(1)),
    QZ_CALL(CChartFacade, SetNullValueDrawing, c.SetNullValueDrawing(1)),
    QZ_CALL(CChartFacade, SetAngle, c.SetAngle(1.5)),
    QZ_CALL(CChartFacade, SetHorizontalGradient, c.SetHorizontalGradient(1)),
    QZ_CALL(CChartFacade, SetTimeScale, c.SetTimeScale(1)),
    QZ_CALL(CChartFacade, SetPhong, c.SetPhong(1)),
    QZ_CALL(CChartFacade, SetBevelPercentage, c.SetBevelPercentage(1)),
    QZ_CALL(CChartFacade, SetLogarithmic, c.SetLogarithmic(1)),
    QZ_CALL(CChartFacade, SetXGraduationOrientation, c.SetXGraduationOrientation(1)),
    QZ_CALL(CChartFacade, SetYGraduationOrientation, c.SetYGraduationOrientation(1)),
    QZ_CALL(CChartFacade, SetXMinimum, c.SetXMinimum(1.5)),
    QZ_CALL(CChartFacade, SetXMaximum, c.SetXMaximum(1.5)),
    QZ_CALL(CChartFacade, SetYMinimum, c.SetYMinimum(1.5)),
    QZ_CALL(CChartFacade, SetYMaximum, c.SetYMaximum(1.5)),
    QZ_CALL(CChartFacade, SetAxesMask, c.SetAxesMask(u"0.0")),
    QZ_CALL(CChartFacade, SetGlobalOffset, c.SetGlobalOffset(1)),
    QZ_CALL(CChartFacade, SetLegendByCorner, c.SetLegendByCorner(1)),
    QZ_CALL(CChartFacade, SetBubbleAlgorithm, c.SetBubbleAlgorithm(1)),
    QZ_CALL(CChartFacade, SetBubbleScale, c.SetBubbleScale(1)),
    QZ_CALL(CChartFacade, SetTipWidthPercentage, c.SetTipWidthPercentage(1)),
    QZ_CALL(CChartFacade, SetTipHeightPercentage, c.SetTipHeightPercentage(1)),
    QZ_CALL(CChartFacade, SetFirstValueNotDrawn, c.SetFirstValueNotDrawn(1)),
    QZ_CALL(CChartFacade, SetFunnelAlgorithm, c.SetFunnelAlgorithm(1)),
    QZ_CALL(CChartFacade, SetDirectDrawing, c.SetDirectDrawing(1)),
    QZ_CALL(CChartFacade, SetAnimation, c.SetAnimation(1)),
    QZ_CALL(CChartFacade, SetCrosshair, c.SetCrosshair(1)),
    QZ_CALL(CChartFacade, SetSeveralCrosshairs, c.SetSeveralCrosshairs(1)),
    QZ_CALL(CChartFacade, SetCrosshairThickness, c.SetCrosshairThickness(1)),
    QZ_CALL(CChartFacade, SetCrosshairColourAndOpacity, c.SetCrosshairColourAndOpacity(1, 1)),
    QZ_CALL(CChartFacade, SetSectorLabelsOutside, c.SetSectorLabelsOutside(1)),
    QZ_CALL(CChartFacade, SetOrthonormal, c.SetOrthonormal(1)),
    QZ_CALL(CChartFacade, SetZoomX, c.SetZoomX(1)),
    QZ_CALL(CChartFacade, SetZoomY, c.SetZoomY(1)),
    QZ_CALL(CChartFacade, SetLabelsMayOverlap, c.SetLabelsMayOverlap(1)),
    QZ_CALL(CChartFacade, ImportData, c.ImportData("\0\0\0\0\0\0\0\0", 8)),
    QZ_CALL(CMapFacade, SetSetting, c.SetSetting(3)),
    QZ_CALL(CMapFacade, SetZoomControl, c.SetZoomControl(0)),
    QZ_CALL(CMapFacade, SetDoubleTapZoom, c.SetDoubleTapZoom(0)),
    QZ_CALL(CSocialNetworkFacade, SetKind, c.SetKind(4)),
    QZ_CALL(CSocialNetworkFacade, SetMode, c.SetMode(3)),
    QZ_CALL(CSocialNetworkFacade, SetSource, c.SetSource(3)),
    QZ_CALL(CSocialNetworkFacade, SetOption2, c.SetOption2(1)),
    QZ_CALL(CVideoFacade, AddTrack, c.AddTrack(1, 12, u"a.vtt", u"fr", 1)),
    QZ_CALL(CVideoFacade, ClearTracks, c.ClearTracks()),
    QZ_CALL(CVideoFacade, SetAutoStart, c.SetAutoStart(1)),
    QZ_CALL(CVideoFacade, SetControlsMode, c.SetControlsMode(2)),
    QZ_CALL(CVideoFacade, SetFullScreen, c.SetFullScreen(1)),
    QZ_CALL(CVideoFacade, SetLoop, c.SetLoop(1)),
    QZ_CALL(CTabFacade, AddPane, GiveBack(c.AddPane(u"a"))),
    QZ_CALL(CTabFacade, AddPaneAt, GiveBack(c.AddPaneAt(u"a", 0))),
    QZ_CALL(CTabFacade, AppendPane, c.AppendPane(nullptr)),
    QZ_CALL(CTabFacade, InsertPane, c.InsertPane(nullptr, 0)),
    QZ_CALL(CTabFacade, DeletePane, c.DeletePane(0)),
    QZ_CALL(CTabFacade, DeleteAllPanes, c.DeleteAllPanes()),
    QZ_CALL(CTabFacade, SwapPanes, c.SwapPanes(0, 1)),
    QZ_CALL(CMenuFacade, SetOrientation, c.SetOrientation(1)),
    QZ_CALL(CMenuFacade, SetOptionCaptionMode, c.SetOptionCaptionMode(3)),
    QZ_CALL(CMenuOptionFacade, SetCaptionText, c.SetCaptionText(u"a")),
    QZ_CALL(CMenuOptionFacade, SetSeparator, c.SetSeparator(1)),
    QZ_CALL(CMenuOptionFacade, SetSelected, c.SetSelected(1)),
    QZ_CALL(CMenuOptionFacade, RunSelection, CXError error; (void)c.RunSelection(&error)),
    QZ_CALL(CMenuOptionFacade, SetSubMenuAllowed, c.SetSubMenuAllowed(0)),
    QZ_CALL(CMenuOptionFacade, InsertOption, c.InsertOption(nullptr, 0)),
    QZ_CALL(CMenuOptionFacade, CreateOption, GiveBack(c.CreateOption(u"a", -1, 1))),
    QZ_CALL(CMenuOptionFacade, RemoveOption, c.RemoveOption(0)),
    QZ_CALL(CMenuOptionFacade, SetOrientation, c.SetOrientation(0)),
    QZ_CALL(CMenuOptionFacade, SetItemHeight, c.SetItemHeight(5)),
    QZ_CALL(CMenuOptionFacade, SetItemWidth, c.SetItemWidth(5)),
    QZ_CALL(CBannerFacade, AddItem, GiveBack(c.AddItem())),
    QZ_CALL(CBannerFacade, AddItemAt, GiveBack(c.AddItemAt(0))),
    QZ_CALL(CBannerFacade, AppendItem, c.AppendItem(nullptr)),
    QZ_CALL(CBannerFacade, InsertItem, c.InsertItem(nullptr, 0)),
    QZ_CALL(CBannerFacade, DeleteItem, c.DeleteItem(0)),
    QZ_CALL(CBannerFacade, DeleteAllItems, c.DeleteAllItems()),
    QZ_CALL(CBannerFacade, SwapItems, c.SwapItems(0, 1)),
    QZ_CALL(CBannerFacade, SetScrolling, c.SetScrolling(0)),
    QZ_CALL(CDispFacade, AddPane, GiveBack(c.AddPane())),
    QZ_CALL(CDispFacade, AppendPane, (void)c.AppendPane(nullptr)),
    QZ_CALL(CDispFacade, CreatePaneAt, GiveBack(c.CreatePaneAt(0))),
    QZ_CALL(CDispFacade, InsertPane, c.InsertPane(nullptr, 0)),
    QZ_CALL(CDispFacade, DeletePane, c.DeletePane(0)),
    QZ_CALL(CDispFacade, DeleteAllPanes, c.DeleteAllPanes()),
    QZ_CALL(CDispFacade, SwapPanes, c.SwapPanes(0, 1)),
    QZ_CALL(CDispFacade, SetProperty129, c.SetProperty129(2)),
    QZ_CALL(CDispFacade, SetOption1, c.SetOption1(2)),
    QZ_CALL(CDispFacade, SetOption2, c.SetOption2(2)),
    QZ_CALL(CDispFacade, SetOption3, c.SetOption3(2)),
    QZ_CALL(CDispFacade, SetOption4, c.SetOption4(2)),
    QZ_CALL(CDispFacade, SetOption5, c.SetOption5(2)),
    QZ_CALL(CBarCodeFacade, SetKindWord, c.SetKindWord(2)),
    QZ_CALL(CBarCodeFacade, SetFlagsWord, c.SetFlagsWord(0x12800000u)),
    QZ_CALL(CBarCodeFacade, SetFirstOption, c.SetFirstOption(1)),
    QZ_CALL(CBarCodeFacade, SetSecondOption, c.SetSecondOption(1)),
    QZ_CALL(CBarCodeFacade, SetExtensionWord, c.SetExtensionWord(1)),
    QZ_CALL(CPageFacade, SetStyleWord, c.SetStyleWord(9)),
    QZ_CALL(CPageFacade, SetOption, (void)c.SetOption(1, 1)),
    QZ_CALL(CPageFacade, AddGroupName, c.AddGroupName(u"GR1")),
    QZ_CALL(CPageFacade, RemoveGroupName, c.RemoveGroupName(u"GR1")),
    QZ_CALL(CPageFacade, RenameGroupName, c.RenameGroupName(u"GR1", u"GR2")),
    QZ_CALL(CPageFacade, SetFlag3, c.SetFlag3()),
    QZ_CALL(CPageFacade, SetHostWord, c.SetHostWord(1)),
    QZ_CALL(CPageFacade, ApplyPostedJson, CValue value; CXError error;
            (void)c.ApplyPostedJson("{\"A\":[1,\"two\"]}", &value, &error)),
    QZ_CALL(CPageFacade, SetFrameList, c.SetFrameList(u"top,bottom")),
    QZ_CALL(CPageFacade, SetPlaneOption0, c.SetPlaneOption0(1)),
    QZ_CALL(CPageFacade, SetPlaneOption1, c.SetPlaneOption1(1)),
    QZ_CALL(CPageFacade, SetHostTextB, c.SetHostTextB(u"text")),
    QZ_CALL(CPageFacade, SetHostTextC, c.SetHostTextC(u"text")),
    QZ_CALL(CPageFacade, SetVirtualPath, c.SetVirtualPath(u"/app/page")),
    QZ_CALL(CPageFacade, BeginRequestTracking, c.BeginRequestTracking()),
    QZ_CALL(CPageFacade, EndRequestTracking, c.BeginRequestTracking(); c.EndRequestTracking()),
    QZ_CALL(CPageFacade, ClearRegisteredHostObjects, c.ClearRegisteredHostObjects()),
    QZ_CALL(CPageFacade, SetLayoutMode, c.SetLayoutMode(1)),
    QZ_CALL(CPageFacade, SetRightsPages, c.SetRightsPages(u"PAGE1,PAGE2")),
    QZ_CALL(CPageFacade, SetFlag9, c.SetFlag9(1)),
    QZ_CALL(CPageFacade, SetDeadline, CValue value; value.SetInt(60); c.SetDeadline(&value)),
    QZ_CALL(CPageFacade, SetDeadlineText1, c.SetDeadlineText1(u"late")),
    QZ_CALL(CPageFacade, SetDeadlineText2, c.SetDeadlineText2(u"later")),
    QZ_CALL(CPageFacade, SetDeadlineFlags, c.SetDeadlineFlags(1, 1)),
  };
  return calls;
}

#undef QZ_CALL

// The operations of the element facades that change their element but have no row in
// FacadeCalls, each with why.
const std::map<std::string, const char*>& LeftOutCalls() {
  static const char* const kCounting = "the facade's reference count: the sweep's own hold of the facade rests on it";
  static const char* const kOtherElement =
      "takes another element (or its facade) made by the host: the sweep holds one element of the kind";
  static const char* const kHostObject = "takes an object of the host that the stand-in host does not make";
  static const std::map<std::string, const char*> leftOut = {
      {"CElementFacade::AddRef", kCounting},
      {"CElementFacade::Release", kCounting},
      {"CElementFacade::Delete", "ends the element the sweep holds and checks"},
      {"CElementFacade::SetAttachedObject", kHostObject},
      {"CControlFacade::AddChild", kOtherElement},
      {"CControlFacade::MoveChild", kOtherElement},
      {"CControlFacade::RemoveChild", kOtherElement},
      {"CCheckBoxFacade::InsertOption", kOtherElement},
      {"CTableFacade::AddColumnForControl", kOtherElement},
      {"CTableFacade::InsertColumnForControl", kOtherElement},
      {"CTableFacade::InsertBreak", kOtherElement},
      {"CBreakPairFacade::SetBreaksOwner", "the pair's facade is its source file's own and takes its owning element"},
      {"CSliderFacade::SetPainterImages", kHostObject},
      {"CPageFacade::RegisterHostObject", kHostObject},
      {"CPageFacade::SetHostRef", kHostObject},
  };
  return leftOut;
}

// The folders of the module whose facades a host reaches.
const std::vector<std::string> kModuleFolders = {"foundation", "drawing", "controls", "engine", "functions"};

// Whether an operation changes its element, by the verb its name starts with.
bool ChangesElement(const std::string& name) {
  static const char* const verbs[] = {"Set",  "Add",   "Insert", "Remove", "Delete", "Clear",  "Move",
                                      "Load", "Fill",  "Swap",   "Select", "Rename", "Register", "Mark",
                                      "Append", "Reset", "Sort", "Replace", "Expand", "Collapse", "Attach",
                                      "Detach", "Renumber", "Release", "Begin", "End", "Apply", "Toggle"};
  for (const char* verb : verbs) {
    const size_t n = std::char_traits<char>::length(verb);
    if (name.compare(0, n, verb) == 0 && (name.size() == n || !std::islower(static_cast<unsigned char>(name[n])))) {
      return true;
    }
  }
  return false;
}

// The operations of the element facades among `entries` that change their element and
// neither have a row in `calls` (by their level or a level they override) nor are left out.
std::vector<std::string> UnsweptCalls(const std::vector<CHostEntry>& entries, const std::vector<CFacadeCall>& calls,
                                      const std::map<std::string, const char*>& leftOut) {
  std::set<std::string> rows;
  for (const CFacadeCall& call : calls) rows.insert(call.pName);
  std::set<std::string> unswept;
  for (const CHostEntry& entry : entries) {
    const bool element = entry.cls == "CElementFacade" ||
                         std::find(entry.ancestors.begin(), entry.ancestors.end(), "CElementFacade") != entry.ancestors.end();
    if (!element || !ChangesElement(entry.name)) continue;
    const std::string own = entry.cls + "::" + entry.name;
    bool swept = rows.count(own) || leftOut.count(own);
    for (const std::string& level : entry.ancestors) swept = swept || rows.count(level + "::" + entry.name);
    if (!swept) unswept.insert(own);
  }
  return {unswept.begin(), unswept.end()};
}

// A test kind whose facade breaks the rule of the host entries: its operation is not
// declared noexcept and does its work outside any guard, so a failed allocation reaches
// the caller. The checklist must fail on it.
class CUnguardedNoteFacade final : public CStaticFacade {
 public:
  explicit CUnguardedNoteFacade(CStaticControl& control) : CStaticFacade(control) {}
  virtual void SetNote(const char16_t* note) { m_sNote = note; }

 private:
  std::u16string m_sNote;
};

class CUnguardedNoteKind final : public CStaticControl {
 public:
  explicit CUnguardedNoteKind(CElement* owner) : CStaticControl(owner) {}
  CElementFacade* CreateFacade() override {
    auto* facade = new CUnguardedNoteFacade(*this);
    ReplaceFacade(facade);
    return facade;
  }
};

const CFacadeCall kUnguardedNote = {"CUnguardedNoteFacade::SetNote", [](CElementFacade& f) {
                                      return OnLevel<CUnguardedNoteFacade>(f, [](CUnguardedNoteFacade& c) {
                                        c.SetNote(u"a note longer than a short text");
                                      });
                                    }};

// ---- the fixture ------------------------------------------------------------------------------

class KindChecklist : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The host's record of calls would grow with every run of a sweep.
    testing::StandInHost().SetRecording(false);
  }
  void TearDown() override {
    testing::StandInHost().SetRecording(true);
    EngineFixture::TearDown();
  }

  // A page built from the state through the manager (one reference, the caller's), or
  // null with the error.
  CPage* PageFromState(const Bytes& state, CXError& error) {
    CByteBuffer buffer;
    buffer.Assign(state.data(), int32_t(state.size()));
    CElementFacade* facade = Manager().GetMainInterface()->CreatePageFromState(&buffer, 0, &error);
    if (!facade) return nullptr;
    auto* page = dynamic_cast<CPage*>(&facade->GetElement());
    EXPECT_NE(page, nullptr);
    if (page) page->AddRef();
    facade->Release();
    return page;
  }

  // The kind's own seeds: "kind_<name>" and "kind_<name>_<what>".
  static std::vector<const CSeed*> SeedsOf(const CKindRow& row) {
    const std::string name = std::string("kind_") + row.pName;
    std::vector<const CSeed*> out;
    for (const CSeed& seed : RootSeeds()) {
      if (seed.sName == name || seed.sName.rfind(name + "_", 0) == 0) out.push_back(&seed);
    }
    return out;
  }
  // Writes the kind's seed into the folder: a page holding one control of the kind made
  // through its row, in the form its state keeps once loaded (loaded and saved twice).
  void WriteSeed(const CKindRow& row, const std::string& folder) {
    CElementRef made(new CPage(nullptr, 0));
    auto& designed = *static_cast<CPage*>(made.Get());
    designed.AfterCreate();
    designed.SetName(u"PAGE_KIND");
    CElement* control = nullptr;
    ASSERT_EQ(CreateControl(row.nCode, &designed, false, control), 1);
    const CElementRef owned(control);
    control->SetName(u"KIND");
    designed.AddChild(control, true);
    Bytes state = CPageFrame::Plain(designed);
    for (int round = 0; round < 2; ++round) {
      CXError error;
      CElementRef loaded(PageFromState(state, error));
      ASSERT_TRUE(loaded) << "error " << error.GetId();
      state = CPageFrame::Plain(*static_cast<CPage*>(loaded.Get()));
    }
    Bytes seed{0};
    const Bytes level = m_frame.Level(state);
    ASSERT_FALSE(level.empty());
    seed.insert(seed.end(), level.begin(), level.end());
    std::ofstream(folder + "/kind_" + row.pName, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  }

  // A seed's page built with each allocation failing in turn. A seed of a kind saves back to its own bytes; a seed of
  // an older form saves to the bytes of its first load.
  void SweepSeed(const CSeed& seed, bool ownBytes = true) {
    SCOPED_TRACE(seed.sName);
    const Bytes state = m_frame.Around(seed.aState);
    Bytes expected = seed.aState;
    {
      CXError error;
      CElementRef page(PageFromState(state, error));
      // A seed of another form that a page refuses is the fuzzer's: its refusals are
      // swept by the fuzz targets.
      if (!page && !ownBytes) return;
      ASSERT_TRUE(page) << "the seed does not load: error " << error.GetId();
      const Bytes saved = m_frame.Level(CPageFrame::Plain(*static_cast<CPage*>(page.Get())));
      if (ownBytes) {
        EXPECT_EQ(saved, seed.aState) << "saved again, the page does not give back the seed's bytes";
      } else {
        expected = saved;
      }
    }
    RunAllocationSweep([&](int64_t n) {
      CXError error;
      CElementRef page(PageFromState(state, error));
      if (!page) {
        EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory) << "allocation " << n;
        EXPECT_TRUE(Manager().GetPages().empty()) << "allocation " << n;
        return;
      }
      const AllocationSweep::Pause pause;  // the check's own save
      EXPECT_EQ(m_frame.Level(CPageFrame::Plain(*static_cast<CPage*>(page.Get()))), expected)
          << "allocation " << n << ": a page built whole saves other bytes";
    });
  }

 public:
  // The seed checks of one row.
  void CheckSeeds(const CKindRow& row) {
    if (!(row.nFlags & kKindSaved)) return;  // loaded with the kind that holds it
    // QZ_WRITE_KIND_SEEDS=<folder> writes the seed of a kind that has none.
    if (const char* folder = std::getenv("QZ_WRITE_KIND_SEEDS"); folder && SeedsOf(row).empty()) {
      WriteSeed(row, folder);
    }
    const std::vector<const CSeed*> seeds = SeedsOf(row);
    EXPECT_FALSE(seeds.empty()) << "no seed kind_" << row.pName << " in fuzz/corpus/element_state";
    for (const CSeed* seed : seeds) SweepSeed(*seed);
  }

  // ---- an element of the kind on a page ----

  // The first element of the kind reachable from the root: its children, the parts a
  // walk of the tree visits, a table's columns and the items its facade answers by
  // index (rows, cell references, options: made on demand, so kept in `held`).
  static CElement* Find(CElement* root, int32_t code, std::deque<CElementRef>& held) {
    std::vector<std::pair<CElement*, int>> pending{{root, 0}};
    std::set<CElement*> seen;
    while (!pending.empty()) {
      const auto [element, depth] = pending.back();
      pending.pop_back();
      if (!element || !seen.insert(element).second) continue;
      if (element->GetTypeCode() == code) return element;
      CElementCollector collector;
      CElementVisitHelper helper(collector, std::vector<uint32_t>(8, 0xFFFFFFFFu));
      (void)helper.VisitRoot(element);
      for (CElement* part : collector.m_aElements) pending.push_back({part, depth});
      if (CContainerElement* container = element->AsContainer()) {
        for (int32_t i = 0; i < container->GetChildCount(); ++i) pending.push_back({container->GetChild(i), depth});
      }
      if (auto* table = dynamic_cast<ICellTable*>(element)) {
        for (int32_t i = 0; i < table->GetColumnCount(); ++i) pending.push_back({table->GetColumn(i), depth});
      }
      // Items made on demand make new items of their own: a few levels are enough.
      if (depth < 3) {
        const CFacadeHold facade(element->GetFacade());
        CXError error;
        if (CElementFacade* item = facade->GetItemByIndex(1, &error)) {
          held.emplace_back(&item->GetElement());
          held.back()->AddRef();
          item->Release();
          pending.push_back({held.back().Get(), depth + 1});
        }
      }
    }
    return nullptr;
  }
  // Where an element of the kind lives: the state of the first seed whose page holds
  // one (the kind's own seeds first); none when no seed holds one.
  Bytes HomeOf(int32_t code) {
    std::vector<const CSeed*> order;
    for (const bool own : {true, false}) {
      for (const CSeed& seed : RootSeeds()) {
        if ((seed.sName.rfind("kind_", 0) == 0) == own) order.push_back(&seed);
      }
    }
    for (const CSeed* seed : order) {
      const Bytes state = m_frame.Around(seed->aState);
      CXError error;
      CElementRef page(PageFromState(state, error));
      std::deque<CElementRef> held;
      if (page && Find(page.Get(), code, held)) return state;
    }
    return {};
  }
  // A page from the home (none: a new page, and the element made through its row,
  // joining the page when it is a control), opened and attached to the host, and the
  // element of the kind in it; null when there is none. The page goes with LetPageGo.
  CElement* FreshElement(int32_t code, const Bytes& home) {
    CElement* found = nullptr;
    if (!home.empty()) {
      CXError error;
      m_page.Reset(PageFromState(home, error));
      if (!m_page) return nullptr;
      found = Find(m_page.Get(), code, m_aHeld);
    } else {
      m_page.Reset(new CPage(nullptr, 0));
      static_cast<CPage*>(m_page.Get())->AfterCreate();
      CElement* made = nullptr;
      if (m_pfnMakeAlone) {
        made = m_pfnMakeAlone(m_page.Get());
      } else if (CreateControl(code, m_page.Get(), false, made) != 1) {
        made = nullptr;
      }
      if (!made) return nullptr;
      m_aHeld.emplace_back(made);
      made->SetName(u"CHECKED");
      if (made->AsControl()) static_cast<CPage*>(m_page.Get())->AddChild(made, true);
      found = made;
    }
    if (!found) return nullptr;
    auto* page = static_cast<CPage*>(m_page.Get());
    page->Open(nullptr);
    page->GetContextHolder()->Attach(Host(), page);
    m_bAttached = true;
    return found;
  }
  void LetPageGo() {
    if (m_bAttached) static_cast<CPage*>(m_page.Get())->GetContextHolder()->Detach(false, false);
    m_bAttached = false;
    m_aHeld.clear();
    m_page.Reset();
  }
  // Runs the step on the element of a fresh page, with its facade and the page's (as
  // the host holds them), in a request of its own; the page and the request are made
  // and let go outside the sweep's failures, so a block left after the run is one the
  // step lost (what the host's request keeps goes with it).
  template <class Step>
  void OnFreshElement(int32_t code, const Bytes& home, Step step) {
    struct CLetGo {
      KindChecklist& checklist;
      CElementFacade* pFacade = nullptr;
      CElementFacade* pPageFacade = nullptr;
      void* pRequest = nullptr;
      ~CLetGo() {
        const AllocationSweep::Spare spare;
        if (pFacade) pFacade->Release();
        if (pPageFacade) pPageFacade->Release();
        checklist.LetPageGo();
        checklist.m_web.SetThreadRequest(checklist.m_request);
        checklist.m_web.FreeRequest(pRequest);
      }
    } letGo{*this};
    CElement* element = nullptr;
    {
      const AllocationSweep::Spare spare;
      letGo.pRequest = m_web.NewRequest();
      m_web.SetThreadRequest(letGo.pRequest);
      element = FreshElement(code, home);
      if (!element) return;
      letGo.pFacade = element->GetFacade();
      letGo.pPageFacade = m_page->GetFacade();
    }
    auto* pageFacade = dynamic_cast<CPageFacade*>(letGo.pPageFacade);
    ASSERT_NE(pageFacade, nullptr);
    step(*element, *letGo.pFacade, *pageFacade);
  }

  // ---- property changes answered ----

  // A change of a property: the value its facade takes.
  struct CChange {
    int32_t nProperty;
    CValue value;
  };
  // The properties the kind implements (its table's rows and every property its getter
  // answers), each with the first value its facade takes of a number, a text and the
  // value it holds; `refused` gets those that take none.
  static std::vector<CChange> Changes(CElement& element, KindPropertyTable table, std::vector<int32_t>& refused) {
    std::set<int32_t> properties;
    for (const CKindProperty& row : table) properties.insert(row.nProperty);
    const CFacadeHold facade(element.GetFacade());
    for (int32_t property = 0; property < kPropertyNumberCount; ++property) {
      CValue held;
      CXError error;
      if (facade->GetProperty(property, held, &error) == 1) properties.insert(property);
    }
    std::vector<CChange> out;
    for (const int32_t property : properties) {
      CValue held, number, text;
      CXError error;
      const bool readable = facade->GetProperty(property, held, &error) == 1;
      number.SetInt(1);
      RequireRefOk(text.SetText(u"Ab"));
      bool taken = false;
      for (const CValue* candidate : {&number, &text, &held}) {
        if (candidate == &held && !readable) break;
        CXError refusal;
        if (facade->SetProperty(property, *candidate, &refusal) == 1) {
          out.push_back({property, CValue()});
          out.back().value.Assign(*candidate);
          taken = true;
          break;
        }
      }
      if (!taken) refused.push_back(property);
    }
    return out;
  }

  // Each property change of a tracked request, and the request's answer, with each
  // allocation failing in turn. Answers the runs of the sweeps.
  int64_t SweepPropertyAnswers(const CKindRow& row, const Bytes& home, std::vector<int32_t>& refused) {
    std::vector<CChange> changes;
    OnFreshElement(row.nCode, home, [&](CElement& element, CElementFacade&, CPageFacade&) {
      changes = Changes(element, row.pfnProperties(), refused);
    });
    ::testing::Test::RecordProperty("properties_changed", std::to_string(changes.size()));
    int64_t runs = 0;
    for (const CChange& change : changes) {
      SCOPED_TRACE("property " + std::to_string(change.nProperty));
      const auto answer = [&](int64_t n) {
        OnFreshElement(row.nCode, home, [&](CElement&, CElementFacade& facade, CPageFacade& page) {
          CChecklistRenderer renderer;
          CRefBuffer written;
          page.BeginRequestTracking();
          CXError error;
          if (facade.SetProperty(change.nProperty, change.value, &error) != 1) {
            EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory)
                << "allocation " << n << ": the change failed without its number";
          }
          const int32_t answered = page.WriteRequestAnswer(static_cast<IAjaxRenderer*>(&renderer), &written);
          EXPECT_EQ(static_cast<CPage*>(m_page.Get())->GetTrackingState(), 0) << "allocation " << n;
          if (answered != 1) {
            EXPECT_EQ(written.GetLength(), 0) << "allocation " << n << ": an answer not written was handed over";
            return;
          }
          const AllocationSweep::Pause pause;
          const auto* text = reinterpret_cast<const char*>(written.GetBytes());
          pugi::xml_document document;
          const pugi::xml_parse_result parsed = document.load_buffer(text, size_t(written.GetLength()));
          EXPECT_TRUE(parsed) << "allocation " << n << ": " << parsed.description() << "\n"
                              << std::string(text, size_t(written.GetLength()));
        });
      };
      answer(0);  // what the module makes once for good is made here
      runs += RunAllocationSweep(answer);
    }
    return runs;
  }

  // ---- facade operations ----

  // Each operation of the table that the element's facade has, called with each
  // allocation failing in turn: nothing escapes to the caller and nothing is left
  // behind. Answers the runs of the sweeps; `called` gets the operations the facade has.
  int64_t SweepFacadeCalls(int32_t code, const Bytes& home, const std::vector<CFacadeCall>& calls,
                           std::vector<std::string>& called) {
    int64_t runs = 0;
    for (const CFacadeCall& call : calls) {
      SCOPED_TRACE(call.pName);
      bool applies = false;
      const auto callOnce = [&](int64_t n) {
        OnFreshElement(code, home, [&](CElement&, CElementFacade& facade, CPageFacade&) {
          try {
            applies = call.pfnCall(facade);
          } catch (...) {
            const AllocationSweep::Pause pause;  // the report's own blocks
            ADD_FAILURE() << call.pName << " let an exception escape to its caller when allocation " << n << " failed";
          }
        });
      };
      callOnce(0);  // what the module makes once for good is made here
      if (!applies) continue;
      called.push_back(call.pName);
      runs += RunAllocationSweep(callOnce);
    }
    return runs;
  }

 protected:
  CPageFrame m_frame;
  CElementRef m_page;
  std::deque<CElementRef> m_aHeld;  // the element made alone, items made on demand
  bool m_bAttached = false;
  // Makes the element of a kind that no seed holds (default: its catalogue row).
  CElement* (*m_pfnMakeAlone)(CElement* page) = nullptr;
};

// ---- the rows ---------------------------------------------------------------------------------

class KindChecklistRow : public KindChecklist, public ::testing::WithParamInterface<CKindRow> {};

// A kind a page's designer places has a seed; each seed holding it loads whole or not at
// all under every allocation failure and saves back to its bytes.
TEST_P(KindChecklistRow, ItsSeedsLoadUnderEveryAllocationFailureAndSaveBackTheirBytes) { CheckSeeds(GetParam()); }

// Each property the kind implements, changed through its facade in a tracked request,
// is answered through the page's AJAX writer under every allocation failure.
TEST_P(KindChecklistRow, EachPropertyChangeIsAnsweredUnderEveryAllocationFailure) {
  const Bytes home = HomeOf(GetParam().nCode);
  {
    const AllocationSweep::Spare spare;
    ASSERT_NE(FreshElement(GetParam().nCode, home), nullptr) << "no element of the kind";
    LetPageGo();
  }
  std::vector<int32_t> refused;
  const int64_t runs = SweepPropertyAnswers(GetParam(), home, refused);
  RecordProperty("home", home.empty() ? "alone" : "seed");
  RecordProperty("sweep_runs", std::to_string(runs));
  std::string untaken;
  for (const int32_t property : refused) untaken += std::to_string(property) + " ";
  RecordProperty("properties_taking_no_value", untaken);
}

// Each facade operation that changes the element, called under every allocation
// failure: nothing reaches the caller, nothing is left behind.
TEST_P(KindChecklistRow, ItsFacadeLetsNothingEscapeUnderEveryAllocationFailure) {
  std::vector<std::string> called;
  const int64_t runs = SweepFacadeCalls(GetParam().nCode, HomeOf(GetParam().nCode), FacadeCalls(), called);
  RecordProperty("facade_sweep_runs", std::to_string(runs));
  RecordProperty("facade_operations", std::to_string(called.size()));
}

// A kind built without a seed fails the checklist (a row named like no seed stands for
// it).
TEST_F(KindChecklist, AKindWithoutASeedFails) {
  static KindChecklist* checklist;
  checklist = this;
  EXPECT_NONFATAL_FAILURE(
      checklist->CheckSeeds(CKindRow{kTypeMenu, "KindWithoutSeed", kKindSaved, &KindPropertiesNone}),
      "no seed kind_KindWithoutSeed");
}

// A facade operation that lets a failure out makes the checklist fail (a test kind whose
// operation is unguarded stands for it).
TEST_F(KindChecklist, AFacadeOperationThatLetsAFailureOutFails) {
  static KindChecklist* checklist;
  checklist = this;
  m_pfnMakeAlone = [](CElement* page) {
    CElement* made = nullptr;
    return CreateKind<CUnguardedNoteKind>(&made, page) == 1 ? made : nullptr;
  };
  EXPECT_NONFATAL_FAILURE(
      {
        std::vector<std::string> called;
        (void)checklist->SweepFacadeCalls(kTypeStatic, {}, {kUnguardedNote}, called);
      },
      "CUnguardedNoteFacade::SetNote let an exception escape to its caller");
}

// Every operation of an element facade that changes its element has a row in the table of
// the facade sweep, or is left out with its reason; a left-out operation still exists.
TEST(KindChecklistFacadeTable, EveryOperationThatChangesAnElementIsSwept) {
  const std::vector<CHostEntry> entries =
      FindHostEntries(QZ_SOURCE_DIR, kModuleFolders, false);
  for (const std::string& missing : UnsweptCalls(entries, FacadeCalls(), LeftOutCalls())) {
    ADD_FAILURE() << missing << " changes its element and has no row in FacadeCalls";
  }
  std::set<std::string> declared;
  for (const CHostEntry& entry : entries) declared.insert(entry.cls + "::" + entry.name);
  for (const auto& [name, reason] : LeftOutCalls()) {
    EXPECT_TRUE(declared.count(name)) << name << " is left out of the sweep but no facade declares it";
  }
}

// A test kind's facade operation without a row is named; one given a row, or left
// out, is not.
TEST(KindChecklistFacadeTable, NamesATestKindsOperationWithoutARow) {
  const std::string test = "engine/kinds/tests/UnsweptKindFacade.h";
  std::vector<std::string> files = SourcesUnder(QZ_SOURCE_DIR, kModuleFolders, false);
  files.push_back(test);
  std::vector<CHostEntry> entries = FindHostEntriesIn(QZ_SOURCE_DIR, files);
  // The test kind's own entries, known as the facades it derives from.
  std::erase_if(entries, [&](const CHostEntry& entry) { return entry.file != test; });
  EXPECT_EQ(UnsweptCalls(entries, FacadeCalls(), LeftOutCalls()),
            std::vector<std::string>{"CUnsweptNoteFacade::SetNote"});
  std::vector<CFacadeCall> withRow = FacadeCalls();
  withRow.push_back({"CUnsweptNoteFacade::SetNote", nullptr});
  EXPECT_EQ(UnsweptCalls(entries, withRow, LeftOutCalls()), std::vector<std::string>{});
  std::map<std::string, const char*> leftOut = LeftOutCalls();
  leftOut["CUnsweptNoteFacade::SetNote"] = "a test";
  EXPECT_EQ(UnsweptCalls(entries, FacadeCalls(), leftOut), std::vector<std::string>{});
}

// Every seed of the root form, the older forms and the pages of several kinds too.
class KindChecklistSeed : public KindChecklist, public ::testing::WithParamInterface<std::string> {};

TEST_P(KindChecklistSeed, LoadsWholeOrNotAtAllUnderEveryAllocationFailure) {
  for (const CSeed& seed : RootSeeds()) {
    if (seed.sName == GetParam()) SweepSeed(seed, seed.sName.rfind("kind_", 0) == 0);
  }
}

std::vector<std::string> RootSeedNames() {
  std::vector<std::string> names;
  for (const CSeed& seed : RootSeeds()) names.push_back(seed.sName);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Corpus, KindChecklistSeed, ::testing::ValuesIn(RootSeedNames()),
                         [](const ::testing::TestParamInfo<std::string>& seed) { return seed.param; });

INSTANTIATE_TEST_SUITE_P(Catalogue, KindChecklistRow, ::testing::ValuesIn(BuiltRows()),
                         [](const ::testing::TestParamInfo<CKindRow>& row) { return std::string(row.param.pName); });

}  // namespace kind_checklist
}  // namespace qz::test
