/*
 * Keeps host contents in memory and answers lookups, enumerations and item bindings over them. A
 * context resolves a path to a content, the content opens an enumeration of its elements, and a
 * binder reads or writes one named text of an element fetched that way. Ownership is by reference
 * count: the maps and lists hold a reference to what they store, and fetched or appended elements
 * and found contents reach the caller with a reference of their own. Open enumerations and binders
 * are counted when handed out and report back to their content or context when released.
 */
#include "standins/host/StandinContent.h"

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz::standin {
namespace {

// The enumerations walk the content by index, whatever their form.
class CEnumerationBase {
 public:
  explicit CEnumerationBase(CStandinContent* content) : m_content(content) { m_content->AddRef(); }
  // The closing is reported before the reference is dropped, because that release may be the last
  // one and delete the content.
  virtual ~CEnumerationBase() {
    m_content->EnumerationClosed();
    m_content->Release();
  }
  CEnumerationBase(const CEnumerationBase&) = delete;
  CEnumerationBase& operator=(const CEnumerationBase&) = delete;

 protected:
  // The index goes unchecked here, since Fetch answers kFetchEnd for anything out of range,
  // negative values included. The cursors can therefore step past either end.
  int32_t FetchAt(int64_t index, IHostContentElement** out) { return m_content->Fetch(index, out); }
  int64_t Count() const { return static_cast<int64_t>(m_content->Size()); }
  CStandinContent* m_content;
  int64_t m_index = 0;
};

// First must come before Next: Next advances before it fetches, so on a new enumeration it would
// answer element 1 and pass over element 0.
class CEnumeration1 final : public IContentEnumeration1, CEnumerationBase {
 public:
  using CEnumerationBase::CEnumerationBase;
  void Release() override { delete this; }
  int32_t First(CHostCallInfo*, IHostContentElement** out) override { return FetchAt(m_index = 0, out); }
  int32_t Next(CHostCallInfo*, IHostContentElement** out) override { return FetchAt(++m_index, out); }
};

class CEnumeration2 final : public IContentEnumeration2, CEnumerationBase {
 public:
  using CEnumerationBase::CEnumerationBase;
  void Release() override { delete this; }
  void MoveFirst(CHostCallInfo*) override { m_index = 0; }
  void MoveNext(CHostCallInfo*) override { ++m_index; }
  int32_t Fetch(CHostCallInfo*, IHostContentElement** out) override { return FetchAt(m_index, out); }
};

class CEnumeration3 final : public IContentEnumeration3, CEnumerationBase {
 public:
  using CEnumerationBase::CEnumerationBase;
  void Release() override { delete this; }
  void MoveFirst(CHostCallInfo*) override { m_index = 0; }
  void MoveNext(CHostCallInfo*) override { ++m_index; }
  // With 3 elements this gives index 2; with none it gives -1, which Fetch answers with kFetchEnd.
  void MoveLast(CHostCallInfo*) override { m_index = Count() - 1; }
  void MovePrevious(CHostCallInfo*) override { --m_index; }
  int32_t Fetch(CHostCallInfo*, IHostContentElement** out) override { return FetchAt(m_index, out); }
  int64_t GetIndex() override { return m_index; }
  void GoTo(CHostCallInfo*, int64_t index) override { m_index = index; }
};

// One body serves both indexed interfaces. Positions come from the caller, counted from 0, and the
// inherited m_index stays unused.
template <typename Interface>
class CIndexed final : public Interface, CEnumerationBase {
 public:
  using CEnumerationBase::CEnumerationBase;
  void Release() override { delete this; }
  int32_t GetVersion() override { return m_content->Version(); }
  int64_t GetCount(CHostCallInfo*) override { return Count(); }
  int32_t GetAt(CHostCallInfo*, int64_t index, IHostContentElement** out) override { return FetchAt(index, out); }
  int32_t HasKeys() override { return m_content->HasKeys(); }
  int32_t IsKeyed() override { return m_content->IsKeyed(); }
};

void SetUnknown(CXError* error, const char16_t* line) {
  if (!error) return;
  error->Clear();
  error->PrependLine(line);
  error->SetSeverity(kSeverityError);
}

}  // namespace

CStandinElement::~CStandinElement() {
  for (auto& [name, content] : m_members) content->Release();
}

// The new reference is taken before the old one is released, so setting the same content again
// cannot free it in between. emplace leaves an existing entry untouched, hence the explicit
// replacement.
void CStandinElement::SetMember(const std::u16string& name, CStandinContent* content) {
  content->AddRef();
  auto [it, added] = m_members.emplace(name, content);
  if (!added) {
    it->second->Release();
    it->second = content;
  }
}

// The pointer is borrowed: no reference is added for the caller.
CStandinContent* CStandinElement::Member(const std::u16string& name) const {
  auto it = m_members.find(name);
  return it == m_members.end() ? nullptr : it->second;
}

CStandinContent::~CStandinContent() {
  for (CStandinElement* element : m_elements) {
    if (element) element->Release();
  }
}

void CStandinContent::Release() {
  if (--m_references == 0) delete this;
}

// Null values store a hole that still takes up an index. After adding a, null and b, Fetch answers
// index 1 with kFetchMissing, index 2 with b and index 3 with kFetchEnd.
void CStandinContent::Add(const std::map<std::u16string, std::u16string>* values) {
  if (!values) {
    m_elements.push_back(nullptr);
    return;
  }
  auto* element = new CStandinElement;
  element->Values() = *values;
  m_elements.push_back(element);
}

int32_t CStandinContent::Fetch(int64_t index, IHostContentElement** out) {
  *out = nullptr;
  if (index < 0 || index >= static_cast<int64_t>(m_elements.size())) return kFetchEnd;
  CStandinElement* element = m_elements[static_cast<size_t>(index)];
  if (!element) return kFetchMissing;
  element->AddRef();
  *out = element;
  return kFetchElement;
}

// Each getter answers only when its number equals m_nEnumeration, so a content offers at most one
// form. The open count is raised here, and the enumeration's destructor reports the matching
// close.
IContentEnumeration1* CStandinContent::GetEnumeration1() {
  if (m_nEnumeration != 1) return nullptr;
  ++m_nOpen;
  return new CEnumeration1(this);
}
IContentEnumeration2* CStandinContent::GetEnumeration2() {
  if (m_nEnumeration != 2) return nullptr;
  ++m_nOpen;
  return new CEnumeration2(this);
}
IContentEnumeration3* CStandinContent::GetEnumeration3() {
  if (m_nEnumeration != 3) return nullptr;
  ++m_nOpen;
  return new CEnumeration3(this);
}
IContentEnumeration4* CStandinContent::GetEnumeration4() {
  if (m_nEnumeration != 4) return nullptr;
  ++m_nOpen;
  return new CIndexed<IContentEnumeration4>(this);
}
IContentEnumeration5* CStandinContent::GetEnumeration5() {
  if (m_nEnumeration != 5) return nullptr;
  ++m_nOpen;
  return new CIndexed<IContentEnumeration5>(this);
}

// On refusal the line is put before whatever the error already holds; unlike SetUnknown, nothing
// is cleared first.
IHostContentElement* CStandinContent::AppendElement(CXError* error) {
  if (m_bRefuseAppend) {
    if (error) {
      error->PrependLine(u"The content cannot grow.");
      error->SetSeverity(kSeverityError);
    }
    return nullptr;
  }
  auto* element = new CStandinElement;
  m_elements.push_back(element);
  // The list keeps the element's first reference; this second one is the caller's to release.
  element->AddRef();
  return element;
}

CStandinContentContext::~CStandinContentContext() {
  for (auto& [name, content] : m_contents) content->Release();
}

void CStandinContentContext::Define(const std::u16string& name, CStandinContent* content) {
  content->AddRef();
  auto [it, added] = m_contents.emplace(name, content);
  if (!added) {
    it->second->Release();
    it->second = content;
  }
}

// Indexes in a path count from 1. "A[2].B" finds content A, takes its element at position 1 and
// answers that element's member B. The result is borrowed, so FindContent adds the caller's
// reference.
CStandinContent* CStandinContentContext::Resolve(const std::u16string& path) const {
  // The defined name, then "[i].MEMBER" steps.
  size_t end = path.find(u'[');
  auto it = m_contents.find(path.substr(0, end));
  if (it == m_contents.end()) return nullptr;
  CStandinContent* content = it->second;
  while (end != std::u16string::npos) {
    const size_t close = path.find(u']', end);
    // Refuses an unclosed bracket, an empty "[]", and an index with no "." after it: "A[1]" names
    // an element, not a content.
    if (close == std::u16string::npos || close == end + 1 || close + 1 >= path.size() || path[close + 1] != u'.')
      return nullptr;
    int64_t index = 0;
    for (size_t i = end + 1; i < close; ++i) {
      // The limit is tested before each digit is added, so the index never exceeds 10000000009 and
      // cannot overflow.
      if (path[i] < u'0' || path[i] > u'9' || index > 1000000000) return nullptr;
      index = index * 10 + (path[i] - u'0');
    }
    const size_t next = path.find(u'[', close);
    // In "A[1].B[2].C", close is 3 and next is 6, so the member is 1 character long: "B".
    const std::u16string member = path.substr(close + 2, next == std::u16string::npos ? next : next - close - 2);
    CStandinElement* element = index >= 1 ? content->At(static_cast<size_t>(index - 1)) : nullptr;
    content = element ? element->Member(member) : nullptr;
    if (!content) return nullptr;
    end = next;
  }
  return content;
}

// Every lookup is recorded, failed ones and those made by BindItem included. A null name counts as
// an empty one.
IHostContent* CStandinContentContext::FindContent(const char16_t* name, CXError* error) {
  m_lookups.emplace_back(name ? name : u"");
  CStandinContent* content = Resolve(name ? name : u"");
  if (!content) {
    SetUnknown(error, u"Unknown variable.");
    return nullptr;
  }
  content->AddRef();
  return content;
}


namespace {

// The item of the stand-in's elements: their named texts (an empty name: the text
// stored under the empty name, the element's own value).
class CStandinItemBinder final : public IHostItemBinder {
 public:
  // The context is held by plain reference, so it must outlive its binders.
  CStandinItemBinder(CStandinContentContext& owner, const char16_t* item) : m_owner(owner), m_item(item ? item : u"") {}
  void Release() override {
    m_owner.BinderClosed();
    delete this;
  }
  bool Read(IHostContentElement* element, CValue& value, CXError* error) override {
    if (!element) {
      SetUnknown(error, u"No element.");
      return false;
    }
    auto& values = static_cast<CStandinElement*>(element)->Values();
    auto it = values.find(m_item);
    if (it == values.end()) {
      SetUnknown(error, u"Unknown member.");
      return false;
    }
    RequireRefOk(value.SetText(it->second.c_str()));
    return true;
  }
  // An item the element lacks is created, whereas Read reports it as unknown. The value is
  // converted first, so a failed conversion leaves the old text in place.
  bool Write(IHostContentElement* element, const CValue& value) override {
    if (!element) return false;
    CRefString text;
    if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return false;
    static_cast<CStandinElement*>(element)->Values()[m_item] =
        std::u16string(text.GetText() ? text.GetText() : u"", static_cast<size_t>(text.GetLength()));
    return true;
  }

 private:
  ~CStandinItemBinder() = default;
  CStandinContentContext& m_owner;
  std::u16string m_item;
};

}  // namespace

// The content is looked up only to prove that it exists; its reference is given back at once and
// the binder keeps just the item name.
IHostItemBinder* CStandinContentContext::BindItem(const char16_t* content, const char16_t* item, CXError* error) {
  IHostContent* found = FindContent(content, error);
  if (!found) return nullptr;
  found->Release();
  ++m_nBinders;
  return new CStandinItemBinder(*this, item);
}

// Here the item must not be empty, while BindItem accepts an empty one. The content is only tested
// for null, and no lookup is recorded.
IHostItemBinder* CStandinContentContext::BindContentItem(IHostContent* content, const char16_t* item,
                                                         IElementObject* /*owner*/, CXError* error) {
  if (!content || !item || !*item) {
    SetUnknown(error, u"No item to bind.");
    return nullptr;
  }
  ++m_nBinders;
  return new CStandinItemBinder(*this, item);
}

}  // namespace qz::standin
