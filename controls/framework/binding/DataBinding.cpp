/*
 * Connects an element to a variable or to a source item and chooses the way from the binding text
 * on each call. Item bindings go through the parsed path; variable bindings go through a host
 * accessor, which the link creates on first use. A variable must be resolved before it is
 * transferred: without an accessor, loads and stores do nothing and report success. Elements with
 * several occurrences are transferred one by one. The control binding adds a saved text from which
 * the working text is refilled.
 */
#include "controls/framework/binding/DataBinding.h"

#include <atomic>

#include "controls/framework/binding/HostBinding.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/ElementObject.h"

namespace qz {

namespace {


bool EqualNoCaseN(const char16_t* a, const char16_t* b, int32_t n) {
  return n == 0 || CompareTextsN(a, b, n, kStrIgnoreCase | kStrIgnoreAccents) == 0;
}

// The binding text in front of the error's message (a refused binding).
void PrependBindingText(CXError* error, const char16_t* text) {
  if (!error || !text || !*text) return;
  error->PrependLine(text);
}

}  // namespace

// May be null, so callers test it before use.
IHostBindingRuntime* GetBindingRuntime() { return ControlServices().framework.bindingRuntime.load(); }
// Null without an element or a page; levels then resolve to the source name as written.
IHostSourceResolver* GetSourceResolver(CElement* element) {
  IPageSite* page = element ? element->GetPage() : nullptr;
  return page ? page->GetSourceResolver() : nullptr;
}

// --- Link ---

void CItemLink::AddRef() noexcept {
  GuardedEntry([&] { m_holder.AddRef(); });
}
void CItemLink::Release() noexcept {
  GuardedEntry([&] { m_holder.Release(); });
}

IElementObject* CItemLink::GetOwner() noexcept {
  return GuardedEntry([&] { return m_pOwner ? m_pOwner->QueryElementObject() : nullptr; });
}

// One accessor serves the link until Unbind. When none could be created the pointer stays null and
// the next call tries again.
IHostBindingAccessor* CItemLink::GetAccessor() {
  if (!m_pAccessor) {
    if (IHostBindingRuntime* runtime = GetBindingRuntime()) m_pAccessor = runtime->CreateAccessor(this);
  }
  return m_pAccessor;
}

// Without an accessor this fails and leaves the error object untouched.
bool CItemLink::BindItem(IHostExecution* context, const char16_t* source, const char16_t* item, CXError* error) {
  IHostBindingAccessor* accessor = GetAccessor();
  return accessor && accessor->BindItem(context, source, item, m_hBound, error);
}

bool CItemLink::BindVariable(const char16_t* name, CXError* error) {
  IHostBindingAccessor* accessor = GetAccessor();
  return accessor && accessor->BindVariable(name, m_hBound, error);
}

// The accessor is unbound before its reference is given up. Clearing the handle makes LoadElement
// treat the variable as unbound; a second call does nothing.
void CItemLink::Unbind() {
  if (!m_pAccessor) return;
  m_pAccessor->Unbind();
  m_pAccessor->Release();
  m_pAccessor = nullptr;
  m_hBound = 0;
}

// No accessor means nothing is bound, which counts as success here and in the three transfers
// below.
bool CItemLink::LoadIntoElement(IHostExecution* context, IElementObject* element, CXError* error) {
  return !m_pAccessor || m_pAccessor->LoadIntoElement(context, element, error, 0);
}
bool CItemLink::StoreFromElement(IHostExecution* context, IElementObject* element, CXError* error) {
  return !m_pAccessor || m_pAccessor->StoreFromElement(context, element, error, 0);
}
bool CItemLink::LoadOccurrence(int32_t i, IElementObject* occurrence, CXError* error) {
  return !m_pAccessor || m_pAccessor->LoadOccurrence(i, occurrence, error, 0);
}
bool CItemLink::StoreOccurrence(int32_t i, IElementObject* occurrence, CXError* error) {
  return !m_pAccessor || m_pAccessor->StoreOccurrence(i, occurrence, error, 0);
}

void CItemLink::RewriteBindingText(COwnedString& out, const char16_t* text, const char16_t* oldSource,
                                   const char16_t* newSource) {
  IHostBindingRuntime* runtime = GetBindingRuntime();
  const char16_t* rewritten = nullptr;
  // A runtime above level 2 rewrites the text itself; otherwise the accessor does it and may be
  // created just for this. A null answer from either keeps the text as it was.
  if (runtime && runtime->GetLevel() > 2) {
    rewritten = runtime->RewriteBindingText(text, oldSource, newSource);
  } else if (IHostBindingAccessor* accessor = GetAccessor()) {
    rewritten = accessor->RewriteBindingText(text, oldSource, newSource);
  }
  out.Set(rewritten ? rewritten : text);
}

// The accessor was created with a pointer to this link, so it must be let go before the link is
// destroyed.
CVariableResolver::~CVariableResolver() { m_oLink.Unbind(); }

// --- Binding ---

CDataBinding::~CDataBinding() { ResetResolver(); }

void CDataBinding::ResetResolver() {
  if (!m_pResolver) return;
  CVariableResolver* resolver = m_pResolver;
  // The member is cleared before the release, so code reached from the release finds no resolver
  // here.
  m_pResolver = nullptr;
  resolver->Release();
}

CItemLink& CDataBinding::Link() {
  if (!m_pResolver) m_pResolver = new CVariableResolver;
  return m_pResolver->Link();
}

// A variable binding has no path to parse and counts as parsed. A syntax error shows in the result
// alone, as no error object is passed.
bool CDataBinding::ParsePath() {
  const char16_t* text = GetBindingText();
  if (IsVariableBinding(text)) return true;
  return m_oPath.SetText(text, nullptr);
}

bool CDataBinding::ResolveVariable(CElement* element, CXError* error) {
  const char16_t* text = GetBindingText();
  if (HasHostFlag4() || !IsVariableBinding(text)) return true;
  COwnedString name(text + 1);
  // A property other than the value is named after a TAB: ":price" becomes "price", a TAB and the
  // property's name. A text that already holds a TAB names its own and is left alone.
  if (m_oPath.m_nProperty != kPropValue && name.FindChar(u'\t') < 0) {
    COwnedString property;
    LoadPropertyName(property, m_oPath.m_nProperty);
    name.AppendConcat(u"\t", property.GetText());
  }
  CItemLink& link = Link();
  // The owner is set before the binding call, so an accessor that asks the link for its owner
  // during the call gets this element.
  link.SetOwner(element ? element->GetElementObject() : nullptr);
  if (link.BindVariable(name.GetText(), error)) return true;
  PrependBindingText(error, text);
  return false;
}

bool CDataBinding::LoadElement(CElement* element, IHostDataContext* context, CXError* error) {
  const char16_t* text = GetBindingText();
  if (!text || !*text) return true;
  if (IsVariableBinding(text)) {
    // Looks at an existing accessor without creating one. A variable not yet bound is no failure;
    // the element just keeps its value.
    IHostBindingAccessor* accessor = m_pResolver ? m_pResolver->Link().PeekAccessor() : nullptr;
    if (!accessor || !m_pResolver->Link().GetBoundHandle()) return true;
    return accessor->LoadVariable(error, 0);
  }
  m_oPath.LoadIntoElement(element, context);
  return true;
}

bool CDataBinding::StoreElement(CElement* element, CXError* error) {
  const char16_t* text = GetBindingText();
  if (!text || !*text) return true;
  if (IsVariableBinding(text)) {
    IHostBindingAccessor* accessor = m_pResolver ? m_pResolver->Link().PeekAccessor() : nullptr;
    return !accessor || accessor->StoreVariable(error, 0);
  }
  return m_oPath.StoreFromElement(element);
}

namespace {

// Loads or stores every occurrence of an element whose value is a set of options.
template <typename One, typename Variable>
bool ForEachOccurrence(CDataBinding& binding, CElement* element, int32_t count, CXError* error, One one,
                       Variable variable) {
  // A single occurrence is the element itself, and the binding's own subscript stays in force.
  if (count == 1) return one(element);
  if (!element) return true;
  if (CDataBinding::IsVariableBinding(binding.GetBindingText())) {
    for (int32_t i = 0; i < count; ++i) {
      CElementFacade* occurrence = element->GetItemByIndex(i + 1, error);
      // The host counts occurrences from 0, the element its items from 1. A missing occurrence is
      // still passed on, as null.
      const bool ok = variable(i, occurrence ? occurrence->GetElementObject() : nullptr);
      // Released before the result is tested, so the early return below does not leak the
      // occurrence.
      if (occurrence) occurrence->Release();
      if (!ok) {
        if (error) error->AppendContextText(element->GetName());
        return false;
      }
    }
    return true;
  }
  bool all = true;
  CBindingLevel& level = binding.Path().Level(0);
  // The subscript of level 0 selects the occurrence: with a count of 3, "Cust.Phone" transfers
  // Phone[1], Phone[2] and Phone[3]. It is borrowed for the loop and must be put back, or later
  // reads would stay on the last one.
  const int32_t saved = level.m_nSubscript;
  for (int32_t i = 1; i <= count; ++i) {
    level.m_nSubscript = i;
    CElementFacade* occurrence = element->GetItemByIndex(i, error);
    if (occurrence) {
      // The transfer stands left of "&&" so that it runs even after an earlier failure; unlike the
      // variable loop, this one goes through all occurrences.
      all = one(&occurrence->GetElement()) && all;
      occurrence->Release();
    }
  }
  level.m_nSubscript = saved;
  return all;
}

}  // namespace

// The null context makes the path take the data context of each occurrence's element.
bool CDataBinding::LoadOccurrences(CElement* element, int32_t count, CXError* error) {
  return ForEachOccurrence(
      *this, element, count, error, [&](CElement* e) { return LoadElement(e, nullptr, error); },
      [&](int32_t i, IElementObject* o) { return Link().LoadOccurrence(i, o, error); });
}

bool CDataBinding::StoreOccurrences(CElement* element, int32_t count, CXError* error) {
  return ForEachOccurrence(
      *this, element, count, error, [&](CElement* e) { return StoreElement(e, error); },
      [&](int32_t i, IElementObject* o) { return Link().StoreOccurrence(i, o, error); });
}

bool CDataBinding::IsBoundToVariable(const char16_t* name, bool exactAllowed) const {
  const char16_t* binding = GetBindingText();
  if (!name || !*name || !IsVariableBinding(binding)) return false;
  // A name given without ":" is compared from the binding's second character on.
  const int32_t skip = name[0] != u':' ? 1 : 0;
  int32_t n = 0;
  while (name[n]) ++n;
  int32_t m = 0;
  while (binding[m]) ++m;
  if (exactAllowed && n == m - skip && EqualNoCaseN(binding + skip, name, n)) return true;
  // A shorter name must end where a part of the binding ends: for ":addr.city", "addr" matches
  // because "." follows, while "add" does not because "r" follows. The full "addr.city" matches
  // above when exactAllowed is set.
  if (n < m - skip && EqualNoCaseN(binding + skip, name, n)) {
    const char16_t next = binding[skip + n];
    return next == u':' || next == u'.';
  }
  return false;
}

// Compares the source name as written, not the resolved one, and does not look at the sources of
// links.
bool CDataBinding::IsBoundToSource(const char16_t* source) const {
  const char16_t* text = GetBindingText();
  if (!text || !*text || IsVariableBinding(text)) return false;
  return m_oPath.Level(0).m_sSource.EqualsIgnoreCaseText(source);
}

// 0 stands for a missing context, item or description as well as for an unknown item type.
int32_t CDataBinding::GetItemValueType(IHostDataContext* context, IHostSourceResolver* resolver) {
  CBindingLevel& level = m_oPath.Level(0);
  if (!context || !level.Resolve(resolver)) return 0;
  IHostDataItem* item = context->GetItem(level.m_sResolved.GetText(), level.m_sItem.GetText());
  if (!item) return 0;
  IHostItemDescription* description = item->GetDescription();
  return description ? ItemTypeToValueType(description->GetItemType()) : 0;
}

bool CDataBinding::IsValid(IHostDataContext* context, IHostSourceResolver* resolver) {
  if (!context) return false;
  for (int32_t n = 0; n < 3; ++n) {
    CBindingLevel& level = m_oPath.Level(n);
    // Unused levels are skipped, so an empty path is valid once there is a context. For a link
    // level the display item is checked, not the key.
    if (level.m_sSource.IsEmpty() || level.m_sItem.IsEmpty()) continue;
    if (!level.Resolve(resolver)) return false;
    IHostDataItem* item = context->GetItem(level.m_sResolved.GetText(), level.m_sItem.GetText());
    IHostItemDescription* description = item ? item->GetDescription() : nullptr;
    if (!description || !description->IsValid()) return false;
  }
  return true;
}

// The pointer refers to the name cached in the level, so it must not be kept across a change of
// the binding.
const char16_t* CDataBinding::GetResolvedSource(IHostSourceResolver* resolver) {
  CBindingLevel& level = m_oPath.Level(0);
  return level.Resolve(resolver) ? level.m_sResolved.GetText() : nullptr;
}

void CDataBinding::SetBindingText(CElement* element, const char16_t* text, CXError* error) {
  // A failure is described in *error.
  m_sBinding.Set(text);
  if (IsVariableBinding(text)) {
    // Clears the levels of an earlier item binding, so that GetResolvedSource and IsValid do not
    // go on answering for it.
    m_oPath.Clear();
    static_cast<void>(ResolveVariable(element, error));
  } else {
    static_cast<void>(m_oPath.SetText(text, error));
  }
}

void CDataBinding::RenameSource(const char16_t* /*oldSource*/, const char16_t* newSource) {
  m_oPath.RenameSource(newSource);
  // The path edits its own text; copying it back keeps the binding text and the path the same. The
  // old name is not checked here, so callers must know that it matches.
  m_sBinding.Set(m_oPath.GetText());
}

int32_t CDataBinding::ApplyBindingText(CElement* element, const char16_t* text, CXError* error) {
  COwnedString whole(text);
  // A text with "=" is a rename, new name first: "Client=Cust" turns "Cust.No" into "Client.No".
  // Variable bindings and other sources stay unchanged, and the answer is 1 either way.
  const int32_t equal = whole.FindChar(u'=');
  if (equal < 0) {
    SetBindingText(element, text, error);
    return 1;
  }
  COwnedString newName, oldName;
  whole.Mid(newName, 0, equal);
  whole.TailFrom(oldName, equal + 1);
  if (IsBoundToSource(oldName.GetText())) RenameSource(oldName.GetText(), newName.GetText());
  return 1;
}

// --- Control binding ---

const char16_t* CControlBinding::GetBindingText() const {
  // Under host flag 4 the working text may still be empty; the saved text answers until Prepare or
  // Resolve copies it.
  if (HasHostFlag4() && m_sBinding.IsEmpty()) return m_sBindingSaved.GetText();
  return m_sBinding.GetText();
}

void CControlBinding::SetBindingText(CElement* element, const char16_t* text, CXError* error) {
  // The saved text must follow the change, or the next Prepare would bring back the old binding.
  if (HasHostFlag4()) m_sBindingSaved.Set(text);
  CDataBinding::SetBindingText(element, text, error);
}

void CControlBinding::Prepare() {
  // Must come before ParsePath, which reads the working text. Parse errors go unreported here;
  // Resolve reports them.
  m_sBinding.Assign(m_sBindingSaved);
  static_cast<void>(ParsePath());
}

bool CControlBinding::Resolve(CElement* element, CXError* error) {
  if (IsVariableBinding(GetBindingText())) return ResolveVariable(element, error);
  // An item binding is parsed again from the saved text, which also drops an item held from
  // earlier reads.
  m_sBinding.Assign(m_sBindingSaved);
  return m_oPath.SetText(m_sBinding.GetText(), error);
}

}  // namespace qz
