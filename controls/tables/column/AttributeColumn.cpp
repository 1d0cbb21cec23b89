// Attribute columns (AttributeColumn.h).
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/column/AttributeColumn.h"

#include <algorithm>
#include <string>

#include "controls/basic/edit/EditColumnCells.h"
#include "controls/basic/image/ImageControl.h"
#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/framework/registry/KindColumnCells.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {

// The colour text of a colour word (foundation/values/Colour.h, whose names clash with
// the column's own colour constants).
[[nodiscard]] bool ColourToValueText(uint32_t colour, CRefString& text);

namespace {

// Saving and loading must both pass this level to CopyForLevel, or the column's block could be
// written and then not read.
constexpr int32_t kAttributeLevel = 41;
constexpr uint32_t kAttrCodePage = 1252;
// Kinds the rules name that have no constant of their own here.

// Properties with rules of their own.
constexpr int32_t kAttrPropValue = 1;
constexpr int32_t kAttrPropTextColour = 10;
constexpr int32_t kAttrPropBackColour = 11;
constexpr int32_t kAttrPropState = 12;
constexpr int32_t kAttrPropVisible = 18;
constexpr int32_t kAttrPropImage = 34;
constexpr int32_t kAttrPropLinkAddress = 38;
constexpr int32_t kAttrPropBold = 47;
constexpr int32_t kAttrPropItalic = 48;
constexpr int32_t kAttrPropFontName = 49;
constexpr int32_t kAttrPropUnderline = 50;
constexpr int32_t kAttrPropFontSize = 51;
constexpr int32_t kAttrPropThumbnail = 68;
// The two ends of one range: a "low,high" text is split over the columns of these two properties.
constexpr int32_t kAttrPropRangeLow = 89;
constexpr int32_t kAttrPropRangeHigh = 90;
constexpr int32_t kAttrPropBorderColour = 123;
constexpr int32_t kAttrPropEditImage = 10018;
// The pseudo property read from a cell control itself.
constexpr int32_t kCellControlPropertyPseudo = -100;

// The type codes for which a font size keeps its own type in GetAttributeValueType.
bool AttrIsTextKind(uint8_t code) { return code == 16 || code == 20 || code == 81 || code == 110; }

std::u16string AttrTextOf(const CValue& value) {
  if (value.IsEmpty() || value.IsNull()) return {};
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  // The length is passed on, so a zero character inside the text does not cut it short.
  return std::u16string(text.GetText(), size_t(text.GetLength()));
}

void AttrSetText(CValue& out, const std::u16string& text) { RequireRefOk(out.SetText(text.c_str())); }

// The value as a 32-bit integer: its own, else a converted copy.
bool AttrIntegerOf(const CValue& value, int32_t& out) {
  if (value.GetInt(out) == kValueDone) return true;
  CValue copy(value);
  return copy.ConvertTo(kTypeInt32, nullptr, 1) == kValueDone && copy.GetInt(out) == kValueDone;
}

// Field n of a "low,high" text; a missing field is empty.
std::u16string AttrRangeField(const std::u16string& text, int32_t n) {
  // For "10,20", field 0 is "10" and field 1 is "20"; for "10", field 1 is empty.
  int32_t start = 0, count = 0;
  if (!FindFieldSpan(n, text, static_cast<int32_t>(text.size()), u",", start, count)) return {};
  return text.substr(size_t(start), size_t(count));
}

}  // namespace

// Steps over n separators and answers the stretch up to the next one or the limit; a negative
// length means the whole text. In "a,,b", field 1 is found with start 2 and count 0, while field 3
// is not found. When false is answered, start and count are untouched, so an empty field and a
// missing one can be told apart.
bool FindFieldSpan(int32_t n, std::u16string_view text, int32_t length, std::u16string_view separator, int32_t& start,
                   int32_t& count) {
  if (n < 0 || separator.empty()) return false;
  const size_t limit = length < 0 ? text.size() : std::min(text.size(), size_t(length));
  size_t at = 0;
  for (int32_t i = 0; i < n; ++i) {
    const size_t found = text.find(separator, at);
    if (found == std::u16string_view::npos || found >= limit) return false;
    at = found + separator.size();
  }
  // A long separator can begin before the limit and end beyond it: in "a::b" with length 2, the
  // "::" at 1 puts the next field at 3, so there is none.
  if (at > limit) return false;
  const size_t next = text.find(separator, at);
  const size_t end = (next == std::u16string_view::npos || next > limit) ? limit : next;
  start = static_cast<int32_t>(at);
  count = static_cast<int32_t>(end - at);
  return true;
}

CAttributeColumn::CAttributeColumn(CElement* owner, const char16_t* name) : CTableColumn(owner, name, kTypeStatic) {}

// Gives back the counted reference to the target. With no target, LookUpBreakBand does not ask for
// the table.
CAttributeColumn::~CAttributeColumn() { SetTarget(nullptr); }

void CAttributeColumn::SetTargetName(const char16_t* name) {
  m_sTargetName = name ? name : u"";
  // The old target belongs to the old name; dropping it makes ResolveTarget search again under the
  // new one.
  SetTarget(nullptr);
}

void CAttributeColumn::SetTarget(CElement* target) {
  if (target == m_pTarget) return;
  // The new target is referenced first and the old one released last, once no field refers to it
  // any more, because a release may destroy the element.
  if (target) target->AddRef();
  CElement* old = m_pTarget;
  m_pTarget = target;
  m_oTargetValueCache.Clear();
  // -2 means the thumbnail column has not been looked for yet; -1 means it was looked for and not
  // found.
  m_nThumbnailIndex = -2;
  // The table finds the column of a (control, property) pair through these.
  SetAttributeTarget(m_pTarget, CTableControl::IsControlOfKind(m_pTarget, m_nProperty));
  LookUpBreakBand();
  if (old) old->Release();
}

void CAttributeColumn::LookUpBreakBand() {
  CTableControl* table = m_pTarget ? GetTable() : nullptr;
  int32_t header = 0;
  const int32_t index = table ? table->FindBreakOfElement(m_pTarget, header) : -1;
  // With no target or no table the index is -1, which makes GetColumnHost fall back to the
  // column's usual host.
  SetBreakBand(index, header != 0);
}

ITableColumnHost* CAttributeColumn::GetColumnHost() {
  CTableControl* table = m_nBreakIndex >= 0 ? GetTable() : nullptr;
  // For a target inside a break band the band's host must answer, if the band offers one. A
  // missing band gives a null cast and ends in the usual host too.
  if (auto* band =
          table ? dynamic_cast<IBandColumnHost*>(table->GetBand(m_nBreakIndex, IsTargetInHeader())) : nullptr) {
    return &band->BandColumnHost();
  }
  return CTableColumn::GetColumnHost();
}

void CAttributeColumn::SetProperty(int32_t property) {
  m_nProperty = property;
  m_nThumbnailIndex = -2;
  // The target is the same, but the table searches by target and property together, so the pair
  // has to be recorded again.
  SetAttributeTarget(m_pTarget, CTableControl::IsControlOfKind(m_pTarget, m_nProperty));
}

CElement* CAttributeColumn::FindTarget() {
  CElement* table = GetOwner();
  return table && !m_sTargetName.empty() ? table->FindElement(m_sTargetName.c_str(), nullptr, 12) : nullptr;
}

CElement* CCellAttributeColumn::FindTarget() {
  // An element found through the table wins; the cell control of the cell column is searched only
  // after that fails.
  if (CElement* found = CAttributeColumn::FindTarget()) return found;
  CElement* cell = m_pCellColumn ? m_pCellColumn->GetCellControl() : nullptr;
  return cell && !GetTargetName().empty() ? cell->FindElement(GetTargetName().c_str(), nullptr, 12) : nullptr;
}

void CAttributeColumn::ResolveTarget() {
  // A search that finds nothing leaves the target null, so the next call tries again.
  if (!m_pTarget && !m_sTargetName.empty()) SetTarget(FindTarget());
}

uint16_t CAttributeColumn::GetAttributeValueType(const CValue& value) const {
  const uint8_t code = value.GetTypeCode();
  // Without a target there is no property rule to apply: the value keeps its type, and an empty
  // one counts as text.
  if (!m_pTarget) return value.IsEmpty() ? uint16_t(kTypeWideOwned) : code;
  switch (m_nProperty) {
    // Bold leaves a boolean alone and asks for an integer otherwise, whereas italic and underline
    // ask for a boolean whatever comes in.
    case kAttrPropBold: return code == kTypeBoolean ? kTypeBoolean : kTypeInt32;
    case kAttrPropRangeLow:
    case kAttrPropRangeHigh: return kTypeInt32;
    case kAttrPropItalic:
    case kAttrPropUnderline: return kTypeBoolean;
    case kAttrPropFontName: return kTypeWideOwned;
    // A font size given as text stays text; any other type, such as an integer 12, is to become a
    // double.
    case kAttrPropFontSize: return AttrIsTextKind(code) ? code : uint16_t(kTypeDouble);
    default: {
      // The content of an image stays binary, as it is shown: made a text, it would be
      // lost.
      const int32_t effective = CTableControl::IsControlOfKind(m_pTarget, m_nProperty);
      const bool binary = code == kTypeBinary || code == kTypeBinary + 1;
      if (binary && (effective == kAttrPropValue || effective == kAttrPropImage) && m_pTarget->AsImage()) return code;
      return kTypeWideOwned;
    }
  }
}

int32_t AttrConvertImage(const CAttributeRule& rule, CValue& out, const CValue& value);
int32_t AttrConvertColour(const CAttributeRule& rule, CValue& out, const CValue& value);
int32_t AttrConvertRangePair(const CAttributeRule& rule, CValue& out, const CValue& value, int64_t row);

// An answer of 1 means that out holds the finished value. An answer of 0 means that it does not,
// and that wantedType, if not 0, names the type the caller should convert to. A negative row
// stands for a call without a row, for which the rules that need one are skipped.
int32_t ConvertAttributeInputFor(const CAttributeRule& rule, CValue& out, const CValue& value, int64_t row,
                                 uint16_t& wantedType) {
  wantedType = 0;
  if (!rule.target) return 0;
  const int32_t kind = rule.target->GetTypeCode();
  int32_t handled = 0;
  switch (rule.property) {
    case kAttrPropFontSize:
      out = value;
      // A text that is not a number is kept as it is, while numbers and numeric texts become
      // doubles: "12" is stored as 12.0.
      if (!CValue::IsTextType(value.GetTypeCode()) || CValue::IsNumber(value, nullptr) == 1) {
        if (out.ConvertTo(kTypeDouble, nullptr, 1) != kValueDone) return 0;
      }
      return 1;
    case kAttrPropThumbnail:
    case kAttrPropEditImage:
    case kAttrPropImage: return AttrConvertImage(rule, out, value);
    case kAttrPropRangeLow:
    // A row is needed because the other half of the pair is stored in the sibling column's cell of
    // the same row.
    case kAttrPropRangeHigh: return row >= 0 ? AttrConvertRangePair(rule, out, value, row) : 0;
    case kAttrPropBorderColour:
    case kAttrPropTextColour:
    case kAttrPropBackColour: return AttrConvertColour(rule, out, value);
    case kAttrPropLinkAddress:
      if (HasKindFlag(kind, kKindCommand)) {
        out = value;
        return 1;
      }
      break;
    case kAttrPropValue:
      if (kind == kTypeRangeSlider) return row >= 0 ? AttrConvertRangePair(rule, out, value, row) : 0;
      if (HasKindFlag(kind, kKindCommand) || (HasKindFlag(kind, kKindEditFamily) && row >= 0)) {
        out = value;
        return 1;
      }
      if (HasKindFlag(kind, kKindOnOff)) wantedType = kTypeBoolean;
      if (HasKindFlag(kind, kKindSlider)) wantedType = kTypeInt32;
      if (kind == kTypeRating) wantedType = kTypeDouble;
      // A target that is not an image gets 0 here, and the wanted type chosen above then decides.
      handled = AttrConvertImage(rule, out, value);
      break;
    case kAttrPropState:
      // State word 1 leaves the value to the caller. The others bend it: under state 2 a 0 becomes
      // 1; under state 3 a 0 or 1 becomes 4 while a 5 stays 5; under state 4 the result is 2
      // whatever was given. A value that cannot be read as an integer enters these rules as 0.
      if (const int32_t state = rule.target->GetStateWord(); state != 1) {
        int32_t n = 0;
        if (!AttrIntegerOf(value, n)) n = 0;
        if (state == 2 && n == 0) n = 1;
        if (state == 3 && (n == 0 || n == 1)) n = 4;
        if (state == 4) n = 2;
        out.Clear();
        out.SetInt(n);
        return 1;
      }
      break;
    case kAttrPropVisible:
      if (const int32_t state = rule.target->GetStateWord(); state != 1) {
        // Under state 4 the result is false whatever the page gives; under the remaining states
        // the value's own truth counts.
        const int32_t visible = state == 4 ? 0 : (value.GetAsBoolean(0) != 0 ? 1 : 0);
        out.Clear();
        out.SetBoolean(visible);
        return 1;
      }
      break;
    default: break;
  }
  // Comes last, so for an item list with a row it replaces a type chosen above.
  if (!handled && HasKindFlag(kind, kKindItemList) && row >= 0) wantedType = 9;
  return handled;
}

int32_t AttrConvertImage(const CAttributeRule& rule, CValue& out, const CValue& value) {
  auto* image = dynamic_cast<CImageControl*>(rule.target);
  if (!image) return 0;
  image->ValidateImageValue(value, true);
  if (value.GetTypeCode() == kTypeFileRef) {
    // A file or memo reference set by the page: its content, checked again.
    CValue content(value);
    // The content is loaded into a copy, so a failed load leaves both value and out unchanged.
    if (!rule.column.LoadBinaryContent(content)) return 0;
    image->ValidateImageValue(content, true);
    out = content;
    return 1;
  }
  out = value;
  return 1;
}

int32_t AttrConvertColour(const CAttributeRule& rule, CValue& out, const CValue& value) {
  const uint8_t code = value.GetTypeCode();
  // An empty text for a back or border colour stands for the target's back colour, written out as
  // text. An empty text colour is not covered and goes on to the integer test below.
  if ((rule.property == kAttrPropBackColour || rule.property == kAttrPropBorderColour) && CValue::IsTextType(code) &&
      CValue::IsEmptyText(value)) {
    uint32_t colour = kColumnColourNone;
    rule.target->GetBackColour(colour);
    CRefString text;
    if (IsNoColour(colour)) {
      AttrSetText(out, u"transparent");
    } else if (ColourToValueText(colour, text)) {
      AttrSetText(out, text.GetText() ? text.GetText() : u"");
    } else {
      return 0;
    }
    return 1;
  }
  int32_t n = 0;
  if (rule.automatic && (code == kTypeBoolean || code == kTypeUInt32 || code == kTypeInt32) &&
      AttrIntegerOf(value, n) && IsNoColour(uint32_t(n))) {
    // In an automatic column, a number or boolean that equals "no colour" becomes the word here,
    // before the range test below could refuse it as negative.
    AttrSetText(out, u"transparent");
    return 1;
  }
  if (IsIntegerCode(code)) {
    int64_t wide = 0;
    // The test is made in 64 bits so that the full unsigned range passes: 4294967295 is accepted
    // and 4294967296 refused. The accepted number turns into -1 in n, and the cast back to
    // uint32_t below restores it.
    if (value.GetInt64Widened(wide) != kValueDone || wide < 0 || wide > 0xFFFFFFFFll) return 0;
    n = int32_t(uint32_t(wide));
  } else {
    // Any other value counts only when it is exactly an integer ("12.5", "red": refused).
    if (!AttrIntegerOf(value, n)) return 0;
    // No integer equals -1.5, so if that comes back the value is refused as well.
    if (value.GetDouble(-1.5) != double(n)) return 0;
  }
  CRefString text;
  if (!ColourToValueText(uint32_t(n), text)) return 0;
  AttrSetText(out, text.GetText() ? text.GetText() : u"");
  return 1;
}

// Set while a range pair column hands its sibling the sibling's field: the sibling keeps
// that field as it is (splitting it again would hand the first column a field of its
// own field, and so on without end).
static thread_local bool tl_bStoringRangeSibling = false;

// Given "10,20", the low column keeps "10" and stores "20" in the high column's cell of the same
// row; the high column does the reverse. A text without a comma gives an empty second field, so
// setting "15" on the low column also empties the high cell. An empty value is split too and
// empties both.
int32_t AttrConvertRangePair(const CAttributeRule& rule, CValue& out, const CValue& value, int64_t row) {
  // A number set by the page is the column's own value: only a text is a pair.
  if (tl_bStoringRangeSibling || (!value.IsEmpty() && !CValue::IsTextType(value.GetTypeCode()))) {
    out = value;
    return 1;
  }
  const std::u16string text = AttrTextOf(value);
  // Property 1 of a range slider comes here as well and is treated as the low end.
  const bool low = rule.property != kAttrPropRangeHigh;
  AttrSetText(out, AttrRangeField(text, low ? 0 : 1));
  // The other field goes to the sibling column of the same target.
  if (ITableColumnHost* host = rule.column.GetColumnHost()) {
    int32_t index = -1;
    // Without a sibling column the other field is dropped, and this column still gets its own.
    if (host->FindAttributeColumn(rule.target, low ? kAttrPropRangeHigh : kAttrPropRangeLow, index) && index >= 0) {
      CValue other;
      AttrSetText(other, AttrRangeField(text, low ? 1 : 0));
      // The destructor clears the flag even if SetCellValue throws. Left set, it would stop later
      // pairs on this thread from being split.
      struct CSiblingStore {
        CSiblingStore() { tl_bStoringRangeSibling = true; }
        ~CSiblingStore() { tl_bStoringRangeSibling = false; }
      } storing;
      static_cast<void>(host->SetCellValue(index, row, other));
    }
  }
  return 1;
}

// The reverse of the split: cells 10 and 20 give "10,20" whichever of the two columns asks. A
// missing sibling or a cell that is no integer leaves its side empty, as in "10,". When false is
// answered, out is untouched.
bool RangePairTextFor(const CAttributeRule& rule, int64_t row, std::u16string& out) {
  if (!rule.target || rule.target->GetTypeCode() != kTypeRangeSlider ||
      (rule.property != kAttrPropRangeLow && rule.property != kAttrPropRangeHigh)) {
    return false;
  }
  ITableColumnHost* host = rule.column.GetColumnHost();
  if (!host) return false;
  const auto decimal = [](const CValue* value) {
    int32_t n = 0;
    return value && AttrIntegerOf(*value, n) ? platform::Utf8ToUtf16(std::to_string(n)) : std::u16string();
  };
  int32_t self = rule.column.GetColumnIndex();
  // Stays negative if no sibling is found, in which case no cell is read for it.
  int32_t sibling = -1;
  static_cast<void>(host->FindAttributeColumn(
      rule.target, rule.property == kAttrPropRangeLow ? kAttrPropRangeHigh : kAttrPropRangeLow, sibling));
  const std::u16string mine = decimal(host->GetCellValuePtr(self, row));
  const std::u16string other = sibling >= 0 ? decimal(host->GetCellValuePtr(sibling, row)) : std::u16string();
  out = rule.property == kAttrPropRangeLow ? mine + u"," + other : other + u"," + mine;
  return true;
}

int32_t CAttributeColumn::ConvertAttributeInput(CValue& out, const CValue& value, int64_t row, uint16_t& wantedType) {
  return ConvertAttributeInputFor(Rule(), out, value, row, wantedType);
}

bool CAttributeColumn::RangePairText(int64_t row, std::u16string& out) { return RangePairTextFor(Rule(), row, out); }

// The answer tells whether the type of out is to be kept, not whether the conversion worked. It is
// true without a target, for a font size and for binary content shown by an image.
bool ConvertAttributeForDisplay(const CAttributeRule& rule, int64_t row, const CValue& stored, CValue& out,
                                std::u16string& shown) {
  // Starting from the stored value means that a case no rule below covers is shown unchanged.
  out = stored;
  if (!rule.target) return true;
  const int32_t kind = rule.target->GetTypeCode();
  // IsControlOfKind answers a property number here, not a yes or no: it is compared with the value
  // and image properties below.
  const int32_t property = CTableControl::IsControlOfKind(rule.target, rule.property);
  const uint8_t type = stored.GetTypeCode();
  const bool binary = type == kTypeBinary || type == kTypeBinary + 1;
  bool keepType = property == kAttrPropFontSize;
  if ((property == kAttrPropValue || property == kAttrPropImage) && binary && rule.target->AsImage()) keepType = true;
  if (HasKindFlag(kind, kKindEditFamily) && (rule.property == kAttrPropValue || rule.property == kAttrPropEditImage)) {
    static_cast<void>(FormatWithEdit(rule.target, stored, out, shown));
  } else if (kind == kTypeRangeSlider &&
             (rule.property == kAttrPropRangeLow || rule.property == kAttrPropRangeHigh) && row >= 0) {
    std::u16string text;
    if (RangePairTextFor(rule, row, text)) AttrSetText(out, text);
  }
  return keepType;
}

uint16_t CAttributeColumn::GetValueType() {
  // Asked with an empty value, so the type follows from target and property alone; a bold column,
  // for one, answers kTypeInt32.
  return m_pTarget ? GetAttributeValueType(CValue()) : uint16_t(kTypeWideOwned);
}

bool CAttributeColumn::GetCachedTargetValue(CValue& out) {
  // An empty value does not count as cached, so a target whose property is empty is read again on
  // each call.
  if (m_oTargetValueCache.GetTypeCode() != kTypeEmpty && !m_oTargetValueCache.IsEmpty()) {
    out = m_oTargetValueCache;
    return true;
  }
  if (!m_pTarget) return false;
  CValue read;
  try {
    m_pTarget->GetPropertyByNumber(m_nProperty, read);
  } catch (const CXError&) {
    return false;
  } catch (const CXPropNomImplemente&) {
    return false;
  }
  m_oTargetValueCache = read;
  out = read;
  return true;
}

// For the value property, an automatic column starts from what the target holds now, and another
// column from the empty value of the target's kind; a rating uses the latter in both cases. For
// other properties only an automatic column asks the target. What is left over goes to the base
// class.
void CAttributeColumn::ResetToEmptyValue(CValue& out) {
  const bool automatic = IsAutomaticColumn();
  if (m_pTarget && m_nProperty != kCellControlPropertyPseudo) {
    if (m_nProperty == kAttrPropValue) {
      const int32_t kind = m_pTarget->GetTypeCode();
      if (kind == kTypeRating) {
        ColumnCellsOfKind(kind).EmptyValue(m_pTarget, out);
      } else if (automatic) {
        // A target whose value cannot be read leaves the value as it is.
        static_cast<void>(GetCachedTargetValue(out));
      } else {
        ColumnCellsOfKind(kind).EmptyValue(m_pTarget, out);
      }
      return;
    }
    if (automatic) {
      static_cast<void>(GetCachedTargetValue(out));
      return;
    }
  }
  CTableColumn::ResetToEmptyValue(out);
}

bool CAttributeColumn::ConvertForDisplay(const CValue& stored, CValue& out) {
  if (!m_pTarget) return CTableColumn::ConvertForDisplay(stored, out);
  // The call carries no row, so m_nDisplayRow must already be the row being shown; a range slider
  // reads its two cells from it.
  return ConvertAttributeForDisplay(Rule(), m_nDisplayRow, stored, out, m_sShown);
}

// Tries the rules for the property first, then a plain conversion to the type they asked for. The
// answer is 0 on each path with a target, so a value that could not be converted is not reported.
int32_t CAttributeColumn::ConvertInput(CValue& value, int64_t row) {
  if (!m_pTarget) return CTableColumn::ConvertInput(value, row);
  CValue out;
  uint16_t wanted = 0;
  if (ConvertAttributeInput(out, value, row, wanted)) {
    value = out;
    return 0;
  }
  if (wanted != 0 && !value.IsEmpty()) {
    CValue converted(value);
    // Converting a copy keeps the original value when the conversion fails.
    if (converted.ConvertTo(wanted, nullptr, 0) == kValueDone) value = converted;
  }
  return 0;
}

void CAttributeColumn::ReadBoundValue(IHostRecordContext* context, const char16_t* file, CValue& value) {
  // The base class must fetch the value first; what follows only trims it, when the table trims,
  // the value is text and the target is not an edit control.
  CTableColumn::ReadBoundValue(context, file, value);
  CTableControl* table = GetTable();
  if (m_nProperty != kAttrPropValue || !m_pTarget || m_pTarget->GetTypeCode() == kTypeEdit || !table ||
      !table->IsTrimming() || !CValue::IsTextType(value.GetTypeCode())) {
    return;
  }
  static_cast<void>(CValue::TrimText(0, 1, 1, value));
}

bool CAttributeColumn::LoadBinaryContent(CValue& value) {
  int32_t width = -1;
  int32_t height = -1;
  if (m_pTarget && m_pTarget->GetTypeCode() != kTypeThumbnail) {
    // Looked up once and remembered until the target or property changes. The value property skips
    // the search.
    if (m_nProperty != kAttrPropValue && m_nThumbnailIndex == -2) {
      int32_t index = -1;
      ITableColumnHost* host = GetColumnHost();
      if (!host || !host->FindAttributeColumn(m_pTarget, kAttrPropThumbnail, index)) index = -1;
      m_nThumbnailIndex = index;
    }
    // Both -2 and -1 are negative, so the target's inner size is used whenever no thumbnail column
    // is known. Otherwise width and height stay -1.
    CVisualElement* visual = m_nThumbnailIndex < 0 ? m_pTarget->AsVisual() : nullptr;
    if (visual) {
      width = visual->GetInnerWidth();
      height = visual->GetInnerHeight();
    }
  }
  return LoadBinaryContentAt(value, width, height);
}

void CAttributeColumn::PrepareOutput(int32_t argument) {
  CTableColumn::PrepareOutput(argument);
  if (m_sTargetName.empty()) return;
  ResolveTarget();
  CTableControl* table = GetTable();
  if (!m_pTarget || !table) return;
  // SetTarget looks up the band only when the target changes, so it is looked up again here for a
  // target that was already set.
  LookUpBreakBand();
  // A copy is passed, so m_nProperty stays the same whatever the call does with its argument.
  int32_t kind = m_nProperty;
  const bool ownValue = CTableControl::IsValueAttribute(m_pTarget, kind);
  // The bit is set or cleared on each run, so a result from an earlier output does not linger.
  SetOptionBits(kAttributeValueOfTarget, ownValue);
  if (ownValue) table->MarkCellAttributes();
}

void CAttributeColumn::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kAttributeLevel);
  CTableColumn::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CStateBlockWriter block(stream, kAttributeVersion);
  // LoadState reads the name and then the property, so the order here must not change alone.
  stream.WriteTaggedUtf8(m_sTargetName.c_str(), true);
  stream.WriteDword(m_nProperty);
  block.End();
}

void CAttributeColumn::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kAttributeLevel);
  CTableColumn::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  CStateBlockReader block(stream, kAttributeVersion, kAttributeNewestVersion);
  std::u16string name;
  if (!stream.ReadText(name, kTextModeTaggedOrZero, kAttrCodePage)) ThrowModuleError(310011);
  const int32_t property = stream.ReadDwordValue();
  block.End();
  // The target is found again before output.
  SetTargetName(name.c_str());
  // Name and property are applied only after the block is closed, so a failed read leaves the old
  // ones in place. The name comes first: it drops the old target, and the property is then
  // recorded without one.
  SetProperty(property);
}

}  // namespace qz
