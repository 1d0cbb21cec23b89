/*
 * Lets page-opening and URL-building code read runtime objects, request parameters and call
 * arguments through one cursor interface, and joins template parts into a text. The adapters own
 * their cursors and move them on each selection, so an item must be used up before the next one of
 * the same sort is asked for. Items are fetched from the host objects on demand, which therefore
 * have to stay alive; only the runtime list object is released here.
 */
#include "foundation/values/CallArgumentAdapters.h"

#include <algorithm>
#include <string>

#include "platform/TextCodec.h"

namespace qz {

// A null object gives a null target text and a null resolver gives kind 0. The resolver sees the
// stored target, so the text has to be set first.
CVmValueAdapter::CVmValueAdapter(IVmListObject* object, void* owner, PageKindResolver resolver) : m_pObject(object) {
  const char16_t* text = object ? object->GetText() : nullptr;
  m_target.sTarget.Set(text);
  m_target.nKind = resolver ? resolver(m_target.sTarget.GetText()) : 0;
  m_target.pOwner = owner;
}

// No runtime object is attached here, so whatever index is selected later reads as absent and
// empty.
CVmValueAdapter::CVmValueAdapter(const char16_t* target, int32_t kind, int32_t flag) {
  m_target.sTarget.Set(target);
  m_target.nKind = kind;
  m_target.nFlag = flag;
}

CVmValueAdapter::~CVmValueAdapter() {
  if (m_pObject) m_pObject->Release();
}

// The index goes to the object unchecked. The cursor returned is non-null even when there is no
// such sub-item; ask IsPresent to tell.
IItemCursor* CVmValueAdapter::SelectItem(int32_t index) {
  m_nSelected = index;
  m_pSelected = m_pObject ? m_pObject->GetSubItem(index) : nullptr;
  return &m_oCursor;
}

int32_t CVmValueAdapter::CSubItemCursor::IsPresent() {
  return m_adapter.m_pSelected ? m_adapter.m_pSelected->IsPresent() : 0;
}
int32_t CVmValueAdapter::CSubItemCursor::IsEmptyValue() {
  return m_adapter.m_pSelected ? m_adapter.m_pSelected->IsEmptyValue() : 1;
}
const char16_t* CVmValueAdapter::CSubItemCursor::GetItemText() {
  const char16_t* text = m_adapter.m_pSelected ? m_adapter.m_pSelected->GetItemText() : nullptr;
  return text ? text : u"";
}
const CValue* CVmValueAdapter::CSubItemCursor::GetValue() {
  return m_adapter.m_pSelected ? m_adapter.m_pSelected->GetItemValue() : nullptr;
}

CCallArgumentEnumerator::CCallArgumentEnumerator(const char16_t* target, int32_t kind, ICallArgumentSource* call,
                                                 IRequestParameterList* parameters)
    : m_pCall(call), m_pParameters(parameters) {
  m_target.sTarget.Set(target);
  m_target.nKind = kind;
  if (m_pCall) {
    CValue scratch;
    // Counting stops at the first gap: with positions 2, 3 and 5 filled, m_nArguments is 2. The
    // values read here are thrown away and Item reads them again.
    for (int32_t position = kFirstArgumentPosition; position <= kLastArgumentPosition; ++position) {
      if (!m_pCall->GetArgument(position, scratch)) break;
      ++m_nArguments;
    }
  }
  // Every parameter the list accepts is taken (a parameter named P among them: no
  // argument name P2, P3, ... equals it).
  if (m_pParameters) {
    const int32_t count = m_pParameters->GetCount();
    for (int32_t i = 0; i < count; ++i) {
      int32_t parameterKind = 0;
      // List indices are kept, not values: if 0 and 2 are accepted out of three, Item(1) reads
      // parameter 2.
      if (m_pParameters->IsParameter(i, &parameterKind) == 1) m_tabParameters.push_back(i);
    }
  }
}

void CCallArgumentEnumerator::CParameterCursor::Select(IRequestParameterList& list, int32_t index) {
  m_nSelected = index;
  const char* value = list.GetValueUtf8(index);
  // The size is stored before the null check because IsEmptyValue goes by this size, not by the
  // converted text.
  m_nSize = list.GetValueSize(index);
  if (!value) {
    m_sValue.Set(nullptr);
    return;
  }
  const std::u16string wide = platform::Utf8ToUtf16(value);
  m_sValue.Set(wide.empty() ? nullptr : wide.c_str());
}

IItemCursor* CCallArgumentEnumerator::Item(int32_t index) {
  const int32_t parameterCount = static_cast<int32_t>(m_tabParameters.size());
  if (index < 0 || index >= Count()) return nullptr;
  if (index < parameterCount) {
    m_oParameterCursor.Select(*m_pParameters, m_tabParameters[static_cast<size_t>(index)]);
    return &m_oParameterCursor;
  }
  m_oArgumentCursor.Value().Clear();
  // Turns the index back into a call position. With 3 parameters, index 3 gives 1 + 0 + 1 = 2, the
  // first position counted.
  const int32_t position = m_nFirstArgument + (index - parameterCount) + 1;
  if (m_pCall) static_cast<void>(m_pCall->GetArgument(position, m_oArgumentCursor.Value()));  // a missing one reads as empty
  return &m_oArgumentCursor;
}

IItemCursor* CJoinedTemplate::GetItem(int32_t position) {
  if (position < 0 || position >= GetCount()) return nullptr;
  // With five items of which parts named 1 and 3, the table is {0, 2, 4} and position 1 reads item
  // 2.
  return m_list.GetItem(m_tabRemaining[static_cast<size_t>(position)]);
}

CJoinedTemplate* JoinTemplateParts(ITemplateItemList& list, ITemplatePart* const* parts, int32_t partCount,
                                   const char* separator) {
  auto* joined = new CJoinedTemplate(list);
  const int32_t count = std::max(list.GetCount(), 0);
  joined->m_tabRemaining.reserve(static_cast<size_t>(std::max(count, 1)));
  for (int32_t i = 0; i < count; ++i) joined->m_tabRemaining.push_back(i);
  std::u16string text;
  // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended. A null or empty
  // separator gives 0, which adds nothing between parts.
  const char16_t separatorChar = separator ? static_cast<char16_t>(static_cast<uint8_t>(separator[0])) : 0;
  for (int32_t p = 0; p < partCount; ++p) {
    ITemplatePart* part = parts[p];
    // The separator comes before the null check, so an absent part still leaves its place: "a",
    // null, "b" with "/" give "a//b".
    if (p > 0 && separatorChar) text.push_back(separatorChar);
    if (!part) continue;
    const int32_t kind = part->GetKind();
    const char16_t* partText = nullptr;
    if (kind == 1 || kind == 2) {
      const int32_t id = part->GetId();
      auto& remaining = joined->m_tabRemaining;
      // Naming an item twice removes it once but adds its text both times.
      remaining.erase(std::remove(remaining.begin(), remaining.end(), id), remaining.end());
      if (IItemCursor* item = list.GetItem(id)) partText = item->GetItemText();
    } else if (kind != 3) {
      partText = part->GetText(list.GetContext());
    }
    if (partText) text += partText;
  }
  if (!text.empty()) RequireRefOk(joined->m_sText.Assign(text.c_str(), static_cast<int32_t>(text.size())));
  return joined;
}

}  // namespace qz
