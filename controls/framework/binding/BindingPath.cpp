/*
 * Parses a binding text into up to three levels and moves values between a data context and an
 * element along them. A read fetches the item of level 0, then uses that value as the key to seek
 * the source of level 1, whose display item replaces it, and so on to level 2. A store goes back
 * through level 0 alone and is skipped for a path with links. Each level resolves its source name
 * on first use and keeps it until the text or the source changes. The path also holds a reference
 * to the last item between reads.
 */
#include "controls/framework/binding/BindingPath.h"

#include <limits>

#include "controls/framework/binding/HostBinding.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr char16_t kLevelSeparator = u'\t';

// The text of a value for messages (the empty text when it has none).
void ValueTextOf(const CValue& value, CRefString& out) {
  // The conversion gets a copy, so the caller's value stays as it is whatever the conversion does
  // to its argument.
  CValue copy(value);
  static_cast<void>(CValue::ConvertToString(copy, out));
}

// Cuts a trailing "[n]" off `part`; false when a "[" is not closed by a "]" that ends
// the part around a decimal number.
bool CutSubscript(COwnedString& part, int32_t& subscript) {
  // -1 stands for no subscript; a part without "[" passes unchanged.
  subscript = -1;
  const int32_t open = part.FindChar(u'[');
  if (open < 0) return true;
  const int32_t length = part.Length();
  // The shortest subscript is "[", one digit and "]", so "x[]" is refused, while "x[12]" has
  // length 5 and open 1, which leaves 4 characters.
  if (part.CharAt(length - 1) != u']' || length - open < 3) return false;
  int64_t number = 0;
  for (int32_t i = open + 1; i < length - 1; ++i) {
    const char16_t c = part.CharAt(i);
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
    // Tested after each digit, so the 64-bit number cannot overflow first: "[2147483647]" passes
    // and "[2147483648]" is refused.
    if (number > std::numeric_limits<int32_t>::max()) return false;
  }
  // The part is cut after the whole number has been checked, so a refusal leaves it unchanged.
  // "[0]" gives 0, which SubscriptOrOne keeps, since it replaces negative values.
  part.Truncate(open);
  subscript = static_cast<int32_t>(number);
  return true;
}

// The context's last error, raised on the element.
void ReportContextError(IHostDataContext* context, CElement* element, CXError* error) {
  // Without an error object from the caller, a local one collects the context's error and is
  // raised on the element here. With one, the caller has the error and nothing is raised.
  CXError local;
  CXError* target = error ? error : &local;
  context->ReportLastError(target, kReportLastErrorCode);
  if (!error && local.GetId() != 0) ReportPreparedError(element, local);
}

}  // namespace

// --- Levels ---

void CBindingLevel::Clear() {
  m_sSource.Set(nullptr);
  m_sResolved.Set(nullptr);
  m_sItem.Set(nullptr);
  m_sKey.Set(nullptr);
  m_nSubscript = -1;
}

// The name found is cached in the level, so code that changes m_sSource must also clear
// m_sResolved or the old name stays in use. Without a resolver, or when it finds no named source,
// the name as written is taken, so a level with both source and item resolves.
bool CBindingLevel::Resolve(IHostSourceResolver* resolver) {
  if (m_sSource.IsEmpty() || m_sItem.IsEmpty()) return false;
  if (m_sResolved.IsEmpty()) {
    IHostSource* found = resolver ? resolver->FindSource(m_sSource.GetText()) : nullptr;
    const char16_t* name = found ? found->GetName() : nullptr;
    m_sResolved.Set(name && *name ? name : m_sSource.GetText());
  }
  return !m_sResolved.IsEmpty();
}

bool IsEmptyBindingValue(const CValue& value) {
  if (value.IsNull() || (value.GetTypeWord() & kValueMarkerBit) != 0) return true;
  const uint8_t code = value.GetTypeCode();
  if (CValue::IsTextType(code)) return CValue::IsEmptyText(value);
  if (CValue::IsNumericType(code)) return value.GetDouble(1) == 0;
  // Types that are neither text nor numeric count as filled unless they are NULL or marked.
  return false;
}

// Several item types share one value type (2, 15 and 21 all give 18), so the mapping cannot be
// reversed. Each item type has one row, so the order of the rows does not matter.
int32_t ItemTypeToValueType(int32_t itemType) {
  struct Row {
    int32_t itemType;
    int32_t valueType;
  };
  static constexpr Row kRows[] = {
      {1, 9},    {19, 9},   {2, 18},   {15, 18},  {21, 18},  {3, 7},   {4, 6},    {5, 8},   {28, 8},
      {6, 11},   {7, 12},   {13, 12},  {8, 5},    {20, 5},   {9, 3},   {10, 128}, {14, 128}, {11, 129},
      {12, 2},   {16, 28},  {18, 28},  {23, 28},  {17, 10},  {31, 13}, {33, 136}, {22, 4},  {24, 26},
      {25, 27},  {26, 17},  {27, 1},   {29, 110}, {30, 110}, {32, 135},
  };
  for (const Row& row : kRows) {
    if (row.itemType == itemType) return row.valueType;
  }
  return 0;
}

// --- Parsing ---

void CBindingPath::DropItem() {
  // Gives back the reference ReadItemValue took. Item and context are reset together, so the next
  // read fetches the item afresh.
  if (m_pHeldItem) m_pHeldItem->Release();
  m_pHeldItem = nullptr;
  m_pHeldContext = nullptr;
}

// The property number and the description delegate survive this; they do not come from the text.
void CBindingPath::Clear() {
  DropItem();
  m_sText.Set(nullptr);
  for (CBindingLevel& level : m_aLevels) level.Clear();
}

// The level is written after the last check, so a refused part leaves it untouched. As a link,
// "Cust.No.Name[2]" gives source Cust, key No, display item Name and subscript 2; without link,
// "Cust.No[2]" gives item No and subscript 2.
bool CBindingPath::ParseLevel(const COwnedString& part, bool link, CBindingLevel& level) {
  COwnedString source, item, display, key;
  if (!part.GetFieldByChar(0, u'.', source) || source.IsEmpty()) return false;
  if (!part.GetFieldByChar(1, u'.', item) || item.IsEmpty()) return false;
  int32_t subscript = -1;
  if (link) {
    if (!part.GetFieldByChar(2, u'.', display)) {
      // "source.key:display": the display item follows the ":" of the part.
      if (!part.GetFieldByChar(1, u':', display)) return false;
      // For "Cust.No:Name" the split at "." gave "No:Name" as the item; cutting at the ":" leaves
      // the key "No".
      const int32_t colon = item.FindChar(u':');
      if (colon >= 0) item.Truncate(colon);
    }
    // The item is tested again because a part such as "Cust.:Name" leaves nothing in front of the
    // ":".
    if (display.IsEmpty() || item.IsEmpty()) return false;
    if (!CutSubscript(display, subscript) || display.IsEmpty()) return false;
    level.m_sKey = std::move(item);
    level.m_sItem = std::move(display);
  } else {
    if (!CutSubscript(item, subscript) || item.IsEmpty()) return false;
    level.m_sItem = std::move(item);
  }
  level.m_sSource = std::move(source);
  level.m_nSubscript = subscript;
  return true;
}

// The old item is dropped first, as it belongs to the old text. An empty text is a valid path that
// names nothing.
bool CBindingPath::SetText(const char16_t* text, CXError* error) {
  DropItem();
  m_sText.Set(text);
  m_aLevels[1].Clear();
  m_aLevels[2].Clear();
  if (m_sText.IsEmpty()) {
    m_aLevels[0].Clear();
    return true;
  }
  // The refused text stays readable through GetText, but all levels are emptied so that no
  // half-parsed path is followed.
  auto fail = [&] {
    if (error) error->SetError(errors::kErrBindingSyntax, m_sText.GetText());
    for (CBindingLevel& level : m_aLevels) level.Clear();
    return false;
  };
  if (m_sText.FindChar(u'.') < 0) return fail();
  COwnedString part;
  // In "Order.CustNo", a TAB and "Cust.No.Name", the first part is level 0; the second seeks Cust
  // by No with the value of CustNo and shows Name.
  m_sText.GetFieldByChar(0, kLevelSeparator, part);
  CBindingLevel parsed;
  if (!ParseLevel(part, false, parsed)) return fail();
  m_aLevels[0] = std::move(parsed);
  m_aLevels[0].m_sResolved.Set(nullptr);
  // An empty second part ends the parse with success, and a third part is then not looked at.
  if (m_sText.GetFieldByChar(1, kLevelSeparator, part) && !part.IsEmpty()) {
    if (!ParseLevel(part, true, m_aLevels[1])) return fail();
    if (m_sText.GetFieldByChar(2, kLevelSeparator, part) && !ParseLevel(part, true, m_aLevels[2])) return fail();
  }
  return true;
}

void CBindingPath::RenameSource(const char16_t* name) {
  DropItem();
  if (m_sText.IsEmpty()) return;
  CBindingLevel& level = m_aLevels[0];
  if (level.m_sSource.EqualsIgnoreCaseText(name)) return;
  // In a parsed path the source of level 0 is the head of the text, so replacing that many
  // characters turns "Cust.No" into "Client.No". Link levels keep their sources.
  m_sText.ReplaceHead(level.m_sSource.Length(), name);
  level.m_sSource.Set(name);
  level.m_sResolved.Set(nullptr);
}

// --- Reading ---

bool CBindingPath::LookUpLink(int32_t n, CElement* element, IHostDataContext* context, CValue& value,
                              CSavedPosition* position, CXError* error) {
  CBindingLevel& level = m_aLevels[n];
  // An empty key text is not sought at all. A numeric 0 does go through the seek and is handled
  // below when no record is found.
  if (CValue::IsTextType(value.GetTypeCode()) && CValue::IsEmptyText(value)) {
    RequireRefOk(value.SetText(kNoLinkValue));
    if (error) {
      error->SetError(errors::kErrAttributeLink, u"", level.m_sSource.GetText(), level.m_sItem.GetText());
    } else {
      RaiseControlError(element, false, errors::kWarnLinkEmptyValue, NameOf(element), level.m_sSource.GetText(),
                        level.m_sItem.GetText());
    }
    return false;
  }
  if (!level.Resolve(GetSourceResolver(element))) return false;
  const char16_t* source = level.m_sResolved.GetText();
  // The position must be saved before the seek moves the source. LoadIntoElement later restores or
  // frees it; a failed save leaves kNoPosition, which is skipped there.
  if (position) {
    position->m_pContext = context;
    int32_t saved = kNoPosition;
    position->m_nPosition = context->SavePosition(&saved, source, nullptr, 1) ? saved : kNoPosition;
  }
  char16_t* query = nullptr;
  const bool overQuery = context->GetSourceQuery(source, &query) && query && *query;
  // The query text has to be freed even when it is empty, so this tests the pointer and not
  // overQuery.
  if (query) context->FreeText(query);
  if (overQuery) context->SuspendKey(source, level.m_sKey.GetText());
  const bool found = context->Seek(source, level.m_sKey.GetText(), value, kSeekLinkMode);
  // Resumed before the result is looked at, so the key is active again whether or not a record was
  // found.
  if (overQuery) context->ResumeKey(source, level.m_sKey.GetText());
  if (found) {
    IHostDataItem* item = context->GetItem(source, level.m_sItem.GetText());
    if (item && item->ReadLinked(value, level.SubscriptOrOne(), 0)) return true;
    RequireRefOk(value.SetText(kUnreadableValue));
    RaiseControlError(element, false, errors::kWarnItemUnreadable, level.m_sItem.GetText(), level.m_sSource.GetText(),
                      context->GetName());
    // An item that exists but cannot be read lets the walk go on with the placeholder as its
    // value; a missing item ends it.
    return item != nullptr;
  }
  ReportContextError(context, element, error);
  // An empty key, such as the number 0, shows as blank without the link warning. A filled key
  // without a record, such as 4711, shows as "###" and is reported with its text, which is taken
  // before the value is overwritten.
  if (IsEmptyBindingValue(value)) {
    RequireRefOk(value.SetText(u""));
  } else {
    CRefString text;
    ValueTextOf(value, text);
    if (error) {
      error->SetError(errors::kErrAttributeLink, text.GetText(), level.m_sSource.GetText(), level.m_sItem.GetText());
    } else {
      RaiseControlError(element, false, errors::kWarnLinkNotFound, NameOf(element), text.GetText(), level.m_sSource.GetText(),
                        level.m_sItem.GetText());
    }
    RequireRefOk(value.SetText(kNoLinkValue));
  }
  return false;
}

// The value is both result and working key: each link replaces it. When level 0 fails it holds the
// "#####" text, so a caller that ignores the result still has something to show.
bool CBindingPath::ReadItemValue(CElement* element, IHostDataContext* context, CValue& value,
                                 CSavedPosition* positions, bool alternative) {
  CBindingLevel& level = m_aLevels[0];
  if (!level.Resolve(GetSourceResolver(element))) {
    RequireRefOk(value.SetText(kUnreadableValue));
    RaiseControlError(element, false, errors::kWarnItemUnreadable, level.m_sItem.GetText(), level.m_sSource.GetText(), u"");
    return false;
  }
  const char16_t* source = level.m_sResolved.GetText();
  IHostDataItem* item = nullptr;
  // The alternative item is asked for on each call and never held, and an item already held stays
  // untouched.
  if (alternative) {
    item = context->GetItemAlternative(source, level.m_sItem.GetText());
  } else {
    // A held item is good for one context and while it reports itself current; otherwise it is
    // dropped here so that the next test fetches a new one.
    if (m_pHeldItem && (m_pHeldContext != context || !m_pHeldItem->IsCurrent())) DropItem();
    if (!m_pHeldItem) {
      // The context keeps its answer only until its next call: the path takes a
      // reference to hold it between reads.
      m_pHeldItem = context->GetItem(source, level.m_sItem.GetText());
      if (m_pHeldItem) m_pHeldItem->AddRef();
      // The context is remembered together with an item. A failed fetch leaves both null and is
      // tried again at the next read.
      m_pHeldContext = m_pHeldItem ? context : nullptr;
    }
    item = m_pHeldItem;
  }
  const bool read = item && item->Read(value, level.SubscriptOrOne(), 0);
  if (!read) {
    RequireRefOk(value.SetText(kUnreadableValue));
    RaiseControlError(element, false, errors::kWarnItemUnreadable, level.m_sItem.GetText(), level.m_sSource.GetText(),
                      context->GetErrorText());
    return false;
  }
  // Links are filled in order, so the first level without a source ends the walk. Level 1 saves
  // its position in slot 0, level 2 in slot 1.
  for (int32_t n = 1; n <= 2; ++n) {
    if (m_aLevels[n].m_sSource.IsEmpty()) break;
    if (!LookUpLink(n, element, context, value, positions ? &positions[n - 1] : nullptr, nullptr)) return false;
  }
  return true;
}

void CBindingPath::LoadIntoElement(CElement* element, IHostDataContext* context) {
  if (m_aLevels[0].m_sSource.IsEmpty() || !element) return;
  if (!context) context = element->GetDataContext();
  if (!context) return;
  IHostExecution* language = element->GetContextHolder()->GetObject();
  if (language) context->Enter(language, 0);  // the language context, as the host knows it
  CSavedPosition positions[2];
  CValue value;
  (void)ReadItemValue(element, context, value, positions, false);
  if ((value.GetTypeWord() & kValueMarkerBit) != 0 && !element->KeepsNullFlag()) value.SetFlag400(0);
  // The destructor runs after the property is set, and also if setting it throws, so saved
  // positions are given back and Leave matches the earlier Enter.
  struct Finish {
    IHostDataContext* context;
    CSavedPosition* positions;
    const CBindingLevel* levels;
    CElement* element;
    bool entered;
    ~Finish() {
      for (int32_t n = 0; n < 2; ++n) {
        CSavedPosition& saved = positions[n];
        if (saved.m_nPosition == kNoPosition) continue;
        // A link into level 0's own source moved the very record the path reads from, so its saved
        // position is restored. Another source keeps the record it was moved to and the position
        // is just freed.
        if (levels[n + 1].m_sSource.EqualsIgnoreCase(levels[0].m_sSource)) {
          if (!saved.m_pContext->RestorePosition(saved.m_nPosition, kRestoreLinkMode)) {
            ReportContextError(saved.m_pContext, element, nullptr);
          }
          saved.m_nPosition = kNoPosition;  // restored: the context has taken it back
          continue;
        }
        saved.m_pContext->FreePosition(saved.m_nPosition);
        saved.m_nPosition = kNoPosition;
      }
      if (entered) context->Leave();
    }
  } finish{context, positions, m_aLevels, element, language != nullptr};
  // Set even when the read failed, so the element shows the placeholder text.
  element->SetPropertyByNumber(m_nProperty, value, 0);
}

bool CBindingPath::StoreFromElement(CElement* element) {
  CBindingLevel& level = m_aLevels[0];
  // With links the element shows a display item of another source; storing would write, say, the
  // customer's name into the customer number.
  if (level.m_sSource.IsEmpty() || HasLinks() || !element) return true;
  IHostDataContext* context = element->GetDataContext();
  if (!context || !level.Resolve(GetSourceResolver(element))) return true;
  IHostDataItem* item = context->GetItem(level.m_sResolved.GetText(), level.m_sItem.GetText());
  if (!item) {
    ReportContextError(context, element, nullptr);
    return true;
  }
  CValue value;
  element->GetPropertyByNumber(m_nProperty, value);
  // A property of the empty type writes nothing, so the item keeps its content.
  if (value.GetTypeCode() != kTypeEmpty) {
    static_cast<void>(item->Write(value, level.SubscriptOrOne(), 0));
    if ((value.GetTypeWord() & kValueMarkerBit) != 0 || element->IsNullInput()) {
      item->SetOption(level.SubscriptOrOne(), kItemOptionNull, CValue::CValueFromInt(1), 0);
    }
  }
  return true;
}

bool CBindingPath::GetDescriptionValue(IHostDataContext* context, IHostSourceResolver* resolver, CValue& value) {
  CBindingLevel& level = m_aLevels[0];
  // The delegate is asked before context and resolver are needed, so it answers even when both are
  // null.
  if (m_pDescription) return m_pDescription->GetDescriptionValue(level.SubscriptOrOne(), value);
  if (!context || !level.Resolve(resolver)) return false;
  IHostDataItem* item = context->GetItem(level.m_sResolved.GetText(), level.m_sItem.GetText());
  if (!item) return false;
  IHostItemDescription* description = item->GetDescription();
  return description && description->GetValue(level.SubscriptOrOne(), value);
}

}  // namespace qz
