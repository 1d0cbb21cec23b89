#pragma once
// CPagerControl: the pager (PGR), a row of links (first, previous, numbered pages,
// next, last) over a table or looper of the same page, the linked list. It computes
// from the list's page size, top row and rows which pages to offer, and writes the
// links as an HTML fragment that is its value. A link reloads the page with the
// "SCROLLTABLE" action and the row as a parameter, or (post mode) calls a script that
// posts "REGLETTE", or (AJAX) calls the page script's AJAX executor.
//
// Every text that reaches the fragment passes a writer that escapes it for where it
// lands: captions and page numbers as HTML text, classes and addresses as attribute
// values, names inside the page script as identifiers.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/styleparts/StylePartWrappers.h"

namespace qz {

class CListControl;
class CNumericMask;
class CXError;

inline constexpr int32_t kPagerVersion = 7102;
inline constexpr int32_t kPagerOldVersion = 7101;
inline constexpr int32_t kPagerNewestVersion = 7199;

// Option word.
inline constexpr int32_t kPagerPostMode = 0x1;
inline constexpr int32_t kPagerHideSingle = 0x2;
// State bits.
inline constexpr int32_t kPagerStale = 0x1;
inline constexpr int32_t kPagerAjax = 0x2;
inline constexpr int32_t kPagerCompatLayout = 0x4;

// Captions and class texts by index.
inline constexpr int32_t kPagerCaptionCount = 6;
inline constexpr int32_t kPagerCaptionLinkSeparator = 4;
inline constexpr int32_t kPagerCaptionPageSeparator = 5;
inline constexpr int32_t kPagerClassCount = 10;

// Item kinds.
inline constexpr int32_t kPagerItemFirst = 0;
inline constexpr int32_t kPagerItemPrevious = 1;
inline constexpr int32_t kPagerItemNext = 2;
inline constexpr int32_t kPagerItemLast = 3;
inline constexpr int32_t kPagerItemPage = 6;

#define QZ_PAGER_PROPERTIES(X)   \
  X(1, Value, GetSet, 0)         \
  X(3, Caption, GetSet, 0)       \
  X(16, PendingValue, GetSet, 0) \
  X(96, HtmlCaption, GetSet, 0)

// The shown-row position of a row of a list, kept from one rendering to the next while
// the list's rows are the same (its element and its rows' stamp).
struct CShownPosition {
  uint64_t nList = 0;
  uint64_t nStamp = 0;
  int64_t nRow = -1;
  int64_t nPosition = 0;
};

// What the pager reads of its linked list for one rendering: page size P, top row R,
// rows C and shown rows D (counted up to R + 11 P), and the row steps over shown rows.
class CPagerNavigator {
 public:
  // `known` is the position kept from an earlier rendering, brought up to date.
  CPagerNavigator(CListControl& list, CShownPosition& known);

  int64_t PageSize() const { return m_nPageSize; }
  int64_t TopRow() const { return m_nTopRow; }
  int64_t CurrentPage() const { return m_nCurrentPage; }
  int64_t PageCount() const { return m_nPageCount; }
  int64_t LastPageRow() const { return m_nLastPageRow; }
  bool LastPageReachable() const { return m_bLastReachable; }

  // n steps over shown rows from the row (backwards stopping at row 0; forwards -1
  // past the last shown row); row + n when the list hides no rows, never below 0.
  int64_t MoveRows(int64_t row, int64_t n) const;
  // The row a link of that item kind leads to (page: the 0-based page k).
  int64_t TargetOf(int32_t kind, int64_t page);

 private:
  int64_t NextShown(int64_t row) const;
  int64_t PreviousShown(int64_t row) const;
  // The shown rows among rows first to last - 1.
  int64_t CountShown(int64_t first, int64_t last) const;

  CListControl& m_list;
  bool m_bCanHide = false;
  int64_t m_nPageSize = 0;
  int64_t m_nTopRow = 0;
  int64_t m_nRowCount = 0;
  int64_t m_nShownCount = 0;
  bool m_bLastReachable = false;
  int64_t m_nCurrentPage = 0;
  int64_t m_nPageCount = 0;
  int64_t m_nLastPageRow = 0;
  bool m_bCached = false;
  int64_t m_nCachedPage = 0;
  int64_t m_nCachedRow = 0;
};

struct CPagerLevel;

// The pager's style parts: the pager itself (changes go to the control as well), and
// its class texts 1 to 9 as indexed parts.
inline constexpr int32_t kPagerPartWhole = 20;
inline constexpr int32_t kPagerPartLastClass = 29;

class CPagerControl : public CControl, public IStylePartHost {
 public:
  explicit CPagerControl(CElement* owner);
  ~CPagerControl() override;

  int32_t GetTypeCode() const override { return kTypePager; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  CControlEventHelperBase* CreateDefaultEventHelper() override;
  void NotifyPropertyChange(int32_t property) override;
  void PrepareOutput(int32_t argument) override;
  int32_t Accept(int32_t partKind, CStylePartVisitor* visitor) override;

  // --- Its style parts' wrappers ---
  // A wrapper is done: the fragment is made again.
  void OnStylePartUpdate() override { m_nState |= kPagerStale; }
  bool IsEntryTracking() override { return false; }
  void OnStyleEntryTracked(int32_t /*made*/, int32_t /*entry*/) override {}
  // Class text n (0 to 9), empty for other numbers.
  void GetPartIdentifierText(int32_t n, COwnedString& out) override;

  QZ_KIND_ACCESSORS(QZ_PAGER_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // This level's block alone (after the levels below), in the saved or the
  // page-description form; a refused block leaves the pager as it was.
  void LoadPagerLevel(CSerialStream& stream, const CSerialOptions& options);

  // --- Settings (the facade's operations) ---
  const std::u16string& GetListName() const { return m_sListName; }
  void SetListName(std::u16string_view name) { m_sListName.assign(name); }
  int32_t GetOptions() const { return m_nOptions; }
  void SetOption(int32_t bit, bool on) { m_nOptions = on ? (m_nOptions | bit) : (m_nOptions & ~bit); }
  int32_t GetDisplayMode() const { return m_nDisplayMode; }
  void SetDisplayMode(int32_t mode) { m_nDisplayMode = mode; }
  int32_t GetPageLinkCount() const { return m_nPageLinks; }
  void SetPageLinkCount(int32_t count) { m_nPageLinks = count; }
  // Captions 0 to 5; other indexes do nothing (an empty text).
  const std::u16string& GetCaption(int32_t n) const;
  void SetCaption(int32_t n, std::u16string_view text);
  // Class texts 0 to 9 (UTF-8).
  const std::string& GetClassText(int32_t n) const;
  void SetClassText(int32_t n, std::string_view text);
  const std::u16string& GetMaskText() const { return m_sMask; }
  // Drops the compiled mask.
  void SetMaskText(std::u16string_view text);
  // Page number n as shown (through the mask, compiled first when needed).
  std::u16string FormatPageNumber(int64_t n);
  int32_t GetStateBits() const { return m_nState; }
  void SetStateBit(int32_t bit, bool on) { m_nState = on ? (m_nState | bit) : (m_nState & ~bit); }

  // The linked list (resolved when output is prepared; a reference is held on its
  // element), null when none.
  CListControl* GetLinkedList() const;
  void SetLinkedElement(CElement* element);

  // The fragment for the present state of the linked list (UTF-8).
  void Render();
  const std::string& GetHtml() const { return m_sHtml; }
  // Whether the buffered fragment stands for the present state.
  bool IsHtmlCurrent();

  // Event 0 of the browser: the list goes to the posted row (the pager's helper). A
  // posted text that is not a row of the list is refused with error 310015 (false) and
  // the list stays where it was.
  bool GoToPostedRow(CValue* data, CXError* error);

 protected:
  // The address of the control's page and its parameter text; false when they cannot
  // be built (the engine side answers them).
  virtual bool GetPageUrl(std::string& /*address*/, std::string& /*parameters*/) { return false; }
  // The page's output counter; false when the page keeps none (the fragment is then
  // made again at every read).
  virtual bool GetOutputCounter(uint32_t& /*counter*/) { return false; }

 private:
  struct CLinkParts {
    std::string sPrefix;
    std::string sSuffix;
  };
  void MakeLinkParts(CLinkParts& parts);
  // Answers the kind written (the previous one when the item is not written).
  int32_t WriteItem(CPagerNavigator& navigator, const CLinkParts& parts, int32_t kind, int64_t page,
                    int32_t previousKind, int32_t style);
  // 0 link, 1 inactive, 2 not written.
  int32_t GetItemState(const CPagerNavigator& navigator, int32_t kind, int64_t page) const;
  void AppendClass(std::string& out, int32_t style) const;
  void LoadDescriptionLevel(CSerialStream& stream);
  void LoadSavedLevel(CSerialStream& stream);
  // A level read whole becomes the control's.
  void TakeLevel(CPagerLevel& level);

  std::u16string m_sListName;
  std::array<std::u16string, kPagerCaptionCount> m_tabCaptions;
  std::array<std::string, kPagerClassCount> m_tabClasses;
  std::u16string m_sMask;
  int32_t m_nOptions = kPagerHideSingle;
  int32_t m_nDisplayMode = 3;
  int32_t m_nPageLinks = 11;
  CElementRef m_oList;
  std::unique_ptr<CNumericMask> m_pMask;
  std::string m_sHtml;
  CShownPosition m_oKnownPosition;
  uint32_t m_nOutputCounter = 0;
  int32_t m_nState = 0;
};

}  // namespace qz
