// A list bound to a language variable (source ":NAME", kind 3): the row source reads
// the variable's elements through the content service of the control's host object;
// the list binds its display item and its stored item to the elements (item binders
// of the content service), makes a row of each element's display item and keeps the
// stored item's value with the row. The rows' own styles live here too.
#include <new>

#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostServices.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/lists/list/ListControl.h"
#include "controls/lists/list/ListRowStyles.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"

namespace qz {

bool CListControl::IsBoundToVariable() const {
  if (!IsBound()) return false;
  // A leading '@' is stepped over: "@:NAME" is tested from its second character, ":NAME" from its
  // first. The size test on the next line comes before the index, so an empty name or a lone "@"
  // answers false.
  const size_t start = !m_sSourceName.empty() && m_sSourceName[0] == u'@' ? 1 : 0;
  return m_sSourceName.size() > start && m_sSourceName[start] == u':';
}

IHostContentContext* CListControl::GetExecutionContext() {
  IHostExecution* host = GetContextHolder()->GetObject();
  return host ? static_cast<IHostContentContext*>(host->GetHostService(kHostServiceContent)) : nullptr;
}

int32_t CListControl::BeginElementBinding(IHostContentElement* /*content*/, CXError* error) {
  // Binders of an earlier reading are released first; the assignments below would otherwise lose
  // their references.
  EndElementBinding();
  IHostContentContext* context = GetExecutionContext();
  if (!context) return 0;
  const char16_t* content = m_oRowSource.GetContentName().c_str();
  m_pDisplayBinder = context->BindItem(content, m_sDisplayItem.c_str(), error);
  if (!m_pDisplayBinder) return 0;
  if (!m_sStoredItem.empty()) {
    m_pStoredBinder = context->BindItem(content, m_sStoredItem.c_str(), error);
    // The display binder made above stays held here; EndElementBinding releases it at the next
    // binding or when the list is destroyed.
    if (!m_pStoredBinder) return 0;
  }
  return 1;
}

void CListControl::EndElementBinding() {
  if (m_pDisplayBinder) m_pDisplayBinder->Release();
  if (m_pStoredBinder) m_pStoredBinder->Release();
  m_pDisplayBinder = nullptr;
  m_pStoredBinder = nullptr;
}

int32_t CListControl::ReadElementValues(CValue* values, int32_t count, IHostContentElement* element,
                                        CXError* /*error*/) {
  if (!m_pDisplayBinder || !values || count < 1) return 0;
  // An element without the item shows an empty row.
  if (!m_pDisplayBinder->Read(element, values[0])) values[0].ResetToType(kTypeWideText);
  return 1;
}

int32_t CListControl::AttachElement(int64_t row, IHostContentElement* element, CXError* /*error*/) {
  // Without a stored item there is nothing to keep with the row, and that counts as success.
  if (!m_pStoredBinder) return 1;
  CListRowStyles* styles = EnsureRowStyles(row);
  if (!styles) return 0;
  styles->hasStoredValue = m_pStoredBinder->Read(element, styles->storedValue);
  // An element without the stored item leaves an empty wide text and hasStoredValue at 0, so
  // ValueToRow does not match the row on its stored value.
  if (!styles->hasStoredValue) styles->storedValue.ResetToType(kTypeWideText);
  return 1;
}

int32_t CListControl::WriteElementValues(int64_t row, IHostContentElement* element, CXError* /*error*/) {
  const CListRowEntry* entry = GetRowEntry(row);
  if (!entry || !m_pDisplayBinder) return 0;
  CValue text;
  if (text.SetText(entry->pText ? entry->pText : u"") != kValueDone) return 0;
  return m_pDisplayBinder->Write(element, text) ? 1 : 0;
}

int32_t CListControl::GetRowElement(int64_t row, IHostContentElement** element) {
  *element = ElementOfRow(row);
  // The caller gets a reference of its own and has to release it; the list's reference stays with
  // the row.
  if (*element) (*element)->AddRef();
  return *element ? 1 : 0;
}

// Takes over the caller's reference and answers a handle, an index into m_tabElements. Freed
// places are used again before the table grows: after handle 1 of 0, 1, 2 is released, the next
// element gets 1, while 0 and 2 go on naming their elements.
int32_t CListControl::KeepElement(IHostContentElement* element) {
  if (!element) return -1;
  if (!m_tabFreeElements.empty()) {
    const int32_t handle = m_tabFreeElements.back();
    m_tabFreeElements.pop_back();
    m_tabElements[static_cast<size_t>(handle)] = element;
    return handle;
  }
  m_tabElements.push_back(element);
  return static_cast<int32_t>(m_tabElements.size() - 1);
}

void CListControl::ReleaseElement(int32_t handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= m_tabElements.size()) return;
  IHostContentElement*& element = m_tabElements[static_cast<size_t>(handle)];
  // A place already emptied is left alone, so that its handle does not enter the free list twice
  // and end up shared by two rows.
  if (!element) return;
  element->Release();
  element = nullptr;
  m_tabFreeElements.push_back(handle);
}

IHostContentElement* CListControl::ElementOfRow(int64_t row) const {
  const CListRowEntry* entry = GetRowEntry(row);
  if (!entry || entry->nElement < 0 || static_cast<size_t>(entry->nElement) >= m_tabElements.size()) return nullptr;
  return m_tabElements[static_cast<size_t>(entry->nElement)];
}

// ---- Row styles --------------------------------------------------------------------------

namespace {

// The list's own row styles (those of its style record); null without one.
const CListTextStyles* ListRowStylesOf(const CListControl& list) {
  const auto* record = dynamic_cast<const CListStyleRecord*>(list.GetStyleRecord());
  return record ? &record->Rows() : nullptr;
}

}  // namespace

CListRowStyles* CListControl::EnsureRowStyles(int64_t row) {
  CListRowEntry* entry = MutableRowEntry(row);
  if (!entry || !KeepsRowStyles()) return nullptr;
  // Styles are made at the first need, as a copy of the list's row styles when its style record
  // has them. When memory runs out the pointer stays null, and that null is what the caller gets.
  if (!entry->pStyles) {
    const CListTextStyles* list = ListRowStylesOf(*this);
    entry->pStyles = list ? new (std::nothrow) CListRowStyles(*list) : new (std::nothrow) CListRowStyles();
  }
  return static_cast<CListRowStyles*>(entry->pStyles);
}

const CListRowStyles* CListControl::GetRowStyles(int64_t row) const {
  const CListRowEntry* entry = GetRowEntry(row);
  return entry && KeepsRowStyles() ? static_cast<const CListRowStyles*>(entry->pStyles) : nullptr;
}

uint32_t CListControl::GetRowColour(int64_t row, int32_t property) const {
  const CListRowStyles* own = GetRowStyles(row);
  // A row without styles of its own is drawn with the list's; kNoColour is answered when neither
  // exists.
  const CListTextStyles* styles = own ? &own->styles : ListRowStylesOf(*this);
  if (!styles) return kNoColour;
  const CTextStyle& style = IsSelected(row) ? styles->Selected() : styles->Normal();
  return property == kRowColourBack ? style.GetBackColour() : style.GetTextColour();
}

void CListControl::SetRowColour(int64_t row, int32_t property, uint32_t colour) {
  CListRowStyles* styles = EnsureRowStyles(row);
  if (!styles) ThrowModuleError(errors::kErrOutOfMemory, 1);
  // Colours are written to the Normal style. A selected row goes on answering its Selected style
  // in GetRowColour, and shows the new colour once it is no longer selected.
  CTextStyle& style = styles->styles.Normal();
  if (property == kRowColourBack) {
    style.SetBackColour(colour);
  } else {
    style.SetTextColour(colour);
  }
}

bool CListControl::GetRowStyleColour(int64_t row, int32_t property, uint32_t& colour) {
  if (!GetRowEntry(row)) return false;
  colour = GetRowColour(row, property);
  return true;
}

void CListControl::SetRowStyleColour(int64_t row, int32_t property, uint32_t colour) {
  // The row is tested here because SetRowColour throws when it gets no styles; an unknown row is
  // passed over quietly.
  if (GetRowEntry(row)) SetRowColour(row, property, colour);
}

}  // namespace qz
