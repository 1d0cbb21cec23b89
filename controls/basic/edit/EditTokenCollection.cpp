/*
 * Serves a program's calls on an edit field's tokens through a reference-counted object that
 * stores none of them. Each call reaches the list inside the field, kept alive by a reference
 * taken at construction and given back at destruction. A change is made on the list first and then
 * reported as a change of the displayed value; a refused change returns before that report.
 */
#include "controls/basic/edit/EditTokenCollection.h"

#include <string>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/registry/PropertyList.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"

namespace qz {

namespace {

// The tokens are the field's displayed value: the page refreshes the whole field.
void MarkTokensChanged(CEditControl& edit) {
  (void)BrowserServicesOf(edit).MarkPropertyRefModified(edit, kPropDisplayedValue, -1, -1, -1);
}

}  // namespace

CEditTokenCollection::CEditTokenCollection(CEditControl& edit) : m_edit(edit) { m_edit.AddRef(); }

CEditTokenCollection::~CEditTokenCollection() { m_edit.Release(); }

void CEditTokenCollection::Release() {
  // The object frees itself with its last reference, and its destructor then lets go of the field.
  if (--m_nRefCount == 0) delete this;
}

int32_t CEditTokenCollection::GetCount() { return m_edit.GetTokens().Count(); }

int32_t CEditTokenCollection::GetItemText(int32_t index, CValue& out) {
  return GuardedEntry<int32_t>(0, [&]() -> int32_t {
    const CEditTokenList& tokens = m_edit.GetTokens();
    if (index < 0 || index >= tokens.Count()) return 0;
    RequireRefOk(out.SetText(CEditTokenList::TextOf(tokens.At(index)).c_str()));
    return 1;
  });
}

// Duplicates are judged by the token's text, which is taken before the token is moved into the
// list. With two tokens held, a successful call answers 2.
int32_t CEditTokenCollection::Add(const CValue& value, CXError* error) {
  return GuardedEntry<int32_t>(-1, [&]() -> int32_t {
    CEditToken token;
    token.oValue.Assign(value);
    const std::u16string text = CEditTokenList::TextOf(token);
    CEditTokenList& tokens = m_edit.Tokens();
    if ((m_edit.GetOptions() & kEditDuplicateTokens) == 0 && tokens.HoldsText(text)) {
      if (error) error->SetError(errors::kErrTextAlreadyPresent, text.c_str());
      return -1;
    }
    tokens.Append() = std::move(token);
    MarkTokensChanged(m_edit);
    return tokens.Count() - 1;
  });
}

int32_t CEditTokenCollection::Remove(int32_t index) {
  return GuardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!m_edit.Tokens().Remove(index)) return 0;
    MarkTokensChanged(m_edit);
    return 1;
  });
}

void CEditTokenCollection::Clear() {
  GuardedEntry([&] {
    // The change is reported even when the list was already empty.
    m_edit.Tokens().Clear();
    MarkTokensChanged(m_edit);
  });
}

}  // namespace qz
