/*
 * Keeps the ordered options of the check box, radio button and switch, and gives each kind its own
 * meaning of property 1. The base list owns one reference to each option and is its owner; the
 * kinds supply CreateOption, which AfterCreate, insertion and loading all go through. The check
 * box reads and writes its first option, the radio button keeps a selected position and copies it
 * into its options' states, and the switch keeps the position of the current option. Saving and
 * loading write and read the same fields in the same order.
 */
#include "controls/basic/option/OptionListControl.h"

#include <algorithm>
#include <string>

#include "controls/basic/option/OptionFacades.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/items/ItemState.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "drawing/painters/Painter.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefString.h"

namespace qz {

namespace {

// Takes the owner away from an option and releases the list's reference.
void DropOption(CElement* option) {
  if (!option) return;
  // The owner goes first: another holder may keep the option alive after this Release, and it must
  // not go on pointing at a list that has let it go. InsertOption also accepts an option again
  // only when it has no owner.
  option->SetOwner(nullptr);
  option->Release();
}

// The value's text (an 8-bit text converted with the control's code page).
std::u16string TextOf(const CValue& value) {
  CRefString text;
  // Result codes from kValueFirstError up are failures. A failed copy gives an empty text, which
  // callers cannot tell from a value that is empty.
  if (CValue::CopyAsString(value, 0, nullptr, text) >= kValueFirstError || !text.GetText()) return {};
  return std::u16string(text.GetText());
}

// The runtime's equality; while it is not bound, texts compare as texts and other
// values of one type as their text forms.
bool SameValue(const CValue& a, const CValue& b) {
  const int32_t answer = CValue::IsEqual(a, b, nullptr);
  if (answer < kValueFirstError) return answer != 0;
  // In this fallback null and empty values equal nothing, not even each other.
  if (a.IsNull() || b.IsNull() || a.IsEmpty() || b.IsEmpty()) return false;
  const bool textA = CValue::IsTextType(a.GetTypeCode());
  const bool textB = CValue::IsTextType(b.GetTypeCode());
  if (textA != textB) return false;
  // Two non-text values of different types are equal only when both read as integers and the
  // integers match. A text never equals a number here.
  if (!textA && a.GetTypeCode() != b.GetTypeCode()) {
    int32_t x = 0;
    int32_t y = 0;
    return a.GetInt(x) == kValueDone && b.GetInt(y) == kValueDone && x == y;
  }
  return TextOf(a) == TextOf(b);
}

// The integer of a value: true with `out` when it reads as one.
bool IntegerOf(const CValue& value, int32_t& out) {
  if (value.IsNull() || value.IsEmpty()) return false;
  if (value.GetSmallInt(out) == kValueDone) return true;
  // ConvertTo works in place, so it is tried on a copy and the caller's value stays as it was.
  CValue copy(value);
  return copy.ConvertTo(kTypeInt32, nullptr, 0) < kValueFirstError && copy.GetSmallInt(out) == kValueDone;
}

// Warning 310701 on the control: property 1 refused the value.
void ReportBadValue(CElement* control, const CValue& value) {
  COwnedString property;
  LoadPropertyName(property, kPropValue);
  const std::u16string text = TextOf(value);
  ReportControlError(control, true, kPropValue, &value, errors::kWarnBadPropertyValue,
                     property.GetText() ? property.GetText() : u"", text.c_str());
}

// The switch's server-side painter: it paints nothing.
class CIdlePainter final : public CPainter {
 public:
  void Paint(CDrawContext& /*target*/) override {}
};

// The event kinds {kind, parent kind or -1, flag} the host is answered.
constexpr uint16_t kNone = 0xFFFF;  // -1 in the second column
constexpr uint16_t kCheckEventRows[][3] = {
    {12, kNone, 2}, {42, kNone, 0}, {15, kNone, 0},  {47, kNone, 3},  {182, 47, 0},   {41, kNone, 0}, {30, kNone, 1},
    {25, kNone, 1}, {33, kNone, 1}, {34, kNone, 1},  {35, kNone, 1},  {36, kNone, 1}, {40, kNone, 1}, {37, kNone, 1},
    {39, kNone, 1}, {38, kNone, 1}, {268, kNone, 1}, {269, kNone, 1}, {44, kNone, 1},
};
constexpr uint16_t kSwitchEventRows[][3] = {{12, kNone, 2}, {15, kNone, 0}, {47, kNone, 4}, {182, 47, 0}};

// The row count comes from the array's type and the stride is in bytes: the switch's table answers
// 4 rows of 6 bytes, three 16-bit numbers each. The pointer leads to constant data, so the caller
// frees nothing.
template <size_t N>
const uint16_t* AnswerRows(const uint16_t (&rows)[N][3], int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(N);
  stride = static_cast<int32_t>(sizeof(rows[0]));
  return rows[0];
}

// Posted values reach property 1 through the standard handler.
class COptionEventHelper final : public CControlEventHelper {
 public:
  explicit COptionEventHelper(CContainerElement* control) : CControlEventHelper(control) {}
};

}  // namespace

// Splits a text into option captions, divided by tabs, and the control's caption after the first
// line break. "A\tB\r\nTitle" gives the pieces "A" and "B" and the caption "Title". A text without
// tab or line break is a caption alone, with no pieces.
CCaptionSplit SplitOptionCaption(std::u16string_view text) {
  CCaptionSplit split;
  if (text.find_first_of(u"\r\n\t") == std::u16string_view::npos) {
    split.bHasCaption = true;
    split.sCaption.assign(text);
    return split;
  }
  if (const size_t crlf = text.find(u"\r\n"); crlf != std::u16string_view::npos) {
    split.bHasCaption = true;
    // Later line breaks stay in the caption, since just the first CR LF pair divides. A lone CR or
    // LF does not divide: "a\nb" becomes one piece and no caption.
    split.sCaption.assign(text.substr(crlf + 2));
    text = text.substr(0, crlf);
  }
  // Each tab ends a piece, so "\tB" gives an empty piece and "B", and a tab at the end adds an
  // empty last piece. Empty pieces keep the later ones at their positions.
  for (size_t start = 0;;) {
    const size_t tab = text.find(u'\t', start);
    split.tabPieces.emplace_back(text.substr(start, tab == std::u16string_view::npos ? tab : tab - start));
    if (tab == std::u16string_view::npos) break;
    start = tab + 1;
  }
  return split;
}

// --- COptionListControl ---

COptionListControl::COptionListControl(CElement* owner) : COptionItems(owner, 0) {}

COptionListControl::~COptionListControl() { ReleaseOptions(m_tabItems); }

void COptionListControl::ReleaseOptions(std::vector<CElement*>& options) {
  std::vector<CElement*> gone;
  // The list is emptied before the first release, so code that runs during a release finds no
  // pointers to options already gone.
  gone.swap(options);
  for (CElement* option : gone) DropOption(option);
}

CElement* COptionListControl::GetOption(int32_t index) const {
  return index >= 0 && index < GetOptionCount() ? m_tabItems[static_cast<size_t>(index)] : nullptr;
}

// Keeps the options that fit and adds or removes at the end: from 5 to 3 drops the last two, from
// 3 to 5 makes two.
void COptionListControl::SetOptionCount(int32_t n) {
  if (n < 0) n = 0;
  // Room is made first, so push_back cannot fail for memory once an option exists that no list
  // holds yet.
  m_tabItems.reserve(static_cast<size_t>(n));
  while (GetOptionCount() > n) {
    CElement* last = m_tabItems.back();
    m_tabItems.pop_back();
    DropOption(last);
  }
  while (GetOptionCount() < n) m_tabItems.push_back(NewOption());
}

bool COptionListControl::RemoveOption(int32_t index) {
  // GetOption also checks the range, so the iterator used for the erase below is valid.
  CElement* option = GetOption(index);
  if (!option) return false;
  m_tabItems.erase(m_tabItems.begin() + index);
  DropOption(option);
  return true;
}

CElement* COptionListControl::InsertNewOption(int32_t index) {
  // Positions outside the list move to its nearest end: with three options, -5 inserts at the
  // front and 9 appends.
  index = std::clamp(index, 0, GetOptionCount());
  m_tabItems.reserve(m_tabItems.size() + 1);
  // The reference the option is made with becomes the list's, so there is no AddRef here, unlike
  // in InsertOption.
  CElement* option = NewOption();
  m_tabItems.insert(m_tabItems.begin() + index, option);
  return option;
}

int32_t COptionListControl::GetOptionPosition(const CElement* option) const {
  for (size_t i = 0; i < m_tabItems.size(); ++i) {
    if (m_tabItems[i] == option) return static_cast<int32_t>(i);
  }
  return -1;
}

bool COptionListControl::InsertOption(CElement* option, int32_t index) {
  // An option that has an owner already sits in a list. Taking it would put it in two lists, and
  // the first to drop it would clear the owner of the other.
  if (!option || option->GetTypeCode() != GetOptionTypeCode() || option->GetOwner() != nullptr) return false;
  index = std::clamp(index, 0, GetOptionCount());
  m_tabItems.reserve(m_tabItems.size() + 1);
  // The caller keeps its own reference and the list adds one, which DropOption gives back. The
  // memory was reserved before this, so the insert does not have to grow the list after the count
  // has gone up.
  option->AddRef();
  m_tabItems.insert(m_tabItems.begin() + index, option);
  option->SetOwner(this);
  return true;
}

bool COptionListControl::MoveOption(int32_t from, int32_t to) {
  if (from == to || !GetOption(from) || !GetOption(to)) return false;
  std::swap(m_tabItems[static_cast<size_t>(from)], m_tabItems[static_cast<size_t>(to)]);
  return true;
}

// When memory runs out while the option is being made, the half-made option is freed
// and the error goes up.
CElement* COptionListControl::NewOption() {
  CElement* option = CreateOption();
  try {
    if (auto* item = dynamic_cast<CCaptionedElement*>(option)) item->SetCaptionText(u"Option");
  } catch (...) {
    DropOption(option);
    throw;
  }
  return option;
}

// Writes one text over the control and its options. With two options, "Yes\tNo\tMaybe\r\nChoice"
// sets the caption "Choice" and the options "Yes" and "No"; the third piece has no option and is
// dropped. No option is ever added here, and an empty piece leaves that option's caption alone.
void COptionListControl::SetCaptionAndOptions(const CValue& value) {
  const CCaptionSplit split = SplitOptionCaption(TextOf(value));
  if (split.bHasCaption) {
    CValue caption;
    // The base class is named because this class's own SetProperty3 leads back here, and an
    // unqualified call would recurse without end.
    if (caption.SetText(split.sCaption.c_str()) < kValueFirstError) CControl::SetProperty3(caption);
  }
  const int32_t n = std::min(GetOptionCount(), static_cast<int32_t>(split.tabPieces.size()));
  for (int32_t i = 0; i < n; ++i) {
    const std::u16string& piece = split.tabPieces[static_cast<size_t>(i)];
    if (piece.empty()) continue;
    if (auto* item = dynamic_cast<CCaptionedElement*>(GetOption(i))) item->SetCaptionText(piece.c_str());
  }
}

int32_t COptionListControl::AfterCreate() {
  const int32_t made = CControl::AfterCreate();
  // The options are made here and not in the constructor, where the derived kinds' CreateOption
  // could not be reached yet.
  SetOptionCount(GetDefaultOptionCount());
  return made;
}


void COptionListControl::RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) {
  CControl::RegisterNames(mode, keyAlias, wantedAlias, page);
  if (mode == 1 || !page) return;
  // An option never enters the page's name table: only its children do.
  for (CElement* option : m_tabItems) {
    CContainerElement* item = option->AsContainer();
    if (!item) continue;
    // The option's alias is emptied, while its container children are registered under the aliases
    // they already have.
    item->SetAlias("");
    for (int32_t i = 0; i < item->GetChildCount(); ++i) {
      if (CContainerElement* child = item->GetChild(i)->AsContainer()) {
        child->RegisterNames(2, child->GetAlias(), child->GetAlias(), page);
      }
    }
  }
}











uint32_t COptionListControl::GetMemoryFootprint(int32_t unused) {
  // Adds the list's pointers, not the options they lead to.
  return CControl::GetMemoryFootprint(unused) + static_cast<uint32_t>(m_tabItems.size() * sizeof(void*));
}

CElementFacade* COptionListControl::GetItemByIndex(int32_t index, CXError* error) {
  const int32_t count = GetOptionCount();
  // Positions count from 1 here, while GetOption counts from 0: index 1 answers the first option.
  if (index < 1 || index > count) {
    if (error) error->SetError(errors::kErrRowColumnMissing, index, GetName(), count);
    return nullptr;
  }
  return m_tabItems[static_cast<size_t>(index - 1)]->GetFacade();
}

CControlEventHelperBase* COptionListControl::CreateEventHelper(int32_t mode) {
  return mode == 2 ? new COptionEventHelper(this) : nullptr;
}

void COptionListControl::SetProperty3(const CValue& value) { SetCaptionAndOptions(value); }

void COptionListControl::GetProperty14(CValue& result) { (void)result.SetInt(GetOptionCount()); }

void COptionListControl::CheckSavedCount(CSerialStream& stream, int32_t count) {
  stream.DecodeCheck(0);
  // The product is taken in 64 bits so that a huge count cannot wrap round to a small size. A
  // negative count is refused before the cast would turn it into a large one. LoadOptions relies
  // on this check before it reserves memory for the count.
  if (count < 0 || static_cast<uint64_t>(count) * kOptionMinimumSavedBytes > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun);
  }
}

void COptionListControl::SaveOptions(CSerialStream& stream, const CSerialOptions& optionOptions) {
  for (CElement* option : m_tabItems) option->SaveState(stream, optionOptions);
}

// Replaces the list with the saved options, or leaves it as it was. The new options are built in a
// separate list that is swapped in once the last one has loaded; an error on the way releases the
// new ones and goes up.
void COptionListControl::LoadOptions(CSerialStream& stream, int32_t count, const CSerialOptions& optionOptions) {
  CheckSavedCount(stream, count);
  std::vector<CElement*> loaded;
  try {
    loaded.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      // The option enters the list before its state is read, so the catch block releases it too
      // when that read fails.
      loaded.push_back(CreateOption());
      loaded.back()->LoadState(stream, optionOptions);
    }
  } catch (...) {
    ReleaseOptions(loaded);
    throw;
  }
  m_tabItems.swap(loaded);
  // After the swap this vector holds the former options.
  ReleaseOptions(loaded);
}

// --- CCheckBoxControl ---

CCheckBoxControl::CCheckBoxControl(CElement* owner) : COptionListControl(owner) { (void)m_oPendingValue.SetInt(0); }

CElement* CCheckBoxControl::CreateOption() {
  auto* option = new CCheckBoxOption(this);
  CValue unchecked;
  (void)unchecked.SetInt(0);
  option->SetProperty1(unchecked);
  return option;
}

CElementFacade* CCheckBoxControl::CreateFacade() {
  auto* facade = new CCheckBoxFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

const uint16_t* CCheckBoxControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  return AnswerRows(kCheckEventRows, count, stride);
}

uint32_t CCheckBoxControl::GetOptionTextColour() {
  // A style record of another type has no box text: the getters then answer kNoColour and the
  // setters change nothing.
  auto* style = dynamic_cast<CCheckStyleRecord*>(GetStyleRecord());
  return style ? style->BoxText().GetTextColour() : kNoColour;
}

uint32_t CCheckBoxControl::GetOptionBackColour() {
  auto* style = dynamic_cast<CCheckStyleRecord*>(GetStyleRecord());
  return style ? style->BoxText().GetBackColour() : kNoColour;
}

void CCheckBoxControl::SetOptionTextColour(uint32_t colour) {
  if (auto* style = dynamic_cast<CCheckStyleRecord*>(GetStyleRecord())) style->BoxText().SetTextColour(colour);
}

void CCheckBoxControl::SetOptionBackColour(uint32_t colour) {
  if (auto* style = dynamic_cast<CCheckStyleRecord*>(GetStyleRecord())) style->BoxText().SetBackColour(colour);
}

int32_t CCheckBoxControl::ApplyPendingValue(int32_t flags) {
  CValue unchecked;
  (void)unchecked.SetInt(0);
  // SetProperty1 reaches just the first option, so without this loop the others would keep
  // whatever state they had.
  for (int32_t i = 0; i < GetOptionCount(); ++i) {
    if (CCheckBoxOption* option = GetCheckOption(i)) option->SetProperty1(unchecked);
  }
  return COptionListControl::ApplyPendingValue(flags);
}

// An empty list has no first option: the value reads empty and a write changes nothing.
void CCheckBoxControl::SetProperty1(const CValue& value) {
  if (CCheckBoxOption* first = GetCheckOption(0)) first->SetProperty1(value);
}

void CCheckBoxControl::GetProperty1(CValue& result) {
  if (CCheckBoxOption* first = GetCheckOption(0)) {
    first->GetProperty1(result);
  } else {
    result.Clear();
  }
}

// The number of columns in use: with 5 set and 3 options it is 3, unless the host's flag lifts
// that limit. An empty list still answers 1.
int32_t CCheckBoxControl::GetColumnCount() {
  int32_t columns = m_nColumns;
  if (!QueryHostFlag(kOptionColumnsUnbounded, 0)) columns = std::min(columns, GetOptionCount());
  return std::max(columns, 1);
}

void CCheckBoxControl::SetProperty100(const CValue& value) {
  int32_t columns = 1;
  if (!IntegerOf(value, columns) || columns < 2) columns = 1;
  // Stored without regard to the option count, which GetColumnCount applies on reading. A setting
  // of 5 that reads 3 now reads 5 once there are enough options.
  m_nColumns = columns;
}

void CCheckBoxControl::GetProperty100(CValue& result) { (void)result.SetInt(GetColumnCount()); }

void CCheckBoxControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  // The check block is written only when no level type is left after this level. LoadState makes
  // the same test and has to stay in step, or it would read a block that was not saved.
  if (CSerialOptions::CopyForLevel(options, kTypeCheckBox).nLevelType != -1) return;
  SaveCheckBlock(stream, options);
}

void CCheckBoxControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeCheckBox).nLevelType != -1) return;
  LoadCheckBlock(stream, options);
}

// Order in the block: columns, option count, options. LoadCheckBlock depends on it.
void CCheckBoxControl::SaveCheckBlock(CSerialStream& stream, const CSerialOptions& options) {
  CStateBlockWriter block(stream, kCheckBoxVersion);
  stream.WriteDword(m_nColumns);
  stream.WriteDword(GetOptionCount());
  // Saved as a check box (the radio button's SaveAsCheckBox): only the check items' levels.
  const CSerialOptions optionOptions = options.nTypeCode == kTypeCheckBox
                                           ? CSerialOptions{options.nBits, kTypeCheckBoxOption, kTypeCheckBoxOption}
                                           : CSerialOptions{options.nBits, -1, -1};
  SaveOptions(stream, optionOptions);
  block.End();
}

void CCheckBoxControl::LoadCheckBlock(CSerialStream& stream, const CSerialOptions& options) {
  // The same choice as in SaveCheckBlock: the options must be read with the levels they were
  // written with.
  const CSerialOptions optionOptions = options.nTypeCode == kTypeCheckBox
                                           ? CSerialOptions{options.nBits, kTypeCheckBoxOption, kTypeCheckBoxOption}
                                           : CSerialOptions{options.nBits, -1, -1};
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    // The compiled page description: no length after the version; after the options a
    // text, a word and a length-prefixed trailing block, all passed over.
    stream.ReadBoundedInt(kCheckBoxVersion, kCheckBoxVersion);
    const int32_t columns = stream.ReadDwordValue();
    const int32_t count = stream.ReadDwordValue();
    LoadOptions(stream, count, optionOptions);
    COwnedString skipped;
    ReadItemText(stream, skipped, 0);
    stream.ReadDwordValue();
    CStateBlockReader trailing(stream, LengthOnlyBlock{kCheckBoxVersion});
    trailing.Skip();
    m_nColumns = columns < 2 ? 1 : columns;
    return;
  }
  CStateBlockReader block(stream, kCheckBoxVersion, kCheckBoxVersion);
  const int32_t columns = stream.ReadDwordValue();
  const int32_t count = stream.ReadDwordValue();
  LoadOptions(stream, count, optionOptions);
  block.End();
  // The column count waits in a local until the options have loaded, so a refused option list
  // leaves the old setting in place. Values below 2 become 1.
  m_nColumns = columns < 2 ? 1 : columns;
}

// --- CRadioButtonControl ---

CRadioButtonControl::CRadioButtonControl(CElement* owner) : CCheckBoxControl(owner) { (void)m_oPendingValue.SetInt(1); }

CElement* CRadioButtonControl::CreateOption() {
  auto* option = new CRadioButtonOption(this);
  // The state is set directly. The radio button's value is the selected position held by the
  // control, not something each option stores.
  option->SetCheckState(CCheckBoxOption::kUnchecked);
  return option;
}

CElementFacade* CRadioButtonControl::CreateFacade() {
  auto* facade = new CRadioButtonFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CRadioButtonControl::LoadAsCheckBox(const CByteBuffer& buffer) {
  LoadFromBufferAs(buffer, kTypeCheckBox, nullptr);
  int32_t n = 0;
  // The count tested is that of the options just loaded, so a pending value of 4 with three
  // options becomes 1.
  if (m_oPendingValue.GetSmallInt(n) != kValueDone || n < 1 || n > GetOptionCount()) (void)m_oPendingValue.SetInt(1);
}

int32_t CRadioButtonControl::AfterCreate() {
  const int32_t made = CCheckBoxControl::AfterCreate();
  if (auto* style = dynamic_cast<CCheckStyleRecord*>(GetStyleRecord())) style->SetSetting(2);
  // Comes last because the options have to exist first; the base call above makes them.
  SyncOptionStates();
  return made;
}

void CRadioButtonControl::OnChoiceChanged(CElement* /*option*/) {
  (void)BrowserServicesOf(*this).MarkPropertyRefModified(*this, -1, -1, -1, -1);
}

// Makes the options' states follow m_nSelected, a position from 0. kNoneSelected matches no
// position, so it unchecks every option. Code that changes m_nSelected or replaces the options has
// to call this afterwards.
void CRadioButtonControl::SyncOptionStates() {
  for (int32_t i = 0; i < GetOptionCount(); ++i) {
    if (CCheckBoxOption* option = GetCheckOption(i)) {
      option->SetCheckState(i == m_nSelected ? CCheckBoxOption::kChecked : CCheckBoxOption::kUnchecked);
    }
  }
}

// Reads the options' own states, not m_nSelected, and the first checked one wins. The answer
// counts from 0, while property 1 counts from 1.
int32_t CRadioButtonControl::GetSelectedIndex() const {
  for (int32_t i = 0; i < GetOptionCount(); ++i) {
    if (auto* option = dynamic_cast<CCheckBoxOption*>(GetOption(i));
        option && option->GetCheckState() == CCheckBoxOption::kChecked) {
      return i;
    }
  }
  return -1;
}

int32_t CRadioButtonControl::ApplyPendingValue(int32_t flags) {
  m_bNull = 0;
  // Radio options take no value of their own: the check box's clearing is passed over.
  if (!m_oPendingValue.IsEmpty()) return COptionListControl::ApplyPendingValue(flags);
  // Without a pending value the first option is selected, and recorded as a change
  // unless the flags say otherwise.
  (void)m_oPendingValue.SetInt(1);
  const int32_t applied = COptionListControl::ApplyPendingValue(flags);
  // The 1 was put there for this call alone, so the pending value goes back to empty, as it was
  // found.
  m_oPendingValue.Clear();
  return applied;
}

// Takes a position from 1, or -1 for none. With three options, 2 selects the second (m_nSelected
// 1), while 0 or 4 is reported and the selection stays. A value that does not read as an integer,
// an empty one included, counts as 1. Null clears the selection and is remembered in m_bNull.
void CRadioButtonControl::SetProperty1(const CValue& value) {
  if (value.IsNull()) {
    m_bNull = 1;
    m_nSelected = kNoneSelected;
    SyncOptionStates();
    return;
  }
  int32_t n = 1;
  if (!IntegerOf(value, n)) n = 1;
  if (n != -1 && (n < 1 || n > GetOptionCount())) {
    ReportBadValue(this, value);
    return;
  }
  m_bNull = 0;
  m_nSelected = n == -1 ? kNoneSelected : n - 1;
  SyncOptionStates();
}

void CRadioButtonControl::GetProperty1(CValue& result) {
  if (m_bNull) {
    (void)result.SetText(u"");
    // The bit is added to the type the text has just set, so the result is both a text and null.
    result.Data().m_wType |= kValueNullBit;
    return;
  }
  (void)result.SetInt(m_nSelected < 0 ? -1 : m_nSelected + 1);
}

void CRadioButtonControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  // Both levels are tested here because the base call goes straight to CControl and passes over
  // the check box's SaveState. SaveCheckBlock still gets the original options, since it looks at
  // their type code.
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeRadio);
  if (CSerialOptions::CopyForLevel(level, kTypeCheckBox).nLevelType != -1) return;
  SaveCheckBlock(stream, options);
}

void CRadioButtonControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeRadio);
  if (CSerialOptions::CopyForLevel(level, kTypeCheckBox).nLevelType != -1) return;
  LoadCheckBlock(stream, options);
  if (m_oPendingValue.IsEmpty()) (void)m_oPendingValue.SetInt(1);
  // The loaded list may be shorter than the old one: a selection at position 4 with three options
  // becomes none.
  if (m_nSelected >= GetOptionCount()) m_nSelected = kNoneSelected;
  // The loaded options replaced the old ones, so their states have to be matched to the selection
  // again.
  SyncOptionStates();
}

// --- CSwitchOption ---

void CSwitchOption::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CChoiceItem::SaveState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeSwitchOption).nLevelType != -1) return;
  CStateBlockWriter block(stream, kSwitchOptionVersion);
  m_oValue.Save(stream);
  block.End();
}

void CSwitchOption::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CChoiceItem::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeSwitchOption).nLevelType != -1) return;
  CStateBlockReader block(stream, kSwitchOptionVersion, kSwitchOptionLastVersion);
  // Read into a local and assigned after the block has ended, so a failed read keeps the old
  // value.
  CValue value;
  value.Load(stream);
  block.End();
  m_oValue.Assign(value);
}

CElementFacade* CSwitchOption::CreateFacade() {
  auto* facade = new CControlFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

int32_t CreateSwitchOption(CElement** out, CElement* parent) {
  *out = new CSwitchOption(parent);
  return 1;
}

// --- CSwitchControl ---

CSwitchControl::CSwitchControl(CElement* owner) : COptionListControl(owner) {}

CElement* CSwitchControl::CreateOption() {
  auto* option = new CSwitchOption(this);
  try {
    // An option made for an empty list gets false and any other gets true, so the first two of a
    // new switch hold false and true. The count is of options already in the list, not of the
    // position asked for.
    CValue value;
    (void)value.SetBoolean(GetOptionCount() > 0 ? 1 : 0);
    option->SetProperty61(value);
  } catch (...) {
    // No list holds the option yet, so nothing else would release it.
    DropOption(option);
    throw;
  }
  return option;
}

CElementFacade* CSwitchControl::CreateFacade() {
  auto* facade = new CSwitchFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

const uint16_t* CSwitchControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  return AnswerRows(kSwitchEventRows, count, stride);
}

CPainter* CSwitchControl::CreatePainter(int32_t mode) { return mode == 1 ? new CIdlePainter() : nullptr; }

// Looks for an option that holds the value and takes the first match. Failing that, an integer 0
// or 1 is taken as a position. The order matters: if the first option holds 1 and the second 0,
// writing 1 selects the first. A value that fits neither way is reported and the current position
// stays.
void CSwitchControl::SetProperty1(const CValue& value) {
  for (int32_t i = 0; i < GetOptionCount(); ++i) {
    CSwitchOption* option = GetSwitchOption(i);
    if (option && SameValue(value, option->GetValue())) {
      m_nCurrent = i;
      return;
    }
  }
  int32_t index = -1;
  if (!value.IsNull() && value.GetInt(index) == kValueDone && (index == 0 || index == 1)) {
    m_nCurrent = index;
    return;
  }
  ReportBadValue(this, value);
}

// A current position outside the list (no option, a list a load shortened) reads empty.
void CSwitchControl::GetProperty1(CValue& result) {
  if (CSwitchOption* option = GetSwitchOption(m_nCurrent)) {
    result.Assign(option->GetValue());
  } else {
    result.Clear();
  }
}

void CSwitchControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeSwitch).nLevelType != -1) return;
  CStateBlockWriter block(stream, kSwitchVersion);
  // The block holds the count and the options; the current position is not part of it.
  stream.WriteDword(GetOptionCount());
  SaveOptions(stream, CSerialOptions{options.nBits, -1, -1});
  block.End();
}

void CSwitchControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeSwitch).nLevelType != -1) return;
  CStateBlockReader block(stream, kSwitchVersion, kSwitchLastVersion);
  const int32_t count = stream.ReadDwordValue();
  // CheckSavedCount runs inside this call, before memory is set aside for the count read above.
  LoadOptions(stream, count, CSerialOptions{options.nBits, -1, -1});
  block.End();
}

// Each control's table joins the rows shared by the option lists with the kind's own, so a
// property added to the shared list reaches all three controls. The switch option is not a list
// and has just its own rows.
#define QZ_CHECK_BOX_TABLE(X) QZ_OPTION_LIST_PROPERTIES(X) QZ_CHECK_BOX_PROPERTIES(X)
QZ_KIND_PROPERTY_TABLE(CheckBox, QZ_CHECK_BOX_TABLE)
#undef QZ_CHECK_BOX_TABLE

#define QZ_RADIO_TABLE(X) QZ_OPTION_LIST_PROPERTIES(X) QZ_RADIO_PROPERTIES(X)
QZ_KIND_PROPERTY_TABLE(Radio, QZ_RADIO_TABLE)
#undef QZ_RADIO_TABLE

void CSwitchOption::SetProperty61(const CValue& value) { m_oValue.Assign(value); }
void CSwitchOption::GetProperty61(CValue& result) { result.Assign(m_oValue); }

QZ_KIND_PROPERTY_TABLE(SwitchOption, QZ_SWITCH_OPTION_PROPERTIES)

#define QZ_SWITCH_TABLE(X) QZ_OPTION_LIST_PROPERTIES(X) QZ_SWITCH_PROPERTIES(X)
QZ_KIND_PROPERTY_TABLE(Switch, QZ_SWITCH_TABLE)
#undef QZ_SWITCH_TABLE

}  // namespace qz
