/*
 * Draws the row of links that pages through a linked list, and moves that list when a link comes
 * back from the browser. PrepareOutput finds the list by name and settles the AJAX mode, style
 * classes and number mask; reading property 1 then calls Render only if the kept HTML is stale.
 * Render asks a CPagerNavigator, built anew each time, which pages exist and at which row each
 * begins, and WriteItem turns every entry into markup. A posted row reaches GoToPostedRow through
 * the event helper, scrolls the list and sets kPagerStale, the flag that ties these paths
 * together. Saved settings are read into a CPagerLevel and taken over as a whole, except for the
 * old description form, which sets the members directly.
 */
#include "controls/rich/pager/PagerControl.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "controls/basic/masks/NumericMask.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/lists/list/ListControl.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/pager/PagerFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/PostedInteger.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The list is never read beyond this many pages after its top row to count pages.
constexpr int64_t kPagesCounted = 11;
// Stepping flags over shown rows.
constexpr int32_t kShownRowsOnly = 2 | 4;
// Preparation flag that asks for the AJAX links.
constexpr int32_t kPrepareAjax = 0x20000;
// Page mode in which the page writes no fragment of its own.
constexpr int32_t kPageModeNoOutput = 1;
// Generations: from 18 the current page is an inactive link; above 20 the browser
// code is called through the page's utility.
constexpr int32_t kGenerationInactiveLink = 18;
// Compared with "greater than": generation 20 still gets the "_NAME_SUB" style of name, and 21 is
// the first to go through the utility.
constexpr int32_t kGenerationUtilityCall = 20;
// Browser events the links call.
constexpr int32_t kEventPageSubmit = 46;
constexpr int32_t kEventPagerClick = 181;
// Number of page links of a description older than the block's newest form.
constexpr int32_t kLegacyPageLinks = 19;
// Content kind of a list that browses a data file.
constexpr int32_t kBrowsesDataFile = 1;

constexpr const char16_t* kDefaultCaptions[4] = {u"<<", u"<", u">", u">>"};
constexpr const char* kItemClasses[4] = {"premier", "precedent", "suivant", "dernier"};
constexpr const char* kPageItemClass = "indice";
// The style numbers of class texts 0 to 9.
constexpr int32_t kClassStyleNumbers[kPagerClassCount] = {10001, 10613, 10615, 10623, 10621,
                                                           10625, 10617, 10619, 10629, 10627};
// Display modes: the rule of first/last and of previous/next (0 link or inactive,
// 1 link or nothing, 2 never).
constexpr int32_t kDisplayRules[6][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {2, 2}};
// Mode 3 is the pair {1, 1}: each of the four arrows is a link when it leads somewhere and is
// absent otherwise. It also stands in for a stored mode outside 0 to 5.
constexpr int32_t kDefaultDisplayMode = 3;

constexpr int32_t kItemLink = 0;
constexpr int32_t kItemInactive = 1;
constexpr int32_t kItemHidden = 2;

// HTML text of a UTF-8 text: markup characters as entities, each space as "&nbsp;",
// CR, LF and VT as "<br />", a multi-byte sequence whole.
void AppendHtmlText(std::string& out, const std::string& utf8) {
  CRefBuffer encoded;
  // HtmlEncodeUtf8Char moves the cursor past the character it encoded, which is why only the space
  // branch steps it by hand.
  for (const char* cursor = utf8.c_str(); *cursor;) {
    if (*cursor == ' ') {
      if (encoded.AppendText("&nbsp;") != 0) throw std::bad_alloc();
      ++cursor;
    } else {
      HtmlEncodeUtf8Char(cursor, encoded, true);
    }
  }
  out.append(encoded.GetText(), size_t(encoded.GetLength()));
}

// An attribute value inside double quotes.
void AppendAttributeText(std::string& out, const std::string& utf8) {
  CRefBuffer encoded;
  // The loop has no step of its own, since the call advances the cursor. Spaces are not turned
  // into "&nbsp;" here, because in a class value they separate the names.
  for (const char* cursor = utf8.c_str(); *cursor;) HtmlEncodeUtf8Char(cursor, encoded, false);
  out.append(encoded.GetText(), size_t(encoded.GetLength()));
}

// A name that stands in the page's script as an identifier (function name, form field
// member): any character an identifier cannot hold becomes "_".
std::string ScriptName(const char* alias) {
  // "list-1" becomes "list_1". The test works on bytes, so a character of two UTF-8 bytes becomes
  // two underscores. A null alias gives an empty name.
  std::string name = alias ? alias : "";
  for (char& c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    if (!keep) c = '_';
  }
  return name;
}

// The name of an element's browser code for an event.
std::string BrowserCodeName(const char* alias, int32_t event, int32_t generation) {
  // For alias PAGE1 and event 46, generation 20 gives "_PAGE1_SUB" and generation 21 gives
  // "clQZUtil.pfGetTraitement('PAGE1',18)". The name goes through ScriptName first, so no quote in
  // an alias can end the string literal.
  const std::string name = ScriptName(alias);
  if (generation <= kGenerationUtilityCall) {
    const char* code = event == kEventPageSubmit ? "SUB" : event == kEventPagerClick ? "CLA" : "CLI";
    return "_" + name + "_" + code;
  }
  const char* number = event == kEventPageSubmit ? "18" : event == kEventPagerClick ? "48" : "0";
  return "clQZUtil.pfGetTraitement('" + name + "'," + number + ")";
}

// Rounds up for counts that are not negative: 21 rows at 10 a page are (21 + 9) / 10 = 3 pages. A
// divisor of zero or less gives 0 instead of a division by zero.
int64_t CeilDiv(int64_t a, int64_t b) { return b <= 0 ? 0 : (a + b - 1) / b; }

// Whether the space-separated words of the text hold the word.
bool HoldsWord(std::string_view text, std::string_view word) {
  size_t at = 0;
  while (at <= text.size()) {
    // When no space is left, find returns npos and min turns it into the text's end, so the last
    // word is compared too and the next start lies beyond the loop's limit. Whole words are
    // compared: "p-sty1000" is not found in "p-sty10001".
    const size_t end = std::min(text.find(' ', at), text.size());
    if (text.substr(at, end - at) == word) return true;
    at = end + 1;
  }
  return false;
}

std::string Utf8Of(const std::u16string& text) { return platform::Utf16ToUtf8(text.c_str()); }

// Turns a failed read into an exception, so the loading code can run straight through without
// testing each field.
void ReadTextOrFail(CSerialStream& stream, std::u16string& out, int32_t mode) {
  if (!stream.ReadText(out, mode, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
}

void ReadNarrowOrFail(CSerialStream& stream, std::string& out) {
  CRefBuffer text;
  if (!stream.ReadNarrowText(text)) ThrowModuleError(errors::kErrStreamOverrun);
  out.assign(text.GetText(), size_t(text.GetLength()));
}

// The posted value's text (UTF-8); false when it is no text.
bool PostedText(CValue& value, std::string& text) {
  CRefBuffer posted;
  // The type is tested before the copy, so a value that is not a text is rejected and not
  // converted into one.
  if (!CValue::IsTextType(value.GetTypeCode()) || CValue::CopyAsBuffer(value, 0, 65001, posted) != 0) return false;
  text.assign(posted.GetText() ? posted.GetText() : "", size_t(posted.GetLength()));
  return true;
}

// The pager's browser-event helper: event 0 brings the posted row.
class CPagerEventHelper final : public CControlEventHelper {
 public:
  CPagerEventHelper(CPagerControl& pager, bool ownedByHandler)
      : CControlEventHelper(&pager, ownedByHandler), m_pager(pager) {}
  // Events other than 0 belong to the base helper. In post mode the common processing runs before
  // the list is moved, and a nonzero result from it ends the event with the list still in place.
  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override {
    if (event != 0) return CControlEventHelper::ProcessEvent(event, data, error);
    if (m_pager.GetOptions() & kPagerPostMode) {
      const int32_t common = ProcessCommonEvent(event, data, error);
      if (common != 0) return common;
    }
    return m_pager.GoToPostedRow(data, error) ? 0 : kEventRefused;
  }

 private:
  CPagerControl& m_pager;
};

}  // namespace

// ---- Navigator ----------------------------------------------------------------------------

CPagerNavigator::CPagerNavigator(CListControl& list, CShownPosition& known) : m_list(list) {
  const int32_t pageSize = list.GetPageSize();
  // An unlimited page is kept as size 0, which stands for "no paging": the constructor then stops
  // before the page figures and TargetOf answers row 0.
  m_nPageSize = pageSize >= kUnlimitedPage ? 0 : pageSize;
  m_nTopRow = std::max<int64_t>(list.GetFirstDisplayedRow(), 0);
  const bool browsesFile = list.GetSourceKind() == kBrowsesDataFile;
  // Rows of a list that browses a file are addressed by plain arithmetic, without looking for
  // hidden ones. Its row count is only worked out up to a limit, so its last page is not offered
  // as reachable.
  m_bCanHide = !browsesFile;
  m_bLastReachable = !browsesFile;
  // Counted no further than R + 11 P (saturated).
  const int64_t room = std::numeric_limits<int64_t>::max() - m_nTopRow;
  // With top row 40 and pages of 10 rows the limit is 40 + 11 * 10 = 150. The page size is
  // compared with a quotient so that the product is not formed when it would overflow.
  const int64_t limit = m_nPageSize > room / kPagesCounted ? std::numeric_limits<int64_t>::max()
                                                           : m_nTopRow + kPagesCounted * m_nPageSize;
  const int64_t rows = browsesFile ? list.ComputeRowCount(limit) : list.GetRowCount();
  m_nRowCount = std::min(std::max<int64_t>(rows, 0), limit);
  // A top row beyond the counted rows is pulled back to the end, so the counts below run over a
  // valid range.
  m_nTopRow = std::min(m_nTopRow, m_nRowCount);
  int64_t position = m_nTopRow;
  m_nShownCount = m_nRowCount;
  if (m_bCanHide) {
    // From the position kept for the same rows when there is one: moving the window
    // page by page counts a page's rows, not every row above it.
    const bool same = known.nList == list.GetUniqueId() && known.nStamp == list.GetRowsStamp() && known.nRow >= 0 &&
                      known.nRow <= list.GetRowCount();
    // The position is the number of shown rows above the top row. If row 40 is known to have 35
    // shown rows above it and the top is now 50 with two of the ten rows between hidden, the
    // result is 35 + 8 = 43. A known row below the top row's is subtracted from in the same way.
    if (!same) {
      position = CountShown(0, m_nTopRow);
    } else if (known.nRow <= m_nTopRow) {
      position = known.nPosition + CountShown(known.nRow, m_nTopRow);
    } else {
      position = known.nPosition - CountShown(m_nTopRow, known.nRow);
    }
    // Written through the reference to the control's own copy, so the navigator built for the next
    // rendering can start from this row.
    known = {list.GetUniqueId(), list.GetRowsStamp(), m_nTopRow, position};
    m_nShownCount = position + CountShown(m_nTopRow, m_nRowCount);
  }
  if (m_nPageSize == 0) return;
  // Rounded up, so a list scrolled to the middle of a page counts as being on the next one: with
  // pages of 10, positions 0, 10 and 15 give pages 0, 1 and 2.
  m_nCurrentPage = CeilDiv(position, m_nPageSize);
  m_nPageCount = CeilDiv(m_nShownCount, m_nPageSize);
  const int64_t rest = m_nShownCount % m_nPageSize;
  // The last page starts as many shown rows before the end as it holds. With 47 shown rows in tens
  // it starts 7 back; with 40 the remainder is 0 and it starts a full 10 back.
  m_nLastPageRow = MoveRows(m_nRowCount, -(rest != 0 ? rest : m_nPageSize));
}

// Counts over a half-open range, first included and last not, so adjoining ranges add up without
// counting a row twice. A range whose first is not below its last gives 0.
int64_t CPagerNavigator::CountShown(int64_t first, int64_t last) const {
  int64_t shown = 0;
  for (int64_t row = first; row < last; ++row) {
    if (!(m_list.RowFlags(row) & kRowStepped)) ++shown;
  }
  return shown;
}

int64_t CPagerNavigator::NextShown(int64_t row) const {
  const int64_t next = m_list.NextVisibleRow(row, kShownRowsOnly);
  // Both a negative answer and one at or past the row count are folded into -1, the single value
  // MoveRows tests for.
  return next < 0 || next >= m_list.GetRowCount() ? -1 : next;
}

int64_t CPagerNavigator::PreviousShown(int64_t row) const { return m_list.PrevVisibleRow(row, kShownRowsOnly); }

// Moves by n rows, counting shown ones where rows can be hidden. Running out upwards gives row 0,
// while running out downwards gives -1 in a list with hidden rows. Plain arithmetic has no lower
// end to meet there, so its result may lie past the last row.
int64_t CPagerNavigator::MoveRows(int64_t row, int64_t n) const {
  if (!m_bCanHide) {
    // A target above the first row is the first row.
    const int64_t moved = row + n;
    return moved < 0 ? 0 : moved;
  }
  for (; n < 0; ++n) {
    const int64_t previous = PreviousShown(row);
    if (previous < 0) return 0;
    row = previous;
  }
  for (; n > 0; --n) {
    row = NextShown(row);
    if (row < 0) return -1;
  }
  return row;
}

int64_t CPagerNavigator::TargetOf(int32_t kind, int64_t page) {
  if (m_nPageSize == 0) return 0;
  switch (kind) {
    case kPagerItemFirst: return 0;
    case kPagerItemPrevious: return MoveRows(m_nTopRow, -m_nPageSize);
    case kPagerItemNext: return MoveRows(m_nTopRow, m_nPageSize);
    case kPagerItemLast: return m_nLastPageRow >= 0 ? m_nLastPageRow : 0;
    default: break;
  }
  int64_t basePage = m_nCurrentPage;
  int64_t baseRow = m_nTopRow;
  if (m_bCached) {
    const int64_t fromCurrent = page > m_nCurrentPage ? page - m_nCurrentPage : m_nCurrentPage - page;
    const int64_t fromCached = page > m_nCachedPage ? page - m_nCachedPage : m_nCachedPage - page;
    // The walk starts from the nearer of the current page and the page asked for last. With
    // current page 5 and page 8 cached, page 9 is one page away instead of four. On a tie the
    // current page is used.
    if (fromCached < fromCurrent) {
      basePage = m_nCachedPage;
      baseRow = m_nCachedRow;
    }
  }
  // A cached row of -1 means that page does not exist, and there is no row to walk on from, so the
  // answer stays -1.
  const int64_t row = baseRow < 0 ? -1 : MoveRows(baseRow, (page - basePage) * m_nPageSize);
  m_bCached = true;
  m_nCachedPage = page;
  m_nCachedRow = row;
  return row;
}

// ---- Control ------------------------------------------------------------------------------

CPagerControl::CPagerControl(CElement* owner) : CControl(owner, 0) {}

CPagerControl::~CPagerControl() = default;

CElementFacade* CPagerControl::CreateFacade() {
  auto* facade = new CPagerFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

const uint16_t* CPagerControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  // The table is static because the caller keeps a pointer into it. The stride is in bytes, 6 for
  // three 16-bit words.
  static const uint16_t kRows[3][3] = {{12, 0xFFFF, 2}, {16, 0xFFFF, 3}, {181, 16, 0}};
  count = 3;
  stride = sizeof(kRows[0]);
  return kRows[0];
}

// A helper made here is marked as not owned by the handler, while the default one below is marked
// as owned. Any other mode gets no helper.
CControlEventHelperBase* CPagerControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CPagerEventHelper(*this, false) : nullptr;
}

CControlEventHelperBase* CPagerControl::CreateDefaultEventHelper() { return new CPagerEventHelper(*this, true); }

void CPagerControl::NotifyPropertyChange(int32_t property) {
  CControl::NotifyPropertyChange(property);
  // The base class is told first, then the kept HTML is marked so that the next read of property 1
  // renders again.
  if (property == kPropValue) m_nState |= kPagerStale;
}

// The whole pager is index 0 with the flag that applies it to the control; a class part is its
// distance from the whole, so the third one after it is index 3. A null visitor or a kind out of
// range gives 0.
int32_t CPagerControl::Accept(int32_t partKind, CStylePartVisitor* visitor) {
  if (!visitor || partKind < kPagerPartWhole || partKind > kPagerPartLastClass) return 0;
  if (partKind == kPagerPartWhole) {
    visitor->MakeIndexedPart(CStylePartWrapper::kFlagApplyToControl, 0);
  } else {
    visitor->MakeIndexedPart(0, partKind - kPagerPartWhole);
  }
  return 1;
}

void CPagerControl::GetPartIdentifierText(int32_t n, COwnedString& out) {
  out.Set(platform::Utf8ToUtf16(GetClassText(n)).c_str());
}

CListControl* CPagerControl::GetLinkedList() const { return m_oList ? m_oList->AsRowList() : nullptr; }

void CPagerControl::SetLinkedElement(CElement* element) {
  // The new element's reference is taken before Reset lets go of the held one, so linking the same
  // element again cannot drop its last reference.
  if (element) element->AddRef();
  m_oList.Reset(element);
  m_nState |= kPagerStale;
}

const std::u16string& CPagerControl::GetCaption(int32_t n) const {
  // Returned for an index out of range. It is static so that the reference stays valid after the
  // call, and GetClassText does the same.
  static const std::u16string kNone;
  return n >= 0 && n < kPagerCaptionCount ? m_tabCaptions[size_t(n)] : kNone;
}

void CPagerControl::SetCaption(int32_t n, std::u16string_view text) {
  if (n >= 0 && n < kPagerCaptionCount) m_tabCaptions[size_t(n)].assign(text);
}

const std::string& CPagerControl::GetClassText(int32_t n) const {
  static const std::string kNone;
  return n >= 0 && n < kPagerClassCount ? m_tabClasses[size_t(n)] : kNone;
}

void CPagerControl::SetClassText(int32_t n, std::string_view text) {
  if (n >= 0 && n < kPagerClassCount) m_tabClasses[size_t(n)].assign(text);
}

void CPagerControl::SetMaskText(std::u16string_view text) {
  m_sMask.assign(text);
  // The built mask belongs to the old text. Dropping it makes FormatPageNumber build a new one on
  // its next call.
  m_pMask.reset();
}

std::u16string CPagerControl::FormatPageNumber(int64_t n) {
  const std::u16string digits = platform::Utf8ToUtf16(std::to_string(n));
  // Without a mask the plain digits are shown. Otherwise the mask object is built on first use and
  // kept for the other page numbers.
  if (m_sMask.empty()) return digits;
  if (!m_pMask) m_pMask = std::make_unique<CNumericMask>(m_sMask);
  std::u16string shown;
  (void)m_pMask->FormatNumber(digits, shown);
  return shown;
}

void CPagerControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  if (!m_sListName.empty() && m_pPage) {
    if (CElement* page = m_pPage->GetPageElement()) {
      if (CElement* found = page->FindElement(m_sListName.c_str(), nullptr, 14)) {
        // A name that is found but is no row list clears the link, whereas a name that is not
        // found leaves the earlier link standing.
        SetLinkedElement(found->AsRowList() ? found : nullptr);
      }
    }
  }
  CHostObjectHolder* holder = GetContextHolder();
  // Without a host object the AJAX state keeps its earlier value, since neither source of the
  // setting is looked at.
  if (holder && holder->GetObject()) {
    const bool ajax = (argument & kPrepareAjax) != 0 || QueryHostFlag16(0) != 0;
    SetStateBit(kPagerAjax, ajax);
  }
  if (!IsPageOptions2Bit9()) {
    const std::string alias = GetAlias();
    for (int32_t n = 0; n < kPagerClassCount; ++n) {
      const std::string name = alias + "-sty" + std::to_string(kClassStyleNumbers[n]);
      std::string& text = m_tabClasses[size_t(n)];
      // An alias PAGER1 gets "PAGER1-sty10001" added to class text 0. Preparation can run again on
      // the same control, and this test keeps the name from being appended a second time.
      if (HoldsWord(text, name)) continue;
      if (!text.empty()) text += ' ';
      text += name;
    }
  }
  if (!m_sMask.empty()) m_pMask = std::make_unique<CNumericMask>(m_sMask);
  m_nState |= kPagerStale;
}

// The order of the tests matters: without a page, or with a page that writes no fragment, the text
// counts as current even when marked stale. After that, the text is current only if the output
// counter can be read and still equals the one noted at the last rendering.
bool CPagerControl::IsHtmlCurrent() {
  if (!m_pPage) return true;
  if (BrowserServicesOf(m_pPage).GetPageModeWord(*m_pPage) == kPageModeNoOutput) return true;
  if (m_nState & kPagerStale) return false;
  uint32_t counter = 0;
  return GetOutputCounter(counter) && counter == m_nOutputCounter;
}

// True covers both a completed move and the cases with nothing to do: no data, no linked list, the
// value -1, or a value that is neither integer nor text. Only a row the list does not have is
// refused.
bool CPagerControl::GoToPostedRow(CValue* data, CXError* error) {
  CListControl* list = GetLinkedList();
  if (!data || !list) return true;
  // A row from the browser is one the list has: an integer (−1 stands for none), or a
  // text that is a row number and nothing else.
  const int64_t count = list->GetRowCount();
  int64_t row = -1;
  std::string text;
  // A result below 100 means row holds an integer. Its text is kept as well, because the refusal
  // quotes what was posted.
  if (data->GetInt64(row) < 100) {
    if (row == -1) return true;
    text = std::to_string(row);
  } else if (!PostedText(*data, text)) {
    return true;
  } else if (!ParsePostedIntegerInRange(text, 0, count - 1, row)) {
    // A text that fails to parse joins the common refusal below. In a list of 50 rows "49" is
    // accepted and "50" ends up here.
    row = -1;
  }
  if (row < 0 || row >= count) {
    RefusePostedIndex(error, text, *list, count);
    return false;
  }
  list->ScrollToRow(row);
  m_nState |= kPagerStale;
  // The list shows other rows: the browser is told (and with it, of its pagers).
  IPageSite* page = nullptr;
  CElement* element = m_oList.Get();
  if (element && PageTracksChanges(page)) {
    // The change is recorded for the list's element and not for the pager, as it is the list that
    // now shows other rows.
    page->RecordPropertyChange(element, CPropertyChange{-1, {-1, -1, -1, -1, -1}});
  }
  return true;
}

// ---- Rendering ----------------------------------------------------------------------------

void CPagerControl::MakeLinkParts(CLinkParts& parts) {
  // Each link address is prefix, target row, suffix, and only the row differs between links. Three
  // forms exist: a script call for AJAX, a call of the function Render writes for post mode, and a
  // plain address. The parts are raw text; WriteItem escapes the joined address.
  const std::string alias = GetAlias();
  const bool post = (m_nOptions & kPagerPostMode) != 0;
  const int32_t generation = GetPageVersion();
  const char* pageAlias = "";
  if (m_pPage) {
    if (CElement* page = m_pPage->GetPageElement()) pageAlias = page->GetAlias();
  }
  if (m_nState & kPagerAjax) {
    parts.sPrefix = "javascript:";
    // In post mode the AJAX call runs only if the page's submit code agrees. The two braces opened
    // here are closed by the "}};" at the end of the suffix, so the two must change together.
    if (post) parts.sPrefix += "{if(" + BrowserCodeName(pageAlias, kEventPageSubmit, generation) + "(null)){";
    parts.sPrefix += "_JAEE(_PAGE_,'" + ScriptName(alias.c_str()) + "',";
    parts.sSuffix = std::string(",") + (post ? "4" : "3") + ",";
    parts.sSuffix += generation > kGenerationUtilityCall ? std::string("48")
                                                         : "window['_" + ScriptName(alias.c_str()) + "_CLA']";
    parts.sSuffix += ");";
    if (post) parts.sSuffix += "}};";
  } else if (post) {
    // For alias PAGER1 and row 20 the link reads javascript:_RPAGER1('20'); and calls the function
    // that Render writes into the page.
    parts.sPrefix = "javascript:_R" + ScriptName(alias.c_str()) + "('";
    parts.sSuffix = "');";
  } else {
    std::string address, parameters;
    // On failure both texts are cleared, so nothing half filled gets into the link and the address
    // begins directly with its query.
    if (!GetPageUrl(address, parameters)) {
      address.clear();
      parameters.clear();
    }
    CElement* list = m_oList.Get();
    parts.sPrefix = address + "?QZ_ACTION_=SCROLLTABLE&" + (list ? list->GetAlias() : "") + "=";
    if (!parameters.empty()) parts.sSuffix = "&" + parameters;
  }
}

int32_t CPagerControl::GetItemState(const CPagerNavigator& navigator, int32_t kind, int64_t page) const {
  // A page link depends only on whether it is the current page. The display mode applies to the
  // four arrows alone.
  if (kind == kPagerItemPage) return page == navigator.CurrentPage() ? kItemInactive : kItemLink;
  bool enabled = false;
  switch (kind) {
    case kPagerItemFirst:
    case kPagerItemPrevious: enabled = navigator.TopRow() != 0; break;
    // Pages count from 0, so with five pages the current page 4 has no next one: 4 + 1 equals the
    // page count.
    case kPagerItemNext: enabled = navigator.CurrentPage() + 1 != navigator.PageCount(); break;
    default:
      enabled = navigator.CurrentPage() + 1 != navigator.PageCount() && navigator.LastPageReachable();
      break;
  }
  const int32_t mode = m_nDisplayMode >= 0 && m_nDisplayMode < 6 ? m_nDisplayMode : kDefaultDisplayMode;
  const bool arrow = kind == kPagerItemPrevious || kind == kPagerItemNext;
  // Column 0 holds the rule for first and last, column 1 the one for previous and next. In mode 1,
  // {1, 0}, a list at its top hides "first" and shows "previous" as inactive.
  const int32_t rule = kDisplayRules[mode][arrow ? 1 : 0];
  // Rule 2 is tested before the enabled state, so such an item is absent even when it would lead
  // somewhere.
  if (rule == 2) return kItemHidden;
  if (enabled) return kItemLink;
  return rule == 0 ? kItemInactive : kItemHidden;
}

// Writes the common class text 0, "padding" and the item's own classes, and then closes the tag.
// Other attributes such as href therefore have to be written before it is called.
void CPagerControl::AppendClass(std::string& out, int32_t style) const {
  std::string classes = m_tabClasses[0] + " padding";
  const std::string& own = GetClassText(style);
  if (!own.empty()) classes += " " + own;
  out += " class=\"";
  AppendAttributeText(out, classes);
  out += "\">";
}

int32_t CPagerControl::WriteItem(CPagerNavigator& navigator, const CLinkParts& parts, int32_t kind, int64_t page,
                                 int32_t previousKind, int32_t style) {
  const int32_t state = GetItemState(navigator, kind, page);
  // Handing back the previous kind lets the next item place its separator as if this one had not
  // been asked for.
  if (state == kItemHidden) return previousKind;
  const bool compat = (m_nState & kPagerCompatLayout) != 0;
  std::string text;
  if (kind == kPagerItemPage) {
    // Pages are numbered from 0 inside and shown from 1.
    text = Utf8Of(FormatPageNumber(page + 1));
  } else {
    const std::u16string& caption = m_tabCaptions[size_t(kind)];
    text = Utf8Of(caption.empty() ? std::u16string(kDefaultCaptions[kind]) : caption);
  }
  std::string& out = m_sHtml;
  if (!compat) {
    out += "<li class=\"";
    out += kind == kPagerItemPage ? kPageItemClass : kItemClasses[kind];
    out += "\">";
  }
  // A previous kind of -1 means nothing has been written yet, so the first visible item gets no
  // separator, whichever item that is.
  if (previousKind != -1) {
    if (compat) {
      out += ' ';
    } else {
      const bool betweenPages = previousKind == kPagerItemPage && kind == kPagerItemPage;
      const int32_t caption = betweenPages ? kPagerCaptionPageSeparator : kPagerCaptionLinkSeparator;
      if (!m_tabCaptions[size_t(caption)].empty()) {
        out += "<span";
        AppendClass(out, betweenPages ? 9 : 8);
        AppendHtmlText(out, Utf8Of(m_tabCaptions[size_t(caption)]));
        out += "</span>";
      }
    }
  }
  // Below generation 18 the current page is a "b" element. From 18 on it is an "a" element, and as
  // its state is not kItemLink it gets no href.
  const bool bold = kind == kPagerItemPage && state == kItemInactive && GetPageVersion() < kGenerationInactiveLink;
  const char* element = bold ? "b" : "a";
  out += '<';
  out += element;
  if (state == kItemLink) {
    const int64_t target = navigator.TargetOf(kind, page);
    out += " href=\"";
    AppendAttributeText(out, parts.sPrefix + std::to_string(target) + parts.sSuffix);
    out += '"';
  }
  AppendClass(out, style);
  AppendHtmlText(out, text);
  out += "</";
  out += element;
  out += '>';
  if (!compat) out += "</li>";
  return kind;
}

void CPagerControl::Render() {
  m_sHtml.clear();
  CListControl* list = GetLinkedList();
  // The text was cleared before this test, so a pager without a list renders as empty.
  if (!list) return;
  const bool post = (m_nOptions & kPagerPostMode) != 0;
  CPagerNavigator navigator(*list, m_oKnownPosition);
  const int64_t links = m_nPageLinks;
  const int64_t current = navigator.CurrentPage();
  // The widest window that could be needed on either side: with n links the current page may stand
  // at one end, with n - 1 on the other. The compatible layout uses 9 on each side, 19 pages in
  // all.
  const int64_t spread = (m_nState & kPagerCompatLayout) ? 9 : links - 1;
  int64_t first = std::max<int64_t>(current - spread, 0);
  int64_t last = current + spread;
  if (last >= navigator.PageCount()) last = navigator.PageCount() - 1;
  // The longer side gives way until the window fits, and on a tie the right side does. With 5
  // links, current page 7 and 20 pages, the window 3 to 11 shrinks to 5 to 9. At page 0 it is 0 to
  // 4 from the start and nothing is cut.
  while (last - first + 1 > links && last >= first) {
    if (current - first > last - current) {
      ++first;
    } else {
      --last;
    }
  }
  // Covers both one page and none, and leaves the HTML empty.
  if ((m_nOptions & kPagerHideSingle) && last - first <= 0) return;
  const std::string alias = ScriptName(GetAlias());
  if (post) {
    m_sHtml += "\r\n<input type=\"hidden\" name=\"";
    // The field carries the real alias as its name, while the script below refers to it through
    // the identifier made by ScriptName.
    AppendAttributeText(m_sHtml, GetAlias());
    m_sHtml += "\" value=\"\">";
    // AJAX links call _JAEE themselves, so the submitting function is only written for the plain
    // post form.
    if (!(m_nState & kPagerAjax)) {
      const char* pageAlias = "";
      if (m_pPage) {
        if (CElement* page = m_pPage->GetPageElement()) pageAlias = page->GetAlias();
      }
      const int32_t generation = GetPageVersion();
      // The function submits only if the page's submit code returns true. Up to generation 20 a
      // function that returns true takes the place of a submit code without a value. It then puts
      // the row into the hidden field before the form is sent.
      m_sHtml += "<script type=\"text/javascript\">function _R" + alias + "(n){if((" +
                 BrowserCodeName(pageAlias, kEventPageSubmit, generation) +
                 (generation <= kGenerationUtilityCall ? "||(function(){return true;})" : "") +
                 ")(null)){_PAGE_.QZ_ACTION_.value='REGLETTE';_PAGE_." + alias +
                 ".value=n;_PAGE_.submit();}}</script>\r\n";
    }
  }
  CLinkParts parts;
  MakeLinkParts(parts);
  int32_t previous = -1;
  // The order of these calls is the order on screen. The kind of the last visible item passes from
  // call to call, and WriteItem picks the separator from it.
  previous = WriteItem(navigator, parts, kPagerItemFirst, 0, previous, 1);
  previous = WriteItem(navigator, parts, kPagerItemPrevious, 0, previous, 2);
  // Going upwards page by page lets TargetOf continue from the page it has just answered, instead
  // of walking from the current page for each link.
  for (int64_t page = first; page <= last; ++page) {
    const int32_t style = page < current ? 3 : page == current ? 4 : 5;
    previous = WriteItem(navigator, parts, kPagerItemPage, page, previous, style);
  }
  previous = WriteItem(navigator, parts, kPagerItemNext, 0, previous, 6);
  (void)WriteItem(navigator, parts, kPagerItemLast, 0, previous, 7);
}

// ---- Properties ---------------------------------------------------------------------------

void CPagerControl::SetProperty1(const CValue& value) {
  CRefBuffer html;
  CHostObjectHolder* holder = GetContextHolder();
  const int32_t flags = holder && holder->GetMode() != 0 ? 64 : 0;
  // A failed conversion throws before m_sHtml is assigned, so the earlier text and its state
  // remain.
  if (CValue::CopyAsBuffer(value, flags, 65001, html) != 0) ThrowModuleError(errors::kErrStreamOverrun);
  m_sHtml.assign(html.GetText(), size_t(html.GetLength()));
  // The text stands until the next rendering.
  m_nState &= ~kPagerStale;
  (void)GetOutputCounter(m_nOutputCounter);
}

void CPagerControl::GetProperty1(CValue& result) {
  if (!IsHtmlCurrent()) {
    Render();
    // Cleared only after Render has returned. If rendering throws, the flag stands and the next
    // read tries again.
    m_nState &= ~kPagerStale;
    (void)GetOutputCounter(m_nOutputCounter);
  }
  SetUtf8Text(result, m_sHtml);
}

// Properties 3, 16 and 96 throw on reading as well as on writing, so a caller gets an error
// instead of a silent default.
void CPagerControl::SetProperty3(const CValue& /*value*/) { throw CXPropNomImplemente(); }
void CPagerControl::GetProperty3(CValue& /*result*/) { throw CXPropNomImplemente(); }
void CPagerControl::SetProperty16(const CValue& /*value*/) { throw CXPropNomImplemente(); }
void CPagerControl::GetProperty16(CValue& /*result*/) { throw CXPropNomImplemente(); }
void CPagerControl::SetProperty96(const CValue& /*value*/) { throw CXPropNomImplemente(); }
void CPagerControl::GetProperty96(CValue& /*result*/) { throw CXPropNomImplemente(); }

// ---- Saved state --------------------------------------------------------------------------

void CPagerControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  // The base control's part is written in any case; the pager's block follows only when the
  // options include this level. LoadState applies the same test, which keeps both sides in step.
  if (!OwnsLevel(options, kTypePager)) return;
  CRichBlockWriter block(stream, kPagerVersion);
  stream.WriteTaggedUtf8(m_sListName.c_str(), true);
  stream.WriteFields(m_nOptions, m_nDisplayMode, m_nPageLinks);
  // Each list is preceded by its count, which lets ReadLists accept a list that is shorter or
  // longer than the arrays. The order of the fields must match LoadSavedLevel.
  stream.WriteDword(kPagerCaptionCount);
  for (const std::u16string& caption : m_tabCaptions) stream.WriteTaggedUtf8(caption.c_str(), true);
  stream.WriteDword(kPagerClassCount);
  for (const std::string& text : m_tabClasses) stream.WriteText(text.c_str());
  stream.WriteTaggedUtf8(m_sMask.c_str(), true);
  block.End();
}

void CPagerControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (OwnsLevel(options, kTypePager)) LoadPagerLevel(stream, options);
}

// The description form and the saved form hold the same settings but treat the version number and
// the list name differently, so each has its own reader.
void CPagerControl::LoadPagerLevel(CSerialStream& stream, const CSerialOptions& options) {
  if (IsDescriptionForm(options)) {
    LoadDescriptionLevel(stream);
  } else {
    LoadSavedLevel(stream);
  }
}

// What one pager level holds, read whole before the control takes it.
struct CPagerLevel {
  std::u16string sListName;
  int32_t nOptions = 0;
  int32_t nDisplayMode = 0;
  int32_t nPageLinks = 0;
  std::array<std::u16string, kPagerCaptionCount> tabCaptions;
  std::array<std::string, kPagerClassCount> tabClasses;
  std::u16string sMask;
};

namespace {

// The caption list, the class list and the mask, in the saved order (each list's
// count bounded by the bytes left: a caption is at least one byte, a class text too).
void ReadLists(CSerialStream& stream, CRichBlockReader& block, CPagerLevel& level, int32_t textMode) {
  const int32_t captions = block.ReadCount(1);
  for (int32_t i = 0; i < captions; ++i) {
    std::u16string caption;
    ReadTextOrFail(stream, caption, textMode);
    // Entries beyond the array are still read and then dropped, because skipping them would leave
    // the stream in the wrong place for what follows. Entries that are absent stay empty.
    if (i < kPagerCaptionCount) level.tabCaptions[size_t(i)].swap(caption);
  }
  const int32_t classes = block.ReadCount(1);
  for (int32_t i = 0; i < classes; ++i) {
    std::string text;
    ReadNarrowOrFail(stream, text);
    if (i < kPagerClassCount) level.tabClasses[size_t(i)].swap(text);
  }
  ReadTextOrFail(stream, level.sMask, textMode);
}

}  // namespace

// Called after the block has been read to its end, so a read that throws leaves the control's
// settings as they were. The swaps leave the old contents in level, to be destroyed with it.
void CPagerControl::TakeLevel(CPagerLevel& level) {
  m_sListName.swap(level.sListName);
  m_nOptions = level.nOptions;
  m_nDisplayMode = level.nDisplayMode;
  m_nPageLinks = level.nPageLinks;
  m_tabCaptions.swap(level.tabCaptions);
  m_tabClasses.swap(level.tabClasses);
  // Goes through the setter, since the mask object built for the old text must be dropped too.
  SetMaskText(level.sMask);
  m_nState |= kPagerStale;
}

void CPagerControl::LoadSavedLevel(CSerialStream& stream) {
  CRichBlockReader block(stream, kPagerOldVersion, kPagerNewestVersion);
  CPagerLevel level;
  ReadTextOrFail(stream, level.sListName, kTextModeTaggedOrZero);
  stream.ReadFields(level.nOptions, level.nDisplayMode, level.nPageLinks);
  ReadLists(stream, block, level, kTextModeTaggedOrZero);
  block.End();
  TakeLevel(level);
}

void CPagerControl::LoadDescriptionLevel(CSerialStream& stream) {
  // Fewer than four bytes cannot hold a version number, so the settings stay as they are and
  // nothing is consumed.
  if (stream.Remaining() < 4) return;
  const int32_t version = stream.ReadDwordValue();
  if (version < kPagerOldVersion || version > kPagerNewestVersion) {
    // A number outside the known versions is not this block's. Stepping back four bytes leaves it
    // for whatever is read next.
    stream.Seek(-4, kSeekFromPosition);
    return;
  }
  CPagerLevel level;
  ReadTextOrFail(stream, level.sListName, 0);
  const bool legacyHost = !HasHostFlag4();
  if (version == kPagerOldVersion) {
    int32_t post = 0, skipped1 = 0, skipped2 = 0;
    // The old form holds just the list name and three numbers. Only the first is used, as the post
    // flag; the other two are read to move past them.
    stream.ReadFields(post, skipped1, skipped2);
    m_sListName.swap(level.sListName);
    SetOption(kPagerPostMode, post != 0);
    SetOption(kPagerHideSingle, true);
    m_nDisplayMode = kDefaultDisplayMode;
    // With the other kind of host the number of links already set stays in force, and the
    // compatible layout is switched off.
    if (legacyHost) m_nPageLinks = kLegacyPageLinks;
    SetStateBit(kPagerCompatLayout, legacyHost);
    // The old form carries no captions, so earlier ones are cleared and both separators become a
    // single space. Class texts and mask are left alone.
    for (std::u16string& caption : m_tabCaptions) caption.clear();
    m_tabCaptions[kPagerCaptionLinkSeparator] = u" ";
    m_tabCaptions[kPagerCaptionPageSeparator] = u" ";
    m_nState |= kPagerStale;
    return;
  }
  stream.ReadFields(level.nOptions, level.nDisplayMode, level.nPageLinks);
  // The version has already been taken from the stream above, so it is handed to the block reader.
  CRichBlockReader block(stream, LengthOnlyBlock{version});
  ReadLists(stream, block, level, kTextModeTaggedOrZero);
  block.End();
  TakeLevel(level);
}

QZ_KIND_PROPERTY_TABLE(Pager, QZ_PAGER_PROPERTIES)

}  // namespace qz
