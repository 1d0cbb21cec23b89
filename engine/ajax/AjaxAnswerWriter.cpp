// The AJAX answer: frame, element parts by property number and kind, value formats.
#include "engine/ajax/AjaxAnswerWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/KindCast.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/PlaneState.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/host/Languages.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/ajax/KindAjaxParts.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/browser/ImageInfoCache.h"
#include "engine/tracking/TrackedKind.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// Bit in the word from OptionWordOf. WriteListOptions tests it: a list that is not visible still
// gets its rows written when this bit is set.
constexpr uint32_t kOptionListAlwaysOptions = 0x8;
// Page formats from this number on receive item captions and checks inside an OPTIONS block; lower
// ones receive just one checked assignment per item. WriteOptions makes the choice.
constexpr uint32_t kFormatOptionParts = 7153;
// Number of the message that WriteListOptions sends in place of the rows once a list has reached
// its maximum row count.
constexpr int32_t kMessageTooManyRows = 4913;

// Query number that WriteClientPart sends to fill the PARAM attribute of a RECHARGE tag.
constexpr int32_t kQueryImageParam = 8;
// The client part that carries a control's groups (property 33).
constexpr int32_t kQueryGroups = 47;

// The result can be null when the element's kind does not offer the interface T, so callers test
// it before use.
template <typename T>
T* KindOf(CElement* element) {
  return KindCast<T>(element);
}

// An element without the tracking interface yields 0, so each option bit then reads as switched
// off.
uint32_t OptionWordOf(CElement* element) {
  auto* kind = KindOf<ITrackedKind>(element);
  return kind ? kind->GetTrackingOptions() : 0;
}

// An information query of one kind.
class CAjaxInfoQuery final : public IHostQuery {
 public:
  // The query carries nothing but its number; subkind and name stay at fixed neutral values.
  // WriteClientPart builds one on the stack for each request.
  explicit CAjaxInfoQuery(int32_t kind) : m_nKind(kind) {}
  int32_t GetKind() override { return m_nKind; }
  int32_t GetSubKind() override { return 0; }
  const char16_t* GetName() override { return u""; }

 private:
  int32_t m_nKind;
};

// Tries the integer reading first, where a code below 100 means success, then falls back to the
// double reading and cuts the fraction: 2.7 becomes 2. A non-finite number or one outside the
// 32-bit range is refused, because casting it to int32_t would be undefined behaviour.
bool ValueAsInt(const CValue& value, int32_t& out) {
  if (value.GetInt(out) < 100) return true;
  const double number = value.GetDouble(0);
  if (!std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0) return false;
  out = static_cast<int32_t>(number);
  return true;
}

// Parts of the property table.
enum class EPart : uint8_t {
  // Each value selects one case of the switch in WritePropertyPart, so a new part needs both an
  // enumerator here and a case there.
  kGeneric,
  kWhole,
  kValue,
  kCaption,
  kOwnProperty,
  kVerticalOffset,
  kHorizontalOffset,
  kState,
  kVisibility,
  kText,
  kGroups,
  kImageRefresh,
  kBold,
  kFontSize,
  kAssistedRows,
  kPlane,
  kImagePath,
};

// One row of the table. WritePropertyPart reads nFormat just for kGeneric rows; the other parts
// choose their format in their own case, so changing the number in such a row has no effect.
struct CPropertyRule {
  int32_t nProperty;
  EPart ePart;
  int8_t nFormat;
};

// The property parts; a property that is not listed is generic with format 1.
constexpr CPropertyRule kPropertyRules[] = {
    {-1, EPart::kWhole, 0},         {1, EPart::kValue, 0},
    {3, EPart::kCaption, 1},        {96, EPart::kCaption, 1},
    {4, EPart::kOwnProperty, 1},    {27, EPart::kOwnProperty, 1},
    {5, EPart::kVerticalOffset, 3}, {6, EPart::kHorizontalOffset, 3},
    {10, EPart::kGeneric, 5},       {11, EPart::kGeneric, 5},
    {123, EPart::kGeneric, 5},      {12, EPart::kState, 0},
    {18, EPart::kVisibility, 1},    {21, EPart::kText, 2},
    {33, EPart::kGroups, 0},        {34, EPart::kImageRefresh, 0},
    {38, EPart::kGeneric, 1},       {39, EPart::kGeneric, 1},
    {49, EPart::kGeneric, 1},       {58, EPart::kGeneric, 1},
    {113, EPart::kGeneric, 1},      {115, EPart::kGeneric, 1},
    {131, EPart::kGeneric, 1},      {41, EPart::kGeneric, 3},
    {42, EPart::kGeneric, 3},       {48, EPart::kGeneric, 3},
    {50, EPart::kGeneric, 3},       {52, EPart::kGeneric, 3},
    {55, EPart::kGeneric, 3},       {66, EPart::kGeneric, 3},
    {43, EPart::kGeneric, 6},       {53, EPart::kGeneric, 6},
    {54, EPart::kGeneric, 6},       {47, EPart::kBold, 3},
    {51, EPart::kFontSize, 1},      {63, EPart::kAssistedRows, 1},
    {118, EPart::kPlane, 3},        {122, EPart::kImagePath, 2},
};

// The rules by property number (-1 to the highest listed), made once from the list.
constexpr int32_t kHighestRuleProperty = 131;
using RuleIndex = std::array<CPropertyRule, kHighestRuleProperty + 2>;
// Slot property + 1 holds the rule, so -1 lands in slot 0 and 131 in slot 132, the last of 133.
// The index is built at compile time: a listed property above kHighestRuleProperty would reach
// past the array and stop the build, so raise that constant together with the list.
constexpr RuleIndex MakeRuleIndex() {
  RuleIndex index{};
  for (int32_t property = -1; property <= kHighestRuleProperty; ++property) {
    // The defaults go in first so that gaps in the list, such as property 2, hold the generic rule
    // with format 1; the listed rules then overwrite their slots. If a number were listed twice,
    // the later row would win.
    index[static_cast<size_t>(property + 1)] = {property, EPart::kGeneric, 1};
  }
  for (const CPropertyRule& rule : kPropertyRules) index[static_cast<size_t>(rule.nProperty + 1)] = rule;
  return index;
}
constexpr RuleIndex kRuleIndex = MakeRuleIndex();

// The range test must come before the lookup, since property numbers can lie outside the index.
// Property 200, for example, gets the same generic rule as an unlisted number inside it.
CPropertyRule FindPropertyRule(int32_t property) {
  if (property < -1 || property > kHighestRuleProperty) return {property, EPart::kGeneric, 1};
  return kRuleIndex[static_cast<size_t>(property + 1)];
}

// The writer's format of property 1 for the kind's value format.
int32_t ValueFormatOf(int32_t type) {
  // Integer and double kinds get their numeric formats; text kinds, and any value the switch does
  // not name, fall through to plain text.
  switch (ValueFormatOfKind(type)) {
    case EKindValueFormat::kInteger: return CAjaxAnswerWriter::kFormatInteger;
    case EKindValueFormat::kDouble: return CAjaxAnswerWriter::kFormatDouble;
    case EKindValueFormat::kText: break;
  }
  return CAjaxAnswerWriter::kFormatText;
}

bool IsImageRefreshKind(int32_t type) { return ImageRefreshOfKind(type) != EKindImageRefresh::kNone; }

}  // namespace

std::u16string IAjaxRenderer::GetErrorText(const CXError& error) { return error.GetMessage(); }

// Resolves the control to its page element and builds that element's address. A control without a
// page site is used itself. A null control, a site without a page element, or an address that
// cannot be built gives an empty string.
std::u16string IAjaxRenderer::GetPageAddress(CElement* control) {
  IPageSite* site = control ? control->GetPage() : nullptr;
  CElement* page = site ? site->GetPageElement() : control;
  CRefString url;
  if (!page || BuildElementUrl(page, nullptr, 0, url, nullptr) == 0) return {};
  return {url.GetText(), static_cast<size_t>(url.GetLength())};
}

// The renderer and the image set may both be null: the methods test them and leave out the pieces
// that depend on them.
CAjaxAnswerWriter::CAjaxAnswerWriter(bool utf8, uint32_t codePage, bool escapeLineBreaks, const CAjaxPageInfo& page,
                                     IAjaxRenderer* renderer, CImageInfoPageClient* imageSet)
    : CXmlWriter(utf8, codePage, escapeLineBreaks), m_oPage(page), m_pRenderer(renderer), m_pImageSet(imageSet) {}

// ---- text pieces ---------------------------------------------------------------------

void CAjaxAnswerWriter::Number(int64_t value) {
  // 24 bytes cover the longest 64-bit number, which has 19 digits and a sign. The used length
  // grows by the characters really written, not by the reservation.
  char* out = Room(24);
  m_nUsed += static_cast<int32_t>(std::to_chars(out, out + 24, value).ptr - out);
}

// Writes a space, the name, the equals sign and the opening quote. The caller must write the value
// and then the closing quote. The name is copied unescaped, so it has to be a plain attribute
// name.
void CAjaxAnswerWriter::AttributeStart(std::string_view name) {
  const auto n = static_cast<int32_t>(name.size());
  char* out = Room(n + 3);
  out[0] = ' ';
  std::memcpy(out + 1, name.data(), name.size());
  out[n + 1] = '=';
  out[n + 2] = '"';
  m_nUsed += n + 3;
}

void CAjaxAnswerWriter::Attribute(std::string_view name, int64_t value) {
  // Name, number and quotes in one reservation: list rows write thousands of these.
  const auto n = static_cast<int32_t>(name.size());
  // The 28 spare bytes are the space, the equals sign and two quotes, plus 24 for the digits. Any
  // character added to this form needs a larger reservation.
  char* out = Room(n + 28);
  char* at = out;
  *at++ = ' ';
  std::memcpy(at, name.data(), name.size());
  at += n;
  *at++ = '=';
  *at++ = '"';
  at = std::to_chars(at, at + 24, value).ptr;
  *at++ = '"';
  m_nUsed += static_cast<int32_t>(at - out);
}

// The value is written without escaping, so the caller must pass text that is already fit for a
// quoted attribute; WideAttribute and NarrowAttribute escape theirs.
void CAjaxAnswerWriter::RawAttribute(std::string_view name, std::string_view value) {
  AttributeStart(name);
  Raw(value);
  AppendByte('"');
}

void CAjaxAnswerWriter::WideAttribute(std::string_view name, std::u16string_view value) {
  AttributeStart(name);
  Wide(value);
  AppendByte('"');
}

void CAjaxAnswerWriter::NarrowAttribute(std::string_view name, const char* value) {
  AttributeStart(name);
  WriteEscapedNarrow(value);
  AppendByte('"');
}

void CAjaxAnswerWriter::Wide(std::u16string_view text) {
  WriteEscapedText(text.data(), static_cast<int32_t>(text.size()));
}

// With UTF-8 output the bytes need only escaping. Otherwise the text goes through UTF-16, so that
// the wide path can bring it into the output's encoding.
void CAjaxAnswerWriter::Utf8(std::string_view text) {
  if (IsUtf8Output()) {
    WriteEscapedBytes(text.data(), static_cast<int32_t>(text.size()));
  } else {
    Wide(platform::Utf8ToUtf16(text));
  }
}

void CAjaxAnswerWriter::ValueText(const CValue& value) {
  // A wide text is read where it is, without a shared copy.
  const char16_t* wide = nullptr;
  uint32_t length = 0;
  if (value.ViewWideText(wide, length)) {
    WriteEscapedText(wide, static_cast<int32_t>(length));
    return;
  }
  CRefString text;
  // Codes from 100 up mean failure: a value that has no text form writes nothing, and the
  // surrounding tag stays empty.
  if (CValue::CopyAsString(value, 0, nullptr, text) >= 100) return;
  WriteEscapedText(text.GetText(), text.GetLength());
}

std::string CAjaxAnswerWriter::FormatDouble(double value) {
  // Handled before formatting, so that the spelling does not depend on the C runtime and no
  // decimal point is added to these words.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[64];
  // Up to 32 significant digits, sign, point and exponent fit well within the 64 bytes. A value of
  // 3 prints as "3" and leaves this function as "3.", while 0.5 already has its point.
  std::snprintf(text, sizeof text, "%.32g", value);
  std::string out(text);
  // The runtime's form keeps a decimal point after a whole number.
  if (out.find_first_of(".e") == std::string::npos) out += '.';
  return out;
}

// Escapes in a single pass, so a backslash added for one character is not escaped again. This
// covers the script level only; callers must still escape the result for XML, as WriteJsAssign
// does through Wide.
std::u16string CAjaxAnswerWriter::JsStringEscape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'\'': out += u"\\'"; break;
      case u'"': out += u"\\\""; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      case u'<': out += u"\\x3C"; break;
      case 0x2028: out += u"\\u2028"; break;
      case 0x2029: out += u"\\u2029"; break;
      default:
        // Control characters without a short form become two hex digits, high half first: 0x1B
        // turns into \x1B.
        if (c < 0x20) {
          static constexpr char16_t kHex[] = u"0123456789ABCDEF";
          out += u"\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += c;
        }
    }
  }
  return out;
}

// ---- layout rules --------------------------------------------------------------------

int32_t CAjaxAnswerWriter::RadioDisplayedIndex(int32_t i, int32_t n, int32_t c) {
  // Turns a zero-based item number i into its zero-based place when n items fill c columns from
  // top to bottom but are numbered along the rows. Arguments out of range give 0, which also keeps
  // the divisions below away from a zero divisor.
  if (c <= 0 || n <= 0 || i < 0 || i >= n) return 0;
  const int32_t rows = (n + c - 1) / c;
  // With full columns a formula is enough. For n = 6 and c = 3 there are 2 rows; item 3 is in
  // column 1, row 1, so its place is 1 + 1 * 3 = 4.
  if (n % c == 0) return (i / rows) + (i % rows) * c;
  // Filled column by column, numbered row by row.
  const int32_t row = i % rows;
  const int32_t column = i / rows;
  int32_t index = 0;
  // With gaps the cells that exist are counted, first in all the rows above, then to the left in
  // the same row. For n = 5, c = 3 and i = 3 there are 2 rows, and the item is in row 1, column 1:
  // row 0 holds 3 items and one stands to its left, giving 4.
  for (int32_t r = 0; r < row; ++r) {
    for (int32_t k = 0; k < c; ++k) {
      if (k * rows + r < n) ++index;
    }
  }
  for (int32_t k = 0; k < column; ++k) {
    if (k * rows + row < n) ++index;
  }
  return index;
}

void CAjaxAnswerWriter::LooperCell(int64_t index, int32_t c, int64_t& line, int64_t& column) {
  if (c <= 0) {
    line = 0;
    column = 0;
    return;
  }
  line = index / c;
  column = index % c;
}

// ---- JavaScript statements -----------------------------------------------------------

void CAjaxAnswerWriter::WriteJsAssign(std::string_view target, std::string_view text, std::u16string_view wide,
                                      bool quoted) {
  // The value is text followed by wide; callers here fill one and leave the other empty. The
  // target starts with a dot or a bracket in these calls, so the statement is a fragment that the
  // browser side has to complete with an object.
  Raw("<JS>");
  WriteEscapedBytes(target.data(), static_cast<int32_t>(target.size()));
  AppendByte('=');
  if (quoted) {
    // The browser runs the statement: a quoted value is escaped for a script string
    // first, so that no quote, backslash, line terminator or "</" of it ends the
    // string, then for XML like the rest.
    Raw("&quot;");
    Wide(JsStringEscape(platform::Utf8ToUtf16(text)));
    Wide(JsStringEscape(wide));
    Raw("&quot;");
  } else {
    // Unquoted values get XML escaping only, so they must already be script expressions, such as
    // true, -1 or 0.
    WriteEscapedBytes(text.data(), static_cast<int32_t>(text.size()));
    Wide(wide);
  }
  Raw("</JS>");
}

void CAjaxAnswerWriter::WriteJsBoolean(std::string_view target, bool flag) {
  WriteJsAssign(target, flag ? "true" : "false", {}, false);
}

// Builds the index into the target without a temporary string: the prefix ".options[", index 2,
// suffix "].selected" and true give ".options[2].selected=true".
void CAjaxAnswerWriter::WriteJsIndexed(std::string_view prefix, int64_t index, std::string_view suffix, bool flag) {
  Raw("<JS>");
  WriteEscapedBytes(prefix.data(), static_cast<int32_t>(prefix.size()));
  Number(index);
  WriteEscapedBytes(suffix.data(), static_cast<int32_t>(suffix.size()));
  Raw(flag ? "=true</JS>" : "=false</JS>");
}

// Switches an attribute that needs no value: setting creates an empty attribute node, clearing
// removes it by name. The name is placed between script quotes without script escaping, so it must
// be a plain attribute name.
void CAjaxAnswerWriter::WriteJsAttribute(const char* name, bool set) {
  Raw("<JS>");
  Raw(set ? ".setAttributeNode(document.createAttribute(\"" : ".removeAttribute(\"");
  AppendText(name);
  Raw(set ? "\"))" : "\")");
  Raw("</JS>");
}

// Writes just the expression, without a JS tag, for use inside a larger statement. The alias is
// escaped for the script string first and for XML second; the quotes around it are entities that
// the XML parser turns back into apostrophes.
void CAjaxAnswerWriter::WriteJsElementExpression(std::string_view alias) {
  Raw("oGetObjetChamp(&apos;");
  Wide(JsStringEscape(platform::Utf8ToUtf16(alias)));
  Raw("&apos;)");
}

// ---- the answer ----------------------------------------------------------------------

std::vector<CAccessList::CEntry> CAjaxAnswerWriter::PrepareEntries(const CAccessList& accessList,
                                                                   std::vector<CElement*>& planeList) {
  // The loops below and WriteElementParts rely on this order: entries of one element stand side by
  // side, and its whole-element entry (-1) comes before its other properties.
  std::vector<CAccessList::CEntry> entries = accessList.Sorted();
  // A whole-element part that carries the element's text (a token edit's): the text
  // entry goes.
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    CElement* element = entries[i].pElement;
    if (entries[i].nProperty != -1 || !AjaxPartsOf(element).WholeCarriesText(element)) continue;
    for (size_t j = i + 1; j < entries.size() && entries[j].pElement == element; ++j) {
      if (entries[j].nProperty != kPropDisplayedValue) continue;
      // Left out of the answer only: the access list still holds the pair, and its
      // release tells the element once that the access of its text ended.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(j));
      break;
    }
  }
  // Planes whose current plane the browser does not show yet come first, outermost
  // plane only.
  std::vector<CElement*> collected;
  // Collects elements whose plane option is on and whose current plane has not been shown. Planes
  // the browser already has are left to the ordinary entry, which sends just the number.
  for (const CAccessList::CEntry& entry : entries) {
    if (entry.nProperty != kPropPlane) continue;
    CPlaneState* state = entry.pElement->GetPlaneState();
    if (!state || !state->HasOption(1) || state->IsPlaneShown(state->GetPlane())) continue;
    collected.push_back(entry.pElement);
  }
  planeList.clear();
  for (CElement* element : collected) {
    bool nested = false;
    for (CElement* other : collected) {
      // An element below another collected one is dropped from the plane list, because the outer
      // element's part already renders its code block and names the plane elements beneath it.
      if (other != element && element->IsDescendantOf(other)) nested = true;
    }
    if (!nested) planeList.push_back(element);
  }
  for (CElement* element : planeList) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const CAccessList::CEntry& entry) {
      return entry.pElement == element && entry.nProperty == kPropPlane;
    });
    if (it == entries.end()) continue;
    // The entry is copied first because erase invalidates the iterator. Each one is inserted at
    // the very front, so planes A and B end up as B, A. Other entries of the same element keep
    // their sorted place, so that element can open a second CHAMP tag later in the answer.
    const CAccessList::CEntry moved = *it;
    entries.erase(it);
    entries.insert(entries.begin(), moved);
  }
  return entries;
}

// Writes the frame in every case and returns whether anything was put inside it, so a false result
// still leaves an empty ZAJAX element in the buffer.
bool CAjaxAnswerWriter::WritePageAnswer(const CAccessList& accessList, CPendingListAnswer* pending,
                                        const uint8_t* result, int32_t resultLength) {
  const uint32_t flags = m_pRenderer ? m_pRenderer->GetAnswerFlags() : 0;
  bool written = false;
  // Room for a usual answer at once, so that a large answer is not copied at every
  // doubling of the buffer.
  int64_t estimate = 64 * static_cast<int64_t>(accessList.Size()) + resultLength;
  if (estimate > GetCapacity() && estimate < (int64_t{1} << 28)) Reserve(static_cast<int32_t>(estimate));
  Raw("<ZAJAX>");
  if (flags & IAjaxRenderer::kWantElementParts) {
    std::vector<CElement*> planeList;
    const std::vector<CAccessList::CEntry> entries = PrepareEntries(accessList, planeList);
    if (WriteElementParts(entries, pending ? pending->m_pControl : nullptr, planeList)) written = true;
    if (pending) {
      // The list answer counts as written only if the buffer grew, so the length is compared and
      // the return value is dropped.
      const int32_t before = m_nUsed;
      (void)WriteListAnswer(*pending);
      if (m_nUsed != before) written = true;
    }
    // The renderer is not null here: without one the flags are 0 and this branch is not entered.
    const std::u16string script = m_pRenderer->GetJavaScript();
    if (!script.empty()) {
      // The statements reach the browser as the element's text: escaped, so that a
      // "<" or "&" in them cannot break the answer.
      Raw("<JS>");
      Wide(script);
      Raw("</JS>");
      written = true;
    }
    if (m_nSocialBits != 0) {
      Raw("<LIENSOCIAL>");
      char text[24];
      // The bits are an unsigned 64-bit number. Number() takes a signed one and would print a
      // minus sign once the top bit is set. The longest value has 20 digits, so 24 bytes hold it
      // with its terminator.
      const int n = std::snprintf(text, sizeof text, "%" PRIu64, m_nSocialBits);
      AppendBytes(text, n);
      Raw("</LIENSOCIAL>");
      written = true;
    }
  }
  // The result does not depend on the answer flags, so it is also sent when there is no renderer.
  // It goes out as CDATA with an explicit length.
  if (result) {
    Raw("<RESULTAT>");
    WriteCData(reinterpret_cast<const char*>(result), resultLength);
    Raw("</RESULTAT>");
    written = true;
  }
  if (flags & IAjaxRenderer::kWantSyncVariables) {
    for (const CAjaxSyncVariable& variable : m_oPage.tabSyncVariables) {
      Raw("<VARSYNC");
      WideAttribute("parentnom", variable.sParentName);
      Attribute("parenttype", variable.nParentType);
      WideAttribute("nom", variable.sName);
      AppendByte('>');
      // A variable without a value still gets its tag, left empty, so that the browser receives
      // its name and parent.
      if (variable.bHasValue) Wide(variable.sValue);
      Raw("</VARSYNC>");
      written = true;
    }
  }
  if (m_pImageSet) {
    CHostValueAnswer answer;
    // A failed call leaves out the tag entirely. After a success the tag is written even if the
    // value cannot be read as text or bytes.
    if (m_pImageSet->WriteImageInfoJson(answer, 0)) {
      Raw("<GALERIESIDS>");
      // Wide text goes through the wide path; any other value is read as a byte buffer and treated
      // as UTF-8.
      if (answer.oValue.GetTypeCode() == kTypeWideText) {
        CRefString text;
        if (CValue::CopyAsString(answer.oValue, 0, nullptr, text) < 100)
          Wide({text.GetText(), size_t(text.GetLength())});
      } else {
        CRefBuffer bytes;
        if (answer.oValue.GetBuffer(bytes) < 100) Utf8({bytes.GetText(), size_t(bytes.GetLength())});
      }
      Raw("</GALERIESIDS>");
      written = true;
    }
  }
  Raw("</ZAJAX>");
  return written;
}

// Groups neighbouring entries of one element under a single CHAMP tag by remembering the element
// that is open. It returns true once any element was opened, even if all its parts were then left
// out.
bool CAjaxAnswerWriter::WriteElementParts(const std::vector<CAccessList::CEntry>& entries, CElement* pendingControl,
                                          const std::vector<CElement*>& planeList) {
  CElement* open = nullptr;
  for (const CAccessList::CEntry& entry : entries) {
    CElement* element = entry.pElement;
    // The whole part of the pending control is skipped because WritePageAnswer writes that
    // control's list answer afterwards. Its other properties are still written here.
    if (element == pendingControl && entry.nProperty == -1) continue;
    // Tested before the tag is opened, so an element outside the current plane leaves no empty
    // CHAMP behind.
    if (!element->IsInCurrentPlane()) continue;
    if (element != open) {
      if (open) Raw("</CHAMP>");
      open = element;
      Raw("<CHAMP");
      // The alias is any text code can set: escaped like every other attribute value.
      NarrowAttribute("ALIAS", element->GetAlias());
      Attribute("TYPE", element->GetTypeCode());
      AppendByte('>');
    }
    WritePropertyPart(element, entry.nProperty, planeList);
  }
  if (open) Raw("</CHAMP>");
  return open != nullptr;
}

// ---- property parts ------------------------------------------------------------------

void CAjaxAnswerWriter::WritePropertyValue(int32_t property, const CValue& value, int32_t format,
                                           std::string_view prefix, const char* attributeName,
                                           std::string_view attributeValue, int64_t offset) {
  // Writes one complete PROP tag. A value that cannot be brought into the requested format leaves
  // the tag empty rather than dropping it, so the browser still sees the property number.
  Raw("<PROP");
  Attribute("NUM", property);
  if (attributeName) RawAttribute(attributeName, attributeValue);
  AppendByte('>');
  // The prefix is written without escaping directly before the value; WriteImageAddressPart uses
  // it for the base address.
  Raw(prefix);
  switch (format) {
    case kFormatUtf8Text:
      if (value.GetTypeCode() == kTypeNarrowText && IsUtf8Output()) {
        CRefBuffer bytes;
        static_cast<void>(const_cast<CValue&>(value).GetBuffer(bytes));
        const std::string_view view(bytes.GetText(), static_cast<size_t>(bytes.GetLength()));
        // Narrow text that is already valid UTF-8 is copied with escaping only. Other bytes would
        // make the answer malformed, so they leave this branch and take the converting path of
        // ValueText.
        if (platform::IsValidUtf8(view.data(), view.size())) {
          WriteEscapedBytes(view.data(), static_cast<int32_t>(view.size()));
          break;
        }
      }
      ValueText(value);
      break;
    case kFormatInteger: {
      int32_t number = 0;
      // The offset is 64 bits wide, so the sum cannot wrap before it is clamped: 200 with offset
      // -20 writes 180, and a sum below INT32_MIN writes INT32_MIN.
      if (ValueAsInt(value, number)) Number(std::clamp<int64_t>(number + offset, INT32_MIN, INT32_MAX));
      break;
    }
    case kFormatDouble: Raw(FormatDouble(value.GetDouble(0))); break;
    case kFormatColour: {
      int32_t colour = 0;
      char text[32];
      if (ValueAsInt(value, colour) && FormatCssColour(static_cast<uint32_t>(colour), text, 0xFF)) AppendText(text);
      break;
    }
    case kFormatRendered: {
      std::u16string text;
      if (m_pRenderer && m_pRenderer->FormatPropertyValue(property, value, text)) Wide(text);
      break;
    }
    default: ValueText(value); break;
  }
  Raw("</PROP>");
}

// The property is read before the first byte is written. If the element does not have it, the
// exception passes to WritePropertyPart, which leaves the part out.
void CAjaxAnswerWriter::WriteGeneric(CElement* element, int32_t property, int32_t format, const char* attributeName,
                                     std::string_view attributeValue, int64_t offset) {
  CValue value;
  element->GetPropertyByNumber(property, value);
  WritePropertyValue(property, value, format, {}, attributeName, attributeValue, offset);
}

void CAjaxAnswerWriter::WritePropertyPart(CElement* element, int32_t property,
                                          const std::vector<CElement*>& planeList) {
  // Remembered so that a part can be taken back whole, tags included, when the element turns out
  // not to have the property partway through. Any other exception passes on to the caller with the
  // buffer as it stands.
  const int32_t mark = m_nUsed;
  const CPropertyRule rule = FindPropertyRule(property);
  const CKindAjaxParts& parts = AjaxPartsOf(element);
  try {
    switch (rule.ePart) {
      case EPart::kGeneric: WriteGeneric(element, property, rule.nFormat); break;
      case EPart::kWhole: parts.WriteWhole(*this, element); break;
      case EPart::kValue: parts.WriteValue(*this, element, property); break;
      case EPart::kCaption: {
        std::string attribute;
        const char* name = parts.CaptionAttribute(*this, element, attribute);
        // The HTML caption comes from the element's client part, which is written inside a
        // hand-made tag; the plain caption is an ordinary text value. Both carry the same optional
        // attribute supplied by the kind.
        if (property == kPropHtmlCaption) {
          Raw("<PROP");
          Attribute("NUM", 96);
          if (name) RawAttribute(name, attribute);
          AppendByte('>');
          WriteClientPart(element, kQueryCaption);
          Raw("</PROP>");
        } else {
          WriteGeneric(element, property, kFormatText, name, attribute);
        }
        break;
      }
      case EPart::kOwnProperty: WriteGeneric(element, property, kFormatText); break;
      case EPart::kVerticalOffset:
      case EPart::kHorizontalOffset: {
        // The sides come from saved bytes and may hold any 32-bit value: summed wide,
        // and the written size kept within 32 bits (WritePropertyValue clamps).
        int64_t sides = 0;
        CVisualElement* visual = element->AsVisual();
        // For kinds whose size leaves out the sides, margins, borders and paddings are taken off
        // the written number. With margins of 5, borders of 1 and paddings of 4 on both sides the
        // sum is 20, so a size of 200 is sent as 180. Elements that are not visual keep 0.
        if (visual && parts.SizeLeavesOutSides()) {
          const bool vertical = rule.ePart == EPart::kVerticalOffset;
          for (const CBox* box : {&visual->GetMargins(), &visual->GetBorders(), &visual->GetPaddings()}) {
            sides += vertical ? int64_t{box->nTop} + box->nBottom : int64_t{box->nLeft} + box->nRight;
          }
        }
        WriteGeneric(element, property, kFormatInteger, nullptr, {}, -sides);
        break;
      }
      case EPart::kState: {
        CValue value;
        element->GetPropertyByNumber(12, value);
        int32_t state = 0;
        ValueAsInt(value, state);
        parts.WriteState(*this, element, state);
        break;
      }
      case EPart::kVisibility: {
        CValue value;
        RequireRefOk(value.SetText(element->IsVisibleSelf() ? u"1" : u"0"));
        CElement* owner = element->GetOwner();
        CContainerElement* container = owner ? owner->AsContainer() : nullptr;
        const uint32_t options = container ? container->GetOptions() : 0;
        // The first option bit of the owning container wins over the second, and the second
        // applies to controls only. Without a container as owner the plain form is written.
        if (options & 1u) {
          WritePropertyValue(18, value, kFormatText, {}, "PARENTRELATIF", "1");
        } else if (element->AsControl() && (options & 2u)) {
          WritePropertyValue(18, value, kFormatText, {}, "PARENTFLUX", "1");
        } else {
          WritePropertyValue(18, value, kFormatText);
        }
        break;
      }
      case EPart::kText: {
        // The text is read in read mode 1. The mode belongs to the element and outlives this
        // answer, so the previous one is restored on both ways out, before the value is written.
        const int32_t before = element->GetReadMode();
        element->SetReadMode(1);
        CValue value;
        try {
          element->GetPropertyByNumber(21, value);
        } catch (...) {
          element->SetReadMode(before);
          throw;
        }
        element->SetReadMode(before);
        WritePropertyValue(21, value, kFormatUtf8Text);
        parts.AfterText(*this, element);
        break;
      }
      case EPart::kGroups:
        Raw("<PROP NUM=\"33\">");
        WriteClientPart(element, kQueryGroups);
        Raw("</PROP>");
        break;
      case EPart::kImageRefresh: WriteImageRefresh(element, element->GetTypeCode()); break;
      case EPart::kBold: {
        CValue value;
        element->GetPropertyByNumber(47, value);
        // A yes/no value becomes the usual CSS weight, 700 for bold and 400 for normal; a value
        // that is already a number passes through.
        if (value.GetTypeCode() == kTypeBoolean) value.SetInt(value.GetAsBoolean(0) ? 700 : 400);
        WritePropertyValue(47, value, kFormatInteger);
        break;
      }
      case EPart::kFontSize: {
        CValue value;
        element->GetPropertyByNumber(51, value);
        CValue text;
        RequireRefOk(text.SetText(u""));
        if (!value.IsEmpty() && !CValue::IsEmptyText(value)) {
          const double size = value.GetDouble(0);
          const double whole = std::floor(size);
          // Rounds to whole points with an exact half going down: 10.5 gives 10pt and 10.6 gives
          // 11pt.
          const double rounded = size - whole > 0.5 ? whole + 1 : whole;
          // Zero, negative, huge and NaN sizes fail this test and leave the text empty. 0.4, for
          // instance, rounds to 0 and sends an empty value; the upper bound also keeps the integer
          // cast in range.
          if (rounded > 0 && rounded < 1e9) {
            const std::string points = std::to_string(static_cast<int64_t>(rounded)) + "pt";
            RequireRefOk(text.SetText(platform::Utf8ToUtf16(points).c_str()));
          }
        }
        WritePropertyValue(51, text, kFormatText);
        break;
      }
      case EPart::kAssistedRows: parts.WriteAssistedRows(*this, element, property); break;
      case EPart::kPlane:
        // An element in the plane list gets its code block, because the browser does not show that
        // plane yet. For the rest, nested planes included, the plane number is enough.
        if (std::find(planeList.begin(), planeList.end(), element) != planeList.end()) {
          WritePlanePart(element);
        } else {
          WriteGeneric(element, property, kFormatInteger);
        }
        break;
      case EPart::kImagePath: WriteGeneric(element, property, kFormatUtf8Text); break;
    }
  } catch (const CXPropNomImplemente&) {
    // The element does not have the property: its part is left out whole.
    m_nUsed = mark;
  }
}

// For kinds with an image refresh the value is the picture itself, so property is not used for
// them; other kinds write the property in their own value format.
void CAjaxAnswerWriter::WriteGenericValue(CElement* element, int32_t property) {
  const int32_t type = element->GetTypeCode();
  if (IsImageRefreshKind(type)) {
    WriteImageRefresh(element, type);
  } else {
    WriteGeneric(element, property, ValueFormatOf(type));
  }
}

// The stored selection counts from 1 in item order, and the browser needs the place in displayed
// order. Selection 4 among 5 items in 3 columns becomes item 3 and is written as 4. A selection of
// zero or less is written unchanged.
void CAjaxAnswerWriter::WriteRadioValue(CElement* element) {
  CValue value;
  element->GetPropertyByNumber(1, value);
  int32_t selected = 0;
  ValueAsInt(value, selected);
  int32_t shown = selected;
  if (selected > 0) {
    auto* items = KindOf<IAjaxItemsKind>(element);
    const int32_t n = items ? items->GetItemCount() : 0;
    const int32_t c = items ? items->GetColumnCount() : 1;
    shown = RadioDisplayedIndex(selected - 1, n, c);
  }
  CValue index;
  index.SetInt(shown);
  WritePropertyValue(1, index, kFormatInteger);
}

// Writes the plane number, the aliases of descendants that have a plane state, and then the
// element's code block. The tag is closed after the list, so the aliases must be complete before
// any content.
void CAjaxAnswerWriter::WritePlanePart(CElement* element) {
  CPlaneState* state = element->GetPlaneState();
  Raw("<PROP");
  Attribute("NUM", 118);
  Attribute("PLAN", state ? state->GetPlane() : 0);
  Raw(" FILS=\"");
  bool first = true;
  std::vector<CElement*> pending;
  auto pushChildren = [&](CElement* parent) {
    CContainerElement* container = parent->AsContainer();
    if (!container) return;
    // Children are pushed last to first so that the stack hands them back in their own order, each
    // followed by its own descendants. With children A and B, and C below A, the visit order is A,
    // C, B.
    for (int32_t i = container->GetChildCount() - 1; i >= 0; --i) pending.push_back(container->GetChild(i));
  };
  pushChildren(element);
  while (!pending.empty()) {
    CElement* child = pending.back();
    pending.pop_back();
    if (!child) continue;
    // Elements without a plane state are not listed, but their children are still searched. The
    // separator goes before each alias except the first.
    if (child->GetPlaneState()) {
      if (!first) AppendByte(';');
      first = false;
      WriteEscapedNarrow(child->GetAlias());
    }
    pushChildren(child);
  }
  Raw("\">");
  WriteCodeBlock(element, 7);
  Raw("</PROP>");
}

// ---- state part ----------------------------------------------------------------------

void CAjaxAnswerWriter::WriteStateTag(int32_t state, CElement* element, int32_t codeKind) {
  // With a null element the tag holds just the state number, as WriteGenericState uses it;
  // otherwise the element's code block becomes its content.
  Raw("<PROP");
  Attribute("NUM", 12);
  Attribute("ETAT", state);
  AppendByte('>');
  if (element) WriteCodeBlock(element, codeKind);
  Raw("</PROP>");
}

// Passes the state to the parts object of the element's kind, the same route that
// WritePropertyPart takes for property 12.
void CAjaxAnswerWriter::WriteStatePart(CElement* element, int32_t state) {
  AjaxPartsOf(element).WriteState(*this, element, state);
}

// Both flags are written for every state, so returning to an active state also clears what an
// earlier answer had set. State 4 is the one that disables.
void CAjaxAnswerWriter::WriteGenericState(int32_t state) {
  WriteJsBoolean(".readOnly", IsInactiveState(state));
  WriteJsBoolean(".disabled", state == 4);
  WriteStateTag(state, nullptr, 0);
}

// ---- options -------------------------------------------------------------------------

void CAjaxAnswerWriter::WriteOptions(CElement* control, bool withChecked) {
  // Without the items interface n is 0. The loops then do not run, which is why they use items
  // without a test.
  auto* items = KindOf<IAjaxItemsKind>(control);
  const int32_t n = items ? items->GetItemCount() : 0;
  // These page formats cannot take captions, so without check marks there is nothing to send and
  // the method writes nothing.
  if (m_oPage.nFormat < kFormatOptionParts) {
    if (!withChecked) return;
    const int32_t c = items ? items->GetColumnCount() : 1;
    for (int32_t i = 0; i < n; ++i) {
      // Converts item order into displayed order and adds 1: item 3 of 5 in 3 columns is at place
      // 4, so it sets [5].checked.
      WriteJsIndexed("[", int64_t{RadioDisplayedIndex(i, n, c)} + 1, "].checked", items->IsItemChecked(i));
    }
    return;
  }
  Raw("<OPTIONS>");
  for (int32_t i = 0; i < n; ++i) {
    const bool html = items->IsItemCaptionHtml(i);
    Raw("<OPTION");
    if (withChecked) Attribute("COCHE", items->IsItemChecked(i) ? 1 : 0);
    if (html) Attribute("HTML", 1);
    AppendByte('>');
    // A missing item still yields an empty OPTION, so the options after it keep their positions.
    CElement* item = items->GetItem(i);
    if (item) {
      if (html) {
        WriteClientPart(item, kQueryCaption);
      } else {
        CValue caption;
        // Caught here so that one item without a caption gives one empty OPTION. If the exception
        // went further, WritePropertyPart would throw away the whole part.
        try {
          item->GetPropertyByNumber(3, caption);
          ValueText(caption);
        } catch (const CXPropNomImplemente&) {
        }
      }
    }
    Raw("</OPTION>");
  }
  Raw("</OPTIONS>");
}

// Writes one OPTION per row in row order, so a row's number matches the option index that
// WriteListSelection uses. A null list writes nothing.
void CAjaxAnswerWriter::WriteOptionRows(IAjaxListKind* list) {
  const int64_t rows = list ? list->GetRowCount() : 0;
  for (int64_t row = 0; row < rows; ++row) {
    CValue text;
    list->GetRowText(row, text);
    Raw("<OPTION>");
    ValueText(text);
    Raw("</OPTION>");
  }
}

void CAjaxAnswerWriter::WriteListSelection(IAjaxListKind* list, bool combo) {
  std::vector<int64_t> selected;
  if (list) list->GetSelectedRows(selected);
  // With no selected row a list is cleared through index -1, while a combo with rows selects its
  // first one. An empty combo gets no statement, since it has no option 0.
  if (selected.empty()) {
    if (!combo) {
      WriteJsAssign(".selectedIndex", "-1", {}, false);
    } else if (list && list->GetRowCount() > 0) {
      WriteJsIndexed(".options[", 0, "].selected", true);
    }
    return;
  }
  for (int64_t row : selected) WriteJsIndexed(".options[", row, "].selected", true);
}

void CAjaxAnswerWriter::WriteListOptions(IAjaxListKind* list, bool combo, CElement* control) {
  CContainerElement* container = control->AsContainer();
  // A container is asked for its own kind of visibility; any other element answers for itself
  // alone.
  const bool visible = container ? container->IsVisible() != 0 : control->IsVisibleSelf() != 0;
  if (!visible && (OptionWordOf(control) & kOptionListAlwaysOptions) == 0) return;
  // The old options are removed before the new block, so that rows from an earlier answer do not
  // remain.
  WriteJsAssign(".options.length", "0", {}, false);
  Raw("<OPTIONS>");
  const int64_t maximum = list ? list->GetMaxRowCount() : 0;
  // A maximum of 0 means no limit. The test includes equality: with a maximum of 100, a list of
  // exactly 100 rows already sends the message instead of its rows. If the text cannot be found,
  // the tag is sent empty.
  if (maximum > 0 && list->GetRowCount() >= maximum) {
    std::u16string text;
    if (!GetMessageText(gModuleErrorSource, kMessageTooManyRows, text)) text.clear();
    Raw("<SATURATION>");
    Wide(text);
    Raw("</SATURATION>");
  } else {
    WriteOptionRows(list);
  }
  Raw("</OPTIONS>");
  // Comes after the options because the statements address them by index.
  WriteListSelection(list, combo);
}

// ---- images --------------------------------------------------------------------------

void CAjaxAnswerWriter::WriteImageAddressPart(CElement* element) {
  CValue value;
  element->GetPropertyByNumber(34, value);
  // The base address is put before the value without escaping, so the renderer must return it
  // ready for XML. Without a renderer the value stands alone.
  const std::string base = m_pRenderer ? m_pRenderer->GetImageBaseAddress() : std::string();
  WritePropertyValue(34, value, kFormatText, base);
}

void CAjaxAnswerWriter::WriteImageRefresh(CElement* element, int32_t type) {
  // The kind decides among three ways: an address part, a reload tag for an image whose animation
  // is on, or a direct assignment to src. An animated kind whose animation is off falls back to
  // the address part.
  const EKindImageRefresh refresh = ImageRefreshOfKind(type);
  if (refresh == EKindImageRefresh::kAddress) {
    WriteImageAddressPart(element);
    return;
  }
  if (refresh == EKindImageRefresh::kAnimated) {
    auto* tracked = KindOf<ITrackedKind>(element);
    if (tracked && tracked->IsAnimationOn()) {
      Raw("<RECHARGE ");
      auto* image = KindOf<IAjaxImageKind>(element);
      // PARAM is added only when the image has a source; otherwise the tag goes out without it.
      if (image && image->HasImageSource()) {
        Raw("PARAM=\"");
        WriteClientPart(element, kQueryImageParam);
        Raw("\" ");
      }
      Raw("/>");
      return;
    }
    WriteImageAddressPart(element);
    return;
  }
  auto* image = KindOf<IAjaxImageKind>(element);
  // An element without the image interface assigns an empty address. The value is quoted, so it is
  // escaped for the script string as well as for XML.
  WriteJsAssign(".src", {}, image ? image->GetImageAddress() : std::u16string(), true);
}

// ---- whole-element parts -------------------------------------------------------------

void CAjaxAnswerWriter::WriteWholeElement(CElement* element) { AjaxPartsOf(element).WriteWhole(*this, element); }

// ---- code blocks and client parts ----------------------------------------------------

bool CAjaxAnswerWriter::WriteCodeBlock(CElement* element, int32_t codeKind, const CAjaxRowContext* row) {
  std::vector<CCodePiece> pieces;
  // Returns false with nothing written when there is no renderer or it declines the block. An
  // enclosing tag that the caller already opened then stays empty.
  if (!m_pRenderer || !m_pRenderer->RenderCodeBlock(element, codeKind, row, pieces)) return false;
  for (const CCodePiece& piece : pieces) {
    const std::string& bytes = piece.sBytes;
    const auto size = static_cast<int32_t>(bytes.size());
    auto wrapped = [&](const char* open, const char* close) {
      Raw(open);
      WriteCData(bytes.data(), size);
      Raw(close);
    };
    switch (piece.nKind) {
      case 0:
      case 10:
      case 11: WriteWithoutControls(bytes.data(), size); break;
      case 7: WriteCData(bytes.data(), size); break;
      case 1: wrapped("<STYLE>", "</STYLE>"); break;
      case 8: wrapped("<HAUT>", "</HAUT>"); break;
      case 9: wrapped("<BAS>", "</BAS>"); break;
      case 2: {
        // Both split points are clamped so that the three slices stay in order and within the
        // bytes. With 100 bytes and splits of 30 and 20, the second becomes 30: DEBUT gets 30
        // bytes, CORPS none and FIN 70.
        const size_t first = std::min(piece.nSplit1, bytes.size());
        const size_t second = std::min(std::max(piece.nSplit2, first), bytes.size());
        Raw("<DEBUT>");
        WriteCData(bytes.data(), static_cast<int32_t>(first));
        Raw("</DEBUT><CORPS>");
        WriteCData(bytes.data() + first, static_cast<int32_t>(second - first));
        Raw("</CORPS><FIN>");
        WriteCData(bytes.data() + second, static_cast<int32_t>(bytes.size() - second));
        Raw("</FIN>");
        break;
      }
      // Pieces of a kind not listed above are skipped, and the remaining pieces are still written.
      default: break;
    }
  }
  return true;
}

// Asks the element for the part with this query number and writes it escaped. A false result means
// nothing was written; the callers here ignore it and simply leave their tag or attribute empty.
bool CAjaxAnswerWriter::WriteClientPart(CElement* element, int32_t n) {
  CAjaxInfoQuery query(n);
  CQueryAnswer answer;
  element->QueryInfoSafe(query, answer);
  // Compared with the whole mask, so the answer is refused only when all the bits of kNoAnswer are
  // set.
  if ((answer.nFlags & CQueryAnswer::kNoAnswer) == CQueryAnswer::kNoAnswer) return false;
  // Narrow results are taken as UTF-8 bytes and converted only if the output needs it; other types
  // go through their text form.
  if (answer.oResult.GetTypeCode() == kTypeNarrowText) {
    CRefBuffer bytes;
    static_cast<void>(answer.oResult.GetBuffer(bytes));
    Utf8({bytes.GetText(), static_cast<size_t>(bytes.GetLength())});
  } else {
    ValueText(answer.oResult);
  }
  return true;
}

}  // namespace qz
